#pragma once
// A real top-level window driven by a real manager, for tests of the controls that need the
// message routing: a root container whose children float at the rectangles the tests give them,
// mouse and key messages sent through the window, a Unicode message pump, and a recorder of the
// notifications the window receives. Windows only.

#include "common/TextEncoding.h"
#include "ui/controls/CContainerUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/manager/INotifyUI.h"

#include <windows.h>

#include <string>
#include <vector>

namespace testutil {

inline std::string Gbk(const char* utf8)
{
    std::string gbk;
    text::Utf8ToGbk(utf8, gbk);
    return gbk;
}

struct Notification {
    std::string type;
    SkinUI::CControlUI* sender;
    uint32_t wParam;
};

class ControlHost : public SkinUI::INotifyUI {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 400;

    ControlHost()
    {
        m_window = SharedWindow();
        ::SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_manager.AttachWindow(m_window, nullptr);
        m_manager.AddFont(1, "Tahoma", 16, false, false, false);
        m_manager.AddNotifyReceiver(this);
        m_root = new SkinUI::CContainerUI;
        m_manager.AttachRoot(m_root);
        // The display may still be handing the focus over from the previous program's window: wait
        // (bounded) until this window is the active one, so that a native child given the focus
        // keeps it.
        ::SetForegroundWindow(m_window);
        ::SetFocus(m_window);
        ::InvalidateRect(m_window, nullptr, TRUE);
        PumpUntil([&] { return ::GetForegroundWindow() == m_window && ::GetFocus() == m_window; });
        Pump();
    }
    ~ControlHost() override
    {
        m_manager.RemoveNotifyReceiver(this);
        ::ReleaseCapture();
        ::SetFocus(m_window);
        Pump();
        // The manager goes with this object; messages still queued for the window reach no one.
        ::SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    }
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    SkinUI::CUIManager& Manager() { return m_manager; }
    HWND Window() const { return m_window; }

    // Adds a control floating at the rectangle (client coordinates) and lays it out.
    template <typename Control>
    Control* Add(Control* control, const char* rect)
    {
        control->SetAttribute("float", "true");
        control->SetAttribute("pos", rect);
        m_root->Add(control);
        Pump();
        return control;
    }

    // Runs every queued message of the thread the way the program's loop does (Unicode), so that
    // layout, painting, posted closes and reflected notifications happen.
    void Pump(int rounds = 3)
    {
        for (int i = 0; i < rounds; ++i) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (!SkinUI::CUIManager::PreTranslateMessage(&msg)) {
                    ::TranslateMessage(&msg);
                    ::DispatchMessageW(&msg);
                }
            }
            ::UpdateWindow(m_window);
        }
    }
    // Pumps until the condition holds or about two seconds have passed (real timers).
    template <typename Condition>
    bool PumpUntil(Condition condition)
    {
        for (int i = 0; i < 200 && !condition(); ++i) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump(1);
        }
        return condition();
    }

    // A mouse message at a client point of the host, delivered as real input is: to the window that
    // captured the mouse (a native edit window after a forwarded click), in its own coordinates.
    void Mouse(UINT message, int x, int y, WPARAM keys = 0)
    {
        SendMouse(message, x, y, keys);
        Pump();
    }
    void Press(int x, int y) { Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON); }
    void Release(int x, int y) { Mouse(WM_LBUTTONUP, x, y); }
    void MoveTo(int x, int y) { Mouse(WM_MOUSEMOVE, x, y); }
    // Press and release with nothing run in between, as a quick click: a native edit window that
    // captured the mouse reads the real pointer when it waits longer than 100 ms for the release.
    void Click(int x, int y)
    {
        SendMouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        SendMouse(WM_LBUTTONUP, x, y, 0);
        Pump();
    }

private:
    void SendMouse(UINT message, int x, int y, WPARAM keys)
    {
        HWND target = m_window;
        POINT point { x, y };
        const HWND captured = ::GetCapture();
        if (captured && captured != m_window && ::IsChild(m_window, captured)) {
            target = captured;
            ::MapWindowPoints(m_window, captured, &point, 1);
        }
        ::SendMessageA(target, message, keys, MAKELPARAM(point.x, point.y));
    }

public:
    // A key as the keyboard gives it: posted to the window with the platform focus and translated
    // into characters by the pump.
    void Key(WPARAM key)
    {
        HWND target = ::GetFocus() ? ::GetFocus() : m_window;
        ::PostMessageW(target, WM_KEYDOWN, key, 1);
        ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
        Pump();
    }
    // Characters as typed, through the Unicode loop (Chinese text included).
    void Type(const wchar_t* text)
    {
        HWND target = ::GetFocus() ? ::GetFocus() : m_window;
        for (const wchar_t* p = text; *p; ++p)
            ::PostMessageW(target, WM_CHAR, WPARAM(*p), 1);
        Pump();
    }

    // Notifications of one type that reached the window.
    std::vector<Notification> Received(const char* type) const
    {
        std::vector<Notification> found;
        for (const Notification& n : m_received)
            if (n.type == type)
                found.push_back(n);
        return found;
    }
    void ClearReceived() { m_received.clear(); }

    void Notify(SkinUI::UINotifyMsg& message) override
    {
        m_received.push_back({ message.type.GetData(), message.sender, message.wParam });
    }

    // Whether some part of the rectangle waits to be repainted; validates the window afterwards.
    bool TakeInvalidated(const RECT& rect)
    {
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        const int kind = ::GetUpdateRgn(m_window, region, FALSE);
        const bool hit = kind != NULLREGION && kind != ERROR && ::RectInRegion(region, &rect);
        ::DeleteObject(region);
        ::ValidateRect(m_window, nullptr);
        return hit;
    }

private:
    // One window for the whole test program: hiding or destroying an active top-level window makes
    // Wine wait two seconds for a window manager that the test display does not run.
    static HWND SharedWindow()
    {
        static HWND window = [] {
            SkinUI::CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
            WNDCLASSEXA info {};
            info.cbSize = sizeof info;
            info.lpfnWndProc = &ControlHost::WindowProc;
            info.hInstance = ::GetModuleHandleA(nullptr);
            info.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
            info.lpszClassName = "ControlTestHost";
            ::RegisterClassExA(&info);
            HWND w = ::CreateWindowExA(0, "ControlTestHost", "controls", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth,
                                       kHeight, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
            ::ShowWindow(w, SW_SHOW);
            ::SetForegroundWindow(w);
            // The display's own focus events arrive a little later; let them settle before any
            // test gives a native child the focus.
            for (int i = 0; i < 20; ++i) {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                MSG msg;
                while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    ::TranslateMessage(&msg);
                    ::DispatchMessageW(&msg);
                }
            }
            return w;
        }();
        return window;
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // A late activation from the display must not take the focus from a native child (the
        // edit box's window), as the default handling would.
        if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && ::IsChild(window, ::GetFocus()))
            return 0;
        if (auto* self = reinterpret_cast<ControlHost*>(::GetWindowLongPtrA(window, GWLP_USERDATA))) {
            LRESULT result = 0;
            if (self->m_manager.HandleWindowMessage(message, wParam, lParam, result))
                return result;
        }
        return ::DefWindowProcA(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    SkinUI::CUIManager m_manager;
    SkinUI::CContainerUI* m_root = nullptr;
    std::vector<Notification> m_received;
};

} // namespace testutil
