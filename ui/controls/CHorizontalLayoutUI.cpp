/*
 * Places a container's children in a row: SetPos cuts inset and visible scroll bars off the item
 * rectangle, has RunFlow compute the row and ApplyFlow place it, and passes the needed width to
 * UpdateScrollBars.
 */
#include "ui/controls/CHorizontalLayoutUI.h"

#include "ui/controls/CScrollBarUI.h"

#include <cstring>

namespace SkinUI {

CHorizontalLayoutUI::CHorizontalLayoutUI() : CSeparatedLayoutUI(FlowAxis::Horizontal) {}

CHorizontalLayoutUI::~CHorizontalLayoutUI() = default;

const char* CHorizontalLayoutUI::ClassName() const
{
    return "HorizontalLayoutUI";
}

void* CHorizontalLayoutUI::FindInterface(const char* name)
{
    if (std::strcmp(name, "HorizontalLayout") == 0) {
        return this;
    }
    return CContainerUI::FindInterface(name);
}

void CHorizontalLayoutUI::SetPos(const CUIRect& rect, bool invalidate)
{
    CControlUI::SetPos(rect, invalidate);
    CUIRect area(m_itemRect.left + GetInset().left, m_itemRect.top + GetInset().top, m_itemRect.right - GetInset().right,
                 m_itemRect.bottom - GetInset().bottom);
    if (m_children.IsEmpty()) {
        // Unlike the vertical layout, the scroll bars are not yet taken off here.
        UpdateScrollBars(area, 0, 0);
        return;
    }
    // Bar visibility is read before the flow runs, so this pass uses the bars as the previous
    // update left them.
    const bool vertical = m_verticalScrollBar != nullptr && m_verticalScrollBar->IsVisible();
    const bool horizontal = m_horizontalScrollBar != nullptr && m_horizontalScrollBar->IsVisible();
    if (vertical) {
        area.right -= m_verticalScrollBar->GetFixedWidth();
    }
    if (horizontal) {
        area.bottom -= m_horizontalScrollBar->GetFixedHeight();
    }
    FlowInput input;
    input.area = area;
    input.available = CUISize(area.GetWidth(), area.GetHeight());
    input.originX = area.left;
    input.originY = area.top; // a row ignores the vertical scroll position
    input.childPadding = GetChildPadding();
    // The row is laid out over the full scrollable width and shifted left. An area 300 wide
    // starting at 10, with scroll range 200 and position 50, gives 500 available and an origin of
    // -40.
    if (horizontal) {
        input.available.cx += m_horizontalScrollBar->GetScrollRange();
        input.originX -= m_horizontalScrollBar->GetScrollPos();
    }
    const FlowResult result = RunFlow(FlowAxis::Horizontal, input);
    ApplyFlow(result);
    // A row reports no vertical need, hence the 0.
    UpdateScrollBars(area, result.needed, 0);
}

} // namespace SkinUI
