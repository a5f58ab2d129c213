#pragma once
// The arithmetic of the layouts as plain functions over plain values: floating placement and its
// inverse, and the two passes of one flow on an axis that both the column and the row run. The controls gather their
// children's sizes into FlowChild records, measure through FlowMeasure, and apply the result; the
// decisions themselves are here so that tables of cases can test them without a window.

#include "ui/core/CUIRect.h"
#include "ui/core/CUISize.h"
#include "ui/core/UIRecords.h"

#include <cstdint>
#include <vector>

namespace SkinUI {

// Fractions of the parent's width (left, right) and height (top, bottom) added to a floating
// control's edges.
struct UIFloatAnchors {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const UIFloatAnchors& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The overlap of two rectangles in `out`; false (and `out` empty) when they do not overlap. A
// rectangle without area overlaps nothing.
bool IntersectRects(const CUIRect& a, const CUIRect& b, CUIRect& out);
bool IsEmptyRect(const CUIRect& rect);

// Extent × fraction, truncated toward zero; a fraction that is not a number, or a product beyond
// the 32-bit range, saturates instead of being undefined.
int32_t ScaleTruncated(int32_t extent, double fraction);

// The rectangle of a floating child relative to its parent's top-left corner.
CUIRect FloatingRect(UIPoint offset, CUISize size, const UIFloatAnchors& anchors, int32_t parentWidth,
                     int32_t parentHeight);

// The offset and size that make FloatingRect reproduce `relative`.
struct FloatingPlacement {
    UIPoint offset;
    CUISize size;
};
FloatingPlacement FloatingFromRect(const CUIRect& relative, const UIFloatAnchors& anchors, int32_t parentWidth,
                                   int32_t parentHeight);

// A value raised to the minimum, then lowered to the maximum (a minimum above the maximum ends at
// the maximum).
int32_t ClampToMinMax(int32_t value, int32_t minimum, int32_t maximum);

// What a flow layout needs to know of one child.
struct FlowChild {
    bool visible = true;
    bool floating = false;
    CUIRect padding;
    CUISize fixedSize;            // 0 on an axis: the layout decides
    CUISize minSize { 0, 0 };
    CUISize maxSize { 9999, 9999 };
};

// Measures child `index` for the space offered (its MeasureSize).
class FlowMeasure {
public:
    virtual CUISize Measure(int index, CUISize available) = 0;

protected:
    ~FlowMeasure() = default;
};

enum class FlowSlot : uint8_t {
    Skipped,  // invisible: left where it is
    Floating, // placed by the container's floating placement
    Placed,   // `rect` is its new rectangle
};

struct FlowPlacement {
    FlowSlot slot = FlowSlot::Skipped;
    CUIRect rect;
};

struct FlowResult {
    std::vector<FlowPlacement> children; // one per child, in order
    int32_t needed = 0;                  // extent the children need on the flow axis
};

enum class FlowAxis : uint8_t { Vertical, Horizontal };

// How the outstanding fixed total, which the last adjustable child takes off what remains, shrinks
// as the fixed children are placed.
enum class OutstandingShrink : uint8_t {
    // By the extents of the fixed children only: their paddings and the gaps stay in the total and
    // are taken off twice, so a column with gaps ends short of its bottom.
    ByFixedExtents,
    // By every fixed child's extent and paddings and by every child's gap: the last adjustable child
    // takes exactly what is left and the row fills its width.
    ByPlacedSpans,
};

// The rules of one flow. The column and the row differ in the four behaviours named here; skins are
// drawn against each of them, so they are kept as they are rather than made to agree.
struct FlowRules {
    FlowAxis axis = FlowAxis::Vertical;
    OutstandingShrink outstanding = OutstandingShrink::ByFixedExtents;
    // The child's rectangle reaches over its trailing padding on the flow axis (a column's children
    // include their bottom padding, a row's children not their right padding).
    bool rectIncludesTrailingPadding = true;
    // The children start at the scroll origin across the flow too (a column follows the horizontal
    // scroll position; a row ignores the vertical one and starts at the area's top).
    bool crossAxisScrolls = true;
    // An empty layout hands the scroll bars the child area before their own widths come off it.
    bool emptyKeepsScrollBarArea = false;
};

// Top to bottom.
inline constexpr FlowRules kColumnFlow {
    .axis = FlowAxis::Vertical,
    .outstanding = OutstandingShrink::ByFixedExtents,
    .rectIncludesTrailingPadding = true,
    .crossAxisScrolls = true,
    .emptyKeepsScrollBarArea = false,
};
// Left to right.
inline constexpr FlowRules kRowFlow {
    .axis = FlowAxis::Horizontal,
    .outstanding = OutstandingShrink::ByPlacedSpans,
    .rectIncludesTrailingPadding = false,
    .crossAxisScrolls = false,
    .emptyKeepsScrollBarArea = true,
};

// Both passes of a layout over the child area `area`. `origin` is where the flow starts (the area's
// top-left less the scroll positions); `available` is the space offered (the area's size plus a
// horizontal scroll range on the width).
struct FlowInput {
    CUIRect area;
    int32_t originX = 0;
    int32_t originY = 0;
    CUISize available;
    int32_t childPadding = 0;
};

FlowResult LayoutFlow(const FlowRules& rules, const FlowInput& input, const std::vector<FlowChild>& children,
                      FlowMeasure& measure);
inline FlowResult LayoutVertical(const FlowInput& input, const std::vector<FlowChild>& children, FlowMeasure& measure)
{
    return LayoutFlow(kColumnFlow, input, children, measure);
}
inline FlowResult LayoutHorizontal(const FlowInput& input, const std::vector<FlowChild>& children,
                                   FlowMeasure& measure)
{
    return LayoutFlow(kRowFlow, input, children, measure);
}

// --- separator drag of the two layouts ---

// Bit of a layout's drag state: a separator drag is in progress.
constexpr uint32_t DragStateSeparator = 0x40;

// The drag band of `rect` for a separator of `size` (positive: at the bottom or right edge,
// negative: at the top or left edge).
CUIRect SeparatorBand(const CUIRect& rect, int32_t size, FlowAxis axis);

// One mouse step of a drag: moves the dragged edge of `dragRect` by the pointer's travel since
// `lastPointer` within the minimum and maximum extent. Returns false when the step is ignored
// (`dragRect` unchanged). `pointer` and `lastPointer` are positions on the layout's axis.
bool SeparatorDragStep(CUIRect& dragRect, int32_t size, FlowAxis axis, int32_t pointer, int32_t lastPointer,
                       int32_t minimum, int32_t maximum);

} // namespace SkinUI
