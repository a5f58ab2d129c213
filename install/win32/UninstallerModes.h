#pragma once

#include "install/InstallLog.h"
#include "install/Uninstall.h"

#include <functional>

// The window of the uninstaller's windowed mode: shows the target, runs the removal and returns
// the exit code. The installer's window layer provides it.
using UninstallerWindow = std::function<int(const UninstallTarget& target, InstallLog* log)>;

// The same program serves as installer and uninstaller. It is the uninstaller when it carries no
// package of its own and an install record lies beside it, and the uninstaller's clean-up when
// its command line starts with /CLEANUP= (a copy in the temporary folder that removes the ended
// uninstaller). True when this run was one of those, with the exit code in `exitCode`; false
// when the program is to go on as the installer.
bool RunUninstallerModes(int& exitCode, const UninstallerWindow& window);

// The uninstaller's usage text (ASCII).
extern const char kUninstallerUsage[];
