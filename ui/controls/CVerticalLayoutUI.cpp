#include "ui/controls/CVerticalLayoutUI.h"

#include "ui/controls/AttributeValues.h"
#include "ui/controls/CScrollBarUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/render/ImageDrawing.h"

#include <cstring>

namespace SkinUI {

namespace {

// The preview of a dragged separator: black at two-thirds opacity.
constexpr uint32_t kDragPreviewColor = 0xAA000000;

bool Contains(const CUIRect& rect, const UIPoint& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

} // namespace

CVerticalLayoutUI::CVerticalLayoutUI() = default;

CVerticalLayoutUI::~CVerticalLayoutUI() = default;

const char* CVerticalLayoutUI::ClassName() const
{
    return "VerticalLayoutUI";
}

void* CVerticalLayoutUI::FindInterface(const char* name)
{
    if (std::strcmp(name, "VerticalLayout") == 0) {
        return this;
    }
    return CContainerUI::FindInterface(name);
}

uint32_t CVerticalLayoutUI::BehaviourFlags() const
{
    return (IsEnabled() && m_separatorSize != 0) ? BehaviourSetCursor : 0;
}

void CVerticalLayoutUI::SetPos(const CUIRect& rect, bool invalidate)
{
    CControlUI::SetPos(rect, invalidate);
    CUIRect area(m_itemRect.left + m_inset.left, m_itemRect.top + m_inset.top, m_itemRect.right - m_inset.right,
                 m_itemRect.bottom - m_inset.bottom);
    const bool vertical = m_verticalScrollBar != nullptr && m_verticalScrollBar->IsVisible();
    const bool horizontal = m_horizontalScrollBar != nullptr && m_horizontalScrollBar->IsVisible();
    if (vertical) {
        area.right -= m_verticalScrollBar->GetFixedWidth();
    }
    if (horizontal) {
        area.bottom -= m_horizontalScrollBar->GetFixedHeight();
    }
    if (m_children.IsEmpty()) {
        UpdateScrollBars(area, 0, 0);
        return;
    }
    FlowInput input;
    input.area = area;
    input.available = CUISize(area.GetWidth(), area.GetHeight());
    input.originX = area.left;
    input.originY = area.top;
    input.childPadding = m_childPadding;
    if (horizontal) {
        input.available.cx += m_horizontalScrollBar->GetScrollRange();
        input.originX -= m_horizontalScrollBar->GetScrollPos();
    }
    if (vertical) {
        input.originY -= m_verticalScrollBar->GetScrollPos();
    }
    const FlowResult result = RunFlow(FlowAxis::Vertical, input);
    ApplyFlow(result);
    UpdateScrollBars(area, 0, result.needed);
}

CUIRect CVerticalLayoutUI::SeparatorRect(bool dragged) const
{
    return SeparatorBand(dragged && IsDragging() ? m_dragRect : m_itemRect, m_separatorSize, FlowAxis::Vertical);
}

void CVerticalLayoutUI::HandleEvent(UIEvent& event)
{
    if (m_separatorSize != 0) {
        switch (event.type) {
        case EventSetCursor:
            if (IsEnabled() && Contains(SeparatorRect(false), event.mousePoint)) {
                ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
                return;
            }
            break;
        case EventButtonDown:
            if (IsEnabled() && Contains(SeparatorRect(false), event.mousePoint)) {
                m_dragState |= DragStateSeparator;
                m_lastMousePoint = event.mousePoint;
                m_dragRect = m_itemRect;
                if (!m_separatorImmediate && m_manager != nullptr) {
                    m_manager->AddOverlayPainter(this);
                }
                return;
            }
            break;
        case EventButtonUp:
            if (IsDragging()) {
                m_dragState &= ~DragStateSeparator;
                m_itemRect = m_dragRect;
                if (!m_separatorImmediate && m_manager != nullptr) {
                    m_manager->RemoveOverlayPainter(this);
                }
                RequestParentLayout();
                return;
            }
            break;
        case EventMouseMove:
            if (IsDragging()) {
                const int32_t last = m_lastMousePoint.y;
                m_lastMousePoint = event.mousePoint;
                const CUIRect oldBand = SeparatorRect(true);
                CUIRect dragged = m_dragRect;
                if (SeparatorDragStep(dragged, m_separatorSize, FlowAxis::Vertical, event.mousePoint.y, last,
                                      GetMinHeight(), GetMaxHeight())) {
                    m_dragRect = dragged;
                    // Stored directly: during a preview the layout must not run yet.
                    m_fixedSize.cy = dragged.GetHeight();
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
                return;
            }
            break;
        default:
            break;
        }
    }
    CContainerUI::HandleEvent(event);
}

void CVerticalLayoutUI::SetAttribute(const char* name, const char* value)
{
    if (std::strcmp(name, "sepheight") == 0) {
        SetSeparatorSize(ParseInt(value));
    } else if (std::strcmp(name, "sepimm") == 0) {
        SetSeparatorImmediate(ParseBool(value));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void CVerticalLayoutUI::SetSeparatorImmediate(bool immediate)
{
    // A drag that was showing a preview stops showing it.
    if (immediate && !m_separatorImmediate && IsDragging() && m_manager != nullptr) {
        m_manager->RemoveOverlayPainter(this);
    }
    m_separatorImmediate = immediate;
}

void CVerticalLayoutUI::PaintOverlay(HDC surface, const CUIRect& paint)
{
    CControlUI::PaintOverlay(surface, paint);
    if (IsDragging() && !m_separatorImmediate) {
        DrawColor(surface, SeparatorRect(true), kDragPreviewColor);
    }
}

} // namespace SkinUI
