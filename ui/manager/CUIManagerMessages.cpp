// The manager's message side: the window and the tree, the lists, the table of window messages,
// the queued-message path and the loop, and notifications. This is the only place of the framework
// that reads WM_* messages; controls see UIEvents. The mouse and key rows go to the input router
// through CUIManagerInput.cpp, which also keeps the timers; the router (InputRouter.cpp) decides
// the hot, click, focus and key controls and the capture.
//
// Controls are reached only through their virtual functions and inline accessors, so that this
// library never needs a symbol of the controls' library.

#include "CUIManager.h"

#include "ui/controls/CControlUI.h"
#include "ui/manager/IMessageFilterUI.h"
#include "ui/manager/INotifyUI.h"
#include "ui/manager/ITranslateAccelerator.h"
#include "ui/manager/TimerEntry.h"
#include "ui/platform/SystemLibrary.h"

#include <windowsx.h>

namespace SkinUI {

namespace {

// Every manager that has a window, in attachment order.
CUIPtrArray& Managers()
{
    // Allocated and not freed, so no destructor runs at exit and a manager destroyed very late can
    // still take itself off the list.
    static CUIPtrArray* managers = new CUIPtrArray; // lives until exit
    return *managers;
}

// Window messages that carry no constant in the headers of every tool chain.
constexpr UINT kReflectedNotify = 0x204E;  // the notification sent back to the notifying window
constexpr UINT kReflectedCommand = 0x2111; // the command sent back to the child window
// WM_CTLCOLOREDIT, 0x0133, goes back to the child as 0x2133. The two constants above are built the
// same way from WM_NOTIFY, 0x004E, and WM_COMMAND, 0x0111.
constexpr UINT kReflectionOffset = 0x2000; // added to a colour request sent back to its child

POINT PointOf(LPARAM lParam) { return POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }; }

} // namespace

// False when the item is not listed, which lets ForgetControl call it in a loop until no entry is
// left.
bool CUIManager::RemoveFirst(CUIPtrArray& list, void* item)
{
    const int index = list.Find(item);
    return index >= 0 && list.Remove(index);
}

// ----------------------------------------------------------------------------------------------
// Window and tree

void CUIManager::AttachWindow(HWND window, const char* name)
{
    // The resources and timers are cleared before the window is compared, so attaching the same
    // window again resets them too, but keeps its device context and its place in the list.
    m_names.Resize(CUIStringMap::kDefaultBuckets);
    RemoveAllFonts();
    RemoveAllImages();
    RemoveAllClassDefaults();
    RemoveAllWindowAttributes();
    RemoveAllOptionGroups();
    RemoveAllTimers();
    m_name = name ? name : "";
    if (window == m_window)
        return;
    // The device context must go back to the window it came from, so this has to happen before
    // m_window changes.
    if (m_paintDC && m_window && ::IsWindow(m_window))
        ::ReleaseDC(m_window, m_paintDC);
    // Taken out first and added again below, so a manager is listed once at most and not at all
    // while it has no window.
    RemoveFirst(Managers(), this);
    m_window = window;
    m_paintDC = window ? ::GetDC(window) : nullptr;
    if (window)
        Managers().Add(this);
}

bool CUIManager::AttachRoot(CControlUI* root)
{
    // The focus and the router's pointer and key state are dropped while the old tree is still in
    // place, before any of its controls are queued for deletion.
    SetFocus(nullptr, FocusWindow::Yes);
    m_router.ForgetPointerAndKey();
    // Attaching the same tree again must not queue it for deletion under itself.
    if (m_root && m_root != root) {
        // These lists hold bare pointers to controls of the old tree and must not outlive it.
        m_overlayPainters.Empty();
        m_nativeWindows.Empty();
        m_nativeWindowControls.Empty();
        // Deletion is put off because this call may come from an event handler of a control in the
        // old tree, which is still on the call stack.
        DeleteLater(m_root);
    }
    m_root = root;
    m_firstLayout = true;
    m_layoutNeeded = true;
    m_router.NoteFocusNeeded();
    // A null root is allowed and leaves the manager without a tree; the answer is then false.
    return RegisterControls(root, nullptr);
}

bool CUIManager::RegisterControls(CControlUI* control, CControlUI* parent)
{
    if (!control)
        return false;
    // Without an explicit parent the control keeps the one it has, so a subtree can be registered
    // in place.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    // The subtree in its own visiting order: a name met later replaces an earlier control.
    auto enterName = [](CControlUI* visited, void* data) -> CControlUI* {
        const CUIString name = visited->GetName();
        if (!name.IsEmpty())
            static_cast<CUIManager*>(data)->m_names.Set(name, visited);
        return nullptr;
    };
    // No flags are set, so hidden and disabled controls can be found by name as well.
    control->FindControl(enterName, this, 0);
    return true;
}

void CUIManager::ForgetControl(CControlUI* control)
{
    if (!control)
        return;
    m_router.Forget(control);
    KillTimers(control);
    const CUIString name = control->GetName();
    // The name may by now belong to another control. If two controls are called "ok" and the
    // second was registered later, forgetting the first must leave the entry of the second alone.
    if (!name.IsEmpty() && m_names.Find(name, false) == control)
        m_names.Remove(name);
    // The notification stays in the queue without a sender: the receivers still get it, and only
    // the sender's own delegates are skipped.
    for (int i = 0; i < m_postedNotifications.GetSize(); ++i) {
        auto* message = static_cast<UINotifyMsg*>(m_postedNotifications[i]);
        if (message->sender == control)
            message->sender = nullptr;
    }
    // The overlay painters and the native-window owners are references too: a control freed while
    // still listed would be called at the next paint.
    while (RemoveFirst(m_overlayPainters, control)) {
    }
    // One control may own several native windows, so the whole list is searched. Both lists lose
    // the same index to stay in step.
    for (int i = m_nativeWindowControls.GetSize() - 1; i >= 0; --i) {
        if (m_nativeWindowControls[i] == control) {
            m_nativeWindowControls.Remove(i);
            m_nativeWindows.Remove(i);
        }
    }
}

CControlUI* CUIManager::FindControl(const char* name)
{
    return name ? static_cast<CControlUI*>(m_names.Find(name)) : nullptr;
}

CControlUI* CUIManager::FindControlAt(POINT point)
{
    if (!m_root)
        return nullptr;
    // The hit test of the search has already checked the rectangle; the visitor confirms it.
    auto holdsPoint = [](CControlUI* control, void* data) -> CControlUI* {
        const UIPoint& p = *static_cast<const UIPoint*>(data);
        // Right and bottom edges lie outside: with left 0 and right 100, x 99 is a hit and x 100
        // belongs to the neighbour.
        const CUIRect r = control->GetPos();
        return (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) ? control : nullptr;
    };
    UIPoint hit { point.x, point.y };
    // FindEnabled is not requested, so a disabled control can be hit and still covers what lies
    // beneath it.
    return m_root->FindControl(holdsPoint, &hit, FindVisible | FindHitTest | FindTopFirst);
}

void CUIManager::DeleteLater(CControlUI* control)
{
    if (!control)
        return;
    // The null parent detaches the control from the tree; it stays alive until RunPostedQueue.
    // Duplicates are not checked, so a control may be handed over only once.
    control->SetManager(this, nullptr, false);
    m_delayedDeletions.Add(control);
    PostQueueMessage();
}

bool CUIManager::AddNativeWindow(CControlUI* control, HWND window)
{
    if (!window)
        return false;
    // The area is repainted even when the window turns out to be listed already. GetWindowRect
    // answers in screen coordinates; the mapping treats the rectangle as two points.
    if (m_window) {
        RECT area {};
        ::GetWindowRect(window, &area);
        ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&area), 2);
        Invalidate(CUIRect(area));
    }
    // The first owner stays: adding the window again for another control changes nothing in the
    // lists.
    if (m_nativeWindows.Find(window) >= 0)
        return false;
    m_nativeWindows.Add(window);
    m_nativeWindowControls.Add(control);
    return true;
}

void CUIManager::RemoveNativeWindow(HWND window)
{
    const int index = m_nativeWindows.Find(window);
    if (index < 0)
        return;
    m_nativeWindows.Remove(index);
    m_nativeWindowControls.Remove(index);
}

// ----------------------------------------------------------------------------------------------
// Notifications

void CUIManager::SendNotification(CControlUI* control, const char* type, uint32_t wParam, uint32_t lParam,
                                  Delivery delivery)
{
    UINotifyMsg message;
    message.type = type;
    message.sender = control;
    message.wParam = wParam;
    message.lParam = lParam;
    // Repeats are allowed here, so a posted notification from this overload gets its own entry
    // even if an equal one is waiting.
    SendNotification(message, delivery, Repeats::Allowed);
}

void CUIManager::SendNotification(UINotifyMsg& message, Delivery delivery, Repeats repeats)
{
    message.mousePoint = m_router.GetMousePos();
    message.timestamp = ::GetTickCount();
    if (m_virtualWindowRouting && message.sender) {
        // The nearest virtual-window name on the way up from the sender.
        message.virtualWindow.Empty();
        // The search starts at the sender itself. A button without a name inside a panel named
        // "settings" gets "settings", even if the root has a name too.
        for (CControlUI* control = message.sender; control; control = control->GetParent()) {
            if (!control->GetOwnVirtualWindow().IsEmpty()) {
                message.virtualWindow = control->GetOwnVirtualWindow();
                break;
            }
        }
    }
    // The sender's own delegates come first, then the receivers in list order, and all have run
    // when this returns.
    if (delivery == Delivery::Synchronous) {
        if (message.sender && message.sender->OnNotify.HasDelegates())
            message.sender->OnNotify.Invoke(&message);
        for (int i = 0; i < m_notifyReceivers.GetSize(); ++i)
            static_cast<INotifyUI*>(m_notifyReceivers[i])->Notify(message);
        return;
    }
    if (repeats == Repeats::Merged) {
        for (int i = 0; i < m_postedNotifications.GetSize(); ++i) {
            auto* queued = static_cast<UINotifyMsg*>(m_postedNotifications[i]);
            // The waiting entry takes the new values but keeps its place in the queue: posts with
            // wParam 10, 20 and 30 arrive as one notification with 30.
            if (queued->sender == message.sender && queued->type == message.type) {
                queued->wParam = message.wParam;
                queued->lParam = message.lParam;
                queued->mousePoint = message.mousePoint;
                queued->timestamp = message.timestamp;
                return;
            }
        }
    }
    // The queue needs a copy on the heap, since the caller's message may be a local variable, as
    // it is in the overload above.
    auto* copy = new UINotifyMsg;
    copy->type = message.type;
    copy->sender = message.sender;
    copy->wParam = message.wParam;
    copy->lParam = message.lParam;
    copy->mousePoint = message.mousePoint;
    copy->timestamp = message.timestamp;
    m_postedNotifications.Add(copy);
    PostQueueMessage();
}

void CUIManager::PostQueueMessage()
{
    // One message in the window's queue is enough for all waiting work. The flag is set only if
    // posting succeeded, so after a failure the next call tries again.
    if (!m_queuePosted && m_window)
        m_queuePosted = ::PostMessageW(m_window, kQueueMessage, 0, 0) != FALSE;
}

void CUIManager::RunPostedQueue()
{
    // Cleared before any work is done, so that whatever the destructors and handlers add can post
    // a new message.
    m_queuePosted = false;
    // Controls deleted now may hand further controls to DeleteLater; those wait for the next pass.
    CUIPtrArray deletions(m_delayedDeletions);
    m_delayedDeletions.Empty();
    for (int i = 0; i < deletions.GetSize(); ++i)
        delete static_cast<CControlUI*>(deletions[i]);
    while (!m_postedNotifications.IsEmpty()) {
        auto* message = static_cast<UINotifyMsg*>(m_postedNotifications[0]);
        // Removed before it is delivered: a handler that runs a nested message loop may enter this
        // function again and must not find the same notification. Those posted by handlers are
        // delivered in this same pass.
        m_postedNotifications.Remove(0);
        if (message->sender && message->sender->OnNotify.HasDelegates())
            message->sender->OnNotify.Invoke(message);
        for (int i = 0; i < m_notifyReceivers.GetSize(); ++i)
            static_cast<INotifyUI*>(m_notifyReceivers[i])->Notify(*message);
        delete message;
    }
}

void CUIManager::ReleaseMessageState()
{
    // The size is read on each turn, so controls that a destructor adds to the list are deleted
    // too.
    for (int i = 0; i < m_delayedDeletions.GetSize(); ++i)
        delete static_cast<CControlUI*>(m_delayedDeletions[i]);
    m_delayedDeletions.Empty();
    // Notifications still waiting are thrown away without being delivered.
    for (int i = 0; i < m_postedNotifications.GetSize(); ++i)
        delete static_cast<UINotifyMsg*>(m_postedNotifications[i]);
    m_postedNotifications.Empty();
    m_names.RemoveAll();
    CControlUI* root = m_root;
    // Cleared before the tree is deleted, so a control's destructor that calls back into the
    // manager finds no root instead of a half-destroyed one.
    m_root = nullptr;
    delete root;
    m_router.ForgetAll();
    RemoveAllTimers();
    // The tooltip is owned by the manager's window and the system destroys it together with that
    // window, so the handle may already be dead.
    if (m_tooltipWindow && ::IsWindow(m_tooltipWindow))
        ::DestroyWindow(m_tooltipWindow);
    m_tooltipWindow = nullptr;
    RemoveFirst(Managers(), this);
}

// ----------------------------------------------------------------------------------------------
// Queued messages and the loop

bool CUIManager::TranslateAccelerators(MSG* message)
{
    for (int i = 0; i < m_acceleratorTranslators.GetSize(); ++i) {
        // Zero means the translator has used the message; the ones after it are not asked.
        if (static_cast<ITranslateAccelerator*>(m_acceleratorTranslators[i])->TranslateAccelerator(message) == 0)
            return true;
    }
    return false;
}

bool CUIManager::PreHandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < m_preFilters.GetSize(); ++i) {
        bool handled = false;
        // Only the handled flag counts here; the filter's return value is ignored, unlike in
        // HandleWindowMessage.
        static_cast<IMessageFilterUI*>(m_preFilters[i])->FilterMessage(message, wParam, lParam, handled);
        if (handled)
            return true;
    }
    switch (message) {
    case WM_KEYDOWN:
        if (wParam != VK_TAB)
            return false;
        m_router.OnTabKey(::GetKeyState(VK_SHIFT) < 0);
        return true;
    case WM_SYSCHAR:
        // If no control has the shortcut the answer is false, and the system still gets the
        // character, for example for a menu.
        return m_root && ActivateShortcut(static_cast<char>(wParam & 0xFF));
    case WM_SYSKEYDOWN:
        HandleKeyMessage(message, wParam, lParam);
        // The router sees the key, but the message must go on: only TranslateMessage turns it into
        // the WM_SYSCHAR that the shortcuts depend on, and Alt+F4 needs the default handling.
        return false;
    default:
        return false;
    }
}

bool CUIManager::PreTranslateMessage(const MSG* queued)
{
    // Translators receive a pointer they can write through; the copy keeps the caller's message as
    // it was for the dispatch.
    MSG message = *queued;
    CUIPtrArray& managers = Managers();
    if (::GetWindowLongW(message.hwnd, GWL_STYLE) & WS_CHILD) {
        // A child window's message goes to the managers of its ancestors; a tab key in a native edit
        // box thus moves the framework focus and still reaches the edit box.
        for (int i = managers.GetSize() - 1; i >= 0; --i) {
            // A translator or filter may close windows and so shorten the list while this loop
            // runs.
            if (i >= managers.GetSize())
                continue;
            auto* manager = static_cast<CUIManager*>(managers[i]);
            for (HWND ancestor = ::GetParent(message.hwnd); ancestor; ancestor = ::GetParent(ancestor)) {
                if (manager->m_window != message.hwnd && manager->m_window != ancestor)
                    continue;
                if (manager->TranslateAccelerators(&message))
                    return true;
                // The answer is dropped on purpose: a key the framework used is still dispatched
                // to the child window.
                manager->PreHandleMessage(message.message, message.wParam, message.lParam);
            }
        }
        return false;
    }
    // A window that is no child belongs to one manager at most, and here that manager's answer
    // decides whether the message is dispatched.
    for (int i = 0; i < managers.GetSize(); ++i) {
        auto* manager = static_cast<CUIManager*>(managers[i]);
        if (manager->m_window == message.hwnd)
            return manager->TranslateAccelerators(&message)
                || manager->PreHandleMessage(message.message, message.wParam, message.lParam);
    }
    return false;
}

void CUIManager::RunMessageLoop()
{
    // A Unicode loop: typed Chinese reaches an ANSI edit control as its two code-page bytes, where
    // an ANSI loop would turn it into question marks.
    MSG message {};
    // Zero is WM_QUIT and -1 an error; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!PreTranslateMessage(&message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Window messages

bool CUIManager::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // True means result is the answer to the message. False leaves it to the caller, and is also
    // returned for many messages that were acted on here, such as timers, keys and mouse moves.
    if (!m_window)
        return false;

    for (int i = 0; i < m_filters.GetSize(); ++i) {
        bool handled = false;
        const LRESULT answer = static_cast<IMessageFilterUI*>(m_filters[i])->FilterMessage(message, wParam, lParam, handled);
        if (!handled)
            continue;
        result = answer;
        // A filter that takes a mouse message keeps it from the router, so the position is
        // recorded here. These two messages carry screen coordinates, the range below client
        // coordinates.
        if (message == WM_CONTEXTMENU || message == WM_MOUSEWHEEL) {
            POINT point = PointOf(lParam);
            ::ScreenToClient(m_window, &point);
            SetMousePos(point);
        } else if (message >= WM_MOUSEMOVE && message <= WM_LBUTTONDBLCLK) {
            SetMousePos(PointOf(lParam));
        }
        return true;
    }

    if (m_layered) {
        switch (message) {
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
            // With zero for WM_NCCALCSIZE the client area fills the whole window, and no frame is
            // drawn around it.
            result = 0;
            return true;
        case WM_NCACTIVATE:
            if (!::IsIconic(m_window)) {
                result = wParam == 0 ? 1 : 0;
                return true;
            }
            break;
        default:
            break;
        }
    }

    switch (message) {
    case WM_SIZE:
        m_router.OnWindowSize(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
        RequestRootLayout();
        // RequestRootLayout does nothing while the root is hidden or missing; a layered window is
        // invalidated even then.
        if (m_layered)
            Invalidate();
        return true;
    case WM_KILLFOCUS:
        // wParam is the window that gets the focus. Without one, no child can have taken it.
        if (wParam)
            KeepFocusOnNativeChild();
        return false;
    case WM_PAINT:
        return HandlePaint();
    case WM_CLOSE:
        m_router.OnWindowClosing(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
        // Passing the focus to the owner first keeps the activation there when this window goes
        // away. False then lets the default handling close the window.
        if (::GetActiveWindow() == m_window) {
            if (HWND owner = ::GetWindow(m_window, GW_OWNER))
                ::SetFocus(owner);
        }
        if (m_tooltipWindow) {
            ::DestroyWindow(m_tooltipWindow);
            // Reset so that the next hover creates a new tooltip if the window stays open after
            // all.
            m_tooltipWindow = nullptr;
        }
        return false;
    case WM_ERASEBKGND:
        // Claims the background as erased, so the system does not fill it before WM_PAINT, which
        // would flicker.
        result = 1;
        return true;
    case WM_SETCURSOR:
        return HandleSetCursor(wParam, lParam);
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info) {
            // Only limits above zero are applied: a minimum of 300 by 0 restricts the width and
            // leaves the system's minimum height.
            if (m_minSize.cx > 0)
                info->ptMinTrackSize.x = m_minSize.cx;
            if (m_minSize.cy > 0)
                info->ptMinTrackSize.y = m_minSize.cy;
            if (m_maxSize.cx > 0)
                info->ptMaxTrackSize.x = m_maxSize.cx;
            if (m_maxSize.cy > 0)
                info->ptMaxTrackSize.y = m_maxSize.cy;
        }
        return false;
    }
    case WM_NOTIFY:
        if (lParam) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // The notifying control gets its own notification back and can answer it itself; its
            // answer becomes the result.
            result = ::SendMessageW(header->hwndFrom, kReflectedNotify, wParam, lParam);
        }
        return true;
    case WM_CONTEXTMENU:
        HandleContextMenu(wParam, lParam);
        return false;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        HandleKeyMessage(message, wParam, lParam);
        return false;
    case WM_COMMAND:
        // Commands from menus and accelerators have no window in lParam, so there is no child to
        // send them back to.
        if (!lParam)
            return false;
        result = ::SendMessageW(reinterpret_cast<HWND>(lParam), kReflectedCommand, wParam, lParam);
        return true;
    case WM_TIMER:
        HandleTimerMessage(wParam, lParam);
        return false;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (!lParam)
            return false;
        result = ::SendMessageW(reinterpret_cast<HWND>(lParam), message + kReflectionOffset, wParam, lParam);
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
        HandleMouseMessage(message, wParam, lParam);
        return false;
    case WM_MOUSEHOVER:
        return HandleMouseHover(wParam, lParam);
    case WM_PRINTCLIENT:
        if (m_root)
            PrintClient(reinterpret_cast<HDC>(wParam), lParam);
        return false;
    case kQueueMessage:
        RunPostedQueue();
        return false;
    default:
        return false;
    }
}

void CUIManager::PrintClient(HDC dc, LPARAM flags)
{
    RECT client {};
    ::GetClientRect(m_window, &client);
    // The root may change clipping, fonts or the origin while painting; the saved state is
    // restored before the children draw.
    const int saved = ::SaveDC(dc);
    m_root->Paint(dc, CUIRect(client));
    ::RestoreDC(dc, saved);
    if (!(flags & PRF_CHILDREN))
        return;
    // Native children paint themselves, so each is asked to print into the same device context.
    for (HWND child = ::GetWindow(m_window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT area {};
        ::GetWindowRect(child, &area);
        ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&area), 2);
        // The origin is moved so that a child at 20, 30 draws its own 0, 0 there, and is put back
        // before the next child. PRF_NONCLIENT is added so that borders are printed too.
        POINT origin {};
        ::OffsetViewportOrgEx(dc, area.left, area.top, &origin);
        ::SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
        ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    }
}

} // namespace SkinUI
