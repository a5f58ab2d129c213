/*
 * Shows a one-line text box that paints itself while idle and uses a native edit window for
 * typing. Focus drives the switch: HandleEvent opens the window on EventSetFocus, or on a click
 * when the control is focused without one, and hiding the control gives the focus up. A null
 * m_nativeWindow means that no window is open; several setters pass their change on when it is
 * set. m_text is what gets painted and what SetText sends to the window, while m_editState picks
 * the state image behind the text.
 */
#include "CEditUI.h"

#include "common/TextEncoding.h"
#include "ui/controls/AttributeValues.h"
#include "ui/controls/CButtonUI.h"
#include "ui/controls/CEditWnd.h"
#include "ui/manager/CUIManager.h"
#include "ui/render/TextDrawing.h"

#include <cstring>

namespace SkinUI {

CEditUI::CEditUI()
{
    m_textPadding = CUIRect(4, 3, 4, 3);
    // Opaque white. The base default of 0 would mean no background fill at all.
    SetBkColor(0xFFFFFFFF);
}

CEditUI::~CEditUI()
{
    if (CEditWnd* window = m_nativeWindow) {
        // Cleared before the window is destroyed, so that any code reaching back into this control
        // meanwhile finds no window to use.
        m_nativeWindow = nullptr;
        window->DestroyForOwner();
    }
}

const char* CEditUI::ClassName() const { return "EditUI"; }

// The result is a void pointer to a CEditUI, so a caller asking for "Edit" must cast it to exactly
// that type.
void* CEditUI::FindInterface(const char* name)
{
    if (std::strcmp(name, "Edit") == 0)
        return this;
    return CLabelUI::FindInterface(name);
}

// A disabled box reports no bits, so it is no tab stop and the manager sends it no EventSetCursor.
uint32_t CEditUI::BehaviourFlags() const { return IsEnabled() ? (BehaviourTabStop | BehaviourSetCursor) : 0; }

HWND CEditUI::NativeWindow() const { return m_nativeWindow ? m_nativeWindow->GetHandle() : nullptr; }

void CEditUI::SetText(const char* text)
{
    // Stored first, because the wide text for the native window is converted from m_text and not
    // from the argument.
    m_text = text;
    if (m_nativeWindow)
        ::SetWindowTextW(m_nativeWindow->GetHandle(), text::WideText(m_text.GetData()).c_str());
    Invalidate();
}

void CEditUI::SetPos(const CUIRect& rect, bool invalidate)
{
    // The base class goes first so that the control already has its new rectangle when
    // CalcNativeRect is asked for the window's place. The flags keep the window's z-order and do
    // not activate it.
    CLabelUI::SetPos(rect, invalidate);
    if (m_nativeWindow) {
        const CUIRect rc = m_nativeWindow->CalcNativeRect();
        ::SetWindowPos(m_nativeWindow->GetHandle(), nullptr, rc.left, rc.top, rc.GetWidth(), rc.GetHeight(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CEditUI::Move(int32_t dx, int32_t dy, bool invalidate)
{
    CLabelUI::Move(dx, dy, invalidate);
    if (m_nativeWindow) {
        // Only the position is used here. SWP_NOSIZE makes the two zeros passed as the size
        // meaningless, so the window keeps its size.
        const CUIRect rc = m_nativeWindow->CalcNativeRect();
        ::SetWindowPos(m_nativeWindow->GetHandle(), nullptr, rc.left, rc.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Does not destroy the window itself but takes the focus away through the manager. It must run
// after the base class has updated the visibility, since it tests IsVisible; both callers keep
// that order.
void CEditUI::CloseWhenHidden()
{
    if (!IsVisible() && m_nativeWindow && m_manager)
        m_manager->SetFocus(nullptr, CUIManager::FocusWindow::Yes);
}

void CEditUI::SetVisible(bool visible)
{
    CLabelUI::SetVisible(visible);
    CloseWhenHidden();
}

void CEditUI::SetAncestorsVisible(bool visible)
{
    CLabelUI::SetAncestorsVisible(visible);
    CloseWhenHidden();
}

void CEditUI::SetEnabled(bool enabled)
{
    // When the box ends up disabled, its state is reset, because EventMouseLeave is ignored while
    // disabled: without the reset, StateHot would survive and the box would still look hot once
    // enabled again.
    CLabelUI::SetEnabled(enabled);
    if (!IsEnabled())
        m_editState = 0;
}

// Call this only while m_nativeWindow is null, as both callers ensure; otherwise the pointer to an
// open window would be overwritten.
void CEditUI::OpenNativeWindow()
{
    if (!m_manager)
        return;
    // The pointer is set before Init runs, so code called during Init already sees the window.
    // This class never deletes the object itself, not even when Init fails.
    m_nativeWindow = new CEditWnd;
    // A window that cannot be made deletes itself; the control stays idle.
    if (!m_nativeWindow->Init(this))
        m_nativeWindow = nullptr;
}

// In the switch, `break` hands the event on to CLabelUI, while `return` ends it here. Choosing the
// wrong one either hides an event from the base class or makes both act on it.
void CEditUI::HandleEvent(UIEvent& event)
{
    if (PassOnMouseEventWhileOff(event))
        return;
    switch (event.type) {
    case EventSetCursor:
        if (IsEnabled()) {
            ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
            return;
        }
        break;
    case EventWindowSize:
        // The layout moves the native window; the focus comes back to this edit box after it.
        if (m_nativeWindow && m_manager)
            m_manager->SetFocusLater(this);
        break;
    case EventScrollWheel:
        // While the native window is open the wheel event is swallowed; otherwise the base class
        // gets it.
        if (m_nativeWindow)
            return;
        break;
    case EventSetFocus:
        if (IsEnabled()) {
            // This path returns before the base class sees the event, so it has to set m_focused
            // itself. On the normal path the event goes on to CLabelUI after the window has been
            // opened.
            if (m_nativeWindow) {
                // The focus came back while the native window stayed open (after a layout).
                m_focused = true;
                return;
            }
            OpenNativeWindow();
            Invalidate();
        }
        break;
    case EventKillFocus:
        if (IsEnabled())
            Invalidate();
        break;
    case EventButtonDown:
    case EventDoubleClick:
    case EventRightButtonDown:
        if (!IsEnabled())
            return;
        if (m_manager)
            m_manager->ReleaseCapture();
        // Covers a box that has the focus but no window, for instance after Init failed: a click
        // tries to open it again.
        if (IsFocused() && !m_nativeWindow) {
            OpenNativeWindow();
            // With m_selectAllOnFocus the click is not forwarded, since a button-down message
            // would place the caret and drop the selection. All three button events are forwarded
            // as WM_LBUTTONDOWN.
            Invalidate();
        } else if (m_nativeWindow && !m_selectAllOnFocus) {
            // The click goes on to the native window, so that the caret lands where the user
            // clicked; the point is mapped from the host window to the native window itself.
            POINT point { event.mousePoint.x, event.mousePoint.y };
            const HWND native = m_nativeWindow->GetHandle();
            ::MapWindowPoints(::GetParent(native), native, &point, 1);
            ::SendMessageW(native, WM_LBUTTONDOWN, event.wParam, MAKELPARAM(point.x, point.y));
        }
        return;
    // These events stop here even when the box is disabled, so the base class does not act on
    // them.
    case EventMouseMove:
    case EventButtonUp:
    case EventContextMenu:
        return;
    case EventMouseEnter:
        if (IsEnabled()) {
            // Only the hot bit changes, so the other bits in m_editState survive the mouse
            // entering and leaving.
            m_editState |= StateHot;
            Invalidate();
        }
        return;
    case EventMouseLeave:
        if (IsEnabled()) {
            m_editState &= ~StateHot;
            Invalidate();
        }
        return;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

// The box's own names are tested first and the rest go down to CLabelUI, so a name listed here
// hides the same name in a base class.
void CEditUI::SetAttribute(const char* name, const char* value)
{
    if (std::strcmp(name, "readonly") == 0)
        SetReadOnly(ParseBool(value));
    else if (std::strcmp(name, "numberonly") == 0)
        SetNumberOnly(ParseBool(value));
    else if (std::strcmp(name, "password") == 0)
        SetPasswordMode(ParseBool(value));
    else if (std::strcmp(name, "autoselall") == 0)
        SetSelectAllOnFocus(ParseBool(value));
    else if (std::strcmp(name, "maxchar") == 0)
        SetMaxChars(ParseInt(value));
    else if (std::strcmp(name, "normalimage") == 0)
        SetNormalImage(value);
    else if (std::strcmp(name, "hotimage") == 0)
        SetHotImage(value);
    else if (std::strcmp(name, "focusedimage") == 0)
        SetFocusedImage(value);
    else if (std::strcmp(name, "disabledimage") == 0)
        SetDisabledImage(value);
    else if (std::strcmp(name, "nativebkcolor") == 0)
        SetNativeBkColor(ParseColor(value));
    else
        CLabelUI::SetAttribute(name, value);
}

CUISize CEditUI::MeasureSize(CUISize available) { return MeasureOneLine(available, 6); }

// Works while the user is typing: an open window is switched at once by message, and the control
// is repainted.
void CEditUI::SetReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    if (m_nativeWindow)
        ::SendMessageW(m_nativeWindow->GetHandle(), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
    Invalidate();
}

// Changes only the stored style bits; an open native window receives no message. The same holds
// for SetPasswordMode, which in addition repaints the control.
void CEditUI::SetNumberOnly(bool numberOnly)
{
    if (numberOnly)
        m_extraStyle |= kNumberOnlyStyle;
    else
        m_extraStyle &= ~kNumberOnlyStyle;
}

void CEditUI::SetPasswordMode(bool password)
{
    if (m_passwordMode == password)
        return;
    m_passwordMode = password;
    Invalidate();
}

void CEditUI::SetPasswordChar(char ch)
{
    m_passwordChar = ch;
    // Sent only in password mode, because EM_SETPASSWORDCHAR with a non-zero character makes an
    // edit window mask its text.
    if (m_nativeWindow && m_passwordMode)
        ::SendMessageW(m_nativeWindow->GetHandle(), EM_SETPASSWORDCHAR, CEditWnd::WidePasswordChar(ch), 0);
    Invalidate();
}

void CEditUI::SetMaxChars(int32_t maxChars)
{
    m_maxChars = maxChars;
    // EM_LIMITTEXT restricts what the user can enter from now on; text already in the window is
    // not shortened.
    if (m_nativeWindow)
        ::SendMessageW(m_nativeWindow->GetHandle(), EM_LIMITTEXT, WPARAM(maxChars), 0);
}

void CEditUI::SetNormalImage(const char* image) { SetStateImage(m_normalImage, image); }
void CEditUI::SetHotImage(const char* image) { SetStateImage(m_hotImage, image); }
void CEditUI::SetFocusedImage(const char* image) { SetStateImage(m_focusedImage, image); }
void CEditUI::SetDisabledImage(const char* image) { SetStateImage(m_disabledImage, image); }

void CEditUI::PaintStateImage(HDC surface)
{
    // Focus and enabled state are brought up to date at paint time, so the bits tested below match
    // the control as it is now.
    m_editState = WithFocusAndEnabled(m_editState, *this);

    bool drawn = false;
    // The order is the priority: disabled beats focused, and focused beats hot. When the chosen
    // image cannot be obtained, or no state applies, `drawn` stays false and the normal image is
    // used.
    if (m_editState & StateDisabled)
        drawn = PaintImage(surface, m_disabledImage);
    else if (m_editState & StateFocused)
        drawn = PaintImage(surface, m_focusedImage);
    else if (m_editState & StateHot)
        drawn = PaintImage(surface, m_hotImage);
    if (!drawn)
        PaintImage(surface, m_normalImage);
}

CUIString CEditUI::GetShownText() const
{
    if (!m_passwordMode)
        return m_text;
    CUIString shown;
    // One mask per character: a double-byte character counts once.
    for (const char* p = m_text.GetData(); *p; p += text::CharLength(p))
        shown += m_passwordChar;
    return shown;
}

void CEditUI::PaintText(HDC surface)
{
    // Has to come before the colours are read below; it runs even when there is no text to draw.
    DefaultTextColors();
    if (m_text.IsEmpty())
        return;
    CUIRect rect = TextRect();
    const uint32_t color = IsEnabled() ? m_textColor : m_disabledTextColor;
    // Kept in a local variable so that the buffer behind GetData stays alive during the drawing
    // call.
    const CUIString shown = GetShownText();
    DrawPlainText(surface, m_manager, rect, shown.GetData(), color, m_font, m_textStyle | DT_SINGLELINE);
}

} // namespace SkinUI
