// A windowed program whose skin gives no tree: creating its window must show the failure box and
// end the process with exit code 1. Its arguments are the folder holding the skin and, optionally
// after a space, the skin's file name (a skin without any control by default). Exit code 0 or 2
// means the window base went on without a tree.

#include "ui/manager/CUIManager.h"
#include "ui/window/WindowImplBase.h"

#include <windows.h>

#include <string>
#include <utility>

namespace {

class RootlessWindow : public SkinUI::WindowImplBase {
public:
    explicit RootlessWindow(std::string skinFile) : m_skinFile(std::move(skinFile)) {}
    const char* WindowClassName() const override { return "SkinUIRootlessProbe"; }
    SkinUI::CUIString SkinFolder() override { return ""; }
    SkinUI::CUIString SkinFile() override { return m_skinFile.c_str(); }

private:
    std::string m_skinFile;
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    std::string folder = commandLine;
    std::string skinFile = "rootless.xml";
    const size_t space = folder.rfind(' ');
    if (space != std::string::npos && folder.back() != '/' && folder.back() != '\\') {
        skinFile = folder.substr(space + 1);
        folder.resize(space);
    }
    SkinUI::CUIManager::SetModuleInstance(instance);
    SkinUI::CUIManager::SetResourcePath(folder.c_str());
    RootlessWindow window(skinFile);
    if (window.Create(nullptr, "probe", WS_OVERLAPPEDWINDOW, 0, 0, 0, 100, 100) == nullptr)
        return 2;
    return 0;
}
