#include "ui/controls/CContainerUI.h"

#include "ui/controls/CScrollBarUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/render/UIClip.h"

namespace SkinUI {

namespace {

constexpr int32_t kHorizontalLine = 8;
constexpr int32_t kLineExtra = 8; // added to the default font's height for one vertical line

bool Meets(const CUIRect& a, const CUIRect& b)
{
    CUIRect overlap;
    return IntersectRects(a, b, overlap);
}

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
        const int32_t width = ClampToMinMax(area.GetWidth(), child->GetMinWidth(), child->GetMaxWidth());
        const int32_t height = ClampToMinMax(area.GetHeight(), child->GetMinHeight(), child->GetMaxHeight());
        child->SetPos(CUIRect(area.left, area.top, area.left + width, area.top + height), false);
    }
}

void CContainerUI::LayOutAgain(bool invalidate)
{
    SetPos(IsFloating() ? GetPosInParent() : GetPos(), invalidate);
}

void CContainerUI::CollectFlowChildren(std::vector<FlowChild>& out) const
{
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

FlowResult CContainerUI::RunFlow(FlowAxis axis, const FlowInput& input)
{
    std::vector<FlowChild> children;
    CollectFlowChildren(children);
    ChildMeasure measure(*this);
    return axis == FlowAxis::Vertical ? LayoutVertical(input, children, measure)
                                      : LayoutHorizontal(input, children, measure);
}

// --- painting ---

void CContainerUI::PaintLayers(HDC surface, const CUIRect& paint)
{
    CUIRect clip;
    if (!IntersectRects(paint, m_itemRect, clip)) {
        return;
    }
    UIClip containerClip;
    UIClip::ClipToRect(containerClip, surface, clip);
    CControlUI::PaintLayers(surface, paint);

    if (!m_children.IsEmpty()) {
        const CUIRect area = ChildArea();
        CUIRect childClip;
        if (!IntersectRects(paint, area, childClip)) {
            // Nothing of the child area is painted: only floating children can show.
            for (int i = 0; i < m_children.GetSize(); ++i) {
                CControlUI* child = GetChildAt(i);
                const CUIRect pos = child->GetPos();
                if (child->IsVisible() && child->IsFloating() && Meets(pos, paint) && Meets(pos, m_itemRect)) {
                    child->Paint(surface, paint);
                }
            }
        } else {
            // Flowing children are clipped to the child area, floating ones only to the container.
            UIClip areaClip;
            UIClip::ClipToRect(areaClip, surface, childClip);
            for (int i = 0; i < m_children.GetSize(); ++i) {
                CControlUI* child = GetChildAt(i);
                const CUIRect pos = child->GetPos();
                if (!child->IsVisible() || !Meets(pos, paint)) {
                    continue;
                }
                if (child->IsFloating()) {
                    if (Meets(pos, m_itemRect)) {
                        areaClip.UseOuterClip();
                        child->Paint(surface, paint);
                        areaClip.UseInnerClip();
                    }
                } else if (Meets(pos, area)) {
                    child->Paint(surface, paint);
                }
            }
        }
    }

    for (CScrollBarUI* bar : { m_verticalScrollBar, m_horizontalScrollBar }) {
        if (Shown(bar) && Meets(bar->GetPos(), paint)) {
            bar->Paint(surface, paint);
        }
    }
}

// --- scrolling ---

UIScrollPair CContainerUI::GetScrollPos() const
{
    UIScrollPair pair;
    if (Shown(m_horizontalScrollBar)) {
        pair.cx = m_horizontalScrollBar->GetScrollPos();
    }
    if (Shown(m_verticalScrollBar)) {
        pair.cy = m_verticalScrollBar->GetScrollPos();
    }
    return pair;
}

UIScrollPair CContainerUI::GetScrollRange() const
{
    UIScrollPair pair;
    if (Shown(m_horizontalScrollBar)) {
        pair.cx = m_horizontalScrollBar->GetScrollRange();
    }
    if (Shown(m_verticalScrollBar)) {
        pair.cy = m_verticalScrollBar->GetScrollRange();
    }
    return pair;
}

void CContainerUI::SetScrollPos(UIScrollPair position)
{
    int32_t dx = 0;
    int32_t dy = 0;
    if (Shown(m_verticalScrollBar)) {
        const int32_t old = m_verticalScrollBar->GetScrollPos();
        m_verticalScrollBar->SetScrollPos(position.cy);
        dy = m_verticalScrollBar->GetScrollPos() - old;
    }
    if (Shown(m_horizontalScrollBar)) {
        const int32_t old = m_horizontalScrollBar->GetScrollPos();
        m_horizontalScrollBar->SetScrollPos(position.cx);
        dx = m_horizontalScrollBar->GetScrollPos() - old;
    }
    if (dx == 0 && dy == 0) {
        return;
    }
    for (int i = 0; i < m_children.GetSize(); ++i) {
        CControlUI* child = GetChildAt(i);
        if (child->IsVisible() && !child->IsFloating()) {
            child->Move(-dx, -dy, false);
        }
    }
    Invalidate();
}

namespace {

int32_t LineHeight(CUIManager* manager)
{
    if (manager == nullptr) {
        return kLineExtra;
    }
    const UIFontInfo* font = manager->GetDefaultFontInfo();
    return (font != nullptr ? font->metrics.tmHeight : 0) + kLineExtra;
}

} // namespace

void CContainerUI::LineUp()
{
    UIScrollPair position = GetScrollPos();
    position.cy -= LineHeight(m_manager);
    SetScrollPos(position);
}

void CContainerUI::LineDown()
{
    UIScrollPair position = GetScrollPos();
    position.cy += LineHeight(m_manager);
    SetScrollPos(position);
}

namespace {

int32_t PageHeight(const CUIRect& rect, const CUIRect& inset, const CScrollBarUI* horizontal)
{
    return rect.GetHeight() - inset.top - inset.bottom - (Shown(horizontal) ? horizontal->GetFixedHeight() : 0);
}

int32_t PageWidth(const CUIRect& rect, const CUIRect& inset, const CScrollBarUI* vertical)
{
    return rect.GetWidth() - inset.left - inset.right - (Shown(vertical) ? vertical->GetFixedWidth() : 0);
}

} // namespace

void CContainerUI::PageUp()
{
    UIScrollPair position = GetScrollPos();
    position.cy -= PageHeight(m_itemRect, GetInset(), m_horizontalScrollBar);
    SetScrollPos(position);
}

void CContainerUI::PageDown()
{
    UIScrollPair position = GetScrollPos();
    position.cy += PageHeight(m_itemRect, GetInset(), m_horizontalScrollBar);
    SetScrollPos(position);
}

void CContainerUI::ScrollToTop()
{
    UIScrollPair position = GetScrollPos();
    position.cy = 0;
    SetScrollPos(position);
}

void CContainerUI::ScrollToBottom()
{
    UIScrollPair position = GetScrollPos();
    position.cy = GetScrollRange().cy;
    SetScrollPos(position);
}

void CContainerUI::LineLeft()
{
    UIScrollPair position = GetScrollPos();
    position.cx -= kHorizontalLine;
    SetScrollPos(position);
}

void CContainerUI::LineRight()
{
    UIScrollPair position = GetScrollPos();
    position.cx += kHorizontalLine;
    SetScrollPos(position);
}

void CContainerUI::PageLeft()
{
    UIScrollPair position = GetScrollPos();
    position.cx -= PageWidth(m_itemRect, GetInset(), m_verticalScrollBar);
    SetScrollPos(position);
}

void CContainerUI::PageRight()
{
    UIScrollPair position = GetScrollPos();
    position.cx += PageWidth(m_itemRect, GetInset(), m_verticalScrollBar);
    SetScrollPos(position);
}

void CContainerUI::ScrollToLeft()
{
    UIScrollPair position = GetScrollPos();
    position.cx = 0;
    SetScrollPos(position);
}

void CContainerUI::ScrollToRight()
{
    UIScrollPair position = GetScrollPos();
    position.cx = GetScrollRange().cx;
    SetScrollPos(position);
}

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal)
{
    struct Axis {
        CScrollBarUI*& bar;
        bool wanted;
        bool horizontal;
        const char* defaultsName;
    };
    Axis axes[] = {
        { m_verticalScrollBar, vertical, false, "VScrollBar" },
        { m_horizontalScrollBar, horizontal, true, "HScrollBar" },
    };
    for (Axis& axis : axes) {
        if (!axis.wanted) {
            delete axis.bar;
            axis.bar = nullptr;
            continue;
        }
        if (axis.bar != nullptr) {
            continue;
        }
        axis.bar = new CScrollBarUI();
        axis.bar->SetHorizontal(axis.horizontal);
        axis.bar->SetOwner(this);
        axis.bar->SetManager(m_manager, nullptr, false);
        if (m_manager != nullptr) {
            if (const char* defaults = m_manager->GetClassDefaults(axis.defaultsName)) {
                axis.bar->ApplyAttributeText(defaults);
            }
        }
    }
    RequestLayout();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const
{
    return m_verticalScrollBar;
}

CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const
{
    return m_horizontalScrollBar;
}

void CContainerUI::UpdateScrollBars(const CUIRect& area, int32_t /*neededWidth*/, int32_t neededHeight)
{
    if (Shown(m_horizontalScrollBar)) {
        m_horizontalScrollBar->SetPos(
            CUIRect(area.left, area.bottom, area.right, area.bottom + m_horizontalScrollBar->GetFixedHeight()));
    }
    CScrollBarUI* bar = m_verticalScrollBar;
    if (bar == nullptr) {
        return;
    }
    const int32_t height = area.GetHeight();
    if (neededHeight > height && !bar->IsVisible()) {
        bar->SetVisible(true);
        bar->SetScrollRange(neededHeight - height);
        bar->SetScrollPos(0);
        m_inScrollUpdate = true;
        LayOutAgain(true);
        m_inScrollUpdate = false;
        return;
    }
    if (!bar->IsVisible()) {
        return;
    }
    const int64_t overflow = int64_t(area.top) - area.bottom + neededHeight;
    if (overflow <= 0 && !m_inScrollUpdate) {
        bar->SetVisible(false);
        bar->SetScrollPos(0);
        bar->SetScrollRange(0);
        LayOutAgain(true);
        return;
    }
    bar->SetPos(CUIRect(area.right, area.top, area.right + bar->GetFixedWidth(), area.bottom));
    if (bar->GetScrollRange() != overflow) {
        const int32_t oldPosition = bar->GetScrollPos();
        const int64_t magnitude = overflow < 0 ? -overflow : overflow;
        bar->SetScrollRange(magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude));
        if (bar->GetScrollRange() == 0) {
            bar->SetVisible(false);
            bar->SetScrollPos(0);
        }
        if (bar->GetScrollPos() < oldPosition) {
            LayOutAgain(false);
        }
    }
}

} // namespace SkinUI
