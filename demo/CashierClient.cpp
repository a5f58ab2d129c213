// The demo product's cashier client: the program the installer starts maximised when it is done.
#include "DemoWindow.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    return demo::RunStandInWindow(instance, L"DemoCashierClient", L"收银系统 - 收银客户端",
                                  L"这是收银系统的收银客户端（演示程序）", showCommand);
}
