#pragma once
// The installer program's entry, in steps a caller can combine: the process's security defaults
// first, then the window (or, later, another way of installing).

#include "install/InstallerCommandLine.h"

#include <windows.h>

namespace installer {

// Loads later DLLs from the system folder only: the installer is started from a downloads folder,
// where a planted DLL must never be picked up. Called before anything else loads a library.
void ApplySecurityDefaults();

// Runs the installer window until the user quits (result 0) or the install job ends the process.
// 0 also when the component object system cannot start; 1 when no window can be created. The
// window starts with the folder (/D=) and the role (/ROLE=) of `options`.
int RunInstallerWindow(HINSTANCE instance, const InstallerOptions& options);

} // namespace installer
