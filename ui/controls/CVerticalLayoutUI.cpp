/*
 * Arranges children from top to bottom inside the inset area and answers the "VerticalLayout"
 * interface. SetPos takes the control's rectangle, takes visible scroll bars off the child area,
 * runs the flow from the scrolled origin and reports the height needed back to the scroll bars.
 * The scroll state read at the start thus shapes the same pass that updates it at the end.
 */
#include "ui/controls/CVerticalLayoutUI.h"

#include "ui/controls/CScrollBarUI.h"

#include <cstring>

namespace SkinUI {

CVerticalLayoutUI::CVerticalLayoutUI() : CSeparatedLayoutUI(FlowAxis::Vertical) {}

CVerticalLayoutUI::~CVerticalLayoutUI() = default;

const char* CVerticalLayoutUI::ClassName() const
{
    return "VerticalLayoutUI";
}

void* CVerticalLayoutUI::FindInterface(const char* name)
{
    // Other names go to the container's lookup.
    if (std::strcmp(name, "VerticalLayout") == 0) {
        return this;
    }
    return CContainerUI::FindInterface(name);
}

void CVerticalLayoutUI::SetPos(const CUIRect& rect, bool invalidate)
{
    CControlUI::SetPos(rect, invalidate);
    CUIRect area(m_itemRect.left + GetInset().left, m_itemRect.top + GetInset().top, m_itemRect.right - GetInset().right,
                 m_itemRect.bottom - GetInset().bottom);
    const bool vertical = m_verticalScrollBar != nullptr && m_verticalScrollBar->IsVisible();
    const bool horizontal = m_horizontalScrollBar != nullptr && m_horizontalScrollBar->IsVisible();
    // Scroll bar space comes off before the test for children, so an empty layout also reports the
    // reduced area.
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
    input.childPadding = GetChildPadding();
    if (horizontal) {
        input.available.cx += m_horizontalScrollBar->GetScrollRange();
        input.originX -= m_horizontalScrollBar->GetScrollPos();
    }
    if (vertical) {
        // Moves the children up by the scroll position. Unlike the width, the offered height is
        // not enlarged by the scroll range, so stretching children share the visible height only.
        input.originY -= m_verticalScrollBar->GetScrollPos();
    }
    const FlowResult result = RunFlow(FlowAxis::Vertical, input);
    ApplyFlow(result);
    UpdateScrollBars(area, 0, result.needed);
}

} // namespace SkinUI
