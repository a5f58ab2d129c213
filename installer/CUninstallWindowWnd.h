#pragma once
// The uninstaller's window: a skinned window of the UI framework, drawn from the installer's skin
// archive ("uninstall.xml"), that asks before anything is removed, shows the removal's progress
// while it runs on a worker thread, and tells its result in a message box of its own.
//
// The window object is owned by whoever creates it (the uninstaller's entry, a test); it outlives
// its native window, which it closes itself once the user cancels or a removal has ended, and it
// waits for a removal still running before it goes away.

#include "install/InstallLog.h"
#include "install/Uninstall.h"
#include "installer/UninstallProgress.h"
#include "package/ProgressSink.h"
#include "ui/window/WindowImplBase.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace SkinUI {
class CControlUI;
class CProgressUI;
} // namespace SkinUI

class CUninstallWindowWnd : public SkinUI::WindowImplBase, public package::ProgressSink {
public:
    // The removal itself, run on the worker thread; it reports its units to the sink it is given.
    using Removal = std::function<UninstallResult(package::ProgressSink& progress)>;

    // `log` may be null. The removal is `RunUninstall` with the real platform in the uninstaller;
    // tests pass one that removes nothing.
    CUninstallWindowWnd(UninstallTarget target, Removal removal, InstallLog* log);

    // --- overrides, in the slot order of WindowImplBase ---
    const char* WindowClassName() const override;
    UINT ClassStyle() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Ends the message loop, whatever destroyed the native window; the object stays.
    void OnFinalMessage(HWND window) override;
    // Waits for a removal that still runs: it reports to this object.
    ~CUninstallWindowWnd() override;
    SkinUI::CUIString SkinFolder() override;
    SkinUI::CUIString SkinFile() override;
    SkinUI::SkinResourceKind ResourceKind() const override;
    const char* ResourceId() const override;

    // --- INotifyUI ---
    void Notify(SkinUI::UINotifyMsg& message) override;

    // --- ProgressSink: called on the worker thread ---
    void Advance(int32_t units) override;

    // The window's caption and the caption of its message boxes (GBK).
    const std::string& Caption() const { return m_caption; }
    // True from the uninstall button until the removal's result has been shown.
    bool Removing() const { return m_removing; }
    // The program's exit code: the removal's, or kUninstallCancelled while nothing was removed.
    // Waits for a removal that still runs (its native window destroyed under it).
    int FinishAndExitCode();

    // The private message that carries the worker's news to the window's thread: wParam is a
    // WorkerNews, lParam the percentage for ShowPercentage. Messages posted by one thread arrive in
    // the order they were posted, so the result never overtakes the last figure.
    static constexpr UINT kWorkerMessage = WM_APP + 0x41;
    enum WorkerNews : WPARAM { ShowPercentage = 1, RemovalEnded = 2 };

private:
    enum class Panel { Confirmation, Progress };

    void BindControls();
    void ShowPanel(Panel panel);
    // The uninstall button: the progress panel, and the removal on its worker thread.
    void StartRemoval();
    // On the window's thread, once the worker has ended: the result's box, then either the
    // confirmation panel again (a refusal) or the end of the window.
    void ShowResult();
    // The close button, the cancel button, Escape and the close message; nothing while removing.
    void CancelUnlessRemoving();
    void ShowPercentageNow(int32_t percentage);
    void JoinWorker();

    UninstallTarget m_target;
    Removal m_removal;
    InstallLog* m_log; // may be null
    std::string m_caption;

    SkinUI::CProgressUI* m_progressControl = nullptr;
    SkinUI::CControlUI* m_percentControl = nullptr;

    bool m_removing = false;
    int m_exitCode = kUninstallCancelled;
    // Touched by the worker only while it runs; reset by the window's thread before it starts.
    installer::UninstallProgress m_progress;
    // The native window the worker posts to, copied before it starts: the wrapper's own handle
    // belongs to the window's thread.
    HWND m_workerWindow = nullptr;
    UninstallResult m_result; // written by the worker, read after it is joined
    std::thread m_worker;
};
