/*
 * Turns a scroll range and position into a thumb rectangle, and pointer presses and drags back
 * into positions. Changes of range, position or placement all go through PlaceThumb, so hit
 * testing and painting read the same stored rectangle. Pointer input does not set the position
 * directly: it goes to the owning container when there is one, and otherwise to the bar's own
 * SetScrollPos. A drag is measured from the pointer and position saved at the press, so the press
 * must come first.
 */
#include "ui/controls/CScrollBarUI.h"

#include "ui/controls/AttributeValues.h"
#include "ui/controls/CContainerUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/render/ImageDrawing.h"

#include <cstring>

namespace SkinUI {

namespace {

constexpr uint32_t kTrackColor = 0xFFEFEFEF;
constexpr int32_t kMinThumbLength = 8;

bool Is(const char* name, const char* expected)
{
    return std::strcmp(name, expected) == 0;
}

// The right and bottom edges are outside, so a point on the border of two adjoining rectangles
// belongs to one of them.
bool Contains(const CUIRect& rect, const UIPoint& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

} // namespace

CScrollBarUI::CScrollBarUI()
{
    m_fixedSize.cx = kDefaultThickness;
}

CScrollBarUI::~CScrollBarUI() = default;

const char* CScrollBarUI::ClassName() const
{
    return "ScrollBarUI";
}

void* CScrollBarUI::FindInterface(const char* name)
{
    return Is(name, "ScrollBar") ? this : CControlUI::FindInterface(name);
}

void CScrollBarUI::SetHorizontal(bool horizontal)
{
    if (m_horizontal == horizontal) {
        return;
    }
    m_horizontal = horizontal;
    // The thickness is the cross-axis size: it moves with the orientation.
    if (horizontal) {
        // A vertical bar fixed at (16, 0) becomes (0, 16). A thickness of 0 is replaced by the
        // default.
        m_fixedSize = CUISize(0, m_fixedSize.cx != 0 ? m_fixedSize.cx : kDefaultThickness);
    } else {
        m_fixedSize = CUISize(m_fixedSize.cy != 0 ? m_fixedSize.cy : kDefaultThickness, 0);
    }
    RequestParentLayout();
}

// The range is the distance that can be scrolled, not the content's length. Lowering it may pull
// the position down with it, and that change sends no notification.
void CScrollBarUI::SetScrollRange(int32_t range)
{
    m_range = range < 0 ? 0 : range;
    if (m_position > m_range) {
        m_position = m_range;
    }
    PlaceThumb();
    Invalidate();
}

void CScrollBarUI::SetScrollPos(int32_t position, bool notify)
{
    position = ClampToMinMax(position, 0, m_range);
    // An unchanged position ends here, without a repaint or a notification.
    if (position == m_position) {
        return;
    }
    const int32_t old = m_position;
    m_position = position;
    PlaceThumb();
    Invalidate();
    if (notify && m_manager != nullptr) {
        m_manager->SendNotification(this, "scroll", static_cast<uint32_t>(position), static_cast<uint32_t>(old),
                                    CUIManager::Delivery::Posted);
    }
}

void CScrollBarUI::SetLineSize(int32_t size)
{
    m_lineSize = size;
}

void CScrollBarUI::SetThumbColor(uint32_t color)
{
    m_thumbColor = color;
    Invalidate();
}

// The thumb is kept in window coordinates, so it must be placed again whenever the bar moves or is
// resized.
void CScrollBarUI::SetPos(const CUIRect& rect, bool invalidate)
{
    CControlUI::SetPos(rect, invalidate);
    PlaceThumb();
}

// With a length of 200 and a range of 300 the thumb is 200 * 200 / 500 = 80 long. At position 150
// it starts (200 - 80) * 150 / 300 = 60 from the bar's start. The 64-bit products keep large
// ranges from overflowing.
void CScrollBarUI::PlaceThumb()
{
    const int64_t length = m_horizontal ? m_itemRect.GetWidth() : m_itemRect.GetHeight();
    m_thumbRect = m_itemRect;
    if (length <= 0) {
        return;
    }
    // The thumb shows the visible share of the content; it never shrinks below a grip's size.
    int64_t thumb = length * length / (length + m_range);
    if (thumb < kMinThumbLength) {
        // A bar shorter than the minimum gets a thumb of its own length, so the thumb does not
        // stick out.
        thumb = length < kMinThumbLength ? length : kMinThumbLength;
    }
    const int64_t offset = m_range > 0 ? (length - thumb) * m_position / m_range : 0;
    if (m_horizontal) {
        m_thumbRect.left = static_cast<int32_t>(m_itemRect.left + offset);
        m_thumbRect.right = static_cast<int32_t>(m_thumbRect.left + thumb);
    } else {
        m_thumbRect.top = static_cast<int32_t>(m_itemRect.top + offset);
        m_thumbRect.bottom = static_cast<int32_t>(m_thumbRect.top + thumb);
    }
}

namespace {

// Moves the owner's content when there is an owner, so that its children follow the bar.
void ScrollTo(CScrollBarUI& bar, int32_t position)
{
    CContainerUI* owner = bar.GetOwner();
    if (owner == nullptr) {
        bar.SetScrollPos(position);
        return;
    }
    // Reads both axes and replaces one, so the other direction keeps its position.
    UIScrollPair pair = owner->GetScrollPos();
    (bar.IsHorizontal() ? pair.cx : pair.cy) = position;
    owner->SetScrollPos(pair);
}

} // namespace

void CScrollBarUI::HandleEvent(UIEvent& event)
{
    const int32_t pointer = m_horizontal ? event.mousePoint.x : event.mousePoint.y;
    switch (event.type) {
    case EventButtonDown:
    case EventDoubleClick:
        if (!IsEnabled()) {
            return;
        }
        if (Contains(m_thumbRect, event.mousePoint)) {
            // The thumb does not move yet; these values are the base for every later move of this
            // drag.
            m_dragging = true;
            m_dragPointer = pointer;
            m_dragPosition = m_position;
        } else {
            // A press on the track moves one page toward the pointer.
            const int32_t page = m_horizontal ? m_itemRect.GetWidth() : m_itemRect.GetHeight();
            const int32_t thumbStart = m_horizontal ? m_thumbRect.left : m_thumbRect.top;
            // The target may lie outside the range: from 150 with a page of 200 it is 350 or -50.
            // Without an owner, SetScrollPos clamps it.
            ScrollTo(*this, pointer < thumbStart ? m_position - page : m_position + page);
        }
        return;
    case EventMouseMove:
        if (m_dragging) {
            const int64_t length = m_horizontal ? m_itemRect.GetWidth() : m_itemRect.GetHeight();
            const int64_t thumb = m_horizontal ? m_thumbRect.GetWidth() : m_thumbRect.GetHeight();
            // A thumb that fills the bar has no room to travel, and the division below would be by
            // zero.
            if (length > thumb) {
                // The reverse of the scaling in PlaceThumb: 30 pixels of 120 free ones over a
                // range of 300 give 75. Measuring from the press rather than the last move keeps
                // rounding from adding up.
                const int64_t moved = (int64_t(pointer) - m_dragPointer) * m_range / (length - thumb);
                ScrollTo(*this, ClampToMinMax(static_cast<int32_t>(m_dragPosition + moved), 0, m_range));
            }
        }
        return;
    case EventButtonUp:
        m_dragging = false;
        return;
    // Consumed here, so the base class does not see them.
    case EventMouseEnter:
    case EventMouseLeave:
    case EventMouseHover:
        return;
    default:
        break;
    }
    CControlUI::HandleEvent(event);
}

void CScrollBarUI::SetAttribute(const char* name, const char* value)
{
    if (Is(name, "hor")) {
        SetHorizontal(ParseBool(value));
    } else if (Is(name, "range")) {
        SetScrollRange(ParseInt(value));
    } else if (Is(name, "value")) {
        // Clamped to the range at this moment, so `range` must come before `value`: 150 set under
        // the default range of 100 stays 100 even if the range then grows. No notification is
        // sent.
        SetScrollPos(ParseInt(value), false);
    } else if (Is(name, "linesize")) {
        SetLineSize(ParseInt(value));
    } else if (Is(name, "thumbcolor")) {
        SetThumbColor(ParseColor(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CScrollBarUI::PaintBackgroundImage(HDC surface)
{
    // Without a colour or image of its own, the bar shows a plain light track.
    if (m_bkColor == 0 && m_bkImage.imageString.IsEmpty()) {
        DrawColor(surface, m_paintRect, AdjustColor(kTrackColor));
        return;
    }
    CControlUI::PaintBackgroundImage(surface);
}

void CScrollBarUI::PaintStateImage(HDC surface)
{
    CUIRect thumb;
    // With nothing to scroll the bare track is shown. The thumb is cut to the part being painted.
    if (m_range > 0 && IntersectRects(m_thumbRect, m_paintRect, thumb)) {
        DrawColor(surface, thumb, AdjustColor(m_thumbColor));
    }
}

} // namespace SkinUI
