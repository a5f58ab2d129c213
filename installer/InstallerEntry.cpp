#include "InstallerEntry.h"

#include "install/ProgressBar.h"
#include "installer/CFrameWindowWnd.h"
#include "installer/InstallerTexts.h"
#include "ui/manager/CUIManager.h"

#include <objbase.h>

namespace installer {

namespace {

// Visible, clip children, an overlapped window with caption, system menu, sizing frame, minimise
// and maximise boxes; the window base then removes the caption bits.
constexpr DWORD kWindowStyle = WS_VISIBLE | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
constexpr DWORD kWindowExStyle = WS_EX_WINDOWEDGE;
static_assert(kWindowStyle == 0x12CF0000 && kWindowExStyle == 0x100);

} // namespace

void ApplySecurityDefaults()
{
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

int RunInstallerWindow(HINSTANCE instance, const InstallerOptions& options)
{
    using SkinUI::CUIManager;
    CUIManager::SetModuleInstance(instance);
    CUIManager::SetResourcePath(CUIManager::GetModuleFolder() + installertexts::kSkinFolder);
    if (FAILED(::CoInitialize(nullptr)))
        return 0;

    auto* window = new CFrameWindowWnd();
    window->PresetChoices(options.folder, options.mainPoint);
    g_progressBar = window;
    // The skin's own size sets the window's size when the skin is built.
    if (!window->Create(nullptr, window->Package().displayName.c_str(), kWindowStyle, kWindowExStyle, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT)) {
        // Without a native window the loop would wait for ever with nothing on the screen.
        ::CoUninitialize();
        return 1;
    }
    window->CenterOnOwner();
    window->Show(true, true);
    CUIManager::RunMessageLoop();
    ::CoUninitialize();
    return 0;
}

} // namespace installer
