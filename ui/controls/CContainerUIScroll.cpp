/*
 * Reads and changes the scroll positions, which are kept in the scroll bars themselves. The line,
 * page and end commands read the current pair, change one axis and hand it to SetScrollPos, which
 * moves the children by the distance the bars really travelled. EnableScrollBar creates or deletes
 * the bars, and UpdateScrollBars, given the area and the height the content needs, shows, hides
 * and sizes the vertical one. Showing or hiding it changes the child area, so the layout is run
 * again from there.
 */
#include "ui/controls/CContainerUI.h"

#include "ui/controls/CScrollBarUI.h"
#include "ui/manager/CUIManager.h"

namespace SkinUI {

namespace {

constexpr int32_t kHorizontalLine = 8;
constexpr int32_t kLineExtra = 8; // added to the default font's height for one vertical line

bool Shown(const CScrollBarUI* bar)
{
    return bar != nullptr && bar->IsVisible();
}

} // namespace

// --- scrolling ---

UIScrollPair CContainerUI::GetScrollPos() const
{
    UIScrollPair pair;
    // Without a visible bar the axis stays at 0, so callers need no check of their own.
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
        // The position is read back because the bar decides what it accepts. If it goes from 50 to
        // 60 when 80 is asked for, dy is 10 and the children move up by 10, not 30.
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
        // Floating children do not scroll. Hidden ones keep an outdated rectangle until a layout
        // places them with the scroll offset applied.
        if (child->IsVisible() && !child->IsFloating()) {
            child->Move(-dx, -dy, false);
        }
    }
    Invalidate();
}

namespace {

// A font 16 high gives a step of 24; with no manager or no font the step is 8.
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
    // A visible horizontal bar shortens the vertical page: 200 high with insets of 5 and 5 and a
    // bar of 16 scrolls by 174.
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
    // The result can be negative near the top; SetScrollPos moves the children only by what the
    // bar takes.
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
    // The range is the height needed less the height in view, so it is also the last position: 150
    // needed in 90 gives 60.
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
        // A reference to the member, so that creating or deleting a bar in the loop changes the
        // container's own pointer.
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
                // Class defaults come last, when orientation, owner and manager are already set.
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
        // The bar narrows the area, which can change the height needed, so the layout runs again.
        // The flag keeps a nested call from hiding the bar at once; without it, content that
        // overflows without the bar but fits beside it could make showing and hiding alternate
        // without end.
        m_inScrollUpdate = true;
        LayOutAgain(true);
        m_inScrollUpdate = false;
        return;
    }
    if (!bar->IsVisible()) {
        return;
    }
    // Widened to 64 bits before subtracting, so extreme values do not wrap. An area from 10 to 100
    // that needs 150 overflows by 60.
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
        // A smaller range can pull the position back, for instance from 60 to 40. The children
        // were laid out with the old offset, so they are placed again.
        if (bar->GetScrollPos() < oldPosition) {
            LayOutAgain(false);
        }
    }
}

} // namespace SkinUI
