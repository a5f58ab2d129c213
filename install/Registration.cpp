/*
 * Turns an unpacked product into one the user can start and remove. FinishInstall forms the
 * program paths, saves shortcuts through CreateShortcut, has WriteUninstallEntry fill the registry
 * entry and starts the client last. PlannedShortcuts walks the same choices without making
 * anything, so the two must change together. Changes to the system go through the InstallPlatform
 * passed in; the one direct look at the disk is the test for the payload's own uninstaller.
 */
#include "Registration.h"

#include "common/OutputFile.h"
#include "install/Messages.h"
#include "package/PackageLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// snprintf into a buffer of `size` bytes; false when the text had to be cut.
template <size_t size>
bool Format(char (&buffer)[size], const char* format, const char* a, const char* b = nullptr, const char* c = nullptr)
{
    // Arguments beyond the format's placeholders are ignored by snprintf, so one helper serves
    // formats with one, two or three texts. A format must not have more placeholders than the
    // caller passes texts, or it would read a null.
    const int length = std::snprintf(buffer, size, format, a, b, c);
    // snprintf returns the length the whole text needs without its terminator: for a buffer of
    // 260, a result of 259 fits and 260 has lost its last character.
    return length >= 0 && static_cast<size_t>(length) < size;
}

} // namespace

bool CreateShortcut(InstallPlatform& platform, const char* target, const char* folder, const char* fileName,
                    const char* workingDirectory, const char* description)
{
    // FinishInstall passes the looked-up desktop on unchecked; an empty lookup ends here instead
    // of giving a path at the root of the drive.
    if (!folder || !*folder)
        return false;
    // A cut path would save the shortcut under some other name: make none instead.
    char linkPath[260];
    if (!Format(linkPath, messages::kFmtInFolder, folder, fileName))
        return false;
    // Kept in a named string so that the pointer from c_str() lives through the SaveShortcut call.
    // The lookup is made only when there is no target.
    const std::string ownPath = target ? std::string() : platform.OwnExecutablePath();
    return platform.SaveShortcut(linkPath, target ? target : ownPath.c_str(), workingDirectory, description);
}

// The order counts: shortcuts are saved between BeginShellObjects and EndShellObjects, a
// start-menu folder is made before anything is saved in it, and the client is started only after
// the uninstall entry is written. The results of the single steps are not looked at, so one
// failure does not hold up the rest.
void FinishInstall(const PackageInfo& info, InstallPlatform& platform, int32_t postInstallFlags,
                   const char* productFolder, uint64_t installedBytes)
{
    // One buffer for each shortcut name in turn; it is formatted again before every CreateShortcut
    // call.
    char shortcutName[1024] = {};
    const std::string desktop = platform.FolderPath(SpecialFolder::Desktop);
    platform.BeginShellObjects();

    const char* publisher = info.publisher.c_str();
    char serverPath[2048];
    Format(serverPath, messages::kFmtProgramPath, productFolder, info.serverName.c_str());
    if (info.mainPoint) {
        if (postInstallFlags & package::kFlagServerDesktopShortcut) {
            Format(shortcutName, messages::kFmtShortcutName, info.serverName.c_str());
            CreateShortcut(platform, serverPath, desktop.c_str(), shortcutName, productFolder, publisher);
        }
        // Tested apart from the shortcut flag, so the server can be started without a desktop
        // shortcut and the other way round. Both need a main point.
        if (postInstallFlags & package::kFlagStartServer)
            platform.OpenProgram(serverPath, productFolder, ShowState::Normal);
    }

    char clientPath[2048];
    Format(clientPath, messages::kFmtProgramPath, productFolder, info.clientName.c_str());
    Format(shortcutName, messages::kFmtShortcutName, info.clientName.c_str());
    CreateShortcut(platform, clientPath, desktop.c_str(), shortcutName, productFolder, publisher);

    // Without the programs folder there is no start-menu folder: "\<product>" would land at the
    // root of the current drive.
    const std::string programs = platform.FolderPath(SpecialFolder::CommonPrograms);
    // Stays empty when the programs folder is unknown, and the whole start-menu block is then
    // skipped, as it is when the folder's path does not fit.
    char startMenu[1024] = {};
    if (!programs.empty() && Format(startMenu, messages::kFmtInFolder, programs.c_str(), info.productName.c_str())) {
        platform.CreateFolder(startMenu);
        // A secondary point has no server program, so it gets no shortcut to one.
        if (info.mainPoint) {
            Format(shortcutName, messages::kFmtShortcutName, info.serverName.c_str());
            CreateShortcut(platform, serverPath, startMenu, shortcutName, productFolder, publisher);
        }
        Format(shortcutName, messages::kFmtShortcutName, info.clientName.c_str());
        CreateShortcut(platform, clientPath, startMenu, shortcutName, productFolder, publisher);
    }
    platform.EndShellObjects();

    WriteUninstallEntry(info, platform, installedBytes);

    // Does not depend on `postInstallFlags`. A silent install holds this start back in its
    // platform wrapper, which is given the client's path in this same form.
    platform.OpenProgram(clientPath, productFolder, ShowState::Maximised);
}

void WriteUninstallEntry(const PackageInfo& info, InstallPlatform& platform, uint64_t installedBytes)
{
    // The installer's own path, recorded as the source of the installation and held to 1023 bytes.
    std::string source = platform.OwnExecutablePath();
    if (source.size() > 1023)
        source.resize(1023);
    // The icon is the server program's on a main point and the client program's on a secondary
    // point, which has no server program.
    char displayIcon[2048];
    char uninstallString[2048];
    char quietUninstallString[2048];
    Format(displayIcon, messages::kFmtDisplayIcon, info.installFolder.c_str(), info.productName.c_str(),
           info.mainPoint ? info.serverName.c_str() : info.clientName.c_str());
    // The vendor's own uninstaller may do product work (stop a service, back up data), so it stays
    // the one the Programs list runs when the payload brings it.
    Format(uninstallString, messages::kFmtUninstallString, info.installFolder.c_str(), info.productName.c_str());
    // The text is tested as a path, so its format must give a bare path without quotes or
    // switches. Anything but a plain file there, a folder included, makes our own uninstaller take
    // its place.
    if (files::PathKindOf(uninstallString) != files::PathKind::File) {
        Format(uninstallString, messages::kFmtOurUninstallString, info.installFolder.c_str(), info.productName.c_str(),
               messages::kUninstallerName);
    }
    // Names our uninstaller even when the entry above names the payload's.
    Format(quietUninstallString, messages::kFmtQuietUninstallString, info.installFolder.c_str(),
           info.productName.c_str(), messages::kUninstallerName);
    const std::string version = info.version.empty() ? std::string(messages::kDisplayVersion) : info.version;
    // Whole KiB, rounded up, held in a DWORD.
    const uint64_t kibibytes = (installedBytes + 1023) / 1024;
    // 1 byte gives (1 + 1023) / 1024 = 1, 1024 bytes give 1 and 1025 give 2. A size past the
    // DWORD's range is held at its maximum; the cast alone would wrap it to a small number.
    const uint32_t estimatedSize = static_cast<uint32_t>(std::min<uint64_t>(kibibytes, UINT32_MAX));
    platform.WriteUninstallEntry(info.uninstallKey.c_str(),
                                 {
                                     RegistryValue::Text(messages::kValueDisplayName, info.productName),
                                     RegistryValue::Text(messages::kValueDisplayIcon, displayIcon),
                                     RegistryValue::Text(messages::kValueDisplayVersion, version),
                                     RegistryValue::Text(messages::kValuePublisher, info.publisher),
                                     RegistryValue::Text(messages::kValueUninstallString, uninstallString),
                                     RegistryValue::Text(messages::kValueInstallLocation, info.installFolder),
                                     RegistryValue::Text(messages::kValueSource, source),
                                     RegistryValue::Number(messages::kValueEstimatedSize, estimatedSize),
                                     RegistryValue::Text(messages::kValueInstallDate, platform.Today()),
                                     RegistryValue::Number(messages::kValueNoModify, 1),
                                     RegistryValue::Number(messages::kValueNoRepair, 1),
                                     RegistryValue::Text(messages::kValueUrlInfoAbout, info.url),
                                     RegistryValue::Text(messages::kValueQuietUninstallString, quietUninstallString),
                                 });
}

// A main point with the desktop flag yields four paths (server and client on the desktop, then
// both in the start menu), without the flag three, and a secondary point the client's two. Fewer
// come back when a folder is unknown or a path too long.
std::vector<std::string> PlannedShortcuts(const PackageInfo& info, InstallPlatform& platform, int32_t postInstallFlags,
                                          std::string& startMenu)
{
    // The same names and folders as FinishInstall, which makes them.
    std::vector<std::string> shortcuts;
    // Has the same 260-byte limit as CreateShortcut, so a path that one would refuse is not listed
    // either.
    auto add = [&](const std::string& folder, const std::string& program) {
        char fileName[1024];
        char linkPath[260];
        if (!folder.empty() && Format(fileName, messages::kFmtShortcutName, program.c_str()) &&
            Format(linkPath, messages::kFmtInFolder, folder.c_str(), fileName))
            shortcuts.push_back(linkPath);
    };
    const std::string desktop = platform.FolderPath(SpecialFolder::Desktop);
    if (info.mainPoint && (postInstallFlags & package::kFlagServerDesktopShortcut))
        add(desktop, info.serverName);
    add(desktop, info.clientName);
    // Cleared first so that a value the caller left in it cannot pass for a folder of this
    // installation.
    startMenu.clear();
    const std::string programs = platform.FolderPath(SpecialFolder::CommonPrograms);
    char folder[1024] = {};
    if (!programs.empty() && Format(folder, messages::kFmtInFolder, programs.c_str(), info.productName.c_str())) {
        // Set before any shortcut is tried, since FinishInstall makes the folder even if no
        // shortcut fits in it.
        startMenu = folder;
        if (info.mainPoint)
            add(startMenu, info.serverName);
        add(startMenu, info.clientName);
    }
    return shortcuts;
}
