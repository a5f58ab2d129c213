#include "InstallJob.h"

#include "common/TextEncoding.h"
#include "install/Messages.h"
#include "install/ProgressBar.h"
#include "install/Registration.h"
#include "package/ChunkExtractor.h"
#include "package/InstallerCheck.h"
#include "package/ProgressSink.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kServerRunning = 1;
constexpr int kClientRunning = 2;
constexpr size_t kModulesExamined = 256;
constexpr size_t kRootBufferSize = 1024;
// The progress run counts three units per unpacked byte in a signed 32-bit total.
constexpr int32_t kMaxTotalUnpacked = INT32_MAX / 3;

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
int ExtractChunks(const package::PackageFile& package, const char* productFolder, bool mainPoint)
{
    package::ProgressBarSink progress(g_progressBar);
    return package::ExtractChunks(package, productFolder, mainPoint, progress).code;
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

int32_t FreeMegabytes(uint64_t freeBytes)
{
    const uint64_t megabytes = freeBytes >> 20;
    return megabytes > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(megabytes);
}

int RunningPrograms(const std::vector<std::vector<std::string>>& processModules, const char* clientText,
                    const char* serverText)
{
    int server = 0;
    int client = 0;
    for (const std::vector<std::string>& modules : processModules) {
        const size_t examined = std::min(modules.size(), kModulesExamined);
        for (size_t i = 0; i < examined; ++i) {
            if (std::strstr(modules[i].c_str(), serverText))
                server = kServerRunning;
            else if (std::strstr(modules[i].c_str(), clientText))
                client = kClientRunning;
        }
    }
    return server + client;
}

bool PayloadMatchesSums(const PackageInfo& info, InstallPlatform& platform, const package::PackageFile& package)
{
    // The verdict that mkinstaller --verify and --extract give too, taken from the file the chunks
    // come from; it reads the texts and the background there itself.
    (void)info;
    const package::InstallerVerdict verdict = package::CheckInstaller(package.Path().c_str());
    for (const std::string& line : verdict.lines)
        platform.Note(line);
    return verdict.sound;
}

InstallOutcome RunInstallJob(PackageInfo& info, InstallPlatform& platform)
{
    char clientText[1024];
    char serverText[1024];
    std::snprintf(clientText, sizeof clientText, messages::kFmtProgramInFolder, info.productName.c_str(),
                  info.clientName.c_str());
    std::snprintf(serverText, sizeof serverText, messages::kFmtProgramInFolder, info.productName.c_str(),
                  messages::kJavaLauncher);
    const int running = RunningPrograms(platform.ProcessModuleNames(), clientText, serverText);
    if (running != 0) {
        char message[512];
        if (running == kServerRunning) {
            std::snprintf(message, sizeof message, messages::kMsgServerRunning, info.productName.c_str());
            return EndWithMessage(info, platform, message, InstallOutcome::ServerRunning);
        }
        if (running == kClientRunning) {
            std::snprintf(message, sizeof message, messages::kMsgClientRunning, info.clientName.c_str(),
                          info.clientName.c_str());
            return EndWithMessage(info, platform, message, InstallOutcome::ClientRunning);
        }
        std::snprintf(message, sizeof message, messages::kMsgBothRunning, info.productName.c_str(),
                      info.clientName.c_str());
        return EndWithMessage(info, platform, message, InstallOutcome::BothRunning);
    }

    // A root that cannot be asked about, or a query that fails, counts as a disk with no room: the
    // user then sees the refusal instead of a failure halfway through.
    std::string root;
    uint64_t freeBytes = 0;
    if (!VolumeRoot(info.installFolder, root) || !platform.FreeBytes(root.c_str(), freeBytes))
        freeBytes = 0;
    const int32_t freeMegabytes = FreeMegabytes(freeBytes);
    if (freeMegabytes < kMinFreeMegabytes) {
        char message[1024];
        std::snprintf(message, sizeof message, messages::kMsgDiskTooSmall, freeMegabytes);
        return EndWithMessage(info, platform, message, InstallOutcome::DiskTooSmall);
    }

    // A package whose texts could not be read has no product name: its files would land straight
    // in the chosen folder, so it counts as damaged like one whose chunks cannot be found.
    std::unique_ptr<package::PackageFile> package = platform.OpenPackage();
    const int32_t totalUnpacked = package ? package->Locator().totalUnpacked : 0;
    const int32_t postInstallFlags = package ? package->Locator().postInstallFlags : 0;
    if (!package || info.productName.empty() || totalUnpacked < 0 || totalUnpacked > kMaxTotalUnpacked ||
        !PayloadMatchesSums(info, platform, *package))
        return EndWithMessage(info, platform, messages::kMsgDamaged, InstallOutcome::Damaged);

    char productFolder[2048];
    std::snprintf(productFolder, sizeof productFolder, messages::kFmtProductFolder, info.installFolder.c_str(),
                  info.productName.c_str());
    const bool mainPoint = info.mainPoint;
    if (g_progressBar)
        g_progressBar->BeginProgress(totalUnpacked * 3);

    const int result = ExtractChunks(*package, productFolder, mainPoint);
    package.reset();
    if (result != kExtractOk)
        return EndWithMessage(info, platform, messages::kMsgInstallFailed,
                              result == kExtractDecodeFailed ? InstallOutcome::Undecodable : InstallOutcome::Failed);

    FinishInstall(info, platform, postInstallFlags, productFolder);
    info.installing = false;
    platform.EndProcess(0);
    return InstallOutcome::Installed;
}
