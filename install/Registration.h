#pragma once

#include "install/InstallPlatform.h"
#include "package/PackageInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// Makes the installed product reachable: desktop and start-menu shortcuts, the uninstall entry and
// the start of the installed programs. `productFolder` is the chosen folder, the product name and
// a backslash. Nothing here is reported; a step that fails leaves no trace and the next one runs.
void FinishInstall(const PackageInfo& info, InstallPlatform& platform, int32_t postInstallFlags,
                   const char* productFolder, uint64_t installedBytes);

// The uninstall entry alone: its seven texts (the version from the package when it has one),
// then the size of the installed tree (`installedBytes`, what the installation put in the product
// folder), the date, the values the Programs list obeys and our uninstaller's silent command.
// "UninstallString" names the payload's own Uninstall.exe when the product folder holds one, else
// our uninstaller.
void WriteUninstallEntry(const PackageInfo& info, InstallPlatform& platform, uint64_t installedBytes);

// Saves "<folder>\<fileName>" as a shortcut to `target` (the installer itself when null). False at
// once when the folder is null or empty or the path does not fit 259 bytes.
bool CreateShortcut(InstallPlatform& platform, const char* target, const char* folder, const char* fileName,
                    const char* workingDirectory, const char* description);

// The shortcut files FinishInstall makes for these flags, and the start-menu folder it makes
// (empty when the programs folder cannot be looked up): what the install record lists.
std::vector<std::string> PlannedShortcuts(const PackageInfo& info, InstallPlatform& platform, int32_t postInstallFlags,
                                          std::string& startMenu);
