/*
 * Binds a C++ object to a native window and routes the window's messages to it. Create registers
 * the class and passes the object as creation parameter; the static window procedure picks it up
 * at WM_NCCREATE, stores it with the window and looks it up again for each later message. Classes
 * of our own keep that pointer in GWLP_USERDATA, superclasses in a window property. HandleMessage
 * falls back to m_previousProc, which RegisterSuperclass must therefore set before the window
 * exists. WM_NCDESTROY ends the binding and then calls OnFinalMessage.
 */
#include "CWindowWnd.h"

#include "common/TextEncoding.h"
#include "ui/manager/CUIManager.h"
#include "ui/window/WindowGeometry.h"
#include "ui/window/WindowTexts.h"

namespace SkinUI {

const char* CWindowWnd::SuperClassName() const { return nullptr; }
UINT CWindowWnd::ClassStyle() const { return 0; }

// m_previousProc is DefWindowProcW for a class of our own and the base class's procedure for a
// superclass, so a superclassed control keeps its built-in behaviour for whatever an override
// passes on to here.
LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcW(m_previousProc, m_window, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

CWindowWnd::~CWindowWnd()
{
    // A wrapper that goes away before its native window unbinds it, so that later messages reach
    // the default procedure instead of freed memory.
    if (m_window == nullptr || !::IsWindow(m_window))
        return;
    // Both stores are checked, because the object does not record which procedure bound it. Each
    // is cleared only if it holds this object: SuperclassWindowProc leaves GWLP_USERDATA alone, so
    // there it may carry a value of the base class.
    if (::GetWindowLongPtrW(m_window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    if (::GetPropW(m_window, windowtexts::kWrapperProperty) == this)
        ::RemovePropW(m_window, windowtexts::kWrapperProperty);
}

bool CWindowWnd::RegisterWindowClass()
{
    // Classes are registered in their wide form, so that every message the window receives
    // carries UTF-16 text whatever the system's ANSI code page.
    const std::wstring className = text::WideText(WindowClassName());
    WNDCLASSW windowClass {};
    windowClass.style = ClassStyle();
    windowClass.lpfnWndProc = StandardWindowProc;
    windowClass.hInstance = CUIManager::GetModuleInstance();
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = className.c_str();
    // A second window of the same kind finds the class registered already, which counts as
    // success; the style given by the first registration stays in force.
    return ::RegisterClassW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWindowWnd::RegisterSuperclass()
{
    // The base class may be a system class or one of this module's.
    const std::wstring baseName = text::WideText(SuperClassName());
    const std::wstring className = text::WideText(WindowClassName());
    WNDCLASSEXW base {};
    base.cbSize = sizeof base;
    // The null instance covers system classes; a class local to the module is found only under the
    // module's own instance.
    if (!::GetClassInfoExW(nullptr, baseName.c_str(), &base)
        && !::GetClassInfoExW(CUIManager::GetModuleInstance(), baseName.c_str(), &base))
        return false;
    // Taken on every call, even when the class turns out to be registered already, because each
    // wrapper needs its own copy of the base procedure. The fields not replaced below, such as the
    // extra window bytes, stay as the base procedure expects them.
    m_previousProc = base.lpfnWndProc;
    base.lpfnWndProc = SuperclassWindowProc;
    base.hInstance = CUIManager::GetModuleInstance();
    base.lpszClassName = className.c_str();
    return ::RegisterClassExW(&base) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND parent, const char* caption, DWORD style, DWORD exStyle, int x, int y, int width,
                        int height, HMENU menu)
{
    const bool registered = SuperClassName() != nullptr ? RegisterSuperclass() : RegisterWindowClass();
    if (!registered)
        return nullptr;
    // The window procedure stores the handle when the first message arrives; the return value
    // is the same handle, or null when creation failed (then the procedure has cleared it).
    const std::wstring className = text::WideText(WindowClassName());
    const std::wstring wideCaption = text::WideText(caption);
    // The last argument comes back as lpCreateParams in WM_NCCREATE, so HandleMessage already runs
    // during this call, for WM_CREATE among others. Whatever an override uses there must be set up
    // before Create.
    const HWND window = ::CreateWindowExW(exStyle, className.c_str(), caption ? wideCaption.c_str() : nullptr, style,
                                          x, y, width, height, parent, menu, CUIManager::GetModuleInstance(), this);
    if (window == nullptr)
        return nullptr;
    m_window = window;
    return m_window;
}

HWND CWindowWnd::Create(HWND parent, const char* caption, DWORD style, DWORD exStyle, const RECT& rect, HMENU menu)
{
    // Right and bottom are exclusive edges: a rectangle from (100, 50) to (500, 350) gives a
    // window of 400 by 300 at (100, 50).
    return Create(parent, caption, style, exStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, menu);
}

void CWindowWnd::Show(bool show, bool takeFocus)
{
    if (!::IsWindow(m_window))
        return;
    ::ShowWindow(m_window, !show ? SW_HIDE : (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE));
}

// The message is only queued, so the window normally still exists when this returns, and an
// override of HandleMessage may still handle WM_CLOSE its own way.
void CWindowWnd::Close(UINT result)
{
    if (!::IsWindow(m_window))
        return;
    ::PostMessageW(m_window, WM_CLOSE, static_cast<WPARAM>(result), 0);
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_window, message, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_window, message, wParam, lParam) != FALSE;
}

void CWindowWnd::CenterOnOwner()
{
    if (!::IsWindow(m_window))
        return;
    RECT own {};
    ::GetWindowRect(m_window, &own);
    const HWND owner = ::GetWindow(m_window, GW_OWNER);
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(owner ? owner : m_window, MONITOR_DEFAULTTONEAREST), &monitor);
    // The work area remains the reference when there is no owner or the owner is minimised, since
    // a minimised window's rectangle does not show its normal place on the screen.
    RECT reference = monitor.rcWork;
    if (owner != nullptr && !::IsIconic(owner))
        ::GetWindowRect(owner, &reference);
    const UIPoint position = CenteredPosition(own, reference, monitor.rcWork);
    ::SetWindowPos(m_window, nullptr, position.x, position.y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// m_previousProc goes back to the default as well, so a second call does nothing and HandleMessage
// no longer reaches the procedure that was given back.
void CWindowWnd::Unsubclass()
{
    if (!::IsWindow(m_window) || !m_subclassed)
        return;
    ::SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    m_previousProc = ::DefWindowProcW;
    m_subclassed = false;
}

LRESULT CALLBACK CWindowWnd::StandardWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* wrapper = nullptr;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        wrapper = static_cast<CWindowWnd*>(create->lpCreateParams);
        // A window of the class created without a wrapper is left to the default procedure.
        if (wrapper == nullptr)
            return ::DefWindowProcW(window, message, wParam, lParam);
        wrapper->m_window = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(wrapper));
    } else {
        // Null for messages that arrive before WM_NCCREATE and after the destructor has unbound
        // the object; those go to the default procedure.
        wrapper = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_NCDESTROY && wrapper != nullptr) {
            // WM_NCDESTROY does not reach HandleMessage; derived classes learn of the end through
            // OnFinalMessage. The previous procedure runs first, while the wrapper is still bound,
            // so that it can release its own data.
            const LRESULT result = ::CallWindowProcW(wrapper->m_previousProc, window, message, wParam, lParam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            if (wrapper->m_subclassed)
                wrapper->Unsubclass();
            // Cleared before the callback, so that the destructor, if it runs from there, finds no
            // window to unbind.
            wrapper->m_window = nullptr;
            // The wrapper is not touched after this call, and the result was saved in a local
            // beforehand.
            wrapper->OnFinalMessage(window);
            return result;
        }
    }
    if (wrapper != nullptr)
        return wrapper->HandleMessage(message, wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Same course as StandardWindowProc, but the pointer lives in a window property, because
// GWLP_USERDATA may be in use by the base class's procedure.
LRESULT CALLBACK CWindowWnd::SuperclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* wrapper = nullptr;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        wrapper = static_cast<CWindowWnd*>(create->lpCreateParams);
        // A window of the class created without a wrapper is left to the default procedure.
        if (wrapper == nullptr)
            return ::DefWindowProcW(window, message, wParam, lParam);
        wrapper->m_window = window;
        ::SetPropW(window, windowtexts::kWrapperProperty, wrapper);
    } else {
        wrapper = static_cast<CWindowWnd*>(::GetPropW(window, windowtexts::kWrapperProperty));
        if (message == WM_NCDESTROY && wrapper != nullptr) {
            const LRESULT result = ::CallWindowProcW(wrapper->m_previousProc, window, message, wParam, lParam);
            if (wrapper->m_subclassed)
                wrapper->Unsubclass();
            // The property is removed rather than set to null: a property left behind would
            // outlive the window in the platform's tables.
            ::RemovePropW(window, windowtexts::kWrapperProperty);
            wrapper->m_window = nullptr;
            wrapper->OnFinalMessage(window);
            return result;
        }
    }
    if (wrapper != nullptr)
        return wrapper->HandleMessage(message, wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace SkinUI
