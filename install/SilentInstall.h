#pragma once

#include "install/InstallerCommandLine.h"
#include "install/LoggedInstall.h"

// The silent install: the same job as the window's, into the folder of /D= (else the window's
// default) in the role of /ROLE=, with messages going to the log instead of boxes and the programs
// started only as the switches say. `info` has been read from the package. Returns the exit code.
int RunSilentInstall(const InstallerOptions& options, PackageInfo& info, InstallPlatform& platform, InstallLog& log);
