// A stub installer with only the command-line modes: what the real installer does before it makes
// its window. Packed by mkinstaller in the end-to-end tests of the silent mode.
#include "install/win32/CommandLineModes.h"

#include <cstdio>

int main()
{
    int exitCode = 0;
    if (RunCommandLineModes(exitCode))
        return exitCode;
    std::fputs("this stub has no window: give /S\n", stderr);
    return 99;
}
