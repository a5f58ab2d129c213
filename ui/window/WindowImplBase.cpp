#include "WindowImplBase.h"

#include "common/TextEncoding.h"
#include "ui/builder/CSkinBuilder.h"
#include "ui/controls/CControlUI.h"
#include "ui/platform/ProgramResource.h"
#include "ui/platform/SystemLibrary.h"
#include "ui/window/WindowGeometry.h"
#include "ui/window/WindowTexts.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace SkinUI {

namespace {

// The class-wide copy of the skin's ZIP resource. It is made once per process: a second window of
// that kind reuses it, because the manager keeps reading the first archive it was given.
std::unique_ptr<uint8_t[]>& ZipResourceBuffer()
{
    static auto* buffer = new std::unique_ptr<uint8_t[]>; // kept until exit, never torn down
    return *buffer;
}
size_t g_zipResourceSize = 0;

// The work area of the window's monitor, relative to the monitor's origin.
RECT WorkAreaFromMonitorOrigin(HWND window)
{
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT work = monitor.rcWork;
    ::OffsetRect(&work, -monitor.rcMonitor.left, -monitor.rcMonitor.top);
    return work;
}

const char* ClassNameAt(UIPoint point, void* context)
{
    CControlUI* control = static_cast<CUIManager*>(context)->FindControlAt(POINT { point.x, point.y });
    if (control == nullptr)
        return nullptr;
    const char* name = control->ClassName();
    return name != nullptr ? name : "";
}

} // namespace

const NotifyMap* WindowImplBase::ClassNotifyMap()
{
    static const NotifyMapEntry entries[] = {
        NotifyMapEntry::ForMessage(windowtexts::kNotifyClick, "", &WindowImplBase::OnClick),
        NotifyMapEntry::End(),
    };
    static const NotifyMap map { &CNotifyPump::ClassNotifyMap, entries };
    return &map;
}

const NotifyMap* WindowImplBase::MessageMap() const { return ClassNotifyMap(); }

const uint8_t* WindowImplBase::ZipResourceCopy() { return ZipResourceBuffer().get(); }

WindowImplBase::~WindowImplBase() = default;

UINT WindowImplBase::ClassStyle() const { return CS_DBLCLKS; }
void WindowImplBase::OnInitialized() {}

void WindowImplBase::OnClick(UINotifyMsg& message)
{
    if (message.sender == nullptr)
        return;
    const CUIString name = message.sender->GetName();
    if (name == windowtexts::kCloseButton)
        Close(1);
    else if (name == windowtexts::kMinimiseButton)
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (name == windowtexts::kMaximiseButton)
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if (name == windowtexts::kRestoreButton)
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT WindowImplBase::OnDefaultKey(WPARAM key)
{
    if (key == VK_ESCAPE) {
        Close(1);
        return 1;
    }
    return 0;
}

SkinResourceKind WindowImplBase::ResourceKind() const { return SkinResourceKind::File; }
CUIString WindowImplBase::ZipFileName() const { return CUIString(); }
const char* WindowImplBase::ResourceId() const { return ""; }

// The handlers that leave their message to the manager and the default procedure.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }
LRESULT WindowImplBase::OnOtherMessage(UINT, WPARAM, LPARAM, bool& handled) { handled = false; return 0; }

// No non-client frame is ever painted.
LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& handled)
{
    if (::IsIconic(m_window)) {
        handled = false;
        return 0;
    }
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM lParam, bool&)
{
    // Both forms of the message start with the proposed window rectangle; leaving it as it is
    // makes the whole window client area. A maximised window fills its monitor's work area.
    if (!::IsZoomed(m_window))
        return 0;
    auto* proposed = reinterpret_cast<RECT*>(lParam);
    const RECT work = WorkAreaFromMonitorOrigin(m_window);
    proposed->right = proposed->left + (work.right - work.left);
    proposed->bottom = proposed->top + (work.bottom - work.top);
    return WVR_REDRAW;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&)
{
    POINT point { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
    ::ScreenToClient(m_window, &point);
    RECT client {};
    ::GetClientRect(m_window, &client);
    HitTestInput input;
    input.point = UIPoint { point.x, point.y };
    input.client = client;
    input.sizeBox = m_manager.GetDpiScale().Scale(m_manager.GetSizeBox());
    input.caption = m_manager.GetDpiScale().Scale(m_manager.GetCaptionRect());
    input.maximised = ::IsZoomed(m_window) != FALSE;
    return static_cast<LRESULT>(ClassifyWindowPoint(input, ClassNameAt, &m_manager));
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool&)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const RECT work = WorkAreaFromMonitorOrigin(m_window);
    info->ptMaxPosition.x = work.left;
    info->ptMaxPosition.y = work.top;
    info->ptMaxTrackSize.x = work.right - work.left;
    info->ptMaxTrackSize.y = work.bottom - work.top;
    // The skin's limits, in pixels at the window's density, replace the tracking sizes they give.
    const DpiScale scale = m_manager.GetDpiScale();
    const CUISize minimum = scale.Scale(m_manager.GetMinInfo());
    const CUISize maximum = scale.Scale(m_manager.GetMaxInfo());
    info->ptMinTrackSize.x = minimum.cx;
    info->ptMinTrackSize.y = minimum.cy;
    if (maximum.cx > 0)
        info->ptMaxTrackSize.x = maximum.cx;
    if (maximum.cy > 0)
        info->ptMaxTrackSize.y = maximum.cy;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& handled)
{
    const CUISize corner = m_manager.GetDpiScale().Scale(m_manager.GetRoundCorner());
    if (!::IsIconic(m_window) && (corner.cx != 0 || corner.cy != 0)) {
        RECT window {};
        ::GetWindowRect(m_window, &window);
        const HRGN region = ::CreateRoundRectRgn(0, 0, window.right - window.left + 1, window.bottom - window.top + 1,
                                                 corner.cx, corner.cy);
        ::SetWindowRgn(m_window, region, TRUE); // the window owns the region from here on
    }
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool&)
{
    if (wParam == SC_CLOSE) {
        SendMessage(WM_CLOSE);
        return 0;
    }
    const bool wasZoomed = ::IsZoomed(m_window) != FALSE;
    const LRESULT result = CWindowWnd::HandleMessage(message, wParam, lParam);
    if (wasZoomed != (::IsZoomed(m_window) != FALSE)) {
        CControlUI* maximise = m_manager.FindControl(windowtexts::kMaximiseButton);
        CControlUI* restore = m_manager.FindControl(windowtexts::kRestoreButton);
        if (maximise != nullptr && restore != nullptr) {
            maximise->SetVisible(wasZoomed);
            restore->SetVisible(!wasZoomed);
        }
    }
    return result;
}

LONG WindowImplBase::FrameStyle() const
{
    return static_cast<LONG>(static_cast<DWORD>(::GetWindowLongW(m_window, GWL_STYLE)) & 0xFF3FFFFFu);
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&)
{
    // A frame without caption; the new style takes effect with the frame re-applied.
    ::SetWindowLongW(m_window, GWL_STYLE, FrameStyle() | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RECT client {};
    ::GetClientRect(m_window, &client);
    ::SetWindowPos(m_window, nullptr, client.left, client.top, client.right - client.left, client.bottom - client.top,
                   SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);

    m_manager.AttachWindow(m_window, nullptr);
    m_manager.AddPreFilter(this);
    // Before the skin is read: its size, fonts and lengths are scaled as they arrive.
    m_manager.SetDpi(WindowDpi(m_window));

    CUIString folder = CUIManager::GetResourcePath();
    if (folder.IsEmpty())
        folder = CUIManager::GetModuleFolder() + SkinFolder();
    CUIManager::SetResourcePath(folder);

    const SkinResourceKind kind = ResourceKind();
    if (kind == SkinResourceKind::ZipFile) {
        CUIManager::SetResourceZipFile(ZipFileName(), true);
    } else if (kind == SkinResourceKind::ZipResource) {
        const HINSTANCE instance = CUIManager::GetResourceInstance();
        const ProgramResource archive = FindProgramResource(instance, ResourceId(), windowtexts::kZipResourceType);
        if (archive.IsEmpty())
            return 0; // the window stays without content
        // One copy per process: the manager keeps reading the first archive it was given, so a
        // second copy would only be a second block that nobody reads.
        std::unique_ptr<uint8_t[]>& copy = ZipResourceBuffer();
        if (!copy) {
            copy.reset(new uint8_t[archive.size]);
            std::memcpy(copy.get(), archive.data, archive.size);
            g_zipResourceSize = archive.size;
        }
        CUIManager::SetResourceZipBuffer(copy.get(), g_zipResourceSize);
    }

    CControlUI* root = nullptr;
    CSkinBuilder builder;
    if (kind == SkinResourceKind::Resource) {
        const int id = std::atoi(SkinFile());
        root = builder.Create(MAKEINTRESOURCEA(id), windowtexts::kMarkupResourceType, this, &m_manager, nullptr);
    } else {
        root = builder.Create(SkinFile(), nullptr, this, &m_manager, nullptr);
    }
    if (root == nullptr) {
        ::MessageBoxW(nullptr, text::WideText(windowtexts::kMsgSkinLoadFailed).c_str(),
                      text::WideText(windowtexts::kCaptionSkinLoadFailed).c_str(), MB_ICONERROR | MB_OK);
        ::ExitProcess(1);
    }

    m_manager.AttachRoot(root);
    m_manager.AddNotifyReceiver(this);
    OnInitialized();
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    using Handler = LRESULT (WindowImplBase::*)(UINT, WPARAM, LPARAM, bool&);
    Handler handler = nullptr;
    switch (message) {
    case WM_CREATE: handler = &WindowImplBase::OnCreate; break;
    case WM_DESTROY: handler = &WindowImplBase::OnDestroy; break;
    case WM_SIZE: handler = &WindowImplBase::OnSize; break;
    case WM_SETFOCUS: handler = &WindowImplBase::OnSetFocus; break;
    case WM_KILLFOCUS: handler = &WindowImplBase::OnKillFocus; break;
    case WM_CLOSE: handler = &WindowImplBase::OnClose; break;
    case WM_GETMINMAXINFO: handler = &WindowImplBase::OnGetMinMaxInfo; break;
    case WM_NCCALCSIZE: handler = &WindowImplBase::OnNcCalcSize; break;
    case WM_NCHITTEST: handler = &WindowImplBase::OnNcHitTest; break;
    case WM_NCPAINT: handler = &WindowImplBase::OnNcPaint; break;
    case WM_NCACTIVATE: handler = &WindowImplBase::OnNcActivate; break;
    case WM_KEYDOWN: handler = &WindowImplBase::OnKeyDown; break;
    case WM_CHAR: handler = &WindowImplBase::OnChar; break;
    case WM_SYSCOMMAND: handler = &WindowImplBase::OnSysCommand; break;
    case WM_MOUSEMOVE: handler = &WindowImplBase::OnMouseMove; break;
    case WM_LBUTTONDOWN: handler = &WindowImplBase::OnLButtonDown; break;
    case WM_LBUTTONUP: handler = &WindowImplBase::OnLButtonUp; break;
    case WM_MOUSEWHEEL: handler = &WindowImplBase::OnMouseWheel; break;
    case WM_MOUSEHOVER: handler = &WindowImplBase::OnMouseHover; break;
    case kDpiChangedMessage: return OnDpiChanged(wParam, lParam);
    default: break;
    }
    bool handled = handler != nullptr;
    LRESULT result = handled ? (this->*handler)(message, wParam, lParam, handled) : 0;
    if (handled)
        return result;
    result = OnOtherMessage(message, wParam, lParam, handled);
    if (handled)
        return result;
    LRESULT managerResult = 0;
    if (m_manager.HandleWindowMessage(message, wParam, lParam, managerResult))
        return managerResult;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT WindowImplBase::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    // A control's native window (the edit box's) holds a font of the old size: it is closed, and
    // opened again with the new one once the tree is laid out at the new density.
    CControlUI* focus = m_manager.GetFocus();
    const HWND native = focus != nullptr ? focus->NativeWindow() : nullptr;
    const bool reopen = native != nullptr;
    if (reopen) {
        m_manager.SetFocus(nullptr);
        // Losing the focus only posts its close; it must be gone before the control opens again.
        if (::IsWindow(native))
            ::SendMessageW(native, WM_CLOSE, 0, 0);
    }
    m_manager.SetDpi(LOWORD(wParam));
    if (const auto* suggested = reinterpret_cast<const RECT*>(lParam))
        ::SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Laid out (painted) now, so that a native window opens at its control's new place and the
    // hover follows the controls that moved under a resting pointer.
    ::InvalidateRect(m_window, nullptr, FALSE);
    ::UpdateWindow(m_window);
    if (reopen)
        m_manager.SetFocus(focus);
    POINT cursor {};
    RECT client {};
    const bool inside = ::GetCursorPos(&cursor) && ::WindowFromPoint(cursor) == m_window
        && ::ScreenToClient(m_window, &cursor) && ::GetClientRect(m_window, &client) && ::PtInRect(&client, cursor);
    // -1 stands for a point outside every control.
    ::SendMessageW(m_window, WM_MOUSEMOVE, 0, inside ? MAKELPARAM(cursor.x, cursor.y) : static_cast<LPARAM>(-1));
    return 0;
}

void WindowImplBase::OnFinalMessage(HWND)
{
    m_manager.RemovePreFilter(this);
    m_manager.RemoveNotifyReceiver(this);
    m_manager.ForgetControl(m_manager.GetRoot());
}

void WindowImplBase::Notify(UINotifyMsg& message) { DispatchNotification(message); }

LRESULT WindowImplBase::FilterMessage(UINT message, WPARAM wParam, LPARAM, bool&)
{
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE))
        return OnDefaultKey(wParam);
    return 0;
}

CControlUI* WindowImplBase::CreateControl(const char*) { return nullptr; }

} // namespace SkinUI
