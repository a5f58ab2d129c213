#pragma once
// The skinned, caption-less window: it owns the window's CUIManager, loads its skin when the native
// window is created, lets the skin's caption rectangle act as the title bar, draws no non-client
// frame (optional resize borders and rounded corners come from the skin) and dispatches its
// controls' notifications through notification maps. A derived window names its class, its skin
// folder and file and where the skin comes from; everything else works by default.

#include "ui/builder/IDialogBuilderCallback.h"
#include "ui/core/CUIString.h"
#include "ui/manager/CUIManager.h"
#include "ui/manager/IMessageFilterUI.h"
#include "ui/manager/INotifyUI.h"
#include "ui/window/CNotifyPump.h"
#include "ui/window/CWindowWnd.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

// Where a window's skin comes from.
enum class SkinResourceKind : int32_t {
    File = 1,        // the skin file, read from the resource folder
    ZipFile = 2,     // a ZIP file named by ZipFileName in the resource folder
    Resource = 3,    // the skin file name is the decimal id of a resource of type "xml"
    ZipResource = 4, // a ZIP archive stored as a resource of type "ZIPRES" named by ResourceId
};

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
public:
    WindowImplBase() = default;

    // Virtual operations in the order of their slots (the first five are CWindowWnd's).
    UINT ClassStyle() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Detaches the window's filter, receiver and root from the manager.
    void OnFinalMessage(HWND window) override;
    ~WindowImplBase() override;
    // Called at the end of the creating message, once the control tree is attached.
    virtual void OnInitialized();
    // The window buttons: "closebtn", "minbtn", "maxbtn", "restorebtn".
    virtual void OnClick(UINotifyMsg& message);
    virtual CUIString SkinFolder() = 0;
    virtual CUIString SkinFile() = 0;
    // Escape closes the window with result 1 and answers 1; other keys answer 0.
    virtual LRESULT OnDefaultKey(WPARAM key);
    virtual SkinResourceKind ResourceKind() const;
    virtual CUIString ZipFileName() const;
    // The name (or MAKEINTRESOURCE number) of the "ZIPRES" resource; an empty name by default.
    virtual const char* ResourceId() const;
    // Message handlers: `handled` arrives set; a handler that leaves a message to others clears it.
    virtual LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnNcActivate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnNcCalcSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnNcPaint(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnMouseHover(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnChar(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // Loads the skin and attaches the control tree; see WindowImplBase.cpp.
    virtual LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // Every message the dispatch has no handler for, and those a handler left unhandled.
    virtual LRESULT OnOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // The current window style without the caption bits.
    virtual LONG FrameStyle() const;

    // The interfaces' operations (declared after the slots above so those keep their places).
    // Dispatches through the notification maps.
    void Notify(UINotifyMsg& message) override;
    // Return and escape key-downs go to OnDefaultKey; the message is never taken.
    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    // No custom controls.
    CControlUI* CreateControl(const char* elementName) override;
    const NotifyMap* MessageMap() const override;

    static const NotifyMap* ClassNotifyMap();

    CUIManager& GetManager() { return m_manager; }

    // The class-wide copy of the "ZIPRES" resource (null until a window of that kind was created);
    // it lives as long as the process because the manager's ZIP reader reads from it.
    static const uint8_t* ZipResourceCopy();

    // The message the platform sends a window whose monitor density changed (moved to another
    // monitor, or the user changed the scaling), with the new density and a suggested rectangle.
    static constexpr UINT kDpiChangedMessage = 0x02E0;

protected:
    // Rescales to the density in the low word of wParam and takes the suggested window rectangle
    // that lParam points to (none: the window keeps its rectangle).
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);

    CUIManager m_manager;
};

} // namespace SkinUI
