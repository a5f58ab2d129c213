/*
 * Implements a clickable label whose look follows a set of state bits. Pointer and button events
 * change the hot, pushed and captured bits and ask for a repaint, while the focused and disabled
 * bits are taken afresh from the control at each paint. Painting picks the images and the text
 * colour from those bits. A release inside the button and the space or return key end in the same
 * activation, which notifies the manager. With a fade step set, entering or leaving starts a timer
 * whose ticks shift the blend between the normal and the hot image until it reaches an end.
 */
#include "CButtonUI.h"

#include "ui/controls/AttributeValues.h"
#include "ui/manager/CUIManager.h"
#include "ui/render/ImageDrawing.h"
#include "ui/render/RichTextDrawing.h"
#include "ui/render/TextDrawing.h"

#include <cstring>

namespace SkinUI {

namespace {

constexpr char kKeySpace = ' ';
constexpr char kKeyReturn = '\r';

} // namespace

CButtonUI::CButtonUI() { m_textStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

CButtonUI::~CButtonUI() = default;

const char* CButtonUI::ClassName() const { return "ButtonUI"; }

void* CButtonUI::FindInterface(const char* name)
{
    if (std::strcmp(name, "Button") == 0)
        return this;
    return CLabelUI::FindInterface(name);
}

uint32_t CButtonUI::BehaviourFlags() const
{
    if (!IsEnabled())
        return 0;
    return BehaviourSetCursor | (IsKeyboardEnabled() ? BehaviourTabStop : 0);
}

bool CButtonUI::Activate()
{
    // The base class may refuse, and then no "click" is sent. The notification comes last and no
    // member is touched after it, because its handler may change the button.
    if (!CLabelUI::Activate())
        return false;
    if (m_manager)
        m_manager->SendNotification(this, "click");
    return true;
}

void CButtonUI::SetEnabled(bool enabled)
{
    CLabelUI::SetEnabled(enabled);
    // Read after the base call, so it sees the new state. Zeroing the bits also drops a press in
    // progress: with StateCaptured gone, a later button release does nothing. The next paint sets
    // StateDisabled again.
    if (!IsEnabled())
        m_buttonState = 0;
}

bool CButtonUI::Contains(UIPoint point) const
{
    // The right and bottom edges are outside: with left 10 and right 20, x = 10 is a hit and x =
    // 20 is not, so two buttons that share an edge never both claim a point.
    return point.x >= m_itemRect.left && point.x < m_itemRect.right && point.y >= m_itemRect.top &&
           point.y < m_itemRect.bottom;
}

void CButtonUI::StartFade()
{
    // The timer is not stopped by the opposite pointer event; the tick handler reads StateHot each
    // time, so a fade simply turns round from the alpha it has reached.
    if (m_fadeDelta != 0 && m_manager)
        m_manager->SetTimer(this, kFadeTimerId, kFadeInterval);
}

void CButtonUI::HandleEvent(UIEvent& event)
{
    if (PassOnMouseEventWhileOff(event))
        return;
    // Cases that `return` have finished with the event; cases that `break` also let CLabelUI
    // handle it.
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
        Invalidate();
        break;
    case EventKeyDown:
        if (IsKeyboardEnabled() && (event.key == kKeySpace || event.key == kKeyReturn)) {
            Activate();
            return;
        }
        break;
    case EventButtonDown:
    case EventDoubleClick:
        if (Contains(event.mousePoint) && IsEnabled()) {
            // StateCaptured remembers that the press began inside and stays until release, while
            // StatePushed follows the pointer. Both are needed so that dragging out and back in
            // shows the button pressed again.
            m_buttonState |= StatePushed | StateCaptured;
            Invalidate();
        }
        return;
    case EventMouseMove:
        if (m_buttonState & StateCaptured) {
            if (Contains(event.mousePoint))
                m_buttonState |= StatePushed;
            else
                m_buttonState &= ~StatePushed;
            Invalidate();
        }
        return;
    case EventButtonUp:
        if (m_buttonState & StateCaptured) {
            // Cleared before activating: a "click" handler may disable, hide or reuse the button.
            const bool inside = Contains(event.mousePoint);
            m_buttonState &= ~(StatePushed | StateCaptured);
            Invalidate();
            if (inside)
                Activate();
        }
        return;
    case EventContextMenu:
        if (IsMenuEnabled() && m_manager)
            m_manager->SendNotification(this, "menu", event.wParam, event.lParam);
        return;
    case EventMouseEnter:
        if (IsEnabled()) {
            m_buttonState |= StateHot;
            Invalidate();
        }
        // Started for a disabled button too. Its hot bit is clear, so the ticks only run the alpha
        // up to 255 and then stop the timer.
        StartFade();
        break;
    case EventMouseLeave:
        if (IsEnabled()) {
            m_buttonState &= ~StateHot;
            Invalidate();
        }
        StartFade();
        break;
    case EventSetCursor:
        ::SetCursor(::LoadCursor(nullptr, m_handCursor ? IDC_HAND : IDC_ARROW));
        return;
    case EventTimer:
        if (event.wParam == kFadeTimerId) {
            // The alpha falls to 0 while hot and climbs to 255 otherwise. With a delta of 50 it
            // goes 255, 205, 155, 105, 55, 5, 0: six ticks, about 180 ms. The limit is tested
            // before the step because a uint8_t would wrap past either end.
            if (m_buttonState & StateHot) {
                if (m_fadeAlpha <= m_fadeDelta) {
                    m_fadeAlpha = 0;
                    if (m_manager)
                        m_manager->KillTimer(this, kFadeTimerId);
                } else {
                    m_fadeAlpha = uint8_t(m_fadeAlpha - m_fadeDelta);
                }
            } else {
                if (m_fadeAlpha >= 255 - m_fadeDelta) {
                    m_fadeAlpha = 255;
                    if (m_manager)
                        m_manager->KillTimer(this, kFadeTimerId);
                } else {
                    m_fadeAlpha = uint8_t(m_fadeAlpha + m_fadeDelta);
                }
            }
            Invalidate();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

void CButtonUI::SetAttribute(const char* name, const char* value)
{
    // Names are compared with case, so "handCursor" needs its capital C; names not listed go on to
    // CLabelUI. "fadedelta" keeps only the low eight bits: 40 stays 40, but 256 becomes 0, which
    // means no fading.
    if (std::strcmp(name, "normalimage") == 0)
        SetNormalImage(value);
    else if (std::strcmp(name, "hotimage") == 0)
        SetHotImage(value);
    else if (std::strcmp(name, "pushedimage") == 0)
        SetPushedImage(value);
    else if (std::strcmp(name, "focusedimage") == 0)
        SetFocusedImage(value);
    else if (std::strcmp(name, "disabledimage") == 0)
        SetDisabledImage(value);
    else if (std::strcmp(name, "foreimage") == 0)
        SetForeImage(value);
    else if (std::strcmp(name, "hotforeimage") == 0)
        SetHotForeImage(value);
    else if (std::strcmp(name, "fivestatusimage") == 0)
        SetFiveStatusImage(value);
    else if (std::strcmp(name, "fadedelta") == 0)
        SetFadeDelta(uint8_t(ParseInt(value) & 0xFF));
    else if (std::strcmp(name, "handCursor") == 0)
        SetHandCursor(ParseBool(value));
    else if (std::strcmp(name, "hotbkcolor") == 0)
        SetHotBkColor(ParseColor(value));
    else if (std::strcmp(name, "hottextcolor") == 0)
        SetHotTextColor(ParseColor(value));
    else if (std::strcmp(name, "pushedtextcolor") == 0)
        SetPushedTextColor(ParseColor(value));
    else if (std::strcmp(name, "focusedtextcolor") == 0)
        SetFocusedTextColor(ParseColor(value));
    else
        CLabelUI::SetAttribute(name, value);
}

CUISize CButtonUI::MeasureSize(CUISize available) { return MeasureOneLine(available, 8); }

void CButtonUI::SetNormalImage(const char* image) { SetStateImage(m_normalImage, image); }
void CButtonUI::SetHotImage(const char* image) { SetStateImage(m_hotImage, image); }
void CButtonUI::SetPushedImage(const char* image) { SetStateImage(m_pushedImage, image); }
void CButtonUI::SetFocusedImage(const char* image) { SetStateImage(m_focusedImage, image); }
void CButtonUI::SetDisabledImage(const char* image) { SetStateImage(m_disabledImage, image); }
void CButtonUI::SetHotForeImage(const char* image) { SetStateImage(m_hotForeImage, image); }

void CButtonUI::SetFiveStatusImage(const char* image)
{
    UIDrawInfo* const slices[5] = { &m_normalImage, &m_pushedImage, &m_hotImage, &m_focusedImage, &m_disabledImage };
    for (UIDrawInfo* record : slices) {
        record->Clear();
        record->imageString = image;
        // Called with no surface so that the image is loaded now: its width and height are needed
        // below to cut the slices.
        PaintImage(nullptr, *record);
    }
    for (int i = 0; i < 5; ++i) {
        UIDrawInfo& record = *slices[i];
        if (!record.image)
            continue;
        // The order of `slices` is the order in the picture. With a width of 500 each slice is 100
        // wide, so the hot image, at index 2, takes x from 200 to 300. The division rounds down: a
        // width of 503 leaves the last three columns unused.
        const int32_t slice = record.image->width / 5;
        record.source = CUIRect(i * slice, 0, (i + 1) * slice, record.image->height);
    }
    // A floating button with neither dimension set takes the size of one slice. Setting either
    // dimension beforehand keeps both as they are.
    if (m_normalImage.image && m_floating && m_fixedSize.cx == 0 && m_fixedSize.cy == 0) {
        m_fixedSize.cx = m_normalImage.image->width / 5;
        m_fixedSize.cy = m_normalImage.image->height;
    }
    Invalidate();
}

void CButtonUI::SetFadeDelta(uint8_t delta) { m_fadeDelta = delta; }

uint32_t WithFocusAndEnabled(uint32_t state, const CControlUI& control)
{
    // Only these two bits change. For example 0x18 (hot and pushed) on a focused, enabled control
    // becomes 0x19.
    state = control.IsFocused() ? state | StateFocused : state & ~StateFocused;
    return control.IsEnabled() ? state & ~StateDisabled : state | StateDisabled;
}

void CButtonUI::RefreshStateBits()
{
    m_buttonState = WithFocusAndEnabled(m_buttonState, *this);
}

void CButtonUI::PaintStateImage(HDC surface)
{
    RefreshStateBits();

    const auto paintNormal = [&] {
        // With fading on, the two images are drawn with complementary strengths: at an alpha of
        // 205 the hot image gets 50 and the normal image 205 on top of it. This keeps the fade-out
        // visible after StateHot is already cleared.
        if (m_fadeDelta != 0) {
            if (m_fadeAlpha < 255) {
                m_hotImage.fade = uint8_t(255 - m_fadeAlpha);
                PaintImage(surface, m_hotImage);
            }
            // Also at 255: the fade-out's last step must leave the normal image fully drawn.
            m_normalImage.fade = m_fadeAlpha;
        }
        PaintImage(surface, m_normalImage);
    };

    // The order of the tests is the priority when several bits are set: disabled, pushed, hot,
    // focused, normal. PaintImage answering false is what triggers the fallback to the normal
    // image.
    if (m_buttonState & StateDisabled) {
        if (!PaintImage(surface, m_disabledImage))
            paintNormal();
    } else if (m_buttonState & StatePushed) {
        if (!PaintImage(surface, m_pushedImage))
            PaintImage(surface, m_normalImage);
    } else if (m_buttonState & StateHot) {
        if (m_fadeDelta != 0) {
            // At 0 the fade-in is complete and the normal image is left out. Before that the hot
            // image is drawn second, over the normal one.
            if (m_fadeAlpha == 0) {
                m_hotImage.fade = 255;
                PaintImage(surface, m_hotImage);
            } else {
                m_normalImage.fade = m_fadeAlpha;
                PaintImage(surface, m_normalImage);
                m_hotImage.fade = uint8_t(255 - m_fadeAlpha);
                PaintImage(surface, m_hotImage);
            }
        } else if (!PaintImage(surface, m_hotImage)) {
            PaintImage(surface, m_normalImage);
        }
        // While hot, a hot fore image or else a hot background colour takes the place of the
        // ordinary fore image, hence the early returns. With neither, control reaches the fore
        // image at the end.
        if (PaintImage(surface, m_hotForeImage))
            return;
        if (m_hotBkColor != 0) {
            DrawColor(surface, m_paintRect, AdjustColor(m_hotBkColor));
            return;
        }
    } else if (m_buttonState & StateFocused) {
        if (!PaintImage(surface, m_focusedImage))
            paintNormal();
    } else {
        paintNormal();
    }
    PaintImage(surface, m_foreImage);
}

void CButtonUI::PaintText(HDC surface)
{
    RefreshStateBits();
    DefaultTextColors();
    if (m_text.IsEmpty())
        return;
    CUIRect rect = TextRect();
    uint32_t color = IsEnabled() ? m_textColor : m_disabledTextColor;
    // A colour of 0 passes the choice on to the next state. A button both pushed and hot with no
    // pushed colour is therefore drawn in the hot colour, if there is one, and otherwise in the
    // focused or base colour.
    if ((m_buttonState & StatePushed) && m_pushedTextColor != 0)
        color = m_pushedTextColor;
    else if ((m_buttonState & StateHot) && m_hotTextColor != 0)
        color = m_hotTextColor;
    else if ((m_buttonState & StateFocused) && m_focusedTextColor != 0)
        color = m_focusedTextColor;
    if (m_showHtml) {
        int links = 0;
        DrawRichText(surface, m_manager, rect, m_text.GetData(), color, nullptr, nullptr, links, m_textStyle);
    } else {
        DrawPlainText(surface, m_manager, rect, m_text.GetData(), color, m_font, m_textStyle);
    }
}

} // namespace SkinUI
