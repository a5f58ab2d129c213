// The installer program: one file that carries the product and installs it. Without its package,
// copied into the product folder, it is the product's uninstaller.
#include "install/win32/CommandLineModes.h"
#include "install/win32/UninstallerModes.h"
#include "installer/InstallerEntry.h"
#include "installer/UninstallerEntry.h"

#include <cstdio>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    installer::ApplySecurityDefaults();
    // The unpacker prints a line for every folder it makes. Given a console or a character device
    // as its output (NUL; /dev/null under Wine), the C runtime writes those a character at a time,
    // and the install's workers queue behind each other for it (under Wine the install took twice
    // as long): the lines go out in blocks instead, the last at exit.
    static char outputLines[1 << 16];
    std::setvbuf(stdout, outputLines, _IOFBF, sizeof outputLines);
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
