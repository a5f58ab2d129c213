// The manager's side of input: mouse and key messages translated into calls of the input router,
// which decides where they go (InputRouter.cpp); the router's view of the tree (IInputTree) and of
// the window (IInputHost) implemented with the controls and the platform; the shortcut search; the
// controls' timers; tooltips. The message table that calls in here is CUIManagerMessages.cpp.

#include "CUIManager.h"

#include "common/TextEncoding.h"
#include "ui/controls/CControlUI.h"
#include "ui/manager/TimerEntry.h"
#include "ui/platform/SystemLibrary.h"

#include <windowsx.h>

#include <cstring>
#include <string>
#include <vector>

namespace SkinUI {

namespace {

// The signed macros keep coordinates left of or above the origin negative: a low word of 0xFFFF
// becomes -1, where LOWORD would give 65535.
POINT PointOf(LPARAM lParam) { return POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }; }

UIPoint UIPointOf(POINT point) { return UIPoint { point.x, point.y }; }

// Only the low word of wParam holds the button and modifier flags; for a wheel message the high
// word is the wheel delta, which must not end up in buttons. The raw parameters travel along, cut
// to 32 bits.
PointerInput PointerOf(POINT point, WPARAM wParam, LPARAM lParam)
{
    PointerInput input;
    input.point = UIPointOf(point);
    input.buttons = LOWORD(wParam);
    input.wParam = static_cast<uint32_t>(wParam);
    input.lParam = static_cast<uint32_t>(lParam);
    return input;
}

// Changes a to z and nothing else, whatever the locale, so 'f' matches a shortcut 'F' while bytes
// above 127 compare as they are.
char UpperAscii(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// GetKeyState is negative while the key is down; its low bit, the toggle state, plays no part. It
// reports the keys as of the last message this thread took from its queue, so the flags fit the
// input being handled.
uint16_t KeyStateNow()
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

// The shortcut search: a control with the character marks the pick; the first visible control
// that is not a label from there on is answered, so a label's shortcut reaches the control after it.
struct ShortcutSearch {
    char character = 0;
    // Once set it stays set for the rest of the search, so several labels in a row may lie between
    // the match and the control that is picked.
    bool pickNext = false;
};

// Returning null lets the search go on. For a label with shortcut 'N' followed by an edit box, the
// label sets pickNext but is passed over, and the edit box is returned on the next visit.
CControlUI* VisitShortcut(CControlUI* control, void* data)
{
    auto& search = *static_cast<ShortcutSearch*>(data);
    // ActivateShortcut does not ask the search for FindVisible, so hidden controls are dropped
    // here, before their character is compared: a hidden label cannot hand its shortcut on.
    if (!control->IsVisible())
        return nullptr;
    if (UpperAscii(control->GetShortcut()) == search.character)
        search.pickNext = true;
    const bool label = std::strstr(control->ClassName(), "LabelUI") != nullptr;
    return (search.pickNext && !label) ? control : nullptr;
}

} // namespace

POINT CUIManager::GetMousePos() const
{
    const UIPoint point = m_router.GetMousePos();
    return POINT { point.x, point.y };
}

// Only marks the layout as due and asks for a repaint; nothing is measured here, so repeated calls
// are cheap. Without a visible root the request is dropped, not remembered.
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
    // A wheel message gives its point in screen coordinates, the other mouse messages handled here
    // in client coordinates. After this step the point is in client coordinates for all of them,
    // though input.lParam still holds the unconverted value.
    if (message == WM_MOUSEWHEEL)
        ::ScreenToClient(m_window, &point);
    const PointerInput input = PointerOf(point, wParam, lParam);
    switch (message) {
    case WM_MOUSEMOVE:
        m_router.OnMouseMove(input);
        return;
    case WM_LBUTTONDOWN:
        m_router.OnButtonDown(input);
        return;
    case WM_LBUTTONUP:
        m_router.OnButtonUp(input);
        return;
    case WM_LBUTTONDBLCLK:
        m_router.OnDoubleClick(input);
        return;
    case WM_RBUTTONDOWN:
        m_router.OnRightButtonDown(input);
        return;
    case WM_MOUSEWHEEL:
        // A negative delta means the wheel was turned towards the user, so -120 passes true. Only
        // the direction is handed on as an argument; the amount stays in input.wParam.
        m_router.OnWheel(input, GET_WHEEL_DELTA_WPARAM(wParam) < 0);
        return;
    case WM_MOUSELEAVE:
        m_router.OnMouseLeave();
        return;
    default:
        return;
    }
}

bool CUIManager::HandleSetCursor(WPARAM wParam, LPARAM lParam)
{
    // Over the frame or caption the message is left unhandled, so that the system can show its own
    // sizing cursors.
    if (LOWORD(lParam) != HTCLIENT)
        return false;
    // WM_SETCURSOR carries a hit-test code and no position, so the point has to be asked for.
    POINT point {};
    ::GetCursorPos(&point);
    ::ScreenToClient(m_window, &point);
    return m_router.OnSetCursor(UIPointOf(point), static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
}

void CUIManager::HandleContextMenu(WPARAM wParam, LPARAM lParam)
{
    POINT point = PointOf(lParam);
    ::ScreenToClient(m_window, &point);
    m_router.OnContextMenu(UIPointOf(point), LOWORD(wParam));
}

// WM_KEYDOWN, WM_KEYUP and WM_CHAR come from HandleWindowMessage, but WM_SYSKEYDOWN comes from
// PreHandleMessage, before dispatch. Handling it in both places would deliver it to the router
// twice.
void CUIManager::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    KeyInput input;
    input.wParam = static_cast<uint32_t>(wParam);
    input.lParam = static_cast<uint32_t>(lParam);
    if (message == WM_KEYDOWN)
        m_router.OnKeyDown(input);
    else if (message == WM_KEYUP)
        m_router.OnKeyUp(input);
    else if (message == WM_CHAR)
        m_router.OnChar(input);
    else if (message == WM_SYSKEYDOWN)
        m_router.OnSysKeyDown(input);
}

// ----------------------------------------------------------------------------------------------
// The tree and the window as the router sees them

CControlUI* CUIManager::ControlAt(UIPoint point) { return FindControlAt(POINT { point.x, point.y }); }

bool CUIManager::IsOwnControl(CControlUI* control) const { return control->GetManager() == this; }

bool CUIManager::CanTakeFocus(CControlUI* control) const
{
    return control->GetManager() == this && control->IsVisible() && control->IsEnabled();
}

bool CUIManager::IsTabStop(CControlUI* control) const { return (control->BehaviourFlags() & BehaviourTabStop) != 0; }

bool CUIManager::SetsCursor(CControlUI* control) const
{
    return (control->BehaviourFlags() & BehaviourSetCursor) != 0;
}

// Appends to the list without clearing it. The collector returns null for each control, which
// keeps the search running to its end. Whether a control is a tab stop is not checked here;
// IsTabStop answers that separately.
void CUIManager::ListTabCandidates(std::vector<CControlUI*>& controls)
{
    if (!m_root)
        return;
    auto collect = [](CControlUI* control, void* data) -> CControlUI* {
        static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
        return nullptr;
    };
    m_root->FindControl(collect, &controls, FindVisible | FindEnabled | FindMeFirst);
}

void CUIManager::Deliver(CControlUI* control, UIEvent& event)
{
    if (control)
        control->DispatchEvent(event);
}

void CUIManager::RequestFocus(CControlUI* control) { control->SetFocus(); }

void CUIManager::CaptureMouse() { ::SetCapture(m_window); }

void CUIManager::ReleaseMouse() { ::ReleaseCapture(); }

// A request is used up by the message it asked for: after one WM_MOUSEHOVER or WM_MOUSELEAVE there
// is no second of that kind until this is called again.
void CUIManager::TrackMouse()
{
    TRACKMOUSEEVENT track {};
    track.cbSize = sizeof track;
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = m_window;
    // The tooltip window is created at the first hover that has a tip to show. Until then
    // m_hoverTime sets the delay, afterwards the tooltip's own initial delay does.
    track.dwHoverTime = m_tooltipWindow
        ? static_cast<DWORD>(::SendMessageW(m_tooltipWindow, TTM_GETDELAYTIME, TTDT_INITIAL, 0))
        : m_hoverTime;
    ::TrackMouseEvent(&track);
}

bool CUIManager::CursorInClient(UIPoint& point)
{
    POINT cursor {};
    ::GetCursorPos(&cursor);
    RECT window {};
    ::GetWindowRect(m_window, &window);
    // The window rectangle includes the frame, so the hit test has the last word on whether the
    // cursor is over the client area. It expects screen coordinates, hence the conversion only
    // afterwards. On failure the caller's point is left untouched.
    const bool inside = !::IsIconic(m_window) && ::GetActiveWindow() == m_window && ::PtInRect(&window, cursor)
        && ::SendMessageW(m_window, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)) == HTCLIENT;
    if (!inside)
        return false;
    ::ScreenToClient(m_window, &cursor);
    point = UIPointOf(cursor);
    return true;
}

void CUIManager::ReplayMouseMove(UIPoint point)
{
    // MAKELPARAM(-1, -1) is the lParam -1 that stands for "outside every control".
    ::SendMessageW(m_window, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
}

// Without the test for a window, a thread with no focus would compare null with null and answer
// true.
bool CUIManager::HasNativeFocus() const { return m_window && ::GetFocus() == m_window; }

void CUIManager::TakeNativeFocus()
{
    if (m_window)
        ::SetFocus(m_window);
}

// The count wraps to zero after about 49.7 days; unsigned subtraction of two values still gives
// the right interval across the wrap.
uint32_t CUIManager::TickCount() { return ::GetTickCount(); }

uint16_t CUIManager::CurrentKeyState() { return KeyStateNow(); }

// ----------------------------------------------------------------------------------------------
// Tooltips

bool CUIManager::HandleMouseHover(WPARAM wParam, LPARAM lParam)
{
    // False means no control answered the hover. A control without a tip still counts as handled,
    // but brings up no tooltip.
    CControlUI* control = m_router.OnMouseHover(PointerOf(PointOf(lParam), wParam, lParam));
    if (!control)
        return false;
    CUIString tip = control->GetToolTip();
    if (tip.IsEmpty())
        return true;
    ExpandLanguageTokens(tip);
    // The tip is GBK; the tooltip control takes it as UTF-16, whatever the system's code page.
    std::wstring wideTip = text::WideText(tip.GetData());
    m_toolInfo = TOOLINFOW {};
    m_toolInfo.cbSize = sizeof m_toolInfo;
    // The tool is identified by the window handle, so the whole window is one tool shared by its
    // controls. Each hover rewrites that tool's text instead of registering another one.
    m_toolInfo.uFlags = TTF_IDISHWND;
    m_toolInfo.hwnd = m_window;
    m_toolInfo.uId = reinterpret_cast<UINT_PTR>(m_window);
    m_toolInfo.hinst = GetModuleInstance();
    m_toolInfo.lpszText = wideTip.data(); // copied by the tooltip control
    m_toolInfo.rect = RECT(control->GetPos());
    // Created on first use and then kept, and the tool is added only at that moment. If creation
    // fails the hover is still reported as handled, and the next one tries again.
    if (!m_tooltipWindow) {
        EnsureCommonControls();
        // TTS_NOPREFIX keeps an ampersand in the text visible, and TTS_ALWAYSTIP shows tips while
        // the window is inactive.
        m_tooltipWindow = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window,
                                            nullptr, GetModuleInstance(), nullptr);
        if (m_tooltipWindow && m_tooltipWidth >= 0)
            m_tooltipWidth = static_cast<int>(::SendMessageW(m_tooltipWindow, TTM_SETMAXTIPWIDTH, 0, m_tooltipWidth));
        if (m_tooltipWindow)
            ::SendMessageW(m_tooltipWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
    }
    if (m_tooltipWindow) {
        ::SendMessageW(m_tooltipWindow, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
        ::SendMessageW(m_tooltipWindow, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
        ::SendMessageW(m_tooltipWindow, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_toolInfo));
    }
    m_toolInfo.lpszText = nullptr; // the text above goes out of scope
    return true;
}

void CUIManager::HideToolTip()
{
    // m_toolInfo still names the tool through its hwnd and uId, which is why it is a member and
    // not a local of HandleMouseHover. The tooltip window is only hidden, ready for the next tip.
    if (m_tooltipWindow)
        ::SendMessageW(m_tooltipWindow, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_toolInfo));
}

// ----------------------------------------------------------------------------------------------
// Focus

void CUIManager::SetFocus(CControlUI* control, FocusWindow focusWindow)
{
    m_router.SetFocus(control, focusWindow);
}

bool CUIManager::MoveFocus(FocusDirection direction)
{
    m_router.MoveFocus(direction);
    return true;
}

void CUIManager::SetFocusLater(CControlUI* control) { m_router.SetFocusLater(control); }

void CUIManager::KeepFocusOnNativeChild()
{
    // The direct child of this window that holds (or contains) the platform focus.
    HWND child = ::GetFocus();
    // With the focus in the edit field of a combo box, the climb goes from the edit field to the
    // combo box and stops there, as its parent is this window. If the focus lies elsewhere,
    // GetParent ends in null.
    while (child && ::GetParent(child) != m_window)
        child = ::GetParent(child);
    if (!child)
        return;
    const int index = m_nativeWindows.Find(child);
    if (index < 0)
        return;
    // The two native-window lists run in parallel: the control at an index owns the window at the
    // same index.
    m_router.OnNativeChildFocused(static_cast<CControlUI*>(m_nativeWindowControls[index]));
}

bool CUIManager::ActivateShortcut(char character)
{
    ShortcutSearch search;
    search.character = UpperAscii(character);
    // The root must exist; PreHandleMessage checks it before calling. The visitor compares in
    // upper case, so the character is raised before the search starts.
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
    // Control, window and id together name a timer. One that is already running is refused and
    // keeps its interval; a killed one is started again under its old native id.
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
    // With the counter at 7 and id 8 held, the loop settles on 9. It tries each id at most once,
    // so it ends with a failure when all of them are held.
    for (UINT tried = 0; tried < kTimerIdCount && !found; ++tried) {
        m_timerCounter = (m_timerCounter + 1) % kTimerIdCount;
        found = !IsTimerIdHeld(m_timerCounter);
    }
    // The entry is made only after the native timer has started, so a failure leaves the list as
    // it was.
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
            // The entry stays in the list: its native id remains reserved for a restart, and a
            // WM_TIMER already in the queue, which the native KillTimer does not take back, is
            // ignored by HandleTimerMessage.
            entry->killed = true;
            return true;
        }
    }
    return false;
}

void CUIManager::KillTimers(CControlUI* control)
{
    // Backwards, because removing an entry moves the later ones down: after removing index 2 the
    // old index 3 sits at 2 and has already been visited. Unlike KillTimer, this frees the
    // entries.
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
        // Each entry is stopped on the window it was started for, not on m_window.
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
        // Killed entries count too, as SetTimer may restart them under the same native id.
        if (entry->window == m_window && entry->nativeId == nativeId)
            return true;
    }
    return false;
}

void CUIManager::HandleTimerMessage(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kLayeredTimerId) {
        // A layered window paints from this timer, and only when an update is pending and the
        // window is not minimized.
        if (m_layered && !IsLayeredUpdateEmpty() && !::IsIconic(m_window))
            HandlePaint();
        return;
    }
    for (int i = 0; i < m_timers.GetSize(); ++i) {
        auto* entry = static_cast<TimerEntry*>(m_timers[i]);
        if (entry->window == m_window && entry->nativeId == wParam && !entry->killed) {
            m_router.OnTimer(entry->control, entry->id, static_cast<uint32_t>(lParam));
            // Leaves at once, because the handler may have stopped or freed timers: neither the
            // entry nor the index can be relied on after the call.
            return;
        }
    }
}

} // namespace SkinUI
