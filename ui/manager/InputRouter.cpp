#include "InputRouter.h"

#include "ui/manager/IInputHost.h"
#include "ui/manager/IInputTree.h"

namespace SkinUI {

namespace {

// The point a replayed mouse move carries when the mouse has left the window: outside every control.
constexpr UIPoint kOutside { -1, -1 };

char KeyOf(const KeyInput& input) { return static_cast<char>(input.wParam & 0xFF); }

} // namespace

UIEvent InputRouter::MakeEvent(uint32_t type, CControlUI* sender, uint32_t wParam, uint32_t lParam)
{
    UIEvent event;
    event.type = type;
    event.sender = sender;
    event.timestamp = m_host.TickCount();
    event.mousePoint = m_mousePos;
    event.keyState = m_host.CurrentKeyState();
    event.wParam = wParam;
    event.lParam = lParam;
    return event;
}

UIEvent InputRouter::MakeEvent(uint32_t type, CControlUI* sender, const PointerInput& input)
{
    UIEvent event = MakeEvent(type, sender, input.wParam, input.lParam);
    event.keyState = input.buttons;
    return event;
}

bool InputRouter::PointerTarget(UIPoint point, CControlUI*& control)
{
    control = nullptr;
    if (!m_tree.HasRoot())
        return false;
    control = m_tree.ControlAt(point);
    return !control || m_tree.IsOwnControl(control);
}

// ----------------------------------------------------------------------------------------------
// The mouse

void InputRouter::OnMouseMove(const PointerInput& input)
{
    m_mousePos = input.point;
    CControlUI* control = nullptr;
    if (!PointerTarget(input.point, control))
        return;
    if (!m_tracking) {
        m_host.TrackMouse();
        m_tracking = true;
    }
    // While the mouse is captured the pressed control stays hot, wherever the mouse goes.
    if (!m_captured && control != m_hot) {
        if (CControlUI* previous = m_hot) {
            UIEvent leave = MakeEvent(EventMouseLeave, previous, input.wParam, input.lParam);
            m_hot = nullptr;
            m_tree.Deliver(previous, leave);
            m_host.HideToolTip();
        }
        if (control) {
            UIEvent enter = MakeEvent(EventMouseEnter, control, input.wParam, input.lParam);
            m_tree.Deliver(control, enter);
            m_hot = control;
        }
    }
    if (CControlUI* target = m_click ? m_click : control) {
        UIEvent move = MakeEvent(EventMouseMove, target, input.wParam, input.lParam);
        m_tree.Deliver(target, move);
    }
}

void InputRouter::OnButtonDown(const PointerInput& input)
{
    m_mousePos = input.point;
    m_host.TakeNativeFocus();
    CControlUI* control = nullptr;
    if (!PointerTarget(input.point, control) || !control)
        return;
    m_click = control;
    m_tree.RequestFocus(control);
    SetCapture();
    UIEvent event = MakeEvent(EventButtonDown, control, input);
    m_tree.Deliver(control, event);
}

void InputRouter::OnButtonUp(const PointerInput& input)
{
    m_mousePos = input.point;
    // The control decides from the point whether the release completes a click.
    CControlUI* control = m_click;
    if (!control)
        return;
    ReleaseCapture();
    m_click = nullptr;
    UIEvent event = MakeEvent(EventButtonUp, control, input);
    m_tree.Deliver(control, event);
}

void InputRouter::OnDoubleClick(const PointerInput& input)
{
    m_mousePos = input.point;
    m_host.TakeNativeFocus();
    CControlUI* control = nullptr;
    if (!PointerTarget(input.point, control) || !control)
        return;
    SetCapture();
    UIEvent event = MakeEvent(EventDoubleClick, control, 0, 0);
    event.keyState = input.buttons;
    m_tree.Deliver(control, event);
    m_click = control;
}

void InputRouter::OnRightButtonDown(const PointerInput& input)
{
    m_mousePos = input.point;
    m_host.TakeNativeFocus();
    CControlUI* control = nullptr;
    if (!PointerTarget(input.point, control) || !control)
        return;
    m_tree.RequestFocus(control);
    UIEvent event = MakeEvent(EventRightButtonDown, control, input);
    m_tree.Deliver(control, event);
    m_click = control; // without capture: a context menu may follow
}

void InputRouter::OnWheel(const PointerInput& input, bool towardUser)
{
    m_mousePos = input.point;
    CControlUI* control = nullptr;
    if (!PointerTarget(input.point, control) || !control)
        return;
    UIEvent event = MakeEvent(EventScrollWheel, control, towardUser ? 1 : 0, input.lParam);
    event.mousePoint = UIPoint { 0, 0 };
    m_tree.Deliver(control, event);
    // The content under the pointer may have moved: hover state follows it.
    m_host.ReplayMouseMove(m_mousePos);
}

void InputRouter::OnMouseLeave()
{
    if (!m_tree.HasRoot())
        return;
    m_host.HideToolTip();
    if (m_tracking) {
        // The platform also reports a leave when the mouse moves onto a child window or a
        // tooltip inside the window; the hot control is left only when the mouse is really gone.
        UIPoint cursor;
        m_host.ReplayMouseMove(m_host.CursorInClient(cursor) ? cursor : kOutside);
    }
    m_tracking = false;
}

CControlUI* InputRouter::OnMouseHover(const PointerInput& input)
{
    if (!m_tree.HasRoot())
        return nullptr;
    m_tracking = false; // the next move asks for hover reports again
    m_mousePos = input.point;
    CControlUI* control = m_tree.ControlAt(input.point);
    if (!control)
        return nullptr;
    if (m_hot) {
        UIEvent event = MakeEvent(EventMouseHover, m_hot, input.wParam, input.lParam);
        event.mousePoint = input.point;
        m_tree.Deliver(m_hot, event);
    }
    return control;
}

bool InputRouter::OnSetCursor(UIPoint cursor, uint32_t wParam, uint32_t lParam)
{
    if (!m_tree.HasRoot())
        return false;
    if (m_captured)
        return true;
    CControlUI* control = m_tree.ControlAt(cursor);
    if (!control || !m_tree.SetsCursor(control))
        return false;
    UIEvent event = MakeEvent(EventSetCursor, control, wParam, lParam);
    event.mousePoint = cursor;
    m_tree.Deliver(control, event);
    return true;
}

void InputRouter::OnContextMenu(UIPoint point, uint16_t buttons)
{
    if (!m_tree.HasRoot() || m_captured)
        return;
    m_mousePos = point;
    CControlUI* control = m_click;
    if (!control)
        return;
    // The event's lParam names the control; the record has room for 32 bits of it.
    UIEvent event = MakeEvent(EventContextMenu, control, 0,
                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(control)));
    event.keyState = buttons;
    m_click = nullptr;
    m_tree.Deliver(control, event);
}

void InputRouter::SetCapture()
{
    m_host.CaptureMouse();
    m_captured = true;
}

void InputRouter::ReleaseCapture()
{
    m_host.ReleaseMouse();
    m_captured = false;
}

// ----------------------------------------------------------------------------------------------
// Keys

void InputRouter::SendKey(uint32_t type, CControlUI* control, const KeyInput& input)
{
    UIEvent event = MakeEvent(type, control, input.wParam, input.lParam);
    event.key = KeyOf(input);
    m_tree.Deliver(control, event);
}

void InputRouter::OnKeyDown(const KeyInput& input)
{
    if (!m_tree.HasRoot() || !m_focus)
        return;
    // The key-up goes to the control that saw the key go down, wherever the focus has gone since.
    m_key = m_focus;
    SendKey(EventKeyDown, m_focus, input);
}

void InputRouter::OnKeyUp(const KeyInput& input)
{
    if (!m_tree.HasRoot() || !m_key)
        return;
    CControlUI* control = m_key;
    m_key = nullptr;
    SendKey(EventKeyUp, control, input);
}

void InputRouter::OnChar(const KeyInput& input)
{
    if (m_tree.HasRoot() && m_focus)
        SendKey(EventChar, m_focus, input);
}

void InputRouter::OnSysKeyDown(const KeyInput& input)
{
    if (m_focus)
        SendKey(EventSysKey, m_focus, input);
}

// ----------------------------------------------------------------------------------------------
// The window

void InputRouter::OnNativeChildFocused(CControlUI* owner)
{
    if (owner && owner != m_focus)
        SetFocus(owner, FocusWindow::No);
}

void InputRouter::OnWindowSize(uint32_t wParam, uint32_t lParam)
{
    if (!m_focus)
        return;
    UIEvent event = MakeEvent(EventWindowSize, m_focus, wParam, lParam);
    m_tree.Deliver(m_focus, event);
}

void InputRouter::OnWindowClosing(uint32_t wParam, uint32_t lParam)
{
    if (m_hot) {
        UIEvent event = MakeEvent(EventMouseLeave, m_hot, wParam, lParam);
        m_tree.Deliver(m_hot, event);
    }
    if (m_click) {
        UIEvent event = MakeEvent(EventButtonUp, m_click, wParam, lParam);
        m_tree.Deliver(m_click, event);
    }
    SetFocus(nullptr, FocusWindow::No);
}

void InputRouter::OnTimer(CControlUI* control, uint32_t id, uint32_t lParam)
{
    UIEvent event = MakeEvent(EventTimer, control, id, lParam);
    m_tree.Deliver(control, event);
}

// ----------------------------------------------------------------------------------------------
// Focus

void InputRouter::DropFocus(CControlUI* next)
{
    CControlUI* previous = m_focus;
    if (!previous)
        return;
    // Only the type, the sender (the control that gets the focus) and the time are set.
    UIEvent event {};
    event.type = EventKillFocus;
    event.sender = next;
    event.timestamp = m_host.TickCount();
    m_tree.Deliver(previous, event);
    m_tree.Notify(previous, "killfocus");
    m_focus = nullptr;
    m_tree.FocusChanged(previous);
}

void InputRouter::SetFocus(CControlUI* control, FocusWindow focusWindow)
{
    if (focusWindow == FocusWindow::Yes && !m_host.HasNativeFocus() && control != m_focus)
        m_host.TakeNativeFocus();
    if (control == m_focus)
        return;
    DropFocus(control);
    if (!control || !m_tree.CanTakeFocus(control))
        return;
    m_focus = control;
    m_tree.FocusChanged(control);
    UIEvent event {};
    event.type = EventSetFocus;
    event.sender = control;
    event.timestamp = m_host.TickCount();
    m_tree.Deliver(control, event);
    m_tree.Notify(control, "setfocus");
}

void InputRouter::SetFocusLater(CControlUI* control)
{
    m_host.TakeNativeFocus();
    if (!control)
        return;
    DropFocus(control);
    // The tab stop before the control becomes the focus without events, so that the move forward
    // at the next paint lands on the control with all its events and notifications.
    m_focus = FindTabStop(control, FocusDirection::Backward, nullptr);
    m_focusNeeded = true;
    m_tree.RequestLayout();
}

CControlUI* InputRouter::FindTabStop(CControlUI* start, FocusDirection direction, CControlUI** lastSeen)
{
    m_candidates.clear();
    m_tree.ListTabCandidates(m_candidates);
    const bool forward = direction == FocusDirection::Forward;
    bool takeNext = false;
    CControlUI* seen = nullptr;
    CControlUI* found = nullptr;
    for (CControlUI* control : m_candidates) {
        if (control == start) {
            // Backward, the start answers the tab stop before it; the first one has none, and
            // the walk goes on so that `seen` ends on the last tab stop, where it wraps.
            if (!forward && seen) {
                found = seen;
                break;
            }
            takeNext = forward;
            continue;
        }
        if (!m_tree.IsTabStop(control))
            continue;
        seen = control;
        if (takeNext || !start) {
            found = control;
            break;
        }
    }
    if (lastSeen)
        *lastSeen = seen;
    return found;
}

void InputRouter::MoveFocus(FocusDirection direction)
{
    if (m_tree.IsLayoutPending() && direction == FocusDirection::Forward) {
        // The tab order needs the layout: the move happens at the next paint.
        m_focusNeeded = true;
        m_host.InvalidateAll();
        return;
    }
    CControlUI* lastSeen = nullptr;
    CControlUI* next = FindTabStop(m_focus, direction, &lastSeen);
    if (!next) {
        if (direction == FocusDirection::Forward)
            next = FindTabStop(nullptr, direction, nullptr); // wrap to the first tab stop
        else
            next = lastSeen; // wrap to the last one
    }
    if (next)
        SetFocus(next, FocusWindow::Yes);
    m_focusNeeded = false;
}

void InputRouter::Forget(CControlUI* control)
{
    if (!control)
        return;
    if (m_key == control)
        m_key = nullptr;
    if (m_hot == control)
        m_hot = nullptr;
    if (m_click == control)
        m_click = nullptr;
    if (m_focus == control)
        m_focus = nullptr;
}

} // namespace SkinUI
