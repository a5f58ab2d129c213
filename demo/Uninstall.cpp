// The demo product's uninstaller stand-in, which the uninstall entry names. It removes nothing.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    ::MessageBoxW(nullptr, L"这是演示用的卸载程序，它不会删除任何文件。", L"收银系统", MB_OK | MB_ICONINFORMATION);
    return 0;
}
