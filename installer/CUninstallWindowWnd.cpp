#include "CUninstallWindowWnd.h"

#include "common/TextEncoding.h"
#include "install/UninstallMessages.h"
#include "install/win32/ShellCalls.h"
#include "installer/InstallerTexts.h"
#include "installer/UninstallEnding.h"
#include "installer/UninstallerTexts.h"
#include "ui/controls/CControlUI.h"
#include "ui/controls/CProgressUI.h"
#include "ui/core/UIRecords.h"

#include <cstdio>
#include <string>
#include <utility>

using namespace SkinUI;
namespace texts = uninstallertexts;

namespace {

// Vertical and horizontal redraw and double-click messages, as the installer's window.
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;

// The confirmation's text holds the product name: formatted into a 1024-byte buffer.
std::string Formatted(const char* format, const std::string& value)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, value.c_str());
    return text;
}

} // namespace

CUninstallWindowWnd::CUninstallWindowWnd(UninstallTarget target, Removal removal, InstallLog* log)
    : m_target(std::move(target)), m_removal(std::move(removal)), m_log(log),
      m_caption(UninstallCaption(m_target.record))
{
}

CUninstallWindowWnd::~CUninstallWindowWnd() { JoinWorker(); }

const char* CUninstallWindowWnd::WindowClassName() const { return texts::kWindowClassName; }

UINT CUninstallWindowWnd::ClassStyle() const { return kClassStyle; }

CUIString CUninstallWindowWnd::SkinFolder() { return CUIString(installertexts::kSkinFolder); }

CUIString CUninstallWindowWnd::SkinFile() { return CUIString(texts::kSkinFile); }

SkinResourceKind CUninstallWindowWnd::ResourceKind() const { return SkinResourceKind::ZipResource; }

const char* CUninstallWindowWnd::ResourceId() const { return MAKEINTRESOURCEA(installertexts::kSkinResourceId); }

LRESULT CUninstallWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption area would maximise or restore the fixed-size window.
        return 0;
    case kWorkerMessage:
        if (wParam == ShowPercentage)
            ShowPercentageNow(static_cast<int32_t>(lParam));
        else if (wParam == RemovalEnded)
            ShowResult();
        return 0;
    case WM_CLOSE:
        // Escape (the window base's default key), Alt+F4 and the taskbar close the window through
        // this message: they cancel as the cancel button does, and are refused during a removal.
        CancelUnlessRemoving();
        return 0;
    default:
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
}

void CUninstallWindowWnd::OnFinalMessage(HWND window)
{
    WindowImplBase::OnFinalMessage(window);
    ::PostQuitMessage(0);
}

void CUninstallWindowWnd::Notify(UINotifyMsg& message)
{
    if (message.type == texts::kNotifyWindowInit) {
        BindControls();
        return;
    }
    if (message.type != texts::kNotifyClick || !message.sender)
        return;
    const CUIString name = message.sender->GetName();
    if (name == texts::kUninstall) {
        StartRemoval();
    } else if (name == texts::kCancel || name == texts::kClose) {
        // Posted, not done here: the window must not be destroyed while the manager is still
        // inside the click that sent this notification.
        PostMessage(WM_CLOSE);
    }
}

void CUninstallWindowWnd::BindControls()
{
    CControlUI* progress = m_manager.FindControl(texts::kProgress);
    m_progressControl = progress ? static_cast<CProgressUI*>(progress->FindInterface("Progress")) : nullptr;
    m_percentControl = m_manager.FindControl(texts::kPercentText);

    // The skin holds no texts: they are the uninstaller's own, in the installer's code page.
    struct Text {
        const char* control;
        std::string text;
    };
    const Text shown[] = {
        { texts::kConfirmText, Formatted(messages::kMsgUninstallConfirm, m_target.record.product) },
        { texts::kUninstall, messages::kUninstallButton },
        { texts::kCancel, messages::kCancelButton },
        { texts::kProgressTitle, messages::kUninstalling },
    };
    for (const Text& text : shown) {
        if (CControlUI* control = m_manager.FindControl(text.control))
            control->SetText(text.text.c_str());
    }
    ShowPanel(Panel::Confirmation);
}

void CUninstallWindowWnd::ShowPanel(Panel panel)
{
    if (CControlUI* confirmation = m_manager.FindControl(texts::kConfirmPanel))
        confirmation->SetVisible(panel == Panel::Confirmation);
    if (CControlUI* progress = m_manager.FindControl(texts::kProgressPanel))
        progress->SetVisible(panel == Panel::Progress);
}

void CUninstallWindowWnd::StartRemoval()
{
    if (m_removing)
        return;
    m_removing = true;
    ShowPanel(Panel::Progress);
    m_progress = installer::UninstallProgress(ProgressTotal(m_target));
    ShowPercentageNow(0);
    if (m_log)
        m_log->AnsiLine("confirmed: removing ", m_target.productFolder);
    m_workerWindow = m_window;
    m_worker = std::thread([this] {
        m_result = m_removal(*this);
        ::PostMessageW(m_workerWindow, kWorkerMessage, RemovalEnded, 0);
    });
}

void CUninstallWindowWnd::Advance(int32_t units)
{
    // The controls belong to the window's thread: hand the figure over instead of touching them.
    if (m_progress.Advance(units))
        ::PostMessageW(m_workerWindow, kWorkerMessage, ShowPercentage, static_cast<LPARAM>(m_progress.Percentage()));
}

void CUninstallWindowWnd::ShowPercentageNow(int32_t percentage)
{
    if (m_percentControl) {
        char text[64];
        std::snprintf(text, sizeof text, messages::kFmtUninstallPercentage, percentage);
        m_percentControl->SetText(text);
    }
    if (m_progressControl)
        m_progressControl->SetValue(percentage);
}

void CUninstallWindowWnd::ShowResult()
{
    JoinWorker();
    const installer::UninstallEnding ending = installer::EndingOf(m_result, m_target);
    if (m_log) {
        const std::string code = std::to_string(ending.exitCode);
        m_log->AnsiLine("shown: ", ending.text);
        m_log->Line(ending.backToConfirmation
                        ? "result: refused (exit code " + code + " in silent mode); the window stays open"
                        : "result: exit code " + code);
    }
    const UINT icon = m_result.outcome == UninstallOutcome::Removed ? MB_ICONINFORMATION : MB_ICONWARNING;
    // Owned by the window, so it stays in front of it and the window waits for it.
    ShowMessageBox(m_window, ending.text.c_str(), m_caption.c_str(), MB_OK | icon);
    m_removing = false;
    if (ending.backToConfirmation) {
        // Nothing was removed: the user may close the program that was running and try again.
        ShowPanel(Panel::Confirmation);
        return;
    }
    m_exitCode = ending.exitCode;
    ::DestroyWindow(m_window);
}

void CUninstallWindowWnd::CancelUnlessRemoving()
{
    if (m_removing)
        return;
    m_exitCode = kUninstallCancelled;
    if (m_log)
        m_log->Line("result: cancelled, exit code " + std::to_string(kUninstallCancelled));
    ::DestroyWindow(m_window);
}

void CUninstallWindowWnd::JoinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

int CUninstallWindowWnd::FinishAndExitCode()
{
    if (m_worker.joinable()) {
        // The native window went away during the removal, so its result was never shown.
        JoinWorker();
        m_removing = false;
        m_exitCode = UninstallExitCode(m_result.outcome);
    }
    return m_exitCode;
}
