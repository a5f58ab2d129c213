#pragma once
// The install job with a log, as both modes run it: the window's (/LOG= without /S) and the silent
// one, which adds its own folder, role and launches (SilentInstall.h). Also the installer's exit
// codes, which the log names beside each result.

#include "install/InstallJob.h"
#include "install/InstallLog.h"
#include "install/InstallPlatform.h"
#include "package/PackageInfo.h"

#include <string>

// Exit codes of the installer, for deployment tools. The window's mode keeps 0 after an
// installation or a closed window.
constexpr int kExitInstalled = 0;
constexpr int kExitBadCommandLine = 1;
constexpr int kExitDamaged = 2;
constexpr int kExitProgramRunning = 3;
constexpr int kExitDiskTooSmall = 4;
constexpr int kExitNotWritten = 5;
constexpr int kExitFileInUse = 6; // a file of the installed version (or one being written) is held open
constexpr int kExitBusy = 7;      // another installer or uninstaller of the product is running

int ExitCodeFor(InstallOutcome outcome);

// The result as the log names it.
const char* OutcomeName(InstallOutcome outcome);

// Logs the start: the installer, the package's texts, the mode.
void LogStart(InstallLog& log, const PackageInfo& info, const std::string& installerPath, bool silent);

// The window's install job with a log (/LOG= without /S): the same messages, boxes and end of
// the process as without one, each also written to the log.
InstallOutcome RunLoggedInstallJob(PackageInfo& info, InstallPlatform& platform, InstallLog& log);
