// Stands in for the Java runtime's windowless launcher (jre7\bin\javaw.exe) that the real server
// runs on; the installer's running-program check looks for it. It does nothing and ends at once.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return 0;
}
