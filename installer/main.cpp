// The installer program: one file that carries the product and installs it.
#include "install/win32/CommandLineModes.h"
#include "installer/InstallerEntry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    installer::ApplySecurityDefaults();
    // /S, /? or a bad command line end here, before any window is made.
    int exitCode = 0;
    if (RunCommandLineModes(exitCode))
        return exitCode;
    return installer::RunInstallerWindow(instance, CommandLineOptions());
}
