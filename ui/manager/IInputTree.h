#pragma once
// What the input router needs of a window's control tree. The router never looks inside a control:
// it keeps control pointers as names and asks the tree whatever it needs to know about them, so it
// runs on any build, and its tests give it a small tree of their own.

#include "ui/core/UIRecords.h"

#include <cstdint>
#include <vector>

namespace SkinUI {

class IInputTree {
public:
    virtual ~IInputTree() = default;

    // Mouse and key input is dropped while the window has no tree.
    virtual bool HasRoot() const = 0;
    // The topmost visible control that takes the mouse at a client point; none when there is none.
    virtual CControlUI* ControlAt(UIPoint point) = 0;
    // False for a control of another window's tree nested in this one: its input is not ours.
    virtual bool IsOwnControl(CControlUI* control) const = 0;
    // Whether the control may take the focus now: ours, visible and enabled.
    virtual bool CanTakeFocus(CControlUI* control) const = 0;
    // Whether Tab stops at the control, and whether it sets the cursor over itself.
    virtual bool IsTabStop(CControlUI* control) const = 0;
    virtual bool SetsCursor(CControlUI* control) const = 0;
    // Every visible, enabled control in tab order (a container before what it holds).
    virtual void ListTabCandidates(std::vector<CControlUI*>& controls) = 0;
    // The tab order needs positions: true while a layout is pending.
    virtual bool IsLayoutPending() const = 0;
    // Asks for the whole tree to be placed again at the next paint.
    virtual void RequestLayout() = 0;

    virtual void Deliver(CControlUI* control, UIEvent& event) = 0;
    // The control's own focus request, which a control may turn into something else (an edit box
    // opens its native window); it comes back to the router's SetFocus.
    virtual void RequestFocus(CControlUI* control) = 0;
    // A synchronous notification with the control as sender ("setfocus", "killfocus").
    virtual void Notify(CControlUI* control, const char* type) = 0;
    // The control gained or lost the focus; a window that marks the focus repaints around it.
    virtual void FocusChanged(CControlUI* control) = 0;
};

} // namespace SkinUI
