/*
 * Paints a container from back to front: its own layers, then the children in list order, then the
 * visible scroll bars. Drawing is narrowed to the container first, and flowing children are
 * narrowed further to the child area. Children and bars that do not meet the rectangle to be
 * painted are skipped.
 */
#include "ui/controls/CContainerUI.h"

#include "ui/controls/CScrollBarUI.h"
#include "ui/render/UIClip.h"

namespace SkinUI {

namespace {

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
                // A floating child is placed against the whole rectangle, so it can lie over the
                // inset or a bar's strip while the child area itself needs no painting.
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
                        // Back to the narrow clip, or the flowing children that follow could draw
                        // over the inset and the scroll bar strips.
                        areaClip.UseInnerClip();
                    }
                } else if (Meets(pos, area)) {
                    child->Paint(surface, paint);
                }
            }
        }
    }

    // The bars lie outside the child area, so they are painted after the block that holds
    // areaClip, and on top of floating children that reach their strips.
    for (CScrollBarUI* bar : { m_verticalScrollBar, m_horizontalScrollBar }) {
        if (Shown(bar) && Meets(bar->GetPos(), paint)) {
            bar->Paint(surface, paint);
        }
    }
}

} // namespace SkinUI
