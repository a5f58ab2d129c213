// Keeps the Wine desktop in use while the Windows tests run.
//
// Wine starts the desktop's manager process (explorer.exe) for the first program that needs the
// desktop and ends it about a second after the last program has left. That manager inherits the
// output of the program that started it, so a test that happened to start it seemed to run until
// the desktop next fell idle: minutes, under parallel tests. Started first, with its output going
// nowhere, this program starts the manager itself and stays on the desktop until its file goes
// (or at most half an hour, should nobody remove it), so no test starts one.
//
//   desktop_keeper READY    creates the file READY once the desktop runs, ends when it is removed
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (!::GetDesktopWindow())
        return 3;
    const HANDLE ready = ::CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
        return 4;
    ::CloseHandle(ready);
    for (int i = 0; i < 30 * 60 * 5 && ::GetFileAttributesA(argv[1]) != INVALID_FILE_ATTRIBUTES; ++i)
        ::Sleep(200);
    return 0;
}
