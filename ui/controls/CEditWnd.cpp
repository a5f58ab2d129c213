/*
 * Runs the native window that does the typing for an edit box. Init registers the class, creates
 * the window over the owner's text area and loads it with the owner's font, text and limits.
 * WindowProc finds the object again through a window property, and HandleMessage sorts what
 * arrives. Typed text comes back as a reflected EN_CHANGE and is stored in the owner as GBK.
 * Losing the focus posts WM_CLOSE; the destruction that follows ends in OnFinalMessage, which
 * unhooks the owner and deletes the object, so it must live on the heap and its pointer is dead
 * once the window is gone.
 */
#include "CEditWnd.h"

#include "common/TextEncoding.h"
#include "ui/controls/CEditUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/render/ColorRef.h"
#include "ui/render/LineDrawing.h"

#include <algorithm>
#include <string>
#include <vector>

namespace SkinUI {

namespace {

// The manager reflects a child's command and colour requests back to the child with these values
// (the message plus 0x2000).
constexpr UINT kReflectedCommand = WM_COMMAND + 0x2000;
constexpr UINT kReflectedColorEdit = WM_CTLCOLOREDIT + 0x2000;
// A read-only or disabled edit control asks for its colours with WM_CTLCOLORSTATIC instead of
// WM_CTLCOLOREDIT, so both are needed.
constexpr UINT kReflectedColorStatic = WM_CTLCOLORSTATIC + 0x2000;
// The window property that binds a native window to its CEditWnd.
constexpr const wchar_t* kBindingProperty = L"WndX";
constexpr uint32_t kNoBackground = 0xFFFFFFFF;
constexpr uint32_t kCaretColor = 0xFF000000;

// The platform edit control's own (Unicode) procedure, taken once when the class is registered.
// The native window is a Unicode window: characters typed into it arrive whole, a Chinese character
// as one wide character rather than two bytes that an ANSI edit procedure would read one by one.
// Its text crosses as UTF-16 both ways, converted from and to the control's GBK text, so neither
// typing, pasting nor showing the text depends on the system's ANSI code page.
WNDPROC g_editProc = nullptr;
constexpr const wchar_t* kClassNameW = L"EditWnd";
constexpr const wchar_t* kSuperClassNameW = L"Edit";

HINSTANCE ModuleInstance()
{
    HINSTANCE instance = CUIManager::GetModuleInstance();
    return instance ? instance : ::GetModuleHandleW(nullptr);
}

} // namespace

// Copies the platform class's description and replaces only procedure, module and name, so the
// remaining class settings stay those of the platform edit control. g_editProc is stored before
// registration because the first message of the first window already needs it.
bool CEditWnd::RegisterWindowClass()
{
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXW info {};
    info.cbSize = sizeof info;
    if (!::GetClassInfoExW(nullptr, kSuperClassNameW, &info) &&
        !::GetClassInfoExW(ModuleInstance(), kSuperClassNameW, &info))
        return false;
    g_editProc = info.lpfnWndProc;
    info.lpfnWndProc = &CEditWnd::WindowProc;
    info.hInstance = ModuleInstance();
    info.lpszClassName = kClassNameW;
    // An existing class of this name counts as success. Any other failure leaves the flag false,
    // so the next Init tries again.
    registered = ::RegisterClassExW(&info) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

// WM_NCCREATE brings the object pointer that Init passed to CreateWindowExW; it is bound to the
// window here and looked up for later messages. A message without a binding goes straight to the
// platform procedure.
LRESULT CALLBACK CEditWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CEditWnd* self = nullptr;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = static_cast<CEditWnd*>(create->lpCreateParams);
        ::SetPropW(window, kBindingProperty, self);
        // CreateWindowExW has not returned yet, but CallDefault already needs the handle for this
        // very message.
        self->m_window = window;
    } else {
        self = static_cast<CEditWnd*>(::GetPropW(window, kBindingProperty));
        // The last message of a window. The platform procedure runs first to release its own data,
        // and the result is kept in a local because OnFinalMessage may delete the object.
        if (message == WM_NCDESTROY && self) {
            const LRESULT result = ::CallWindowProcW(g_editProc, window, message, wParam, lParam);
            ::RemovePropW(window, kBindingProperty);
            self->m_window = nullptr;
            self->OnFinalMessage(window);
            return result;
        }
    }
    if (self)
        return self->HandleMessage(message, wParam, lParam);
    return ::CallWindowProcW(g_editProc, window, message, wParam, lParam);
}

bool CEditWnd::Init(CEditUI* owner)
{
    m_owner = owner;
    CUIManager* manager = owner->GetManager();
    // Each failure path in Init deletes the object, so a caller that gets false must drop its
    // pointer.
    if (!manager || !RegisterWindowClass()) {
        delete this;
        return false;
    }
    const CUIRect rc = CalcNativeRect();

    // WS_VISIBLE is left out: the window is shown only after font, text and limits are in place.
    DWORD style = WS_CHILD | ES_AUTOHSCROLL | owner->m_extraStyle;
    if (owner->m_passwordMode)
        style |= ES_PASSWORD;
    // While this is set, OnFinalMessage does not delete the object. A creation that fails after
    // WM_NCCREATE is therefore deleted once, below, and not a second time.
    m_creating = true;
    const HWND window = ::CreateWindowExW(0, kClassNameW, nullptr, style, rc.left, rc.top, rc.GetWidth(),
                                          rc.GetHeight(), manager->GetHostWindow(), nullptr, ModuleInstance(), this);
    m_creating = false;
    if (!window) {
        delete this;
        return false;
    }

    // An index of -1, or one for which the manager has no font, falls back to the default font.
    HFONT font = owner->m_font != -1 ? manager->GetFont(owner->m_font) : nullptr;
    if (!font) {
        if (UIFontInfo* info = manager->GetDefaultFontInfo())
            font = info->font;
    }
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ::SendMessageW(window, EM_LIMITTEXT, WPARAM(owner->m_maxChars), 0);
    if (owner->m_passwordMode)
        ::SendMessageW(window, EM_SETPASSWORDCHAR, WidePasswordChar(owner->m_passwordChar), 0);
    const std::wstring wide = text::WideText(owner->m_text.GetData());
    ::SetWindowTextW(window, wide.c_str());
    ::SendMessageW(window, EM_SETMODIFY, FALSE, 0);
    ::SendMessageW(window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
    ::EnableWindow(window, owner->IsEnabled() ? TRUE : FALSE);
    ::SendMessageW(window, EM_SETREADONLY, owner->m_readOnly ? TRUE : FALSE, 0);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    ::SetFocus(window);
    // Positions in the native window count UTF-16 units, not the text's bytes.
    const LPARAM length = static_cast<LPARAM>(wide.size());
    // For "abc" this selects 0 to 3, or places the caret behind the text with 3 to 3.
    if (owner->m_selectAllOnFocus)
        ::SendMessageW(window, EM_SETSEL, 0, length > 0 ? length : 1);
    else
        ::SendMessageW(window, EM_SETSEL, static_cast<WPARAM>(length), length);
    // Set last, so that the EN_CHANGE raised by loading the text is ignored by OnTextChanged and
    // does not overwrite the owner's text.
    m_initialised = true;
    return true;
}

WPARAM CEditWnd::WidePasswordChar(char mask)
{
    if (text::IsLeadByte(static_cast<unsigned char>(mask)))
        return L'*';
    const std::wstring wide = text::WideText(std::string_view(&mask, 1));
    return wide.empty() ? WPARAM(L'*') : WPARAM(wide[0]);
}

// Padding comes off first, then the height is fitted to the font, then the ancestors clip the
// result. Clipping last means that a partly hidden edit box keeps its text line where it was
// centred.
CUIRect CEditWnd::CalcNativeRect() const
{
    CUIRect rc = m_owner->GetPos();
    const CUIRect padding = m_owner->GetTextPadding();
    rc.left += padding.left;
    rc.top += padding.top;
    rc.right -= padding.right;
    rc.bottom -= padding.bottom;

    if (CUIManager* manager = m_owner->GetManager()) {
        if (UIFontInfo* info = manager->GetFontInfo(m_owner->m_font)) {
            const int32_t h = info->metrics.tmHeight;
            // An area from 2 to 28 with a font 16 high moves the top by (26 - 16) / 2 = 5 to 7 and
            // puts the bottom at 23. A font as high as the area or higher leaves the area as it
            // is.
            if (h < rc.GetHeight()) {
                rc.top += (rc.GetHeight() - h) / 2;
                rc.bottom = rc.top + h;
            }
        }
    }

    for (CControlUI* ancestor = m_owner->GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        if (!ancestor->IsVisible())
            return CUIRect();
        const CUIRect content = ancestor->GetContentRect();
        rc = CUIRect(std::max(rc.left, content.left), std::max(rc.top, content.top),
                     std::min(rc.right, content.right), std::min(rc.bottom, content.bottom));
        if (rc.left >= rc.right || rc.top >= rc.bottom)
            return CUIRect();
    }
    return rc;
}

// DestroyWindow delivers its messages before it returns, so the owner is dropped first: Manager()
// then yields null and OnFinalMessage leaves the owner alone. That is why the manager's entry has
// to be removed here, while the owner is still known. Setting m_closing keeps a focus loss during
// destruction from posting WM_CLOSE.
void CEditWnd::DestroyForOwner()
{
    if (m_owner) {
        if (CUIManager* manager = m_owner->GetManager())
            manager->RemoveNativeWindow(m_window);
    }
    m_owner = nullptr;
    m_closing = true;
    if (m_window)
        ::DestroyWindow(m_window); // the final message deletes this object
}

// The edit control does not free the brush it gets from OnColor, so brush and bitmap are released
// here, after the window is gone.
CEditWnd::~CEditWnd()
{
    if (m_bkBrush)
        ::DeleteObject(m_bkBrush);
    if (m_bkBitmap)
        ::DeleteObject(m_bkBitmap);
}

LRESULT CEditWnd::CallDefault(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcW(g_editProc, m_window, message, wParam, lParam);
}

// Null once the owner has been dropped, or while it has no manager; handlers must check before
// use.
CUIManager* CEditWnd::Manager() const { return m_owner ? m_owner->GetManager() : nullptr; }

// A case that breaks still reaches the platform procedure at the end. A case that returns has
// either called it already or keeps the message from it.
LRESULT CEditWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CUIManager* manager = Manager();
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CallDefault(message, wParam, lParam);
        // A result of -1 means the edit control refused creation; the window is then not entered
        // with the manager.
        if (manager && result != -1) {
            manager->AddNativeWindow(m_owner, m_window);
            if (manager->IsLayered())
                ::SetTimer(m_window, kCaretTimerId, ::GetCaretBlinkTime(), nullptr);
        }
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = CallDefault(message, wParam, lParam);
        // wParam names the window receiving the focus. The paint window is told of the loss too,
        // unless it is the receiver.
        if (manager && reinterpret_cast<HWND>(wParam) != manager->GetPaintWindow())
            ::SendMessageW(manager->GetPaintWindow(), WM_KILLFOCUS, wParam, lParam);
        // Posted rather than sent, so that this handler finishes before the window is destroyed
        // and the object deleted.
        if (!m_closing && m_window) {
            m_closing = true;
            ::PostMessageW(m_window, WM_CLOSE, 0, 0);
        }
        return result;
    }
    case WM_PAINT:
        if (manager && manager->IsLayered())
            manager->AddNativeWindow(m_owner, m_window);
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            if (manager)
                manager->SendNotification(m_owner, "return");
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kCaretTimerId) {
            // Only flips the flag and asks for a repaint; the caret line itself is drawn in
            // WM_PRINT.
            m_caretShown = !m_caretShown;
            ::InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        }
        break;
    case WM_PRINT: {
        const LRESULT result = CallDefault(message, wParam, lParam);
        // The caret goes over the finished output of the edit control, as a vertical line from the
        // caret position down to the bottom of the client area.
        if (manager && manager->IsLayered() && m_owner->IsEnabled() && m_caretShown) {
            POINT caret {};
            RECT client {};
            ::GetCaretPos(&caret);
            ::GetClientRect(m_window, &client);
            DrawLine(reinterpret_cast<HDC>(wParam), CUIRect(caret.x, caret.y, caret.x, client.bottom), 1, kCaretColor);
        }
        return result;
    }
    case kReflectedCommand:
        // The edit control sends EN_UPDATE before it draws changed text and EN_CHANGE afterwards.
        if (HIWORD(wParam) == EN_CHANGE) {
            OnTextChanged();
            return 0;
        }
        if (HIWORD(wParam) == EN_UPDATE) {
            ::InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        }
        break;
    case kReflectedColorEdit:
    case kReflectedColorStatic:
        return OnColor(reinterpret_cast<HDC>(wParam));
    default:
        break;
    }
    return CallDefault(message, wParam, lParam);
}

// Returns the brush for the native window's background. It stays in m_bkBrush because the edit
// control paints with it after this call; 0 means no brush is supplied.
LRESULT CEditWnd::OnColor(HDC dc)
{
    CUIManager* manager = Manager();
    if (!manager)
        return 0;
    if (manager->IsLayered() && !manager->IsPainting())
        manager->AddNativeWindow(m_owner, m_window);
    const uint32_t background = m_owner->m_nativeBkColor;
    if (background == kNoBackground)
        return 0;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ToColorRef(m_owner->m_textColor));
    if (background < 0xFF000000) {
        // See-through: the window's own image behind the native window, with the colour over it.
        if (m_bkBrush)
            ::DeleteObject(m_bkBrush);
        if (m_bkBitmap)
            ::DeleteObject(m_bkBitmap);
        m_bkBrush = nullptr;
        // GetWindowRect answers in screen coordinates, so the rectangle is mapped to the paint
        // window before the capture. Brush and bitmap are rebuilt at each request, as what lies
        // behind may have changed.
        RECT rect {};
        ::GetWindowRect(m_window, &rect);
        ::MapWindowPoints(nullptr, manager->GetPaintWindow(), reinterpret_cast<POINT*>(&rect), 2);
        m_bkBitmap = manager->CaptureToBitmap(CUIRect(rect), background);
        if (m_bkBitmap)
            m_bkBrush = ::CreatePatternBrush(m_bkBitmap);
    } else if (!m_bkBrush) {
        // An opaque colour such as FFEEEEEE does not depend on what lies behind, so its brush is
        // made once and reused.
        m_bkBrush = ::CreateSolidBrush(ToColorRef(background));
    }
    return reinterpret_cast<LRESULT>(m_bkBrush);
}

void CEditWnd::OnTextChanged()
{
    if (!m_initialised || !m_owner)
        return;
    const int length = ::GetWindowTextLengthW(m_window);
    // The length leaves out the terminating null, which GetWindowTextW also writes; hence one more
    // element.
    std::vector<wchar_t> wide(size_t(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(m_window, wide.data(), length + 1);
    // Straight into the field: the native window shows the text, the control needs no repaint. A
    // character GBK cannot hold becomes '?', which no folder name accepts.
    m_owner->m_text = text::GbkFromWideSubstituting(std::wstring_view(wide.data(), size_t(std::max(copied, 0)))).c_str();
    CUIManager* manager = Manager();
    if (!manager)
        return;
    // Sent after the text is stored, so a handler that reads the control gets the new text.
    manager->SendNotification(m_owner, "textchanged");
    if (manager->IsLayered() && m_owner)
        m_owner->Invalidate();
}

// Runs from WM_NCDESTROY, after the binding is removed. With an owner still set, the edit box is
// repainted in its idle look and forgets this window; after DestroyForOwner only the deletion is
// left.
void CEditWnd::OnFinalMessage(HWND window)
{
    if (m_owner) {
        m_owner->Invalidate();
        if (CUIManager* manager = m_owner->GetManager())
            manager->RemoveNativeWindow(window);
        m_owner->m_nativeWindow = nullptr;
        m_owner = nullptr;
    }
    // Creation that failed after the first message: Init deletes the object.
    if (!m_creating)
        delete this;
}

} // namespace SkinUI
