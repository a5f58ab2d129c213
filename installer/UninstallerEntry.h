#pragma once
// The uninstaller's windowed mode: the program started without a package of its own, with the
// installation it belongs to already found (see FindInstallation in install/Uninstall.h).

#include "install/InstallLog.h"
#include "install/Uninstall.h"
#include "installer/CUninstallWindowWnd.h"

#include <windows.h>

namespace installer {

// Shows the uninstaller window for `target`: the confirmation first; the uninstall button removes
// the installation with the real platform on a worker thread (RunUninstall) and shows its
// progress, then its result in a message box. Returns the process's exit code:
// UninstallExitCode of the removal's outcome, kUninstallCancelled (9) when the user cancels or
// closes the window before removing, 1 when no window can be created (as the installer; a skin
// that cannot be built ends the process with 1 too). A refusal (the client or the server runs,
// another installer or uninstaller is at work) is shown and the confirmation offered again, so it
// only becomes the exit code when the user then cancels (9). With `log` (may be null) the window's
// steps and the removal's notes are appended to it. Call after ApplySecurityDefaults.
int RunUninstallerWindow(HINSTANCE instance, const UninstallTarget& target, InstallLog* log);

// The same window on another removal (tools and end-to-end tests, which must not remove anything).
int RunUninstallerWindowWith(HINSTANCE instance, const UninstallTarget& target, InstallLog* log,
                             CUninstallWindowWnd::Removal removal);

} // namespace installer
