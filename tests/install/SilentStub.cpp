// A stub installer with only the command-line modes: what the real installer does before it makes
// its window, and its uninstaller's silent mode when it runs without a package beside an install
// record. Packed by mkinstaller in the end-to-end tests of the silent mode.
#include "install/win32/CommandLineModes.h"
#include "install/win32/UninstallerModes.h"

#include <cstdio>

int main()
{
    int exitCode = 0;
    const auto noWindow = [](const UninstallTarget&, InstallLog*) {
        std::fputs("this stub has no window: give /S\n", stderr);
        return 99;
    };
    if (RunUninstallerModes(exitCode, noWindow))
        return exitCode;
    if (RunCommandLineModes(exitCode))
        return exitCode;
    std::fputs("this stub has no window: give /S\n", stderr);
    return 99;
}
