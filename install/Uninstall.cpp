/*
 * Removes an installation by following its install record. FindInstallation loads the record,
 * RunUninstall works through it and UninstallExitCode turns the outcome into the process's exit
 * code. Nothing is removed until the product's claim is held and its programs are found not
 * running. Then an interrupted upgrade is settled, and files, record, folders, shortcuts and
 * uninstall entry go in that order, with the running uninstaller left for later.
 */
#include "Uninstall.h"

#include "common/FileSystem.h"
#include "common/FolderTree.h"
#include "common/OutputFile.h"
#include "common/TextEncoding.h"
#include "install/InstallJob.h"
#include "install/Messages.h"
#include "install/ProductClaim.h"
#include "install/StagedInstall.h"
#include "install/UninstallMessages.h"

#include <cstdio>

int UninstallExitCode(UninstallOutcome outcome)
{
    switch (outcome) {
    case UninstallOutcome::Removed: return kUninstallRemoved;
    case UninstallOutcome::RemovedWithLeftovers: return kUninstallLeftovers;
    case UninstallOutcome::ServerRunning:
    case UninstallOutcome::ClientRunning:
    case UninstallOutcome::BothRunning: return kUninstallProgramRunning;
    case UninstallOutcome::Busy: return kUninstallBusy;
    case UninstallOutcome::NoRecord: return kUninstallNoRecord;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn about an outcome added without a case.
    return kUninstallLeftovers;
}

bool FindInstallation(const std::string& productFolder, UninstallTarget& target)
{
    target.productFolder = productFolder;
    std::string folder = productFolder;
    // ReadInstallRecord puts its own backslash before the record's name. The target keeps the
    // folder as it was given, even when no record is found.
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return ReadInstallRecord(folder, target.record);
}

// RunUninstall advances by one for each recorded file, including those it skips.
int32_t ProgressTotal(const UninstallTarget& target) { return static_cast<int32_t>(target.record.files.size()); }

std::string UninstallCaption(const InstallRecord& record)
{
    char caption[1024];
    std::snprintf(caption, sizeof caption, messages::kFmtUninstallCaption, record.product.c_str());
    return caption;
}

namespace {

// Takes off one separator at most, of either kind.
std::string WithoutBackslash(std::string folder)
{
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

// The folder a path lies in, without its trailing backslash.
std::string ParentOf(const std::string& path)
{
    size_t cut = std::string::npos;
    // Steps by whole characters because the second byte of a GBK character can have the value of a
    // backslash, and cutting there would split the character. "C:\Apps\Shop" gives "C:\Apps"; a
    // path without a backslash gives an empty text.
    for (size_t i = 0; i < path.size(); i += text::CharLength(path, i)) {
        if (path[i] == '\\')
            cut = i;
    }
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The shortcuts the installation made lie on the desktop or in its own start-menu folder, which
// lies in the programs folder: a record that names any other file is not followed there.
bool MayRemoveShortcut(const std::string& shortcut, const std::string& desktop, const std::string& startMenu)
{
    // Only files directly in one of the two folders pass, not those in subfolders. The tests for
    // empty matter: a bare file name has an empty parent, which would otherwise match a desktop
    // that could not be looked up.
    const std::string folder = ParentOf(shortcut);
    return (!desktop.empty() && SameFileName(folder, WithoutBackslash(desktop))) ||
           (!startMenu.empty() && SameFileName(folder, startMenu));
}

// Sets just the three names; the other fields of `info` keep their initial values.
void FillInfo(const InstallRecord& record, PackageInfo& info)
{
    info.productName = record.product;
    info.clientName = record.client;
    info.serverName = record.server;
}

} // namespace

UninstallResult RunUninstall(const UninstallTarget& target, InstallPlatform& platform, package::ProgressSink& progress)
{
    const InstallRecord& record = target.record;
    UninstallResult result;
    // Held to the end of the removal.
    ProductClaim claim(platform, record.product);
    if (!claim.Held()) {
        char message[1024];
        std::snprintf(message, sizeof message, messages::kMsgAnotherInstaller, record.product.c_str());
        result.outcome = UninstallOutcome::Busy;
        result.message = message;
        platform.Note("another installer or uninstaller of the product is running");
        return result;
    }
    PackageInfo info;
    FillInfo(record, info);
    const InstallOutcome running = CheckRunningPrograms(info, platform, result.message);
    // Installed stands here for "no program is running", as the check shares its result type with
    // the installer.
    if (running != InstallOutcome::Installed) {
        result.outcome = running == InstallOutcome::ServerRunning   ? UninstallOutcome::ServerRunning
                         : running == InstallOutcome::ClientRunning ? UninstallOutcome::ClientRunning
                                                                    : UninstallOutcome::BothRunning;
        platform.Note("refused: " + result.message);
        return result;
    }

    const std::string product = WithoutBackslash(target.productFolder);
    // For "C:\Apps\Shop" this is "C:\Apps\", with the trailing backslash ProductFolders::For
    // relies on.
    const std::string chosen = ParentOf(product) + "\\";
    const ProductFolders folders = ProductFolders::For(chosen, record.product);
    const NoteFunction note = [&platform](const std::string& line) { platform.Note(line); };
    // An upgrade that was cut short is finished or undone first, so that what is removed is
    // one whole version; its record may then be another one than the one first read.
    InstallRecord current = record;
    // Differs when the folder does not bear the product's recorded name; the sibling folders
    // derived from that name are then left alone.
    if (folders.product == product) {
        RecoverInterruptedRun(folders, note);
        // Read into a record of its own so that a failed read leaves `current` as it was.
        InstallRecord reread;
        if (ReadInstallRecord(product, reread))
            current = std::move(reread);
    }

    // Each failure is noted, but only the first path is kept, for the closing message.
    auto leftOver = [&](const std::string& path) {
        platform.Note("cannot remove " + path);
        if (result.leftover.empty())
            result.leftover = path;
    };
    for (const RecordedFile& file : current.files) {
        const std::string path = product + "\\" + file.path;
        // Counted before the skips below, so that missing files move the progress on too.
        progress.Advance(1);
        // The running uninstaller is removed after it has ended.
        if (SameFileName(file.path, messages::kUninstallerName))
            continue;
        // Already gone, perhaps through an earlier run that was cut short, so it is no leftover.
        if (files::PathKindOf(path.c_str()) == files::PathKind::Missing)
            continue;
        if (!files::RemoveFile(path.c_str()))
            leftOver(path);
    }
    // Comes after the files: a run killed in the loop above leaves the record, and the next one
    // can start from it.
    files::RemoveFile((product + "\\" + kInstallRecordName).c_str());
    // Deepest first; a folder that still holds the product's own files stays.
    for (auto folder = current.folders.rbegin(); folder != current.folders.rend(); ++folder)
        files::RemoveEmptyFolder((product + "\\" + *folder).c_str());

    const std::string desktop = platform.FolderPath(SpecialFolder::Desktop);
    const std::string programs = WithoutBackslash(platform.FolderPath(SpecialFolder::CommonPrograms));
    // The recorded folder is believed only when it lies directly in the programs folder. Otherwise
    // `startMenu` stays empty, which rules out its shortcuts as well as the removal of the folder.
    const bool startMenuIsOurs = !current.startMenu.empty() && SameFileName(ParentOf(current.startMenu), programs);
    const std::string startMenu = startMenuIsOurs ? current.startMenu : std::string();
    for (const std::string& shortcut : current.shortcuts) {
        if (!MayRemoveShortcut(shortcut, desktop, startMenu)) {
            platform.Note("not removed, outside the desktop and the start-menu folder: " + shortcut);
            continue;
        }
        if (files::PathKindOf(shortcut.c_str()) != files::PathKind::Missing && !files::RemoveFile(shortcut.c_str()))
            leftOver(shortcut);
    }
    // Goes only if empty, so a shortcut someone else put there keeps the folder.
    if (!startMenu.empty())
        files::RemoveEmptyFolder(startMenu.c_str());

    // Another installation of the product in another folder may have taken the entry over since.
    const std::string location = platform.ReadInstallLocation(current.entryKey.c_str());
    // The entry holds the chosen folder, not the product folder, because WriteUninstallEntry
    // stores `installFolder`; so it is compared with `chosen`. Trailing backslashes are taken off
    // both sides, making "C:\Apps\" and "C:\Apps" equal.
    if (location.empty() || SameFileName(WithoutBackslash(location), WithoutBackslash(chosen)))
        platform.DeleteUninstallEntry(current.entryKey.c_str());
    else
        platform.Note("the uninstall entry names another folder now (" + location + "): kept");

    // Asked for even when files were left over, since the loop above passed over the uninstaller
    // in either case.
    platform.RemoveUninstallerLater(product.c_str());
    if (!result.leftover.empty()) {
        char message[2048];
        std::snprintf(message, sizeof message, messages::kMsgUninstallLeftFiles, record.product.c_str(),
                      result.leftover.c_str());
        result.message = message;
        result.outcome = UninstallOutcome::RemovedWithLeftovers;
    }
    return result;
}
