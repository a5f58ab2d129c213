// The installer program: one file that carries the product and installs it. Without its package,
// copied into the product folder, it is the product's uninstaller.
#include "install/win32/CommandLineModes.h"
#include "install/win32/UninstallerModes.h"
#include "installer/InstallerEntry.h"
#include "installer/UninstallerEntry.h"
#include "package/RecordUnpacker.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    installer::ApplySecurityDefaults();
    package::BufferUnpackerLines();
    int exitCode = 0;
    const auto uninstallerWindow = [instance](const UninstallTarget& target, InstallLog* log) {
        return installer::RunUninstallerWindow(instance, target, log);
    };
    if (RunUninstallerModes(exitCode, uninstallerWindow))
        return exitCode;
    // /S, /? or a bad command line end here, before any window is made.
    if (RunCommandLineModes(exitCode))
        return exitCode;
    return installer::RunInstallerWindow(instance, CommandLineOptions());
}
