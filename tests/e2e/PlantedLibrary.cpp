// A DLL that an attacker might leave beside a downloaded installer under the name of a system DLL.
// When any process loads it, it leaves a marker file at the path in POS_PLANTED_MARKER, so a test
// sees that it was loaded. It exports nothing the installer could use.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        char marker[MAX_PATH] = {};
        if (::GetEnvironmentVariableA("POS_PLANTED_MARKER", marker, MAX_PATH) > 0) {
            HANDLE file = ::CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE)
                ::CloseHandle(file);
        }
    }
    return TRUE;
}
