#include "CFrameWindowWnd.h"

#include "common/TextEncoding.h"
#include "common/FileSystem.h"
#include "install/InstallFolder.h"

#include "installer/DefaultFolder.h"
#include "installer/ProgressPercentage.h"
#include "installer/InstallerTexts.h"
#include "package/PackageReader.h"
#include "ui/controls/CControlUI.h"
#include "ui/controls/CProgressUI.h"
#include "ui/window/CAccessibleControls.h"

#include <cstdio>

using namespace SkinUI;
namespace texts = installertexts;

namespace {

// Vertical and horizontal redraw and double-click messages.
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;

} // namespace

CFrameWindowWnd::CFrameWindowWnd()
{
    // The program's path in GBK, whatever the system's code page (at most 2000 characters).
    ReadPackageInfo(packageInfo, files::OwnExecutablePath().c_str());
    chosenFolder = installer::DefaultInstallFolder(packageInfo.uninstallKey);
    windowThread = ::GetCurrentThreadId();
}

CFrameWindowWnd::~CFrameWindowWnd() = default;

void CFrameWindowWnd::PresetChoices(const std::string& folder, bool mainPoint)
{
    // The command line's parser refused a folder that has no normal form; the default stays then.
    const std::string normal = FolderFromCommandLine(folder);
    if (!normal.empty())
        chosenFolder = normal;
    mainPointSelected = mainPoint;
}

const char* CFrameWindowWnd::WindowClassName() const { return texts::kWindowClassName; }

UINT CFrameWindowWnd::ClassStyle() const { return kClassStyle; }

LRESULT CFrameWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption area would maximise or restore the fixed-size window.
        return 0;
    case kProgressMessage:
        if (wParam == ShowPercentage)
            ShowPercentageNow(static_cast<int32_t>(lParam));
        else if (wParam == SwitchPanel)
            SwitchPanelNow(lParam != 0);
        return 0;
    case WM_GETOBJECT: {
        if (!accessible) {
            // The controls a screen reader names, in the tab order.
            accessible = new CAccessibleControls(GetHandle(), m_manager,
                { { texts::kMainCheck, texts::kSpokenMainPoint }, { texts::kSubCheck, texts::kSpokenSecondaryPoint },
                  { texts::kPathEdit, texts::kSpokenFolder }, { texts::kChangeInstallPath, texts::kSpokenBrowse },
                  { texts::kLicenceCheck, texts::kSpokenAgreement }, { texts::kLicenceLink, nullptr },
                  { texts::kInstall, nullptr }, { texts::kHide, texts::kSpokenMinimise },
                  { texts::kClose, texts::kSpokenClose } });
        }
        LRESULT answer = 0;
        if (accessible->AnswerGetObject(wParam, lParam, answer))
            return answer;
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
    case WM_CLOSE:
        // Escape (the window base's default key), Alt+F4 and the taskbar all close the window
        // through this message. They act like the close button: the loop ends, and nothing
        // happens while an installation runs, because the job and g_progressBar use this object.
        EndLoopUnlessInstalling();
        return 0;
    default:
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
}

void CFrameWindowWnd::OnFinalMessage(HWND window)
{
    if (accessible) {
        accessible->Disconnect();
        accessible->Release();
        accessible = nullptr;
    }
    WindowImplBase::OnFinalMessage(window);
    // Whatever destroyed the native window, the loop ends as after the close button. While a job
    // runs it still uses this object (its PackageInfo and the progress sink), so the object then
    // stays until the process ends.
    ::PostQuitMessage(0);
    if (!packageInfo.installing)
        delete this;
}

CUIString CFrameWindowWnd::SkinFolder() { return CUIString(texts::kSkinFolder); }

CUIString CFrameWindowWnd::SkinFile() { return CUIString(texts::kSkinFile); }

SkinResourceKind CFrameWindowWnd::ResourceKind() const { return SkinResourceKind::ZipResource; }

const char* CFrameWindowWnd::ResourceId() const { return MAKEINTRESOURCEA(texts::kSkinResourceId); }

void CFrameWindowWnd::EndLoopUnlessInstalling()
{
    if (!packageInfo.installing)
        ::PostQuitMessage(0);
}

// --- progress, on the job's thread ---

void CFrameWindowWnd::BeginProgress(int32_t total)
{
    if (!progressControl)
        return;
    progressDone = 0;
    progressStep = total / 10;
    lastPostedPercentage = -1;
}

void CFrameWindowWnd::AdvanceProgress(int32_t units)
{
    if (!progressControl)
        return;
    progressDone += units;
    const int32_t percentage = installer::ProgressPercentage(progressDone, progressStep);
    if (percentage == lastPostedPercentage)
        return;
    lastPostedPercentage = percentage;
    // The controls belong to the window's thread: hand the figure over instead of touching them.
    PostMessage(kProgressMessage, ShowPercentage, static_cast<LPARAM>(percentage));
}

void CFrameWindowWnd::ShowInstalling(bool show)
{
    if (::GetCurrentThreadId() == windowThread)
        SwitchPanelNow(show);
    else
        PostMessage(kProgressMessage, SwitchPanel, show ? 1 : 0);
}

// --- progress, on the window's thread ---

void CFrameWindowWnd::ShowPercentageNow(int32_t percentage)
{
    if (progressTextControl) {
        char text[256];
        std::snprintf(text, sizeof text, texts::kFmtInstalling, percentage, texts::kPercentSign);
        progressTextControl->SetText(text);
    }
    if (progressControl)
        progressControl->SetValue(percentage);
}

void CFrameWindowWnd::SwitchPanelNow(bool installing)
{
    if (CControlUI* before = m_manager.FindControl(texts::kBeforeInstall))
        before->SetVisible(!installing);
    if (CControlUI* during = m_manager.FindControl(texts::kOnInstall))
        during->SetVisible(installing);
}
