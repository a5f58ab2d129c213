#include "ui/controls/LayoutRules.h"

#include <algorithm>
#include <cmath>

namespace SkinUI {

namespace {

int32_t Saturate(int64_t value)
{
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

int32_t NonNegative(int32_t value)
{
    return value < 0 ? 0 : value;
}

// The quantities both flow directions share, gathered by the first pass.
struct FirstPass {
    int32_t adjustable = 0;
    int64_t fixedTotal = 0;
    int32_t estimated = 0;
    int64_t expand = 0; // the share of each adjustable child
};

} // namespace

bool IsEmptyRect(const CUIRect& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

bool IntersectRects(const CUIRect& a, const CUIRect& b, CUIRect& out)
{
    out = CUIRect(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                  a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
    if (IsEmptyRect(out)) {
        out = CUIRect();
        return false;
    }
    return true;
}

int32_t ScaleTruncated(int32_t extent, double fraction)
{
    const double product = static_cast<double>(extent) * fraction;
    if (std::isnan(product)) {
        return 0;
    }
    if (product >= 2147483647.0) {
        return INT32_MAX;
    }
    if (product <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(product); // truncates toward zero
}

CUIRect FloatingRect(UIPoint offset, CUISize size, const UIFloatAnchors& anchors, int32_t parentWidth,
                     int32_t parentHeight)
{
    const int64_t x = offset.x;
    const int64_t y = offset.y;
    return CUIRect(Saturate(ScaleTruncated(parentWidth, anchors.left) + x),
                   Saturate(ScaleTruncated(parentHeight, anchors.top) + y),
                   Saturate(ScaleTruncated(parentWidth, anchors.right) + int64_t(size.cx) + x),
                   Saturate(ScaleTruncated(parentHeight, anchors.bottom) + int64_t(size.cy) + y));
}

FloatingPlacement FloatingFromRect(const CUIRect& relative, const UIFloatAnchors& anchors, int32_t parentWidth,
                                   int32_t parentHeight)
{
    FloatingPlacement placement;
    placement.offset.x = Saturate(int64_t(relative.left) - ScaleTruncated(parentWidth, anchors.left));
    placement.offset.y = Saturate(int64_t(relative.top) - ScaleTruncated(parentHeight, anchors.top));
    placement.size.cx = Saturate(int64_t(relative.right) - ScaleTruncated(parentWidth, anchors.right) - placement.offset.x);
    placement.size.cy =
        Saturate(int64_t(relative.bottom) - ScaleTruncated(parentHeight, anchors.bottom) - placement.offset.y);
    return placement;
}

int32_t ClampToMinMax(int32_t value, int32_t minimum, int32_t maximum)
{
    if (value < minimum) {
        value = minimum;
    }
    if (value > maximum) {
        value = maximum;
    }
    return value;
}

namespace {

// The first pass of both flows, on the flow's axis: how many children share the space left, what
// the others take with their paddings and the gaps, and so each sharing child's part of the rest.
FirstPass MeasureFirstPass(FlowAxis axis, const FlowInput& input, const std::vector<FlowChild>& children,
                           FlowMeasure& measure)
{
    const bool vertical = axis == FlowAxis::Vertical;
    FirstPass first;
    for (size_t i = 0; i < children.size(); ++i) {
        const FlowChild& child = children[i];
        if (!child.visible || child.floating) {
            continue;
        }
        const CUISize sz = measure.Measure(static_cast<int>(i), input.available);
        int32_t extent = vertical ? sz.cy : sz.cx;
        if (extent == 0) {
            ++first.adjustable;
        } else {
            extent = vertical ? ClampToMinMax(extent, child.minSize.cy, child.maxSize.cy)
                              : ClampToMinMax(extent, child.minSize.cx, child.maxSize.cx);
        }
        first.fixedTotal += vertical ? int64_t(child.padding.top) + extent + child.padding.bottom
                                     : int64_t(child.padding.left) + extent + child.padding.right;
        ++first.estimated;
    }
    first.fixedTotal += int64_t(input.childPadding) * (first.estimated - 1);
    if (first.adjustable > 0) {
        const int64_t available = vertical ? input.available.cy : input.available.cx;
        first.expand = std::max<int64_t>(0, (available - first.fixedTotal) / first.adjustable);
    }
    return first;
}

} // namespace

FlowResult LayoutVertical(const FlowInput& input, const std::vector<FlowChild>& children, FlowMeasure& measure)
{
    const int32_t aw = input.available.cx;
    const int32_t ah = input.available.cy;
    const int64_t gap = input.childPadding;

    const FirstPass first = MeasureFirstPass(FlowAxis::Vertical, input, children, measure);
    const int64_t expand = first.expand;

    FlowResult result;
    result.children.resize(children.size());
    int64_t x = input.originX;
    int64_t y = input.originY;
    int64_t remaining = ah;
    // Only the heights of fixed children come off this total, not their paddings and gaps: the
    // last adjustable child therefore loses those twice, and a layout with gaps ends short of its
    // bottom. Skins are drawn against that arithmetic, so it is kept.
    int64_t outstanding = first.fixedTotal;
    int64_t needed = 0;
    int32_t adjustableSeen = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        const FlowChild& child = children[i];
        FlowPlacement& placement = result.children[i];
        if (!child.visible) {
            continue;
        }
        if (child.floating) {
            placement.slot = FlowSlot::Floating;
            continue;
        }
        const CUIRect& p = child.padding;
        remaining -= p.top;
        CUISize sz = measure.Measure(static_cast<int>(i), CUISize(aw, Saturate(remaining)));
        int64_t height = sz.cy;
        if (sz.cy == 0) {
            ++adjustableSeen;
            height = expand;
            if (adjustableSeen == first.adjustable) {
                height = remaining - p.bottom - outstanding;
                if (height < 0) {
                    height = 0;
                }
            }
            height = ClampToMinMax(Saturate(height), child.minSize.cy, child.maxSize.cy);
        } else {
            height = ClampToMinMax(sz.cy, child.minSize.cy, child.maxSize.cy);
            outstanding -= height;
        }
        int64_t width = child.fixedSize.cx;
        if (width == 0) {
            width = int64_t(aw) - p.left - p.right;
        }
        width = ClampToMinMax(NonNegative(Saturate(width)), child.minSize.cx, child.maxSize.cx);

        placement.slot = FlowSlot::Placed;
        placement.rect = CUIRect(Saturate(x + p.left), Saturate(y + p.top), Saturate(x + p.left + width),
                                 Saturate(y + p.top + height + p.bottom));
        y += int64_t(p.top) + height + p.bottom + gap;
        needed += int64_t(p.top) + height + p.bottom;
        remaining -= int64_t(p.bottom) + height + gap;
    }
    needed += gap * (first.estimated - 1);
    result.needed = Saturate(needed);
    return result;
}

FlowResult LayoutHorizontal(const FlowInput& input, const std::vector<FlowChild>& children, FlowMeasure& measure)
{
    const int32_t aw = input.available.cx;
    const int32_t ah = input.available.cy;
    const int64_t gap = input.childPadding;

    const FirstPass first = MeasureFirstPass(FlowAxis::Horizontal, input, children, measure);
    const int64_t expand = first.expand;

    FlowResult result;
    result.children.resize(children.size());
    int64_t x = input.originX;
    const int64_t top = input.area.top; // the vertical scroll position is not applied across a row
    int64_t remaining = aw;
    // Unlike the vertical flow, paddings and gaps come off this total too, so the last
    // adjustable child takes exactly what is left and the row fills its width.
    int64_t outstanding = first.fixedTotal;
    int64_t needed = 0;
    int32_t adjustableSeen = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        const FlowChild& child = children[i];
        FlowPlacement& placement = result.children[i];
        if (!child.visible) {
            continue;
        }
        if (child.floating) {
            placement.slot = FlowSlot::Floating;
            continue;
        }
        const CUIRect& p = child.padding;
        remaining -= p.left;
        CUISize sz = measure.Measure(static_cast<int>(i), CUISize(Saturate(remaining), ah));
        int64_t width = sz.cx;
        if (sz.cx == 0) {
            ++adjustableSeen;
            width = expand;
            if (adjustableSeen == first.adjustable) {
                width = remaining - p.right - outstanding;
                if (width < 0) {
                    width = 0;
                }
            }
            width = ClampToMinMax(Saturate(width), child.minSize.cx, child.maxSize.cx);
        } else {
            width = ClampToMinMax(sz.cx, child.minSize.cx, child.maxSize.cx);
            outstanding -= int64_t(p.left) + width + p.right;
        }
        outstanding -= gap;
        int64_t height = child.fixedSize.cy;
        if (height == 0) {
            height = int64_t(input.area.GetHeight()) - p.top - p.bottom;
        }
        height = ClampToMinMax(NonNegative(Saturate(height)), child.minSize.cy, child.maxSize.cy);

        placement.slot = FlowSlot::Placed;
        const int64_t left = x + p.left;
        const int64_t childTop = top + p.top;
        placement.rect = CUIRect(Saturate(left), Saturate(childTop), Saturate(left + width), Saturate(childTop + height));
        x += int64_t(p.left) + width + p.right + gap;
        needed += int64_t(p.left) + width + p.right;
        remaining -= int64_t(p.right) + width + gap;
    }
    needed += gap * (first.estimated - 1);
    result.needed = Saturate(needed);
    return result;
}

CUIRect SeparatorBand(const CUIRect& rect, int32_t size, FlowAxis axis)
{
    CUIRect band = rect;
    const int64_t magnitude = size < 0 ? -int64_t(size) : int64_t(size);
    if (axis == FlowAxis::Vertical) {
        if (size >= 0) {
            const int64_t top = int64_t(rect.bottom) - magnitude;
            band.top = top > rect.top ? Saturate(top) : rect.top;
        } else {
            const int64_t bottom = int64_t(rect.top) + magnitude;
            band.bottom = bottom < rect.bottom ? Saturate(bottom) : rect.bottom;
        }
    } else if (size >= 0) {
        band.left = Saturate(int64_t(rect.right) - magnitude);
    } else {
        band.right = Saturate(int64_t(rect.left) + magnitude);
    }
    return band;
}

bool SeparatorDragStep(CUIRect& dragRect, int32_t size, FlowAxis axis, int32_t pointer, int32_t lastPointer,
                       int32_t minimum, int32_t maximum)
{
    const bool vertical = axis == FlowAxis::Vertical;
    const bool atEnd = size > 0; // the bottom or right edge moves; else the top or left one
    int32_t& lowEdge = vertical ? dragRect.top : dragRect.left;
    int32_t& highEdge = vertical ? dragRect.bottom : dragRect.right;
    const int64_t magnitude = size < 0 ? -int64_t(size) : int64_t(size);
    const int64_t edge = atEnd ? highEdge : lowEdge;
    const int64_t delta = int64_t(pointer) - lastPointer;

    const bool enlarges = atEnd ? delta > 0 : delta < 0;
    const bool shrinks = atEnd ? delta < 0 : delta > 0;
    // While the pointer is still inside the control beyond the band, a step outward waits for it;
    // while it is outside beyond the edge, a step inward waits for it.
    if (enlarges && (atEnd ? pointer < edge - magnitude : pointer > edge + magnitude)) {
        return false;
    }
    if (shrinks && (atEnd ? pointer > edge : pointer < edge)) {
        return false;
    }

    const int64_t oldExtent = int64_t(highEdge) - lowEdge;
    int64_t low = lowEdge;
    int64_t high = highEdge;
    (atEnd ? high : low) += delta;
    int64_t extent = high - low;
    if (extent <= minimum) {
        if (oldExtent <= minimum) {
            return false;
        }
        extent = minimum;
    } else if (extent >= maximum) {
        if (oldExtent >= maximum) {
            return false;
        }
        extent = maximum;
    }
    if (atEnd) {
        highEdge = Saturate(low + extent);
    } else {
        lowEdge = Saturate(high - extent);
    }
    return true;
}

} // namespace SkinUI
