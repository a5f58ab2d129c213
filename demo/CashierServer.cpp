// The demo product's server: installed and started on the main cashier point only.
#include "DemoWindow.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    return demo::RunStandInWindow(instance, L"DemoCashierServer", L"收银系统服务器",
                                  L"这是收银系统的服务器（演示程序）", showCommand);
}
