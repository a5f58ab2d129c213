#pragma once
// A real top-level window driven by a real manager, the one harness of the tests that need window
// messages: the window procedure hands every message to the manager first, as the skinned window
// base does; the thread's queue runs through the program's own loop path; mouse, key and typed
// input is delivered the way the system delivers it; the notifications that reach the window are
// recorded; and the update region can be read and cleared. Windows only.

#include "ui/manager/CUIManager.h"
#include "ui/manager/INotifyUI.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SkinUI {
class CControlUI;
}

namespace testutil {

struct WindowOptions {
    int width = 600;
    int height = 400;
    DWORD style = WS_POPUP;
    DWORD extendedStyle = 0;
    // Made the foreground window and given the keyboard focus before the test starts (waited for,
    // bounded), for tests whose native child windows need the focus. Such a window is kept for the
    // whole test program and only handed from one harness to the next: hiding or destroying an
    // active top-level window makes Wine wait two seconds for a window manager that the test
    // display does not run. Other windows are shown without activation and destroyed at the end.
    bool focused = false;
};

// One notification as it reached the window; the sender's name is taken when it arrives, since
// the sender may be gone when the test reads it.
struct Notification {
    std::string type;
    SkinUI::CControlUI* sender;
    std::string senderName;
    uint32_t wParam;
};

class ManagedWindow : public SkinUI::INotifyUI {
public:
    explicit ManagedWindow(const WindowOptions& options = WindowOptions());
    ~ManagedWindow() override;
    ManagedWindow(const ManagedWindow&) = delete;
    ManagedWindow& operator=(const ManagedWindow&) = delete;

    SkinUI::CUIManager& Manager() { return m_manager; }
    HWND Window() const { return m_window; }

    // Installs the tree, paints once (which lays it out) and runs what that queued.
    void Attach(SkinUI::CControlUI* root);

    // Runs every queued message and then paints what waits to be painted, `rounds` times, so that
    // layout, painting, posted closes and notifications and deferred deletions happen.
    void Pump(int rounds = 3);
    // Pumps (one round at a time) until the condition holds or about two seconds have passed.
    template <typename Condition>
    bool PumpUntil(Condition condition)
    {
        for (int i = 0; i < 200 && !condition(); ++i) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump(1);
        }
        return condition();
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A mouse message at a client point of the window, delivered as real input is: to the window
    // that captured the mouse (a native edit window after a forwarded click), in its own
    // coordinates. Nothing else runs.
    LRESULT SendMouse(UINT message, int x, int y, WPARAM keys = 0);
    // The same, and then the queue runs.
    void Mouse(UINT message, int x, int y, WPARAM keys = 0);
    void Press(int x, int y) { Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON); }
    void Release(int x, int y) { Mouse(WM_LBUTTONUP, x, y); }
    void MoveTo(int x, int y) { Mouse(WM_MOUSEMOVE, x, y); }
    // Press and release with nothing run in between, as a quick click: a native edit window that
    // captured the mouse reads the real pointer when it waits longer than 100 ms for the release.
    void Click(int x, int y);
    // A key as the keyboard gives it: posted to the window with the platform focus and translated
    // into characters by the pump.
    void Key(WPARAM key);
    // Characters as typed, through the Unicode loop (Chinese text included).
    void Type(const wchar_t* text);

    // Notifications of one type that reached the window.
    std::vector<Notification> Received(const char* type) const;
    // Every notification so far, in order, as "type:sender name".
    std::vector<std::string> Transcript() const;
    void ClearReceived() { m_received.clear(); }

    // Whether some part of the rectangle waits to be repainted; validates the window afterwards.
    bool TakeInvalidated(const RECT& rect);

    // An opaque image of one colour (0xRRGGBB) registered with the manager under `name`.
    void AddSolidImage(const char* name, int width, int height, uint32_t colour);

    void Notify(SkinUI::UINotifyMsg& message) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static HWND KeptWindow(const WindowOptions& options);

    WindowOptions m_options;
    HWND m_window = nullptr;
    SkinUI::CUIManager m_manager;
    std::vector<Notification> m_received;
};

} // namespace testutil
