/*
 * Works out where a container's children go. ChildArea gives the room left inside the inset and
 * the visible scroll bars, and SetPos lays the children over it, shifted by the scroll positions;
 * floating children are placed against the whole rectangle instead. CollectFlowChildren, RunFlow
 * and ApplyFlow serve layouts that arrange children in a flow: records are collected, LayoutFlow
 * computes placements from them, and the placements are applied by child index. The child list
 * must therefore stay unchanged between running a flow and applying it.
 */
#include "ui/controls/CContainerUI.h"

#include "ui/controls/CScrollBarUI.h"

namespace SkinUI {

namespace {

bool Shown(const CScrollBarUI* bar)
{
    return bar != nullptr && bar->IsVisible();
}

} // namespace

// --- areas ---

CUIRect CContainerUI::ChildArea() const
{
    CUIRect area(m_itemRect.left + GetInset().left, m_itemRect.top + GetInset().top, m_itemRect.right - GetInset().right,
                 m_itemRect.bottom - GetInset().bottom);
    // A hidden bar takes no room. For example, a rectangle of 0, 0, 200, 100 with an inset of 5 on
    // each side and a visible vertical bar 16 wide leaves 5, 5, 179, 95.
    if (Shown(m_verticalScrollBar)) {
        area.right -= m_verticalScrollBar->GetFixedWidth();
    }
    if (Shown(m_horizontalScrollBar)) {
        area.bottom -= m_horizontalScrollBar->GetFixedHeight();
    }
    return area;
}

CUIRect CContainerUI::GetContentRect() const
{
    CUIRect rect(m_itemRect.left + GetInset().left, m_itemRect.top + GetInset().top, m_itemRect.right - GetInset().right,
                 m_itemRect.bottom - GetInset().bottom);
    if (Shown(m_verticalScrollBar)) {
        const int32_t position = m_verticalScrollBar->GetScrollPos();
        // The content moves up by the scroll position and is longer than the view by the scroll
        // range. With top 5, bottom 95, position 30 and range 60 the result runs from -25 to 125,
        // which is the 90 in view plus 60.
        rect.top -= position;
        rect.bottom -= position;
        rect.bottom += m_verticalScrollBar->GetScrollRange();
        rect.right -= m_verticalScrollBar->GetFixedWidth();
    }
    if (Shown(m_horizontalScrollBar)) {
        const int32_t position = m_horizontalScrollBar->GetScrollPos();
        rect.left -= position;
        rect.right -= position;
        rect.right += m_horizontalScrollBar->GetScrollRange();
        rect.bottom -= m_horizontalScrollBar->GetFixedHeight();
    }
    return rect;
}

// --- placing children ---

void CContainerUI::PlaceFloatingChild(int index)
{
    CControlUI* child = GetChildAt(index);
    if (child == nullptr || !child->IsVisible() || !child->IsFloating()) {
        return;
    }
    // Relative to the whole rectangle, not the child area: inset and padding play no part.
    const CUIRect relative = FloatingRect(child->GetFixedOffset(), CUISize(child->GetFixedWidth(), child->GetFixedHeight()),
                                          child->GetFloatAnchors(), m_itemRect.GetWidth(), m_itemRect.GetHeight());
    child->SetPos(relative, false);
}

void CContainerUI::SetPos(const CUIRect& rect, bool invalidate)
{
    // ChildArea reads m_itemRect rather than rect, so the base class has to take the new place
    // before the children are laid out.
    CControlUI::SetPos(rect, invalidate);
    if (m_children.IsEmpty()) {
        return;
    }
    CUIRect area = ChildArea();
    if (Shown(m_verticalScrollBar)) {
        area.Offset(0, -m_verticalScrollBar->GetScrollPos());
    }
    if (Shown(m_horizontalScrollBar)) {
        area.Offset(-m_horizontalScrollBar->GetScrollPos(), 0);
    }
    for (int i = 0; i < m_children.GetSize(); ++i) {
        CControlUI* child = GetChildAt(i);
        if (!child->IsVisible()) {
            continue;
        }
        if (child->IsFloating()) {
            PlaceFloatingChild(i);
            continue;
        }
        // Flowing children share the same top left corner and are offered the whole area, so
        // several visible ones overlap here.
        const int32_t width = ClampToMinMax(area.GetWidth(), child->GetMinWidth(), child->GetMaxWidth());
        const int32_t height = ClampToMinMax(area.GetHeight(), child->GetMinHeight(), child->GetMaxHeight());
        child->SetPos(CUIRect(area.left, area.top, area.left + width, area.top + height), false);
    }
}

void CContainerUI::LayOutAgain(bool invalidate)
{
    // SetPos is virtual, so a derived container's own layout runs. A floating control is handed
    // its place relative to the parent, as PlaceFloatingChild does.
    SetPos(IsFloating() ? GetPosInParent() : GetPos(), invalidate);
}

void CContainerUI::CollectFlowChildren(std::vector<FlowChild>& out) const
{
    // Hidden children get a record too, so that a record's index equals the child's index, which
    // ChildMeasure and ApplyFlow count on.
    out.resize(static_cast<size_t>(m_children.GetSize()));
    for (int i = 0; i < m_children.GetSize(); ++i) {
        const CControlUI* child = GetChildAt(i);
        FlowChild& record = out[static_cast<size_t>(i)];
        record.visible = child->IsVisible();
        record.floating = child->IsFloating();
        record.padding = child->GetPadding();
        record.fixedSize = CUISize(child->GetFixedWidth(), child->GetFixedHeight());
        record.minSize = CUISize(child->GetMinWidth(), child->GetMinHeight());
        record.maxSize = CUISize(child->GetMaxWidth(), child->GetMaxHeight());
    }
}

void CContainerUI::ApplyFlow(const FlowResult& result)
{
    for (size_t i = 0; i < result.children.size(); ++i) {
        const FlowPlacement& placement = result.children[i];
        if (placement.slot == FlowSlot::Floating) {
            PlaceFloatingChild(static_cast<int>(i));
        } else if (placement.slot == FlowSlot::Placed) {
            GetChildAt(static_cast<int>(i))->SetPos(placement.rect, false);
        }
    }
}

namespace {

// Measures the children of a container for the flow arithmetic.
class ChildMeasure final : public FlowMeasure {
public:
    explicit ChildMeasure(const IContainerUI& container) : m_container(container) {}
    CUISize Measure(int index, CUISize available) override
    {
        return m_container.GetChildAt(index)->MeasureSize(available);
    }

private:
    const IContainerUI& m_container;
};

} // namespace

FlowResult CContainerUI::RunFlow(const FlowRules& rules, const FlowInput& input)
{
    std::vector<FlowChild> children;
    CollectFlowChildren(children);
    ChildMeasure measure(*this);
    return LayoutFlow(rules, input, children, measure);
}

} // namespace SkinUI
