#include "InstallJob.h"

#include "common/FileSystem.h"
#include "common/FolderTree.h"
#include "common/OutputFile.h"
#include "common/TextEncoding.h"
#include "install/Messages.h"
#include "install/ProductClaim.h"
#include "install/ProgressBar.h"
#include "install/ProgressBarSink.h"
#include "install/RecordCollector.h"
#include "install/Registration.h"
#include "install/StagedInstall.h"
#include "package/ChunkExtractor.h"
#include "package/InstallerCheck.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kServerRunning = 1;
constexpr int kClientRunning = 2;
constexpr size_t kModulesExamined = 256;
constexpr size_t kRootBufferSize = 1024;

InstallOutcome EndWithMessage(PackageInfo& info, InstallPlatform& platform, const char* text, InstallOutcome outcome)
{
    // Cleared before the box appears, so the user can change the settings and start again while
    // it is still open.
    info.installing = false;
    if (g_progressBar)
        g_progressBar->ShowInstalling(false);
    platform.ShowMessage(text, info.displayName.c_str());
    return outcome;
}

// Decodes and unpacks every chunk, several at a time (see package::ExtractChunks), with progress
// to the window's bar.
package::ExtractOutcome ExtractChunks(const package::PackageFile& package, const char* productFolder, bool mainPoint,
                                      package::WriteListener& listener, ProgressBarSink& progress,
                                      const std::atomic<bool>& stop)
{
    package::ExtractOptions options;
    options.listener = &listener;
    options.stop = &stop;
    return package::ExtractChunks(package, productFolder, mainPoint, progress, options);
}

// The log says what the one message for a failed unpack does not: where, and why.
void NoteFailure(InstallPlatform& platform, const package::ExtractOutcome& outcome)
{
    platform.Note("chunk " + std::to_string(outcome.failedChunk + 1) + " failed: " +
                  (outcome.failedPath.empty() ? std::string("(no path)") : outcome.failedPath));
    if (!outcome.failedReason.empty())
        platform.Note("cause: " + outcome.failedReason + " [" + files::FailureCauseName(outcome.failedCause) + "]");
}

// A chunk that could not be written: the cause decides the silent exit code (a held file, a full
// disk, anything else), the window shows the one message for all of them.
InstallOutcome UnpackOutcome(const package::ExtractOutcome& outcome)
{
    if (outcome.code == kExtractDecodeFailed)
        return InstallOutcome::Undecodable;
    switch (outcome.failedCause) {
    case files::FailureCause::Held: return InstallOutcome::FileInUse;
    case files::FailureCause::DiskFull: return InstallOutcome::DiskFilled;
    default: return InstallOutcome::Failed;
    }
}

} // namespace

bool VolumeRoot(const std::string& folder, std::string& root)
{
    size_t end = folder.size();
    for (size_t i = 0; i < folder.size(); i += text::CharLength(folder, i)) {
        if (folder[i] == '\\' || folder[i] == '/') {
            end = i + 1;
            break;
        }
    }
    if (end >= kRootBufferSize)
        return false;
    root = folder.substr(0, end);
    return true;
}

std::vector<std::string> MissingFolders(const std::string& folder)
{
    std::vector<size_t> ends; // where each folder's name ends: at a separator, or the text's end
    bool afterRoot = false;   // the volume ("C:") is never made
    bool inName = false;      // the last character was part of a name, not a separator
    for (size_t i = 0; i < folder.size(); i += text::CharLength(folder, i)) {
        const bool separator = folder[i] == '\\' || folder[i] == '/';
        if (separator && inName && afterRoot)
            ends.push_back(i);
        afterRoot = afterRoot || separator;
        inName = !separator;
    }
    if (inName && afterRoot)
        ends.push_back(folder.size());
    std::vector<std::string> missing;
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        const std::string path = folder.substr(0, *end);
        if (files::IsDirectory(path.c_str()))
            break;
        missing.push_back(path);
    }
    return missing;
}

int32_t FreeMegabytes(uint64_t freeBytes)
{
    const uint64_t megabytes = freeBytes >> 20;
    return megabytes > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(megabytes);
}

int RunningPrograms(const std::vector<std::vector<std::string>>& processModules, const char* clientText,
                    const std::vector<std::string>& serverTexts)
{
    int server = 0;
    int client = 0;
    for (const std::vector<std::string>& modules : processModules) {
        const size_t examined = std::min(modules.size(), kModulesExamined);
        for (size_t i = 0; i < examined; ++i) {
            const bool isServer = std::any_of(serverTexts.begin(), serverTexts.end(), [&](const std::string& text) {
                return std::strstr(modules[i].c_str(), text.c_str()) != nullptr;
            });
            if (isServer)
                server = kServerRunning;
            else if (std::strstr(modules[i].c_str(), clientText))
                client = kClientRunning;
        }
    }
    return server + client;
}

InstallOutcome CheckRunningPrograms(const PackageInfo& info, InstallPlatform& platform, std::string& message)
{
    char clientText[1024];
    char launcherText[1024];
    char serverProgramText[1024];
    std::snprintf(clientText, sizeof clientText, messages::kFmtProgramInFolder, info.productName.c_str(),
                  info.clientName.c_str());
    std::snprintf(launcherText, sizeof launcherText, messages::kFmtProgramInFolder, info.productName.c_str(),
                  messages::kJavaLauncher);
    // The server program itself, as started from the product folder, counts as the server too:
    // it holds its own file open, so an upgrade could not replace it.
    std::snprintf(serverProgramText, sizeof serverProgramText, messages::kFmtProgramInFolder,
                  info.productName.c_str(), info.serverName.c_str());
    std::vector<std::string> serverTexts { launcherText };
    if (!info.serverName.empty())
        serverTexts.emplace_back(serverProgramText);
    const int running = RunningPrograms(platform.ProcessModuleNames(), clientText, serverTexts);
    char text[512];
    switch (running) {
    case kServerRunning:
        std::snprintf(text, sizeof text, messages::kMsgServerRunning, info.productName.c_str());
        message = text;
        return InstallOutcome::ServerRunning;
    case kClientRunning:
        std::snprintf(text, sizeof text, messages::kMsgClientRunning, info.clientName.c_str(), info.clientName.c_str());
        message = text;
        return InstallOutcome::ClientRunning;
    case kServerRunning + kClientRunning:
        std::snprintf(text, sizeof text, messages::kMsgBothRunning, info.productName.c_str(), info.clientName.c_str());
        message = text;
        return InstallOutcome::BothRunning;
    default:
        message.clear();
        return InstallOutcome::Installed;
    }
}

int32_t NeededMegabytes(int64_t totalUnpacked)
{
    // The record, our uninstaller and the file system's own blocks take a little beyond the
    // product's bytes: one megabyte in 64 and one more.
    const int64_t megabytes = (std::max<int64_t>(totalUnpacked, 0) + (1 << 20) - 1) >> 20;
    const int64_t needed = megabytes + megabytes / 64 + 1;
    return static_cast<int32_t>(std::max<int64_t>(kMinFreeMegabytes, needed));
}

bool PayloadMatchesSums(InstallPlatform& platform, InstallerCheckInBackground& check)
{
    const package::InstallerVerdict& verdict = check.Verdict();
    for (const std::string& line : verdict.lines)
        platform.Note(line);
    return verdict.sound;
}

namespace {

// The chosen folder's product folder with a trailing backslash, as the unpacker and the
// registration steps take it.
std::string WithBackslash(const std::string& folder) { return folder + "\\"; }

// The files the installation adds itself, after the package's: our uninstaller.
bool AddUninstaller(InstallPlatform& platform, const std::string& staging, InstallRecord& record)
{
    const std::string path = WithBackslash(staging) + messages::kUninstallerName;
    std::string image;
    if (!platform.ReadUninstaller(image) || !files::ReplaceFileWith(path.c_str(), image))
        return false;
    const uint32_t crc = package::Crc32(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    record.files.push_back({ messages::kUninstallerName, image.size(), crc });
    return true;
}

// What a finished staging folder holds: the files its record lists, and the record. The entry's
// size comes from here rather than from a walk of the product folder, which takes up to 0.1 s
// under Wine for a product of 2,600 files.
uint64_t StagedBytes(const InstallRecord& record)
{
    std::string bytes;
    uint64_t total = record.Serialize(bytes) ? bytes.size() : 0;
    for (const RecordedFile& file : record.files)
        total += file.size;
    return total;
}

InstallRecord RecordOf(const PackageInfo& info, InstallPlatform& platform, int32_t postInstallFlags)
{
    InstallRecord record;
    record.product = info.productName;
    record.client = info.clientName;
    record.server = info.serverName;
    record.version = info.version;
    record.mainPoint = info.mainPoint;
    record.entryKey = info.uninstallKey;
    record.shortcuts = PlannedShortcuts(info, platform, postInstallFlags, record.startMenu);
    return record;
}


} // namespace

InstallOutcome RunInstallJob(PackageInfo& info, InstallPlatform& platform)
{
    // A second installer (or the uninstaller) of the same product at the same time would write
    // over the files of this one and clean up what it finished.
    ProductClaim claim(platform, info.productName);
    // The claim ends before a refusal is shown: the box may stay open while the user starts again.
    const auto refuse = [&](const char* text, InstallOutcome outcome) {
        claim.Release();
        return EndWithMessage(info, platform, text, outcome);
    };
    if (!claim.Held()) {
        char message[1024];
        std::snprintf(message, sizeof message, messages::kMsgAnotherInstaller, info.productName.c_str());
        return refuse(message, InstallOutcome::Busy);
    }

    std::string runningMessage;
    const InstallOutcome running = CheckRunningPrograms(info, platform, runningMessage);
    if (running != InstallOutcome::Installed)
        return refuse(runningMessage.c_str(), running);

    // The integrity check reads the whole installer (0.1 s for 80 MB under Wine) beside the rest
    // of the job, the unpacking into the staging folder included, which an unsound verdict stops.
    // It starts after the look for running programs, which it would slow down threefold under
    // Wine. Its verdict is taken before anything is told or kept that came after it: a later
    // refusal, a failed unpacking, the swap. A damaged installer is told as such whatever else
    // went wrong with it, and leaves nothing behind.
    std::atomic<bool> unsound { false };
    InstallerCheckInBackground check(platform.PackagePath(), &unsound);
    int sums = -1; // the verdict, once taken: 1 sound, 0 not
    const auto sound = [&] {
        if (sums < 0)
            sums = PayloadMatchesSums(platform, check) ? 1 : 0;
        return sums == 1;
    };
    const auto refuseChecked = [&](const char* text, InstallOutcome outcome) {
        return sound() ? refuse(text, outcome) : refuse(messages::kMsgDamaged, InstallOutcome::Damaged);
    };

    // A package whose texts could not be read has no product name: its files would land straight
    // in the chosen folder, so it counts as damaged like one whose chunks cannot be found. An
    // earlier run that was cut short is mended first: its staging folder holds space and its
    // previous folder may be the only whole version there is.
    const ProductFolders folders = ProductFolders::For(info.installFolder, info.productName);
    const NoteFunction note = [&platform](const std::string& line) { platform.Note(line); };
    if (!info.productName.empty() && !RecoverInterruptedRun(folders, note))
        return refuse(messages::kMsgInstallFailed, InstallOutcome::Failed);

    // A root that cannot be asked about, or a query that fails, counts as a disk with no room: the
    // user then sees the refusal instead of a failure halfway through. What the package needs is
    // known once it is opened; a package that cannot be opened needs the least, 180M.
    std::string root;
    uint64_t freeBytes = 0;
    if (!VolumeRoot(info.installFolder, root) || !platform.FreeBytes(root.c_str(), freeBytes))
        freeBytes = 0;
    std::unique_ptr<package::PackageFile> package = platform.OpenPackage();
    const int64_t totalUnpacked = package ? package->Locator().TotalUnpacked() : 0;
    const int32_t freeMegabytes = FreeMegabytes(freeBytes);
    const int32_t neededMegabytes = NeededMegabytes(totalUnpacked);
    if (freeMegabytes < neededMegabytes) {
        char message[1024];
        if (neededMegabytes == kMinFreeMegabytes)
            std::snprintf(message, sizeof message, messages::kMsgDiskTooSmall, freeMegabytes);
        else
            std::snprintf(message, sizeof message, messages::kMsgDiskTooSmallFor, freeMegabytes, neededMegabytes);
        platform.Note("needs " + std::to_string(neededMegabytes) + " MB, " + std::to_string(freeMegabytes) +
                      " MB free");
        return refuse(message, InstallOutcome::DiskTooSmall);
    }

    const int32_t postInstallFlags = package ? package->Locator().postInstallFlags : 0;
    // A plain package's total must fit the signed 32-bit progress run; a large one's is
    // scaled to fit (see ProgressBarSink).
    const uint64_t maxTotal = package && package->Locator().Large() ? ::package::kMaxLargeUnpacked : ::package::kMaxPlainUnpacked;
    if (!package || info.productName.empty() || totalUnpacked < 0 || uint64_t(totalUnpacked) > maxTotal)
        return refuse(messages::kMsgDamaged, InstallOutcome::Damaged);

    // Something that is not a folder where the product folder belongs cannot be swapped for one.
    const files::PathKind productKind = files::PathKindOf(folders.product.c_str());
    if (productKind != files::PathKind::Missing && productKind != files::PathKind::Directory) {
        platform.Note(folders.product + " is not a folder");
        return refuseChecked(messages::kMsgInstallFailed, InstallOutcome::Failed);
    }
    // An upgrade that could not replace a file would fail after the unpacking: the file is looked
    // for first, while nothing has changed.
    if (productKind == files::PathKind::Directory) {
        const std::string held = FirstHeldFile(folders.product);
        if (!held.empty()) {
            const std::string path = WithBackslash(folders.product) + held;
            platform.Note("held open by another program: " + path);
            char message[2048];
            std::snprintf(message, sizeof message, messages::kMsgFileInUse, path.c_str());
            return refuseChecked(message, InstallOutcome::FileInUse);
        }
    }

    const bool mainPoint = info.mainPoint;
    ProgressBarSink progress(g_progressBar);
    progress.Begin(3 * uint64_t(totalUnpacked));

    RecordCollector collector;
    const std::string staging = WithBackslash(folders.staging);
    RecordListener listener(collector);
    const std::vector<std::string> madeOnTheWay = MissingFolders(info.installFolder);
    const package::ExtractOutcome extracted =
        ExtractChunks(*package, staging.c_str(), mainPoint, listener, progress, unsound);
    package.reset();
    if (!sound()) {
        files::RemoveTree(folders.staging.c_str());
        for (const std::string& folder : madeOnTheWay)
            files::RemoveEmptyFolder(folder.c_str());
        platform.Note("removed the unfinished " + folders.staging + ": the installer is damaged");
        return refuse(messages::kMsgDamaged, InstallOutcome::Damaged);
    }
    InstallRecord record = RecordOf(info, platform, postInstallFlags);
    const bool staged = extracted.code == kExtractOk && collector.Fill(record) &&
                        AddUninstaller(platform, folders.staging, record) &&
                        WriteInstallRecord(folders.staging, record);
    if (!staged) {
        // Nothing of a failed run stays: the earlier version, if any, is untouched.
        files::RemoveTree(folders.staging.c_str());
        if (extracted.code == kExtractOk) {
            platform.Note("cannot write the uninstaller or the install record in " + folders.staging);
            return refuse(messages::kMsgInstallFailed, InstallOutcome::Failed);
        }
        NoteFailure(platform, extracted);
        platform.Note("removed the unfinished " + folders.staging + "; the product folder is as it was");
        return refuse(messages::kMsgInstallFailed, UnpackOutcome(extracted));
    }

    std::string failedPath;
    const SwapResult swap = SwapInStaging(folders, failedPath);
    if (swap != SwapResult::Swapped) {
        files::RemoveTree(folders.staging.c_str());
        platform.Note("cannot rename " + failedPath);
        if (swap == SwapResult::ProductFolderBusy) {
            char message[2048];
            std::snprintf(message, sizeof message, messages::kMsgFileInUse, failedPath.c_str());
            return refuse(message, InstallOutcome::FileInUse);
        }
        return refuse(messages::kMsgInstallFailed, InstallOutcome::Failed);
    }
    const uint64_t carriedBytes = CarryOver(folders, note);

    const std::string productFolder = WithBackslash(folders.product);
    FinishInstall(info, platform, postInstallFlags, productFolder.c_str(), StagedBytes(record) + carriedBytes);
    // The earlier version's files go last, once the new version is registered and its client
    // started: on a large product that is the longest step of an upgrade.
    RemoveDiscarded(folders, note);
    info.installing = false;
    platform.EndProcess(0);
    return InstallOutcome::Installed;
}
