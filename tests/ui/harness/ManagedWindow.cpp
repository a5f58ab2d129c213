/*
 * Runs a manager on a real window and lets tests send input, run the message queue and read back
 * what happened. The constructor stores the harness in the window's user data; from then on the
 * window procedure passes messages to the manager, whose notifications come back through Notify
 * and are recorded. Input methods send or post messages and mostly pump afterwards, so their
 * effects are complete on return. Focused harnesses share one window that outlives them, so only
 * one may exist at a time, and the destructor must detach it before the next takes over.
 */
#include "tests/ui/harness/ManagedWindow.h"

#include "tests/ui/harness/MessagePump.h"
#include "ui/controls/CControlUI.h"
#include "ui/platform/DibSection.h"

namespace testutil {

namespace {

constexpr const char* kClassName = "SkinUITestWindow";

void RegisterClassOnce(WNDPROC procedure)
{
    // The static initialiser runs on the first call only, since registering the same class name
    // twice fails. The procedure given then serves every later window.
    static const ATOM registered = [procedure] {
        WNDCLASSEXA info {};
        info.cbSize = sizeof info;
        // Without this style the window would receive a second WM_LBUTTONDOWN in place of a
        // double-click message.
        info.style = CS_DBLCLKS;
        info.lpfnWndProc = procedure;
        info.hInstance = ::GetModuleHandleA(nullptr);
        info.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        info.lpszClassName = kClassName;
        return ::RegisterClassExA(&info);
    }();
    (void)registered;
}

// The procedure finds its harness in the window's user data, set once the window exists: messages of
// the creation itself reach the default procedure only, before a manager is attached.
HWND CreateShown(const WindowOptions& options, WNDPROC procedure)
{
    RegisterClassOnce(procedure);
    HWND window = ::CreateWindowExA(options.extendedStyle, kClassName, "managed test window", options.style, 0, 0,
                                    options.width, options.height, nullptr, nullptr, ::GetModuleHandleA(nullptr),
                                    nullptr);
    if (window == nullptr)
        return nullptr;
    ::ShowWindow(window, options.focused ? SW_SHOW : SW_SHOWNOACTIVATE);
    return window;
}

} // namespace

ManagedWindow::ManagedWindow(const WindowOptions& options) : m_options(options)
{
    SkinUI::CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
    m_window = options.focused ? KeptWindow(options) : CreateShown(options, &ManagedWindow::WindowProc);
    ::SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The user data is already set at this point, so messages caused by attaching find their way
    // to the manager.
    m_manager.AttachWindow(m_window, nullptr);
    m_manager.AddNotifyReceiver(this);
    if (options.focused) {
        // The display may still be handing the focus over from the previous program's window: wait
        // (bounded) until this window is the active one, so that a native child given the focus
        // keeps it.
        ::SetForegroundWindow(m_window);
        ::SetFocus(m_window);
        ::InvalidateRect(m_window, nullptr, TRUE);
        // The wait is bounded and its result is not used: if the display never grants the focus,
        // the test goes on without it.
        PumpUntil([&] { return ::GetForegroundWindow() == m_window && ::GetFocus() == m_window; });
        Pump();
    }
}

// The order matters. Receiving ends first, then a focused window gives back capture and focus
// while messages still reach the manager. Clearing the user data comes before DestroyWindow, so
// the messages of the destruction go to the default procedure.
ManagedWindow::~ManagedWindow()
{
    m_manager.RemoveNotifyReceiver(this);
    if (m_options.focused) {
        ::ReleaseCapture();
        ::SetFocus(m_window);
        Pump();
    }
    // The manager goes with this object; messages still queued for the window reach no one.
    ::SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    // The focused window stays open for the next harness.
    if (!m_options.focused)
        ::DestroyWindow(m_window);
}

// The window is created with the options of the first focused harness. Later ones change its size
// only; another style or extended style has no effect.
HWND ManagedWindow::KeptWindow(const WindowOptions& options)
{
    static HWND window = [&options] {
        HWND w = CreateShown(options, &ManagedWindow::WindowProc);
        ::SetForegroundWindow(w);
        // The display's own focus events arrive a little later; let them settle before any test
        // gives a native child the focus.
        for (int i = 0; i < 20; ++i) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            // Up to 20 waits of 10 ms let late focus events arrive. No harness is attached yet, so
            // they go to the default procedure.
            PumpMessages();
        }
        return w;
    }();
    RECT client {};
    ::GetClientRect(window, &client);
    if (client.right != options.width || client.bottom != options.height)
        ::SetWindowPos(window, nullptr, 0, 0, options.width, options.height, SWP_NOZORDER | SWP_NOACTIVATE);
    return window;
}

LRESULT CALLBACK ManagedWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is null during creation, and between two harnesses on the kept window.
    auto* self = reinterpret_cast<ManagedWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // A late activation from the display must not take the focus from a native child (the edit
    // box's window), as the default handling would.
    if (self && self->m_options.focused && message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE
        && ::IsChild(window, ::GetFocus()))
        return 0;
    if (self) {
        LRESULT result = 0;
        // A true return means the manager handled the message and filled in the result; anything
        // else falls through to the default procedure.
        if (self->m_manager.HandleWindowMessage(message, wParam, lParam, result))
            return result;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

void ManagedWindow::Attach(SkinUI::CControlUI* root)
{
    // The root is attached before the window is invalidated, so the paint forced by the pump
    // already finds the new tree.
    m_manager.AttachRoot(root);
    ::InvalidateRect(m_window, nullptr, FALSE);
    Pump();
}

void ManagedWindow::Pump(int rounds)
{
    // Handling and painting can queue further messages, such as posted notifications, so one round
    // may not finish the work. Within a round the queue is emptied before UpdateWindow paints
    // synchronously.
    for (int i = 0; i < rounds; ++i) {
        PumpMessages();
        ::UpdateWindow(m_window);
    }
}

LRESULT ManagedWindow::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_window, message, wParam, lParam);
}

LRESULT ManagedWindow::SendMouse(UINT message, int x, int y, WPARAM keys)
{
    HWND target = m_window;
    POINT point { x, y };
    const HWND captured = ::GetCapture();
    // Capture counts only when a child of this window holds it. The point is then converted to the
    // child's coordinates: for a child at (50, 20), the point (60, 25) becomes (10, 5).
    if (captured && captured != m_window && ::IsChild(m_window, captured)) {
        target = captured;
        ::MapWindowPoints(m_window, captured, &point, 1);
    }
    return ::SendMessageA(target, message, keys, MAKELPARAM(point.x, point.y));
}

void ManagedWindow::Mouse(UINT message, int x, int y, WPARAM keys)
{
    SendMouse(message, x, y, keys);
    Pump();
}

void ManagedWindow::Click(int x, int y)
{
    // Both messages are sent directly and the queue runs only after the release. Using Mouse for
    // each would pump in between.
    SendMouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    SendMouse(WM_LBUTTONUP, x, y, 0);
    Pump();
}

void ManagedWindow::Key(WPARAM key)
{
    // The target is chosen once, so press and release are queued for the same window even if the
    // press moves the focus. The last argument of the release marks the key as previously down and
    // now going up, with a repeat count of 1.
    HWND target = ::GetFocus() ? ::GetFocus() : m_window;
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    Pump();
}

void ManagedWindow::Type(const wchar_t* text)
{
    HWND target = ::GetFocus() ? ::GetFocus() : m_window;
    // The characters are posted as UTF-16 units without key messages, so code that reacts to
    // WM_KEYDOWN sees nothing of them.
    for (const wchar_t* p = text; *p; ++p)
        ::PostMessageW(target, WM_CHAR, WPARAM(*p), 1);
    Pump();
}

std::vector<Notification> ManagedWindow::Received(const char* type) const
{
    std::vector<Notification> found;
    // The type must match exactly. The result is a copy and keeps its entries after ClearReceived.
    for (const Notification& n : m_received)
        if (n.type == type)
            found.push_back(n);
    return found;
}

std::vector<std::string> ManagedWindow::Transcript() const
{
    std::vector<std::string> lines;
    for (const Notification& n : m_received)
        lines.push_back(n.type + ":" + n.senderName);
    return lines;
}

void ManagedWindow::Notify(SkinUI::UINotifyMsg& message)
{
    // The texts are copied, while the sender stays a plain pointer that may dangle once the
    // control is deleted. A message without a sender gets an empty name.
    m_received.push_back({ message.type.GetData(), message.sender,
                           message.sender ? message.sender->GetName().GetData() : "", message.wParam });
}

// The region has to exist before GetUpdateRgn can fill it, and the test must come before
// ValidateRect, which clears the whole window's pending area. A second call therefore returns
// false until something is invalidated again.
bool ManagedWindow::TakeInvalidated(const RECT& rect)
{
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    const int kind = ::GetUpdateRgn(m_window, region, FALSE);
    // The kind excludes an empty region and a failed call before the region is tested against the
    // rectangle.
    const bool hit = kind != NULLREGION && kind != ERROR && ::RectInRegion(region, &rect);
    ::DeleteObject(region);
    ::ValidateRect(m_window, nullptr);
    return hit;
}

void ManagedWindow::AddSolidImage(const char* name, int width, int height, uint32_t colour)
{
    const SkinUI::DibSection dib = SkinUI::CreateDibSection(nullptr, width, height, SkinUI::RowOrder::TopDown);
    // The rows follow each other without padding at 4 bytes a pixel, so one running index covers
    // the image. The bytes are blue, green, red and alpha: 0x00C000 is stored as 00, C0, 00, FF.
    for (int i = 0; i < width * height; ++i) {
        uint8_t* p = dib.pixels + size_t(i) * 4;
        p[0] = uint8_t(colour);
        p[1] = uint8_t(colour >> 8);
        p[2] = uint8_t(colour >> 16);
        p[3] = 0xFF;
    }
    m_manager.AddImage(name, dib.bitmap, width, height, false);
}

} // namespace testutil
