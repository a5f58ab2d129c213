/*
 * Places a control and draws it. SetPos and Move change m_itemRect, then hand the old and new
 * areas to the manager as one, clipped by the ancestors. In a paint pass, Paint stores the overlap
 * of the requested area and m_itemRect in m_paintRect, offers the pass to OnPaint and then runs
 * PaintLayers. Colours go through AdjustColor and border lengths through Density just before
 * drawing, so the fields keep the values the skin gave.
 */
#include "ui/controls/CControlUI.h"

#include "ui/manager/CUIManager.h"
#include "ui/render/ColorAdjustment.h"
#include "ui/render/ColorAdjustment.h"
#include "ui/render/ImageDrawing.h"
#include "ui/render/LineDrawing.h"
#include "ui/render/UIClip.h"

namespace SkinUI {

namespace {

// The lowest colour whose top byte is 0xFF. Colours are unsigned, so `color >= kOpaque` is true
// exactly when the top byte is full.
constexpr uint32_t kOpaque = 0xFF000000;
// A three-colour background is drawn as two gradients of 8 steps each, which together match the 16
// steps of a two-colour one.
constexpr int kHalfGradientSteps = 8;
constexpr int kGradientSteps = 16;

} // namespace

void CControlUI::Invalidate()
{
    if (!IsVisible()) {
        return;
    }
    CUIRect area = m_itemRect;
    // The area shrinks at each level: a control spanning 0 to 100 in a parent spanning 0 to 60
    // leaves 0 to 60 to repaint. The walk stops as soon as nothing is left.
    for (CControlUI* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (!IntersectRects(area, ancestor->GetPos(), area)) {
            return;
        }
    }
    if (m_manager != nullptr) {
        m_manager->Invalidate(area);
    }
}

// Differs from Invalidate in taking the area from the caller, so that it can include a place the
// control has just left, and in asking each ancestor whether it is visible.
void CControlUI::InvalidateClipped(CUIRect area)
{
    for (CControlUI* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (!ancestor->IsVisible() || !IntersectRects(area, ancestor->GetPos(), area)) {
            return;
        }
    }
    if (m_manager != nullptr) {
        m_manager->Invalidate(area);
    }
}

void CControlUI::SetPos(const CUIRect& rect, bool invalidate)
{
    CUIRect target = rect;
    // A reversed rectangle collapses to zero size at its left or top edge: left 50 and right 30
    // become left 50 and right 50.
    if (target.right < target.left) {
        target.right = target.left;
    }
    if (target.bottom < target.top) {
        target.bottom = target.top;
    }
    // Taken before m_itemRect changes, so that the place the control moves away from is repainted
    // together with the new one.
    CUIRect invalidArea = m_itemRect;
    if (IsEmptyRect(invalidArea)) {
        invalidArea = target;
    }

    if (m_floating) {
        if (m_parent != nullptr) {
            // The rectangle is relative to the parent; the offset and size are recomputed so that
            // the floating placement reproduces it at the next layout.
            const CUIRect parent = m_parent->GetPos();
            const FloatingPlacement placement =
                FloatingFromRect(target, m_floatAnchors, parent.GetWidth(), parent.GetHeight());
            // Kept as skin lengths: the layout scales them again.
            m_fixedOffset = Density().Unscale(placement.offset);
            m_fixedSize = Density().Unscale(placement.size);
            // Must follow FloatingFromRect, which needs the rectangle relative to the parent. With
            // the parent's left edge at 200, a left of 10 is stored as 210 in window coordinates.
            target.Offset(parent.left, parent.top);
            m_itemRect = target;
        }
    } else {
        m_itemRect = target;
    }

    // Without a manager the new rectangle is kept, but OnSize is not raised and m_updateNeeded
    // stays as it was.
    if (m_manager == nullptr) {
        return;
    }
    // A handler may call SetPos on this control again. The nested call stores its rectangle but
    // does not raise OnSize, which ends the recursion.
    if (!m_inSetPos) {
        m_inSetPos = true;
        OnSize(this);
        m_inSetPos = false;
    }
    m_updateNeeded = false;
    if (invalidate && IsVisible()) {
        // Reads m_itemRect again instead of `target`, so a rectangle set by an OnSize handler is
        // covered too.
        invalidArea.Join(m_itemRect);
        InvalidateClipped(invalidArea);
    }
}

// Only shifts the rectangle. OnSize is not raised, and the fixed offset and m_updateNeeded keep
// their values, so a later layout starts from the same settings as before.
void CControlUI::Move(int32_t dx, int32_t dy, bool invalidate)
{
    CUIRect area = m_itemRect;
    m_itemRect.Offset(dx, dy);
    if (invalidate && m_manager != nullptr && IsVisible()) {
        area.Join(m_itemRect);
        InvalidateClipped(area);
    }
}

uint32_t CControlUI::AdjustColor(uint32_t color) const
{
    if (!m_colorHSL)
        return color;
    int hue = 0, saturation = 0, lightness = 0;
    // The three values come from a static function, so they are shared by the controls that have
    // m_colorHSL set.
    CUIManager::GetHSL(&hue, &saturation, &lightness);
    return AdjustColorHsl(color, hue, saturation, lightness);
}

bool CControlUI::PaintImage(HDC surface, UIDrawInfo& info)
{
    return DrawImage(surface, m_manager, m_itemRect, m_paintRect, info);
}

void CControlUI::Paint(HDC surface, const CUIRect& paint)
{
    // Fills m_paintRect as a side effect. This has to come before OnPaint, because handlers and
    // the layers read it through GetPaintRect or directly.
    if (!IntersectRects(paint, m_itemRect, m_paintRect)) {
        return;
    }
    // A handler that returns false replaces the control's own drawing: none of the layers run.
    if (OnPaint.HasDelegates() && !OnPaint(this)) {
        return;
    }
    PaintLayers(surface, paint);
}

void CControlUI::PaintLayers(HDC surface, const CUIRect& paint)
{
    // Computed again because PaintLayers can be called without Paint, and the layers depend on
    // m_paintRect.
    if (!IntersectRects(paint, m_itemRect, m_paintRect)) {
        return;
    }
    // Declared outside the block so that the clip object lives until the last layer has been
    // painted.
    UIClip roundClip;
    if (m_borderRound.cx > 0 || m_borderRound.cy > 0) {
        const CUISize round = Density().Scale(m_borderRound);
        UIClip::ClipToRoundRect(roundClip, surface, m_paintRect, m_itemRect, round.cx, round.cy);
    }
    // The order decides what covers what: each layer draws over the ones before it, and the border
    // comes last so that images and text cannot hide it.
    PaintBackgroundColor(surface);
    PaintBackgroundImage(surface);
    PaintStateImage(surface);
    PaintText(surface);
    PaintBorder(surface);
}

// A colour of 0 means "not set". The third colour counts only when the second is set, and without
// the first nothing is filled.
void CControlUI::PaintBackgroundColor(HDC surface)
{
    if (m_bkColor == 0) {
        return;
    }
    const uint32_t first = AdjustColor(m_bkColor);
    if (m_bkColor2 == 0) {
        // Only an opaque fill can be limited to the paint area: a translucent one must blend over
        // the whole control the same way each time.
        DrawColor(surface, first >= kOpaque ? m_paintRect : m_itemRect, first);
        return;
    }
    const uint32_t second = AdjustColor(m_bkColor2);
    if (m_bkColor3 != 0) {
        // Both halves use the same middle edge, so they leave no gap: top 10 and bottom 111 give
        // 60, hence 10 to 60 and 60 to 111.
        const int32_t middle = (m_itemRect.top + m_itemRect.bottom) / 2;
        DrawGradient(surface, CUIRect(m_itemRect.left, m_itemRect.top, m_itemRect.right, middle), first, second, true,
                     kHalfGradientSteps);
        DrawGradient(surface, CUIRect(m_itemRect.left, middle, m_itemRect.right, m_itemRect.bottom), second,
                     AdjustColor(m_bkColor3), true, kHalfGradientSteps);
        return;
    }
    DrawGradient(surface, m_itemRect, first, second, true, kGradientSteps);
}

void CControlUI::PaintBackgroundImage(HDC surface)
{
    PaintImage(surface, m_bkImage);
}

// Empty here, like PaintText: a derived control overrides these to add its own layers at this
// point in the order.
void CControlUI::PaintStateImage(HDC /*surface*/)
{
}

void CControlUI::PaintText(HDC /*surface*/)
{
}

void CControlUI::PaintBorder(HDC surface)
{
    // The left width decides for all four sides.
    if (m_borderSize.left <= 0 || (m_borderColor == 0 && m_focusBorderColor == 0)) {
        return;
    }
    const uint32_t chosen = (IsFocused() && m_focusBorderColor != 0) ? m_focusBorderColor : m_borderColor;
    // A control with only a focus colour has no border while unfocused: 0 is "no colour", and
    // drawing it would give a black frame.
    if (chosen == 0) {
        return;
    }
    const uint32_t color = AdjustColor(chosen);
    const CUIRect& r = m_itemRect;
    const CUIRect w = Density().Scale(m_borderSize);
    // A rounded border is drawn as one outline, so only the left width is used and the other three
    // are ignored.
    if (m_borderRound.cx > 0 || m_borderRound.cy > 0) {
        const CUISize round = Density().Scale(m_borderRound);
        DrawRoundRect(surface, r, w.left, round.cx, round.cy, color, m_borderStyle);
        return;
    }
    if (w.left == w.top && w.left == w.right && w.left == w.bottom) {
        DrawRect(surface, r, w.left, color, m_borderStyle);
        return;
    }
    // The left side needs no test because a left width of 0 or less has already returned. Widths
    // of 1, 0, 1 and 2 draw three lines: left, right and bottom.
    DrawLine(surface, CUIRect(r.left, r.top, r.left, r.bottom), w.left, color, m_borderStyle);
    if (w.top > 0) {
        DrawLine(surface, CUIRect(r.left, r.top, r.right, r.top), w.top, color, m_borderStyle);
    }
    if (w.right > 0) {
        DrawLine(surface, CUIRect(r.right, r.top, r.right, r.bottom), w.right, color, m_borderStyle);
    }
    if (w.bottom > 0) {
        DrawLine(surface, CUIRect(r.left, r.bottom, r.right, r.bottom), w.bottom, color, m_borderStyle);
    }
}

} // namespace SkinUI
