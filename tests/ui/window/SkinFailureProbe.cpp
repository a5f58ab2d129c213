// A windowed program whose skin has no control: creating its window must show the failure box and
// end the process with exit code 1. Its argument is the folder holding the skin. Exit code 0 or 2
// means the window base went on without a tree.

#include "ui/manager/CUIManager.h"
#include "ui/window/WindowImplBase.h"

#include <windows.h>

namespace {

class RootlessWindow : public SkinUI::WindowImplBase {
public:
    const char* WindowClassName() const override { return "SkinUIRootlessProbe"; }
    SkinUI::CUIString SkinFolder() override { return ""; }
    SkinUI::CUIString SkinFile() override { return "rootless.xml"; }
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    SkinUI::CUIManager::SetModuleInstance(instance);
    SkinUI::CUIManager::SetResourcePath(commandLine);
    RootlessWindow window;
    if (window.Create(nullptr, "probe", WS_OVERLAPPEDWINDOW, 0, 0, 0, 100, 100) == nullptr)
        return 2;
    return 0;
}
