/*
 * Lays children out along one axis and lets the user resize the control by dragging a band at its
 * edge. SetPos turns the inset area and the scroll bar state into a FlowInput, runs the flow and
 * hands the extent the children need back to the scroll bars. HandleEvent offers events to the
 * separator first and passes on what it does not consume. A drag lives in m_dragState,
 * m_lastMousePoint and m_dragRect: button down sets them up, mouse moves update the rectangle and
 * m_fixedSize, and button up commits the result and asks the parent for a layout.
 */
#include "ui/controls/CSeparatedLayoutUI.h"

#include "ui/controls/AttributeValues.h"
#include "ui/controls/CScrollBarUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/render/ImageDrawing.h"

#include <cstring>

namespace SkinUI {

namespace {

// The preview of a dragged separator: black at two-thirds opacity.
constexpr uint32_t kDragPreviewColor = 0xAA000000;

// The right and bottom edges are exclusive, so two controls that share an edge do not both claim
// the pixel on it: with left 0 and right 10, x = 9 is inside and x = 10 is not.
bool Contains(const CUIRect& rect, const UIPoint& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

} // namespace

CSeparatedLayoutUI::CSeparatedLayoutUI(const FlowRules& rules) : m_rules(rules) {}

CSeparatedLayoutUI::~CSeparatedLayoutUI() = default;

uint32_t CSeparatedLayoutUI::BehaviourFlags() const
{
    return (IsEnabled() && m_separatorSize != 0) ? BehaviourSetCursor : 0;
}

void CSeparatedLayoutUI::SetPos(const CUIRect& rect, bool invalidate)
{
    CControlUI::SetPos(rect, invalidate);
    const CUIRect inner(m_itemRect.left + GetInset().left, m_itemRect.top + GetInset().top, m_itemRect.right - GetInset().right,
                        m_itemRect.bottom - GetInset().bottom);
    // This case must come before ChildArea(), because these rules want the scroll bars to get the
    // plain inset rectangle.
    if (m_children.IsEmpty() && m_rules.emptyKeepsScrollBarArea) {
        UpdateScrollBars(inner, 0, 0);
        return;
    }
    const CUIRect area = ChildArea();
    if (m_children.IsEmpty()) {
        UpdateScrollBars(area, 0, 0);
        return;
    }
    const bool vertical = m_verticalScrollBar != nullptr && m_verticalScrollBar->IsVisible();
    const bool horizontal = m_horizontalScrollBar != nullptr && m_horizontalScrollBar->IsVisible();
    FlowInput input;
    input.area = area;
    input.available = CUISize(area.GetWidth(), area.GetHeight());
    input.originX = area.left;
    input.originY = area.top;
    input.childPadding = GetChildPadding();
    if (horizontal) {
        // The children are offered the whole scrollable width, not just the visible part. With an
        // area 200 wide, a range of 50 and a position of 30, they are offered 250 and the flow's
        // origin lies 30 left of the area.
        input.available.cx += m_horizontalScrollBar->GetScrollRange();
        input.originX -= m_horizontalScrollBar->GetScrollPos();
    }
    if (vertical) {
        input.originY -= m_verticalScrollBar->GetScrollPos(); // a row's rules ignore it
    }
    const FlowResult result = RunFlow(m_rules, input);
    ApplyFlow(result);
    // Only the flow axis reports a needed extent; the other axis gets 0.
    UpdateScrollBars(area, Vertical() ? 0 : result.needed, Vertical() ? result.needed : 0);
}

CUIRect CSeparatedLayoutUI::SeparatorRect(bool dragged) const
{
    return SeparatorBand(dragged && IsDragging() ? m_dragRect : m_itemRect, m_separatorSize, m_rules.axis);
}

void CSeparatedLayoutUI::HandleEvent(UIEvent& event)
{
    // An event the separator consumes does not reach the container.
    if (m_separatorSize != 0 && HandleSeparatorEvent(event))
        return;
    CContainerUI::HandleEvent(event);
}

// True when the event belonged to the separator.
bool CSeparatedLayoutUI::HandleSeparatorEvent(const UIEvent& event)
{
    switch (event.type) {
    // The band tested here and on button down is that of the control's current rectangle, not of
    // the preview.
    case EventSetCursor:
        if (IsEnabled() && Contains(SeparatorRect(false), event.mousePoint)) {
            ::SetCursor(::LoadCursor(nullptr, Vertical() ? IDC_SIZENS : IDC_SIZEWE));
            return true;
        }
        return false;
    case EventButtonDown:
        if (IsEnabled() && Contains(SeparatorRect(false), event.mousePoint)) {
            m_dragState |= DragStateSeparator;
            m_lastMousePoint = event.mousePoint;
            // The drag starts from the current rectangle; later steps change this copy, so a
            // preview can run while m_itemRect stays as it is.
            m_dragRect = m_itemRect;
            if (!m_separatorImmediate && m_manager != nullptr) {
                m_manager->AddOverlayPainter(this);
            }
            return true;
        }
        return false;
    case EventButtonUp:
        // Neither the enabled state nor the pointer position is tested here, so a drag also ends
        // when the control was disabled meanwhile or the button is released off the band.
        if (IsDragging()) {
            m_dragState &= ~DragStateSeparator;
            // In preview mode the control takes the dragged rectangle only now. The moves have
            // already stored the matching m_fixedSize, which the parent layout requested below
            // relies on.
            m_itemRect = m_dragRect;
            if (!m_separatorImmediate && m_manager != nullptr) {
                m_manager->RemoveOverlayPainter(this);
            }
            RequestParentLayout();
            return true;
        }
        return false;
    case EventMouseMove:
        if (IsDragging()) {
            const int32_t pointer = Vertical() ? event.mousePoint.y : event.mousePoint.x;
            const int32_t last = Vertical() ? m_lastMousePoint.y : m_lastMousePoint.x;
            // The position is stored even when the step is then refused, so refused travel is not
            // added to a later step. The previous value is read into `last` first for that reason.
            m_lastMousePoint = event.mousePoint;
            // Taken before m_dragRect changes, since the old band must be repainted to erase the
            // previous preview.
            const CUIRect oldBand = SeparatorRect(true);
            // The step works on a copy, and m_dragRect takes it over only when the step is
            // accepted.
            CUIRect dragged = m_dragRect;
            const int32_t minimum = Vertical() ? GetMinHeight() : GetMinWidth();
            const int32_t maximum = Vertical() ? GetMaxHeight() : GetMaxWidth();
            if (SeparatorDragStep(dragged, m_separatorSize, m_rules.axis, pointer, last, minimum, maximum)) {
                m_dragRect = dragged;
                // Stored directly: during a preview the layout must not run yet.
                if (Vertical())
                    m_fixedSize.cy = Density().Unscale(dragged.GetHeight());
                else
                    m_fixedSize.cx = Density().Unscale(dragged.GetWidth());
                if (m_separatorImmediate) {
                    m_itemRect = dragged;
                    RequestParentLayout();
                } else if (m_manager != nullptr) {
                    CUIRect area = oldBand;
                    area.Join(SeparatorRect(true));
                    area.Join(SeparatorRect(false));
                    m_manager->Invalidate(area);
                }
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CSeparatedLayoutUI::SetAttribute(const char* name, const char* value)
{
    // Only the size name of the layout's own axis is handled here; a vertical layout passes
    // "sepwidth" on to the container.
    if (std::strcmp(name, Vertical() ? "sepheight" : "sepwidth") == 0) {
        SetSeparatorSize(ParseInt(value));
    } else if (std::strcmp(name, "sepimm") == 0) {
        SetSeparatorImmediate(ParseBool(value));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void CSeparatedLayoutUI::SetSeparatorImmediate(bool immediate)
{
    // A drag that was showing a preview stops showing it.
    if (immediate && !m_separatorImmediate && IsDragging() && m_manager != nullptr) {
        // This has to happen before the flag changes: once the mode is immediate, button up no
        // longer removes the painter.
        m_manager->RemoveOverlayPainter(this);
    }
    m_separatorImmediate = immediate;
}

void CSeparatedLayoutUI::PaintOverlay(HDC surface, const CUIRect& paint)
{
    CControlUI::PaintOverlay(surface, paint);
    if (IsDragging() && !m_separatorImmediate) {
        DrawColor(surface, SeparatorRect(true), kDragPreviewColor);
    }
}

} // namespace SkinUI
