/*
 * Draws wrapped plain or rich text, measures the control from that text and makes the links in it
 * clickable. PaintText records the link rectangles and their count, and LinkAt searches them for
 * HandleEvent, which picks the cursor, tracks the hovered link and sends the notification. Hit
 * testing therefore reflects the last paint: text set since then has no clickable links until it
 * is painted.
 */
#include "CTextUI.h"

#include "ui/manager/CUIManager.h"
#include "ui/render/RichTextDrawing.h"
#include "ui/render/TextDrawing.h"

#include <algorithm>
#include <cstring>

namespace SkinUI {

namespace {

// The height a measuring rectangle leaves to the text: more than any skin gives a control.
constexpr int32_t kMeasureHeight = 9999;

bool Holds(const CUIRect& rect, UIPoint point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

} // namespace

CTextUI::CTextUI()
{
    m_textStyle = DT_WORDBREAK;
    m_textPadding = CUIRect(2, 0, 2, 0);
}

CTextUI::~CTextUI() = default;

const char* CTextUI::ClassName() const { return "TextUI"; }

void* CTextUI::FindInterface(const char* name)
{
    if (std::strcmp(name, "Text") == 0)
        return this;
    return CLabelUI::FindInterface(name);
}

uint32_t CTextUI::BehaviourFlags() const
{
    // The hand cursor is only needed over links, so the flag depends on the count left by the last
    // paint.
    return (IsEnabled() && m_linkCount > 0) ? BehaviourSetCursor : 0;
}

void CTextUI::SetText(const char* text)
{
    CControlUI::SetText(text);
    // The measured size follows the text.
    RequestParentLayout();
}

int CTextUI::LinkAt(UIPoint point) const
{
    // Only the first m_linkCount entries are valid; those beyond may still hold rectangles of an
    // earlier paint.
    for (int i = 0; i < m_linkCount; ++i)
        if (Holds(m_linkRects[i], point))
            return i;
    return -1;
}

void CTextUI::HandleEvent(UIEvent& event)
{
    if (PassOnMouseEventWhileOff(event))
        return;
    switch (event.type) {
    case EventSetCursor:
        if (LinkAt(event.mousePoint) >= 0) {
            ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
            return;
        }
        break;
    case EventButtonDown:
    case EventDoubleClick:
        // A press on a link stops here, so the label's own handling does not see it; the
        // notification waits for the release.
        if (IsEnabled() && LinkAt(event.mousePoint) >= 0) {
            Invalidate();
            return;
        }
        break;
    case EventButtonUp:
        if (IsEnabled()) {
            // The index comes from the point of release; the link that was pressed is not
            // remembered.
            const int link = LinkAt(event.mousePoint);
            if (link >= 0) {
                if (m_manager)
                    m_manager->SendNotification(this, "link", uint32_t(link), 0);
                return;
            }
        }
        break;
    case EventContextMenu:
        // Consumed here, so the label does not get a context menu event from this control.
        return;
    case EventMouseMove:
        if (IsEnabled() && m_linkCount > 0) {
            const int link = LinkAt(event.mousePoint);
            // Repaints only when the pointer enters, leaves or changes links; moves within the
            // same link go on to the label.
            if (link != m_hoverLink) {
                m_hoverLink = link;
                Invalidate();
                return;
            }
        }
        break;
    case EventMouseLeave:
        if (IsEnabled() && m_linkCount > 0 && m_hoverLink != -1) {
            m_hoverLink = -1;
            Invalidate();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

CUISize CTextUI::MeasureSize(CUISize available)
{
    const CUIRect padding = GetTextPadding();
    // The text is laid out in the larger of the fixed and the offered width, less the side
    // padding. With no fixed width, 100 offered and a padding of 2 on each side, the rectangle
    // runs from 2 to 98.
    CUIRect rect(padding.left, 0, std::max(GetFixedWidth(), available.cx) - padding.right, kMeasureHeight);
    if (m_manager) {
        HDC dc = m_manager->GetPaintDC();
        if (m_showHtml) {
            // Measuring passes no link arrays and a local count, so it leaves the links of the
            // last paint untouched.
            int links = 0;
            DrawRichText(dc, m_manager, rect, m_text.GetData(), m_textColor, nullptr, nullptr, links,
                         m_textStyle | DT_CALCRECT);
        } else {
            DrawPlainText(dc, m_manager, rect, m_text.GetData(), m_textColor, m_font, m_textStyle | DT_CALCRECT);
        }
    }
    // Adds back the side padding taken off above, and the top and bottom padding, which the
    // measuring rectangle left out.
    CUISize size(rect.GetWidth() + padding.left + padding.right, rect.GetHeight() + padding.top + padding.bottom);
    // A fixed height overrides the measured one; the width stays as measured.
    if (m_fixedSize.cy != 0)
        size.cy = GetFixedHeight();
    return size;
}

void CTextUI::PaintText(HDC surface)
{
    if (m_text.IsEmpty()) {
        // Without this, the link areas of the previous text would still react to the mouse.
        m_linkCount = 0;
        return;
    }
    // Must run before the colours are read below.
    DefaultTextColors();
    // The count goes in as the capacity of both link arrays.
    m_linkCount = kMaxLinks;
    CUIRect rect = TextRect();
    const uint32_t color = IsEnabled() ? m_textColor : m_disabledTextColor;
    if (m_showHtml) {
        DrawRichText(surface, m_manager, rect, m_text.GetData(), color, m_linkRects, m_linkTargets, m_linkCount,
                     m_textStyle);
    } else {
        // Plain text has no links, so the capacity set above must not remain as a count.
        m_linkCount = 0;
        DrawPlainText(surface, m_manager, rect, m_text.GetData(), color, m_font, m_textStyle);
    }
}

} // namespace SkinUI
