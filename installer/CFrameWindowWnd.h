#pragma once
// The installer's one window: a skinned window of the UI framework whose skin comes from the ZIP
// resource 101, holding the package's metadata and the user's choices, and the window through which
// the install job shows its progress.
//
// Files: CFrameWindowWnd.cpp (construction, configuration, message handling, progress),
// CFrameWindowWndInteraction.cpp (notifications, binding the skin, the controls' handlers).

#include "install/ProgressBar.h"
#include "package/PackageInfo.h"
#include "ui/core/CUIString.h"
#include "ui/window/WindowImplBase.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace SkinUI {
class CAccessibleControls;
class CControlUI;
class CProgressUI;
} // namespace SkinUI

class CFrameWindowWnd : public SkinUI::WindowImplBase, public ProgressBar {
public:
    // Reads the package from the program's own executable and picks the default folder.
    CFrameWindowWnd();

    // --- overrides, in the slot order of WindowImplBase ---
    const char* WindowClassName() const override;
    UINT ClassStyle() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Deletes the window object once its native window is gone (see the .cpp for the exception).
    void OnFinalMessage(HWND window) override;
    ~CFrameWindowWnd() override;
    SkinUI::CUIString SkinFolder() override;
    SkinUI::CUIString SkinFile() override;
    SkinUI::SkinResourceKind ResourceKind() const override;
    const char* ResourceId() const override;

    // --- INotifyUI ---
    void Notify(SkinUI::UINotifyMsg& message) override;

    // --- keys, before the controls see them ---
    // The arrow keys move between the two role buttons.
    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    // Escape typed in the path edit only leaves the edit; elsewhere it closes, as the window base's does.
    LRESULT OnDefaultKey(WPARAM key) override;

    // --- ProgressBar: called on the install job's thread ---
    void BeginProgress(int32_t total) override;
    void AdvanceProgress(int32_t units) override;
    void ShowInstalling(bool show) override;

    // What the command line chose beforehand (/D= and /ROLE=): the folder the path edit offers
    // (empty: the default folder stays) and the till's role. Called before the window is made.
    void PresetChoices(const std::string& folder, bool mainPoint);

    // For tests and tools: the folder the path edit offers, the role and the package record.
    const std::string& ChosenFolder() const { return chosenFolder; }
    // True while a failed job's message box shows (the install button then does nothing).
    bool FailureShowing() const { return failureShowing; }
    bool MainPointSelected() const { return mainPointSelected; }
    PackageInfo& Package() { return packageInfo; }

    // The private message that carries a progress figure from the job's thread to the window's:
    // wParam is a ProgressUpdate, lParam its value. Posted messages of one thread arrive in the
    // order they were posted, so the display follows the job exactly.
    static constexpr UINT kProgressMessage = WM_APP + 0x40;
    enum ProgressUpdate : WPARAM { ShowPercentage = 1, SwitchPanel = 2 };

private:
    // Interaction (CFrameWindowWndInteraction.cpp).
    void BindControls();
    void InstallPackageBackground(SkinUI::CControlUI* main);
    void TakePathFromEdit();
    void SetControlImage(const char* controlName, const char* image);
    void ShowRole();
    // Picks the other role when a role button has the focus, and gives it the focus; false when
    // no role button has it.
    bool MoveBetweenRoles();
    void ShowRoleTabStop();
    // The install button looks and acts disabled while the agreement is unticked.
    void ShowAgreement();
    static bool OnHideButton(CFrameWindowWnd* self, void* parameter);
    static bool OnCloseButton(CFrameWindowWnd* self, void* parameter);
    static bool OnLicenceCheck(CFrameWindowWnd* self, void* parameter);
    static bool OnLicenceLink(CFrameWindowWnd* self, void* parameter);
    static bool OnChangeInstallPath(CFrameWindowWnd* self, void* parameter);
    static bool OnInstallPathEdit(CFrameWindowWnd* self, void* parameter);
    static bool OnInstallButton(CFrameWindowWnd* self, void* parameter);
    static bool OnMainCheck(CFrameWindowWnd* self, void* parameter);
    static bool OnSubCheck(CFrameWindowWnd* self, void* parameter);

    // On the window's thread: what a ProgressUpdate asks for.
    void ShowPercentageNow(int32_t percentage);
    void SwitchPanelNow(bool installing);
    // Ends the message loop, as the close button does; refused while an installation runs.
    void EndLoopUnlessInstalling();
    // False, after telling the user in a box of the window's own, when the folder's drive is not
    // there; the job would report it as a disk without free space.
    bool FolderDriveIsThere();
    // The job's thread: the install job with the window's platform (its box owned by the window).
    static DWORD WINAPI RunJobThread(LPVOID self);

    bool agreementTicked = true;
    bool mainPointSelected = true;
    std::string chosenFolder;
    SkinUI::CControlUI* pathEdit = nullptr;
    SkinUI::CProgressUI* progressControl = nullptr;
    SkinUI::CControlUI* progressTextControl = nullptr;
    int32_t progressDone = 0;
    int32_t progressStep = 0;
    PackageInfo packageInfo;

    // The job's thread posts a percentage only when it changes (it reports once per file record).
    int32_t lastPostedPercentage = -1;
    DWORD windowThread = 0; // the thread that owns the window's controls
    // Set by the job's thread while its failure box shows; read by the install button.
    std::atomic<bool> failureShowing { false };
    // What a screen reader is told about the controls; made at the first question, released
    // (and cut off from the controls) when the native window is gone.
    SkinUI::CAccessibleControls* accessible = nullptr;
};
