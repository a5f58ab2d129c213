// Plays the installed programs and the running ones in the Windows tests.
//   program_stand_in                 started by the installer: appends its own file name to
//                                    started.log beside itself, then ends
//   program_stand_in wait [READY]    runs until it is ended (at most a minute); creates the file
//                                    READY once it runs, so that a script knows when it can be seen
//   program_stand_in load PATH       loads PATH as a module, then waits like "wait"
//   program_stand_in hold PATH READY opens PATH without sharing it (as a virus scanner or a report
//                                    viewer may), creates READY, then waits like "wait"
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "load") == 0) {
        if (argc < 3 || !::LoadLibraryA(argv[2]))
            return 3;
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (argc >= 4 && std::strcmp(argv[1], "hold") == 0) {
        held = ::CreateFileA(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE)
            return 5;
        argv[2] = argv[3]; // READY, as for "wait"
        argv[1] = const_cast<char*>("wait");
    }
    if (argc >= 3 && std::strcmp(argv[1], "wait") == 0) {
        const HANDLE ready = ::CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready == INVALID_HANDLE_VALUE)
            return 4;
        ::CloseHandle(ready);
    }
    if (argc >= 2) {
        ::Sleep(60000);
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        return 0;
    }
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* name = std::strrchr(path, '\\');
    if (!name)
        return 2;
    *name++ = '\0';
    char log[MAX_PATH + 16];
    std::snprintf(log, sizeof log, "%s\\started.log", path);
    // Several programs may start at once: open with retries, append one whole line.
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE file = ::CreateFileA(log, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(file, name, DWORD(std::strlen(name)), &written, nullptr);
            ::WriteFile(file, "\n", 1, &written, nullptr);
            ::CloseHandle(file);
            return 0;
        }
        ::Sleep(20);
    }
    return 1;
}
