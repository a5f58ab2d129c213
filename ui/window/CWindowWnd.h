#pragma once
// A thin owner of one native window: registers its class (a new one, or a superclass of an
// existing one), creates the native window with a pointer to itself as creation parameter, sends
// every message to the virtual HandleMessage and reports the window's end through OnFinalMessage.

#include <windows.h>

namespace SkinUI {

class CWindowWnd {
public:
    CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    // Virtual operations in the order of their slots; derived windows override them in place.
    // The native class name; must be unique per kind of window in the process.
    virtual const char* WindowClassName() const = 0;
    // The platform class to superclass, or null for a class of our own.
    virtual const char* SuperClassName() const;
    virtual UINT ClassStyle() const;
    // By default the previous window procedure answers.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Called once the native window is destroyed; the wrapper no longer has a handle then.
    virtual void OnFinalMessage(HWND window);
    virtual ~CWindowWnd();

    // Registers the class and creates the native window; null when either fails. The class name
    // and the caption are GBK and reach the platform as UTF-16.
    HWND Create(HWND parent, const char* caption, DWORD style, DWORD exStyle, int x, int y, int width,
                int height, HMENU menu = nullptr);
    HWND Create(HWND parent, const char* caption, DWORD style, DWORD exStyle, const RECT& rect,
                HMENU menu = nullptr);

    HWND GetHandle() const { return m_window; }
    // Hides the window, shows it normally (takeFocus) or shows it without activating it.
    void Show(bool show = true, bool takeFocus = true);
    // Posts the close message with the result as wParam.
    void Close(UINT result = IDOK);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Centres the window on its owner, or on the work area when it has none, inside the work area.
    void CenterOnOwner();
    // Gives a subclassed native window its previous procedure back.
    void Unsubclass();

    bool IsSubclassed() const { return m_subclassed; }

protected:
    // Registers the class described by the virtual operations; true when it exists afterwards.
    bool RegisterWindowClass();
    bool RegisterSuperclass();

    static LRESULT CALLBACK StandardWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SuperclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    // The base class's procedure for a superclass, otherwise the platform default.
    WNDPROC m_previousProc = ::DefWindowProcW;
    bool m_subclassed = false;
};

} // namespace SkinUI
