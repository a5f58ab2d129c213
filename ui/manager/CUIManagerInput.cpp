// The manager's input state: the hot, click, focus and key controls as mouse and key messages move
// them; the focus with its events and notifications, the tab order and the shortcut search; the
// mouse capture; the controls' timers; tooltips. The message table that calls in here is
// CUIManagerMessages.cpp.

#include "CUIManager.h"

#include "ui/controls/CControlUI.h"
#include "ui/manager/TimerEntry.h"
#include "ui/platform/SystemLibrary.h"

#include <windowsx.h>

#include <cstring>

namespace SkinUI {

namespace {

POINT PointOf(LPARAM lParam) { return POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }; }

char UpperAscii(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

uint16_t CurrentKeyState()
{
    uint16_t state = 0;
    if (::GetKeyState(VK_CONTROL) < 0)
        state |= KeyStateControl;
    if (::GetKeyState(VK_SHIFT) < 0)
        state |= KeyStateShift;
    if (::GetKeyState(VK_MENU) < 0)
        state |= KeyStateAlt;
    if (::GetKeyState(VK_LBUTTON) < 0)
        state |= KeyStateLeftButton;
    if (::GetKeyState(VK_RBUTTON) < 0)
        state |= KeyStateRightButton;
    return state;
}

// The walk of the tab order. From `start` forward the next tab stop is answered; backward the
// last one seen before it. Without a start the first tab stop is answered.
struct TabSearch {
    CControlUI* start = nullptr;
    bool forward = true;
    CControlUI* lastSeen = nullptr;
    bool takeNext = false;
};

CControlUI* VisitTabStop(CControlUI* control, void* data)
{
    auto& search = *static_cast<TabSearch*>(data);
    if (control == search.start) {
        if (search.forward) {
            search.takeNext = true;
            return nullptr;
        }
        return search.lastSeen;
    }
    if (!(control->BehaviourFlags() & BehaviourTabStop))
        return nullptr;
    search.lastSeen = control;
    return (search.takeNext || !search.start) ? control : nullptr;
}

constexpr uint32_t kTabSearchFlags = FindVisible | FindEnabled | FindMeFirst;

// The shortcut search: a control with the character marks the pick; the first visible control
// that is not a label from there on is answered, so a label's shortcut reaches the control after it.
struct ShortcutSearch {
    char character = 0;
    bool pickNext = false;
};

CControlUI* VisitShortcut(CControlUI* control, void* data)
{
    auto& search = *static_cast<ShortcutSearch*>(data);
    if (!control->IsVisible())
        return nullptr;
    if (UpperAscii(control->GetShortcut()) == search.character)
        search.pickNext = true;
    const bool label = std::strstr(control->ClassName(), "LabelUI") != nullptr;
    return (search.pickNext && !label) ? control : nullptr;
}

} // namespace

UIEvent CUIManager::MakeEvent(uint32_t type, CControlUI* sender, WPARAM wParam, LPARAM lParam) const
{
    UIEvent event;
    event.type = type;
    event.sender = sender;
    event.timestamp = ::GetTickCount();
    event.mousePoint = UIPoint { m_mousePos.x, m_mousePos.y };
    event.keyState = CurrentKeyState();
    event.wParam = static_cast<uint32_t>(wParam);
    event.lParam = static_cast<uint32_t>(lParam);
    return event;
}

void CUIManager::Dispatch(CControlUI* control, UIEvent& event)
{
    if (control)
        control->DispatchEvent(event);
}

void CUIManager::RequestRootLayout()
{
    if (!m_root || !m_root->IsVisible())
        return;
    m_rootLayoutRequested = true;
    Invalidate();
    m_layoutNeeded = true;
}

// ----------------------------------------------------------------------------------------------
// Mouse

void CUIManager::HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    POINT point = PointOf(lParam);
    if (message == WM_MOUSEWHEEL)
        ::ScreenToClient(m_window, &point);
    if (message != WM_MOUSELEAVE)
        m_mousePos = point;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN)
        ::SetFocus(m_window);

    if (message == WM_LBUTTONUP) {
        CControlUI* control = m_click;
        if (!control)
            return;
        ReleaseCapture();
        m_click = nullptr;
        UIEvent event = MakeEvent(EventButtonUp, control, wParam, lParam);
        event.keyState = LOWORD(wParam);
        Dispatch(control, event);
        return;
    }
    if (!m_root)
        return;

    if (message == WM_MOUSELEAVE) {
        HideToolTip();
        if (m_mouseTracking) {
            POINT cursor {};
            ::GetCursorPos(&cursor);
            RECT window {};
            ::GetWindowRect(m_window, &window);
            const bool stillInside = !::IsIconic(m_window) && ::GetActiveWindow() == m_window
                && ::PtInRect(&window, cursor)
                && ::SendMessageW(m_window, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)) == HTCLIENT;
            if (stillInside) {
                ::ScreenToClient(m_window, &cursor);
                ::SendMessageW(m_window, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
            } else {
                // A point outside every control: the hot control gets its mouse-leave.
                ::SendMessageW(m_window, WM_MOUSEMOVE, 0, static_cast<LPARAM>(-1));
            }
        }
        m_mouseTracking = false;
        return;
    }

    CControlUI* control = FindControlAt(point);
    if (control && control->GetManager() != this)
        return;

    switch (message) {
    case WM_MOUSEMOVE: {
        if (!m_mouseTracking) {
            TRACKMOUSEEVENT track {};
            track.cbSize = sizeof track;
            track.dwFlags = TME_HOVER | TME_LEAVE;
            track.hwndTrack = m_window;
            track.dwHoverTime = m_tooltipWindow
                ? static_cast<DWORD>(::SendMessageA(m_tooltipWindow, TTM_GETDELAYTIME, TTDT_INITIAL, 0))
                : m_hoverTime;
            ::TrackMouseEvent(&track);
            m_mouseTracking = true;
        }
        if (!m_mouseCaptured && control != m_hot) {
            if (CControlUI* previous = m_hot) {
                UIEvent leave = MakeEvent(EventMouseLeave, previous, wParam, lParam);
                m_hot = nullptr;
                Dispatch(previous, leave);
                HideToolTip();
            }
            if (control) {
                UIEvent enter = MakeEvent(EventMouseEnter, control, wParam, lParam);
                Dispatch(control, enter);
                m_hot = control;
            }
        }
        CControlUI* target = m_click ? m_click : control;
        if (target) {
            UIEvent move = MakeEvent(EventMouseMove, target, wParam, lParam);
            Dispatch(target, move);
        }
        return;
    }
    case WM_LBUTTONDOWN: {
        if (!control)
            return;
        m_click = control;
        control->SetFocus();
        SetCapture();
        UIEvent event = MakeEvent(EventButtonDown, control, wParam, lParam);
        event.keyState = LOWORD(wParam);
        Dispatch(control, event);
        return;
    }
    case WM_LBUTTONDBLCLK: {
        if (!control)
            return;
        SetCapture();
        UIEvent event = MakeEvent(EventDoubleClick, control, 0, 0);
        event.keyState = LOWORD(wParam);
        Dispatch(control, event);
        m_click = control;
        return;
    }
    case WM_RBUTTONDOWN: {
        if (!control)
            return;
        control->SetFocus();
        UIEvent event = MakeEvent(EventRightButtonDown, control, wParam, lParam);
        event.keyState = LOWORD(wParam);
        Dispatch(control, event);
        m_click = control;
        return;
    }
    case WM_MOUSEWHEEL: {
        if (!control)
            return;
        const bool towardUser = GET_WHEEL_DELTA_WPARAM(wParam) < 0;
        UIEvent event = MakeEvent(EventScrollWheel, control, towardUser ? 1 : 0, lParam);
        event.mousePoint = UIPoint { 0, 0 };
        Dispatch(control, event);
        // The content under the pointer may have moved: hover state follows it.
        ::SendMessageW(m_window, WM_MOUSEMOVE, 0, MAKELPARAM(m_mousePos.x, m_mousePos.y));
        return;
    }
    default:
        return;
    }
}

bool CUIManager::HandleSetCursor(WPARAM wParam, LPARAM lParam)
{
    if (!m_root || LOWORD(lParam) != HTCLIENT)
        return false;
    if (m_mouseCaptured)
        return true;
    POINT point {};
    ::GetCursorPos(&point);
    ::ScreenToClient(m_window, &point);
    CControlUI* control = FindControlAt(point);
    if (!control || !(control->BehaviourFlags() & BehaviourSetCursor))
        return false;
    UIEvent event = MakeEvent(EventSetCursor, control, wParam, lParam);
    event.mousePoint = UIPoint { point.x, point.y };
    Dispatch(control, event);
    return true;
}

void CUIManager::SetCapture()
{
    ::SetCapture(m_window);
    m_mouseCaptured = true;
}

void CUIManager::ReleaseCapture()
{
    ::ReleaseCapture();
    m_mouseCaptured = false;
}

// ----------------------------------------------------------------------------------------------
// Tooltips

bool CUIManager::HandleMouseHover(WPARAM wParam, LPARAM lParam)
{
    if (!m_root)
        return false;
    m_mouseTracking = false; // the next move arms hover again
    const POINT point = PointOf(lParam);
    m_mousePos = point;
    CControlUI* control = FindControlAt(point);
    if (!control)
        return false;
    if (m_hot) {
        UIEvent event = MakeEvent(EventMouseHover, m_hot, wParam, lParam);
        event.mousePoint = UIPoint { point.x, point.y };
        Dispatch(m_hot, event);
    }
    CUIString tip = control->GetToolTip();
    if (tip.IsEmpty())
        return true;
    ExpandLanguageTokens(tip);
    m_toolInfo = TOOLINFOA {};
    m_toolInfo.cbSize = sizeof m_toolInfo;
    m_toolInfo.uFlags = TTF_IDISHWND;
    m_toolInfo.hwnd = m_window;
    m_toolInfo.uId = reinterpret_cast<UINT_PTR>(m_window);
    m_toolInfo.hinst = GetModuleInstance();
    m_toolInfo.lpszText = const_cast<char*>(tip.GetData()); // copied by the tooltip control
    m_toolInfo.rect = RECT(control->GetPos());
    if (!m_tooltipWindow) {
        EnsureCommonControls();
        m_tooltipWindow = ::CreateWindowExA(0, "tooltips_class32", nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window,
                                            nullptr, GetModuleInstance(), nullptr);
        if (m_tooltipWindow && m_tooltipWidth >= 0)
            m_tooltipWidth = static_cast<int>(::SendMessageA(m_tooltipWindow, TTM_SETMAXTIPWIDTH, 0, m_tooltipWidth));
        if (m_tooltipWindow)
            ::SendMessageA(m_tooltipWindow, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
    }
    if (m_tooltipWindow) {
        ::SendMessageA(m_tooltipWindow, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
        ::SendMessageA(m_tooltipWindow, TTM_SETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
        ::SendMessageA(m_tooltipWindow, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_toolInfo));
    }
    m_toolInfo.lpszText = nullptr; // the text above goes out of scope
    return true;
}

void CUIManager::HideToolTip()
{
    if (m_tooltipWindow)
        ::SendMessageA(m_tooltipWindow, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_toolInfo));
}

// ----------------------------------------------------------------------------------------------
// Focus

void CUIManager::SetFocus(CControlUI* control, FocusWindow focusWindow)
{
    if (focusWindow == FocusWindow::Yes && m_window && ::GetFocus() != m_window && control != m_focus)
        ::SetFocus(m_window);
    if (control == m_focus)
        return;
    if (CControlUI* previous = m_focus) {
        UIEvent event {};
        event.type = EventKillFocus;
        event.sender = control;
        event.timestamp = ::GetTickCount();
        previous->DispatchEvent(event);
        SendNotification(previous, "killfocus");
        m_focus = nullptr;
    }
    if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
        m_focus = control;
        UIEvent event {};
        event.type = EventSetFocus;
        event.sender = control;
        event.timestamp = ::GetTickCount();
        control->DispatchEvent(event);
        SendNotification(control, "setfocus");
    }
}

CControlUI* CUIManager::FindTabStop(CControlUI* start, FocusDirection direction, CControlUI** lastSeen)
{
    TabSearch search;
    search.start = start;
    search.forward = direction == FocusDirection::Forward;
    CControlUI* found = m_root ? m_root->FindControl(VisitTabStop, &search, kTabSearchFlags) : nullptr;
    if (lastSeen)
        *lastSeen = search.lastSeen;
    return found;
}

bool CUIManager::MoveFocus(FocusDirection direction)
{
    if (m_layoutNeeded && direction == FocusDirection::Forward) {
        // The tab order needs the layout: the move happens at the next paint.
        m_focusNeeded = true;
        Invalidate();
        return true;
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
    return true;
}

void CUIManager::SetFocusLater(CControlUI* control)
{
    if (m_window)
        ::SetFocus(m_window);
    if (!control)
        return;
    if (CControlUI* previous = m_focus) {
        UIEvent event {};
        event.type = EventKillFocus;
        event.sender = control;
        event.timestamp = ::GetTickCount();
        previous->DispatchEvent(event);
        SendNotification(previous, "killfocus");
        m_focus = nullptr;
    }
    // The tab stop before the control becomes the focus without events, so that the move forward
    // at the next paint lands on the control with all its events and notifications.
    m_focus = FindTabStop(control, FocusDirection::Backward, nullptr);
    m_focusNeeded = true;
    RequestRootLayout();
}

void CUIManager::KeepFocusOnNativeChild()
{
    // The direct child of this window that holds (or contains) the platform focus.
    HWND child = ::GetFocus();
    while (child && ::GetParent(child) != m_window)
        child = ::GetParent(child);
    if (!child)
        return;
    const int index = m_nativeWindows.Find(child);
    if (index < 0)
        return;
    auto* owner = static_cast<CControlUI*>(m_nativeWindowControls[index]);
    if (owner != m_focus)
        SetFocus(owner, FocusWindow::No);
}

bool CUIManager::ActivateShortcut(char character)
{
    ShortcutSearch search;
    search.character = UpperAscii(character);
    CControlUI* control = m_root->FindControl(VisitShortcut, &search, FindEnabled | FindTopFirst | FindMeFirst);
    if (!control)
        return false;
    control->SetFocus();
    control->Activate();
    return true;
}

// ----------------------------------------------------------------------------------------------
// Timers

bool CUIManager::SetTimer(CControlUI* control, uint32_t id, uint32_t interval)
{
    for (int i = 0; i < m_timers.GetSize(); ++i) {
        auto* entry = static_cast<TimerEntry*>(m_timers[i]);
        if (entry->control != control || entry->window != m_window || entry->id != id)
            continue;
        if (!entry->killed)
            return false;
        if (!::SetTimer(m_window, entry->nativeId, interval, nullptr))
            return false;
        entry->killed = false;
        return true;
    }
    // The next id in the sequence that no timer of this window holds: after wrapping, a new timer
    // must not take over the native timer of one still running (or kept killed for a restart).
    bool found = false;
    for (UINT tried = 0; tried < kTimerIdCount && !found; ++tried) {
        m_timerCounter = (m_timerCounter + 1) % kTimerIdCount;
        found = !IsTimerIdHeld(m_timerCounter);
    }
    if (!found || !m_window || !::SetTimer(m_window, m_timerCounter, interval, nullptr))
        return false;
    auto* entry = new TimerEntry;
    entry->control = control;
    entry->id = id;
    entry->window = m_window;
    entry->nativeId = m_timerCounter;
    m_timers.Add(entry);
    return true;
}

bool CUIManager::KillTimer(CControlUI* control, uint32_t id)
{
    for (int i = 0; i < m_timers.GetSize(); ++i) {
        auto* entry = static_cast<TimerEntry*>(m_timers[i]);
        if (entry->control == control && entry->window == m_window && entry->id == id && !entry->killed) {
            if (::IsWindow(m_window))
                ::KillTimer(entry->window, entry->nativeId);
            entry->killed = true;
            return true;
        }
    }
    return false;
}

void CUIManager::KillTimers(CControlUI* control)
{
    for (int i = m_timers.GetSize() - 1; i >= 0; --i) {
        auto* entry = static_cast<TimerEntry*>(m_timers[i]);
        if (entry->control != control || entry->window != m_window)
            continue;
        if (!entry->killed && ::IsWindow(entry->window))
            ::KillTimer(entry->window, entry->nativeId);
        delete entry;
        m_timers.Remove(i);
    }
}

void CUIManager::RemoveAllTimers()
{
    for (int i = 0; i < m_timers.GetSize(); ++i) {
        auto* entry = static_cast<TimerEntry*>(m_timers[i]);
        if (!entry->killed && entry->window && ::IsWindow(entry->window))
            ::KillTimer(entry->window, entry->nativeId);
        delete entry;
    }
    m_timers.Empty();
}

bool CUIManager::IsTimerIdHeld(UINT_PTR nativeId) const
{
    for (int i = 0; i < m_timers.GetSize(); ++i) {
        const auto* entry = static_cast<const TimerEntry*>(m_timers[i]);
        if (entry->window == m_window && entry->nativeId == nativeId)
            return true;
    }
    return false;
}

void CUIManager::HandleTimerMessage(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kLayeredTimerId) {
        if (m_layered && !IsLayeredUpdateEmpty() && !::IsIconic(m_window))
            HandlePaint();
        return;
    }
    for (int i = 0; i < m_timers.GetSize(); ++i) {
        auto* entry = static_cast<TimerEntry*>(m_timers[i]);
        if (entry->window == m_window && entry->nativeId == wParam && !entry->killed) {
            UIEvent event = MakeEvent(EventTimer, entry->control, entry->id, lParam);
            Dispatch(entry->control, event);
            return;
        }
    }
}

} // namespace SkinUI
