// What the window's controls do: binding the skin on "windowinit", the folder the path edit keeps,
// and one handler per control of the skin.
#include "CFrameWindowWnd.h"

#include "common/TextEncoding.h"
#include "install/win32/CommandLineModes.h"
#include "install/win32/InstallJobThread.h"
#include "install/win32/ShellCalls.h"
#include "install/InstallFolder.h"
#include "installer/FolderChoice.h"
#include "installer/InstallerTexts.h"
#include "installer/PackageBackground.h"
#include "installer/WindowInstallPlatform.h"
#include "ui/controls/CControlUI.h"
#include "ui/controls/CProgressUI.h"
#include "ui/core/UIRecords.h"

#include <shellapi.h>
#include <shlobj.h>

using namespace SkinUI;
namespace texts = installertexts;

namespace {

// The folder browser: file-system folders only, nothing below the domain level, an edit box and
// the new dialog style.
constexpr UINT kBrowseOptions = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
static_assert(kBrowseOptions == 0x53);

const UINotifyMsg& Message(void* parameter) { return *static_cast<const UINotifyMsg*>(parameter); }

bool Is(void* parameter, const char* type) { return Message(parameter).type == type; }

} // namespace

void CFrameWindowWnd::Notify(UINotifyMsg& message)
{
    if (message.type == texts::kNotifyWindowInit) {
        BindControls();
    } else if (message.type == texts::kNotifySetFocus) {
        // Moving the focus anywhere else (the install button before its click, say) first takes
        // over what the user typed.
        const CUIString name = message.sender ? message.sender->GetName() : CUIString();
        if (name != texts::kPathEdit && name != texts::kHide && name != texts::kInstallPath)
            TakePathFromEdit();
    }
}

void CFrameWindowWnd::BindControls()
{
    pathEdit = m_manager.FindControl(texts::kPathEdit);
    CControlUI* progress = m_manager.FindControl(texts::kProgress);
    progressControl = progress ? static_cast<CProgressUI*>(progress->FindInterface("Progress")) : nullptr;
    progressTextControl = m_manager.FindControl(texts::kProgressText);
    if (CControlUI* main = m_manager.FindControl(texts::kMain))
        InstallPackageBackground(main);

    struct Binding {
        const char* control;
        bool (*handler)(CFrameWindowWnd*, void*);
    };
    const Binding bindings[] = {
        { texts::kHide, &CFrameWindowWnd::OnHideButton },
        { texts::kClose, &CFrameWindowWnd::OnCloseButton },
        { texts::kLicenceCheck, &CFrameWindowWnd::OnLicenceCheck },
        { texts::kLicenceLink, &CFrameWindowWnd::OnLicenceLink },
        { texts::kChangeInstallPath, &CFrameWindowWnd::OnChangeInstallPath },
        { texts::kPathEdit, &CFrameWindowWnd::OnInstallPathEdit },
        { texts::kInstall, &CFrameWindowWnd::OnInstallButton },
        { texts::kMainCheck, &CFrameWindowWnd::OnMainCheck },
        { texts::kMainCheckText, &CFrameWindowWnd::OnMainCheck },
        { texts::kSubCheck, &CFrameWindowWnd::OnSubCheck },
        { texts::kSubCheckText, &CFrameWindowWnd::OnSubCheck },
    };
    for (const Binding& binding : bindings) {
        if (CControlUI* control = m_manager.FindControl(binding.control))
            control->OnNotify += CDelegate<CFrameWindowWnd>(this, binding.handler);
    }

    if (pathEdit)
        pathEdit->SetText(chosenFolder.c_str());
    // The skin shows the main point selected; a role chosen on the command line may differ.
    if (!mainPointSelected)
        ShowRole();
    else
        ShowRoleTabStop();
    // The first Enter installs: the focus starts on the install button, not on the first tab
    // stop (the role), and never on the minimise button.
    if (CControlUI* install = m_manager.FindControl(texts::kInstall))
        m_manager.SetFocusLater(install);
}

void CFrameWindowWnd::ShowRole()
{
    SetControlImage(texts::kMainCheck, mainPointSelected ? texts::kImageSelected : texts::kImageUnselected);
    SetControlImage(texts::kSubCheck, mainPointSelected ? texts::kImageUnselected : texts::kImageSelected);
    ShowRoleTabStop();
}

void CFrameWindowWnd::ShowRoleTabStop()
{
    // The two role buttons are one stop, as a pair of radio buttons: Tab reaches the chosen one,
    // and the arrow keys move to the other.
    if (CControlUI* mainCheck = m_manager.FindControl(texts::kMainCheck))
        mainCheck->SetKeyboardEnabled(mainPointSelected);
    if (CControlUI* subCheck = m_manager.FindControl(texts::kSubCheck))
        subCheck->SetKeyboardEnabled(!mainPointSelected);
}

bool CFrameWindowWnd::MoveBetweenRoles()
{
    CControlUI* focus = m_manager.GetFocus();
    CControlUI* mainCheck = m_manager.FindControl(texts::kMainCheck);
    CControlUI* subCheck = m_manager.FindControl(texts::kSubCheck);
    if (!focus || (focus != mainCheck && focus != subCheck))
        return false;
    mainPointSelected = focus == subCheck;
    ShowRole();
    m_manager.SetFocus(mainPointSelected ? mainCheck : subCheck);
    return true;
}

void CFrameWindowWnd::ShowAgreement()
{
    SetControlImage(texts::kLicenceCheck, agreementTicked ? texts::kImageCheck : texts::kImageUncheck);
    if (CControlUI* install = m_manager.FindControl(texts::kInstall))
        install->SetEnabled(agreementTicked);
}

LRESULT CFrameWindowWnd::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    const bool arrow = wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN;
    if (message == WM_KEYDOWN && arrow && MoveBetweenRoles()) {
        handled = true;
        return 0;
    }
    return WindowImplBase::FilterMessage(message, wParam, lParam, handled);
}

LRESULT CFrameWindowWnd::OnDefaultKey(WPARAM key)
{
    if (key == VK_ESCAPE && pathEdit && m_manager.GetFocus() == pathEdit) {
        // A change from the window base, where Escape in the edit ended the installer: it only
        // leaves the edit (which takes over the typed folder) for the folder button after it.
        m_manager.MoveFocus(CUIManager::FocusDirection::Forward);
        return 1;
    }
    return WindowImplBase::OnDefaultKey(key);
}

void CFrameWindowWnd::InstallPackageBackground(CControlUI* main)
{
    if (!packageInfo.background) {
        main->SetBkImage(texts::kImageBack);
        return;
    }
    // Drawn at 600x400 whatever size the picture declares. A picture that fails a check gives no
    // bitmap, the manager registers nothing, and "main" draws no background at all.
    HBITMAP bitmap = installer::BitmapFromPackageBackground(packageInfo.background.get(), packageInfo.backgroundSize);
    if (!m_manager.AddImage(texts::kImageMainBackground, bitmap, texts::kBackgroundWidth, texts::kBackgroundHeight,
                            false) &&
        bitmap)
        ::DeleteObject(bitmap);
    main->SetBkImage(texts::kImageMainBackground);
}

void CFrameWindowWnd::TakePathFromEdit()
{
    // The edit is hidden while the installing panel shows; its text then no longer counts.
    if (!pathEdit || !pathEdit->IsVisible())
        return;
    const CUIString typed = pathEdit->GetText();
    chosenFolder = installer::ChooseTypedFolder(std::string(typed.GetData()), chosenFolder);
    pathEdit->SetText(chosenFolder.c_str());
}

void CFrameWindowWnd::SetControlImage(const char* controlName, const char* image)
{
    if (CControlUI* control = m_manager.FindControl(controlName))
        control->SetBkImage(image);
}

// --- handlers: each acts on its own notification type and lets later delegates run ---

bool CFrameWindowWnd::OnHideButton(CFrameWindowWnd* self, void* parameter)
{
    if (Is(parameter, texts::kNotifyClick))
        self->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return true;
}

bool CFrameWindowWnd::OnCloseButton(CFrameWindowWnd* self, void* parameter)
{
    if (Is(parameter, texts::kNotifyClick))
        self->EndLoopUnlessInstalling();
    return true;
}

bool CFrameWindowWnd::OnLicenceCheck(CFrameWindowWnd* self, void* parameter)
{
    if (Is(parameter, texts::kNotifyClick)) {
        self->agreementTicked = !self->agreementTicked;
        self->ShowAgreement();
    }
    return true;
}

bool CFrameWindowWnd::OnLicenceLink(CFrameWindowWnd* self, void* parameter)
{
    if (Is(parameter, texts::kNotifyLink))
        OpenWithShell(self->packageInfo.url.c_str(), nullptr, SW_SHOWNORMAL);
    return true;
}

bool CFrameWindowWnd::OnChangeInstallPath(CFrameWindowWnd* self, void* parameter)
{
    if (!Is(parameter, texts::kNotifyClick))
        return true;
    self->TakePathFromEdit();
    std::string folder;
    bool unnamed = false;
    if (!BrowseForFolder(self->GetHandle(), texts::kBrowseTitle, kBrowseOptions, folder, unnamed)) {
        // A folder GBK cannot name is refused here, as the command line refuses one.
        if (unnamed)
            ShowMessageBox(self->GetHandle(), FolderNotInGbkMessage(folder).c_str(),
                           self->packageInfo.displayName.c_str(), MB_OK | MB_ICONINFORMATION);
        return true; // cancelled, or no folder to take
    }
    // The same normal form as a typed folder; the browser gives full folders only.
    self->chosenFolder = installer::ChooseTypedFolder(folder, self->chosenFolder);
    if (self->pathEdit)
        self->pathEdit->SetText(self->chosenFolder.c_str());
    return true;
}

bool CFrameWindowWnd::OnInstallPathEdit(CFrameWindowWnd* self, void* parameter)
{
    if (Is(parameter, texts::kNotifyKillFocus))
        self->TakePathFromEdit();
    return true;
}

bool CFrameWindowWnd::OnInstallButton(CFrameWindowWnd* self, void* parameter)
{
    if (!Is(parameter, texts::kNotifyClick))
        return true;
    self->TakePathFromEdit();
    PackageInfo& info = self->packageInfo;
    // While the last job's box shows, another job would only stack a second box on it.
    if (!self->agreementTicked || info.installing || self->failureShowing)
        return true; // silently: the user is not told why
    if (!self->FolderDriveIsThere())
        return true;
    self->ShowInstalling(true);
    if (self->progressTextControl)
        self->progressTextControl->SetText(texts::kInstallingZero);
    if (info.installing)
        return true;
    info.installing = true;
    info.installFolder = self->chosenFolder;
    info.mainPoint = self->mainPointSelected;
    HANDLE job = ::CreateThread(nullptr, 0, &CFrameWindowWnd::RunJobThread, self, 0, nullptr);
    if (!job) {
        // No job runs, so nothing would ever bring the pre-install panel back.
        info.installing = false;
        self->ShowInstalling(false);
        return true;
    }
    ::CloseHandle(job); // nothing waits for the job
    return true;
}

bool CFrameWindowWnd::FolderDriveIsThere()
{
    // A drive without its medium must not bring up the platform's own "no disk" box.
    DWORD oldMode = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode);
    const bool present = DriveIsPresent(chosenFolder);
    ::SetThreadErrorMode(oldMode, nullptr);
    if (present)
        return true;
    const std::string message = DriveMissingMessage(chosenFolder);
    if (InstallLog* log = WindowedInstallLog())
        log->AnsiLine("failure: ", message);
    ShowMessageBox(GetHandle(), message.c_str(), packageInfo.displayName.c_str(), MB_OK | MB_ICONINFORMATION);
    return false;
}

DWORD WINAPI CFrameWindowWnd::RunJobThread(LPVOID parameter)
{
    auto* self = static_cast<CFrameWindowWnd*>(parameter);
    WindowInstallPlatform platform(self->GetHandle(), self->failureShowing);
    InstallJob(&self->packageInfo, platform);
    return 0;
}

bool CFrameWindowWnd::OnMainCheck(CFrameWindowWnd* self, void* parameter)
{
    if (Is(parameter, texts::kNotifyClick) && !self->mainPointSelected) {
        self->mainPointSelected = true;
        self->ShowRole();
    }
    return true;
}

bool CFrameWindowWnd::OnSubCheck(CFrameWindowWnd* self, void* parameter)
{
    if (Is(parameter, texts::kNotifyClick) && self->mainPointSelected) {
        self->mainPointSelected = false;
        self->ShowRole();
    }
    return true;
}
