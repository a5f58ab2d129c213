/*
 * Computes floating placement, child flow and separator dragging from plain values, without
 * touching a control. LayoutFlow makes two passes: MeasureFirstPass totals the fixed space and
 * works out a share for each stretching child, then the second pass measures again and places the
 * children one after another. AxisView lets the same code serve columns and rows, with FlowRules
 * choosing where they differ. Sums are kept in 64 bits and brought back to 32 by Saturate, so
 * extreme sizes stop at the limit instead of wrapping.
 */
#include "ui/controls/LayoutRules.h"

#include <algorithm>
#include <cmath>

namespace SkinUI {

namespace {

// Brings a 64-bit sum back to 32 bits: 2147483647 + 10 gives 2147483647, not a negative
// coordinate.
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
    // Children that measured 0 on the flow axis and so stretch.
    int32_t adjustable = 0;
    // Clamped extents of the fixed children, the paddings of all children in the flow, and the
    // gaps between them.
    int64_t fixedTotal = 0;
    // Children that take part in the flow, that is, neither invisible nor floating.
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
    // The inner edge is taken on each side. Rectangles that only touch, such as 0 to 10 and 10 to
    // 20, give a zero width and count as not overlapping.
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
    // The range has to be tested before the cast, since converting NaN or an out-of-range double
    // to an integer is undefined.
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
    // The offset moves both edges, while each edge has its own anchor. In a parent 200 wide with
    // left and right anchors of 0.5, offset 10 and width 40 give 110 to 150. With anchors 0 and 1,
    // offset 10 and width -20 give 10 to 190, so the control stretches with its parent.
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
    // The offset must be known first, because FloatingRect adds it to the far edge too. For a
    // right edge at 150, a scaled anchor of 100 and an offset of 10, the width is 40.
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
        // In this pass each child is offered the full space; the second pass offers only what
        // remains.
        const CUISize sz = measure.Measure(static_cast<int>(i), input.available);
        int32_t extent = vertical ? sz.cy : sz.cx;
        // Tested before clamping, so a child with a minimum size still counts as stretching when
        // it measures 0.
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
    // There is one gap fewer than there are children in the flow.
    first.fixedTotal += int64_t(input.childPadding) * (first.estimated - 1);
    if (first.adjustable > 0) {
        const int64_t available = vertical ? input.available.cy : input.available.cx;
        // With 300 available, one fixed child of 100, two stretching ones and a gap of 10, the
        // fixed total is 120 and each share is 90. When the fixed children already overflow, the
        // share is 0.
        first.expand = std::max<int64_t>(0, (available - first.fixedTotal) / first.adjustable);
    }
    return first;
}

} // namespace

namespace {

// Sizes and paddings read along the flow (main) or across it (cross).
struct AxisView {
    bool vertical;

    int32_t Main(const CUISize& size) const { return vertical ? size.cy : size.cx; }
    int32_t Cross(const CUISize& size) const { return vertical ? size.cx : size.cy; }
    int32_t Lead(const CUIRect& padding) const { return vertical ? padding.top : padding.left; }
    int32_t Trail(const CUIRect& padding) const { return vertical ? padding.bottom : padding.right; }
    int32_t CrossLead(const CUIRect& padding) const { return vertical ? padding.left : padding.top; }
    int32_t CrossTrail(const CUIRect& padding) const { return vertical ? padding.right : padding.bottom; }
    CUISize Size(int32_t main, int32_t cross) const { return vertical ? CUISize(cross, main) : CUISize(main, cross); }
    // Takes the edges in flow order, main before cross, and swaps them into left, top, right,
    // bottom as the axis requires.
    CUIRect Rect(int64_t mainLow, int64_t crossLow, int64_t mainHigh, int64_t crossHigh) const
    {
        return vertical ? CUIRect(Saturate(crossLow), Saturate(mainLow), Saturate(crossHigh), Saturate(mainHigh))
                        : CUIRect(Saturate(mainLow), Saturate(crossLow), Saturate(mainHigh), Saturate(crossHigh));
    }
};

} // namespace

// Places the children in order while three running values move along: `position` is where the next
// child starts, `remaining` is the space still free, and `outstanding` is the part of the fixed
// total that the last stretching child must leave alone.
FlowResult LayoutFlow(const FlowRules& rules, const FlowInput& input, const std::vector<FlowChild>& children,
                      FlowMeasure& measure)
{
    const AxisView axis { rules.axis == FlowAxis::Vertical };
    const int32_t availableMain = axis.Main(input.available);
    const int32_t availableCross = axis.Cross(input.available);
    const int64_t gap = input.childPadding;

    const FirstPass first = MeasureFirstPass(rules.axis, input, children, measure);

    FlowResult result;
    // One entry per child, so that results match children by index; invisible ones keep the
    // default Skipped slot and use up neither space nor a gap.
    result.children.resize(children.size());
    int64_t position = axis.vertical ? input.originY : input.originX;
    const int64_t crossStart = rules.crossAxisScrolls ? (axis.vertical ? input.originX : input.originY)
                                                      : (axis.vertical ? input.area.left : input.area.top);
    int64_t remaining = availableMain;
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
        const int32_t lead = axis.Lead(p);
        const int32_t trail = axis.Trail(p);
        // The leading padding comes off before measuring, so the child is not offered it.
        remaining -= lead;
        const CUISize sz = measure.Measure(static_cast<int>(i), axis.Size(Saturate(remaining), availableCross));
        const int32_t minimum = axis.Main(child.minSize);
        const int32_t maximum = axis.Main(child.maxSize);
        int64_t extent = axis.Main(sz);
        if (extent == 0) {
            ++adjustableSeen;
            extent = first.expand;
            // The last stretching child takes the rest instead of the share, which absorbs the
            // division remainder: three of them in 100 get 33, 33 and 34.
            if (adjustableSeen == first.adjustable) {
                extent = std::max<int64_t>(0, remaining - trail - outstanding);
            }
            extent = ClampToMinMax(Saturate(extent), minimum, maximum);
        } else {
            extent = ClampToMinMax(Saturate(extent), minimum, maximum);
            // Continuing the example of 300 with a fixed child of 100 first, the fixed total of
            // 120 drops to 20 by fixed extents, so the last child gets 90 - 20 = 70. By placed
            // spans it reaches 0 by then, and the last child gets 90.
            outstanding -= rules.outstanding == OutstandingShrink::ByFixedExtents ? extent : lead + extent + trail;
        }
        if (rules.outstanding == OutstandingShrink::ByPlacedSpans) {
            outstanding -= gap;
        }
        // Across the flow the fixed size decides, not the measured one. A child without one fills
        // the cross space less its paddings: 200 with paddings of 5 and 5 gives 190.
        int64_t crossExtent = axis.Cross(child.fixedSize);
        if (crossExtent == 0) {
            crossExtent = int64_t(availableCross) - axis.CrossLead(p) - axis.CrossTrail(p);
        }
        crossExtent = ClampToMinMax(NonNegative(Saturate(crossExtent)), axis.Cross(child.minSize),
                                    axis.Cross(child.maxSize));

        const int64_t mainLow = position + lead;
        // This affects the rectangle only; the next child starts at the same position either way.
        // An extent of 20 with trailing padding 5 gives a rectangle of 25 under the column rules
        // and 20 under the row rules.
        const int64_t mainHigh = mainLow + extent + (rules.rectIncludesTrailingPadding ? trail : 0);
        const int64_t crossLow = crossStart + axis.CrossLead(p);
        placement.slot = FlowSlot::Placed;
        placement.rect = axis.Rect(mainLow, crossLow, mainHigh, crossLow + crossExtent);
        position += int64_t(lead) + extent + trail + gap;
        needed += int64_t(lead) + extent + trail;
        remaining -= int64_t(trail) + extent + gap;
    }
    // `position` moves on by a gap after every placed child, the last included, so the needed
    // extent is summed separately with only the gaps in between.
    needed += gap * (first.estimated - 1);
    result.needed = Saturate(needed);
    return result;
}

CUIRect SeparatorBand(const CUIRect& rect, int32_t size, FlowAxis axis)
{
    CUIRect band = rect;
    // Widened before negating, as the lowest 32-bit value has no positive counterpart.
    const int64_t magnitude = size < 0 ? -int64_t(size) : int64_t(size);
    if (axis == FlowAxis::Vertical) {
        if (size >= 0) {
            const int64_t top = int64_t(rect.bottom) - magnitude;
            // A vertical band stops at the opposite edge: a height of 10 with a size of 20 gives
            // the whole rectangle.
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
    // These refer straight into dragRect, so they are written only at the end, after every check
    // that can refuse the step.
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
        // With the bottom edge at 100 and a band of 5, a downward move to 90 is ignored, and
        // growth resumes once the pointer reaches 95.
        return false;
    }
    if (shrinks && (atEnd ? pointer > edge : pointer < edge)) {
        // If a maximum stopped the edge at 105 while the pointer went on to 110, moving back to
        // 108 does nothing; the edge follows again from 105 inward.
        return false;
    }

    const int64_t oldExtent = int64_t(highEdge) - lowEdge;
    int64_t low = lowEdge;
    int64_t high = highEdge;
    (atEnd ? high : low) += delta;
    int64_t extent = high - low;
    // A step that would pass a limit lands on it: an extent of 50 shrunk by 20 with a minimum of
    // 40 becomes 40. If the extent was already at or past that limit, the step is refused.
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
    // The edge opposite the band stays where it is; only the dragged edge is rebuilt from the
    // clamped extent.
    if (atEnd) {
        highEdge = Saturate(low + extent);
    } else {
        lowEdge = Saturate(high - extent);
    }
    return true;
}

} // namespace SkinUI
