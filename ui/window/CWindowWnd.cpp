#include "CWindowWnd.h"

#include "ui/manager/CUIManager.h"
#include "ui/window/WindowGeometry.h"
#include "ui/window/WindowTexts.h"

namespace SkinUI {

const char* CWindowWnd::SuperClassName() const { return nullptr; }
UINT CWindowWnd::ClassStyle() const { return 0; }

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcA(m_previousProc, m_window, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

CWindowWnd::~CWindowWnd()
{
    // A wrapper that goes away before its native window unbinds it, so that later messages reach
    // the default procedure instead of freed memory.
    if (m_window == nullptr || !::IsWindow(m_window))
        return;
    if (::GetWindowLongPtrA(m_window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        ::SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    if (::GetPropA(m_window, windowtexts::kWrapperProperty) == this)
        ::RemovePropA(m_window, windowtexts::kWrapperProperty);
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSA windowClass {};
    windowClass.style = ClassStyle();
    windowClass.lpfnWndProc = StandardWindowProc;
    windowClass.hInstance = CUIManager::GetModuleInstance();
    windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = WindowClassName();
    return ::RegisterClassA(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWindowWnd::RegisterSuperclass()
{
    // The base class may be a system class or one of this module's.
    WNDCLASSEXA base {};
    base.cbSize = sizeof base;
    if (!::GetClassInfoExA(nullptr, SuperClassName(), &base)
        && !::GetClassInfoExA(CUIManager::GetModuleInstance(), SuperClassName(), &base))
        return false;
    m_previousProc = base.lpfnWndProc;
    base.lpfnWndProc = SuperclassWindowProc;
    base.hInstance = CUIManager::GetModuleInstance();
    base.lpszClassName = WindowClassName();
    return ::RegisterClassExA(&base) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND parent, const char* caption, DWORD style, DWORD exStyle, int x, int y, int width,
                        int height, HMENU menu)
{
    const bool registered = SuperClassName() != nullptr ? RegisterSuperclass() : RegisterWindowClass();
    if (!registered)
        return nullptr;
    // The window procedure stores the handle when the first message arrives; the return value
    // is the same handle, or null when creation failed (then the procedure has cleared it).
    const HWND window = ::CreateWindowExA(exStyle, WindowClassName(), caption, style, x, y, width, height, parent,
                                          menu, CUIManager::GetModuleInstance(), this);
    if (window == nullptr)
        return nullptr;
    m_window = window;
    return m_window;
}

HWND CWindowWnd::Create(HWND parent, const char* caption, DWORD style, DWORD exStyle, const RECT& rect, HMENU menu)
{
    return Create(parent, caption, style, exStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, menu);
}

void CWindowWnd::Show(bool show, bool takeFocus)
{
    if (!::IsWindow(m_window))
        return;
    ::ShowWindow(m_window, !show ? SW_HIDE : (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE));
}

void CWindowWnd::Close(UINT result)
{
    if (!::IsWindow(m_window))
        return;
    ::PostMessageA(m_window, WM_CLOSE, static_cast<WPARAM>(result), 0);
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_window, message, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_window, message, wParam, lParam) != FALSE;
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
    ::GetMonitorInfoA(::MonitorFromWindow(owner ? owner : m_window, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT reference = monitor.rcWork;
    if (owner != nullptr && !::IsIconic(owner))
        ::GetWindowRect(owner, &reference);
    const UIPoint position = CenteredPosition(own, reference, monitor.rcWork);
    ::SetWindowPos(m_window, nullptr, position.x, position.y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::Unsubclass()
{
    if (!::IsWindow(m_window) || !m_subclassed)
        return;
    ::SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    m_previousProc = ::DefWindowProcA;
    m_subclassed = false;
}

LRESULT CALLBACK CWindowWnd::StandardWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* wrapper = nullptr;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        wrapper = static_cast<CWindowWnd*>(create->lpCreateParams);
        // A window of the class created without a wrapper is left to the default procedure.
        if (wrapper == nullptr)
            return ::DefWindowProcA(window, message, wParam, lParam);
        wrapper->m_window = window;
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(wrapper));
    } else {
        wrapper = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_NCDESTROY && wrapper != nullptr) {
            const LRESULT result = ::CallWindowProcA(wrapper->m_previousProc, window, message, wParam, lParam);
            ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            if (wrapper->m_subclassed)
                wrapper->Unsubclass();
            wrapper->m_window = nullptr;
            wrapper->OnFinalMessage(window);
            return result;
        }
    }
    if (wrapper != nullptr)
        return wrapper->HandleMessage(message, wParam, lParam);
    return ::DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::SuperclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* wrapper = nullptr;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        wrapper = static_cast<CWindowWnd*>(create->lpCreateParams);
        // A window of the class created without a wrapper is left to the default procedure.
        if (wrapper == nullptr)
            return ::DefWindowProcA(window, message, wParam, lParam);
        wrapper->m_window = window;
        ::SetPropA(window, windowtexts::kWrapperProperty, wrapper);
    } else {
        wrapper = static_cast<CWindowWnd*>(::GetPropA(window, windowtexts::kWrapperProperty));
        if (message == WM_NCDESTROY && wrapper != nullptr) {
            const LRESULT result = ::CallWindowProcA(wrapper->m_previousProc, window, message, wParam, lParam);
            if (wrapper->m_subclassed)
                wrapper->Unsubclass();
            // The property is removed rather than set to null: a property left behind would
            // outlive the window in the platform's tables.
            ::RemovePropA(window, windowtexts::kWrapperProperty);
            wrapper->m_window = nullptr;
            wrapper->OnFinalMessage(window);
            return result;
        }
    }
    if (wrapper != nullptr)
        return wrapper->HandleMessage(message, wParam, lParam);
    return ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace SkinUI
