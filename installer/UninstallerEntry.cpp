#include "UninstallerEntry.h"

#include "install/LoggingInstallPlatform.h"
#include "install/win32/Win32InstallPlatform.h"
#include "installer/CUninstallWindowWnd.h"
#include "installer/InstallerTexts.h"
#include "ui/manager/CUIManager.h"

#include <memory>
#include <utility>
#include <string>

namespace installer {

namespace {

// As the installer's window: the window base then removes the caption bits.
constexpr DWORD kWindowStyle = WS_VISIBLE | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
constexpr DWORD kWindowExStyle = WS_EX_WINDOWEDGE;

// The exit code when no window could be made: nothing was asked and nothing removed.
constexpr int kNoWindow = 1;

} // namespace

int RunUninstallerWindow(HINSTANCE instance, const UninstallTarget& target, InstallLog* log)
{
    // Runs on the worker thread: the platform is made there, so its per-thread services (the
    // component object system for the shortcuts) belong to that thread.
    auto removal = [&target, log](package::ProgressSink& progress) {
        Win32InstallPlatform platform;
        if (!log)
            return RunUninstall(target, platform, progress);
        LoggingInstallPlatform logging(platform, *log, LoggingInstallPlatform::Mode::Windowed);
        return RunUninstall(target, logging, progress);
    };
    return RunUninstallerWindowWith(instance, target, log, removal);
}

int RunUninstallerWindowWith(HINSTANCE instance, const UninstallTarget& target, InstallLog* log,
                             CUninstallWindowWnd::Removal removal)
{
    using SkinUI::CUIManager;
    CUIManager::SetModuleInstance(instance);
    CUIManager::SetResourcePath(CUIManager::GetModuleFolder() + installertexts::kSkinFolder);
    if (log)
        log->AnsiLine("start: uninstall with the window of ", target.productFolder);
    auto window = std::make_unique<CUninstallWindowWnd>(target, std::move(removal), log);
    // The skin's own size sets the window's size when the skin is built.
    if (!window->Create(nullptr, window->Caption().c_str(), kWindowStyle, kWindowExStyle, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT)) {
        if (log)
            log->Line("result: no window could be created, exit code " + std::to_string(kNoWindow));
        return kNoWindow;
    }
    window->CenterOnOwner();
    window->Show(true, true);
    // The loop ends when the native window is gone: after a cancel or after the result's box.
    CUIManager::RunMessageLoop();
    if (HWND left = window->GetHandle())
        ::DestroyWindow(left);
    return window->FinishAndExitCode();
}

} // namespace installer
