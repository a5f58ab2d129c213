/*
 * Checks layout arithmetic on plain numbers: rectangles of floating children, column and row flow,
 * size limits, separator dragging and rectangle intersection. Flow tests build an input with Area,
 * children with Fixed or by hand, and a TableMeasure whose rows line up with the children; the
 * layout call asks that table for sizes and returns a slot and rectangle per child plus the extent
 * needed. TableMeasure also keeps the offers it received, so a test can check what the layout
 * passed in as well as what came out. Most expected values are literals worked out by hand, while
 * one test compares a row with a transposed column.
 */
#include "ui/controls/LayoutRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace SkinUI;

namespace {

// Children that measure what the table says, whatever they are offered; it records the offers.
class TableMeasure final : public FlowMeasure {
public:
    // The table needs one row per child, including hidden and floating ones, because Measure looks
    // a size up by the child's position in the full list.
    explicit TableMeasure(std::vector<CUISize> sizes) : m_sizes(std::move(sizes)) {}
    CUISize Measure(int index, CUISize available) override
    {
        // Offers are stored in call order, not by child index. Two passes over three flowing
        // children leave six entries, the second pass starting at entry 3.
        offers.push_back(available);
        return m_sizes[static_cast<size_t>(index)];
    }
    std::vector<CUISize> offers;

private:
    std::vector<CUISize> m_sizes;
};

// Starts the flow at the area's own corner, which means unscrolled. Tests that scroll overwrite
// originX or originY afterwards; the available size stays that of the area, so scrolling moves
// children without changing the space they share.
FlowInput Area(const CUIRect& area, int32_t childPadding = 0)
{
    FlowInput input;
    input.area = area;
    input.originX = area.left;
    input.originY = area.top;
    input.available = CUISize(area.GetWidth(), area.GetHeight());
    input.childPadding = childPadding;
    return input;
}

// A zero is not a fixed extent of zero: along the flow it leaves the child to its measured size or
// to a share of the free space, and across the flow the child fills the area.
FlowChild Fixed(int32_t cx, int32_t cy)
{
    FlowChild child;
    child.fixedSize = CUISize(cx, cy);
    return child;
}

} // namespace

TEST(FloatingPlacement, offset_size_and_anchors_give_the_rectangle_and_back)
{
    const struct {
        UIPoint offset;
        CUISize size;
        UIFloatAnchors anchors;
        int32_t width, height;
        CUIRect rect;
    } cases[] = {
        { { 508, 10 }, { 74, 32 }, {}, 600, 400, CUIRect(508, 10, 582, 42) },
        { { 0, 235 }, { 600, 165 }, {}, 600, 400, CUIRect(0, 235, 600, 400) },
        { { -10, -5 }, { 30, 20 }, {}, 100, 100, CUIRect(-10, -5, 20, 15) },
        { { 4, 0 }, { 0, 0 }, {}, 100, 100, CUIRect(4, 0, 4, 0) },
        // Anchors add fractions of the parent, truncated toward zero.
        { { 0, 0 }, { 10, 10 }, { 0.5, 0.5, 0.5, 0.5 }, 101, 99, CUIRect(50, 49, 60, 59) },
        { { -3, 0 }, { 10, 10 }, { 1.0, 0, 1.0, 0 }, 200, 50, CUIRect(197, 0, 207, 10) },
        { { 0, 0 }, { 0, 0 }, { -0.25, 0, 0, 0 }, 10, 10, CUIRect(-2, 0, 0, 0) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatingRect(c.offset, c.size, c.anchors, c.width, c.height), c.rect) << c.rect.left;
        // The way back needs the same anchors and parent size, since it subtracts the same
        // truncated shares. In the last case the left share is -2.5, cut to -2, and the right
        // share is 0, so a rectangle two wide still gives back a size of 0: size is counted from
        // the right anchor, not from the left edge.
        const FloatingPlacement back = FloatingFromRect(c.rect, c.anchors, c.width, c.height);
        EXPECT_EQ(back.offset.x, c.offset.x);
        EXPECT_EQ(back.offset.y, c.offset.y);
        EXPECT_EQ(back.size, c.size);
    }
}

TEST(FloatingPlacement, fractions_out_of_range_saturate_instead_of_overflowing)
{
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these
    // inputs need defined results of their own: 0 for NaN, the nearest limit for the rest.
    EXPECT_EQ(ScaleTruncated(100, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ScaleTruncated(100, std::numeric_limits<double>::infinity()), INT32_MAX);
    EXPECT_EQ(ScaleTruncated(100, -1e300), INT32_MIN);
    // The product is -3.5; truncation gives -3 where rounding down would give -4.
    EXPECT_EQ(ScaleTruncated(7, -0.5), -3);
    // Here the integer sum of offset and size is what exceeds the range, not a fraction, and it
    // must stop at the limit too.
    const CUIRect rect = FloatingRect({ INT32_MAX, 0 }, { INT32_MAX, 0 }, {}, 10, 10);
    EXPECT_EQ(rect.right, INT32_MAX);
}

// With gaps of 5 and heights 20, 0, 0, the free space is 100 - 20 - 10 = 70, so the first
// adjustable child gets 35. The last gets what remains, 35, less the 10 of gaps once more, which
// is 25.
TEST(VerticalFlow, gaps_are_taken_off_twice_from_the_last_adjustable_child)
{
    const struct {
        int32_t childPadding;
        std::vector<int32_t> heights; // 0: adjustable
        std::vector<CUIRect> rects;
    } cases[] = {
        // 20, 30 and a layout without height: the layout gets what is left.
        { 0, { 20, 30, 0 }, { { 0, 0, 50, 20 }, { 0, 20, 50, 50 }, { 0, 50, 50, 100 } } },
        // With gaps of 5 it gets 30 and ends at 90, ten pixels short.
        { 5, { 20, 30, 0 }, { { 0, 0, 50, 20 }, { 0, 25, 50, 55 }, { 0, 60, 50, 90 } } },
        // Two adjustable children: 35 by expansion, the last 25.
        { 5, { 20, 0, 0 }, { { 0, 0, 50, 20 }, { 0, 25, 50, 60 }, { 0, 65, 50, 90 } } },
        // One child: the gap lies only between children.
        { 7, { 0 }, { { 0, 0, 50, 100 } } },
        { 0, { 0 }, { { 0, 0, 50, 100 } } },
    };
    for (const auto& c : cases) {
        std::vector<FlowChild> children;
        std::vector<CUISize> sizes;
        for (int32_t h : c.heights) {
            children.push_back(Fixed(0, h));
            sizes.push_back(CUISize(0, h));
        }
        TableMeasure measure(sizes);
        const FlowResult result = LayoutVertical(Area(CUIRect(0, 0, 50, 100), c.childPadding), children, measure);
        // Stops the test on a mismatch, because the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(result.children.size(), c.rects.size());
        for (size_t i = 0; i < c.rects.size(); ++i) {
            EXPECT_EQ(result.children[i].slot, FlowSlot::Placed);
            EXPECT_EQ(result.children[i].rect, c.rects[i]) << "padding " << c.childPadding << " child " << i;
        }
    }
}

// Child 0 starts at 100 + 3 and ends at 103 + 20 + 1 = 124. Child 3 follows directly at 124, so
// the bottom padding inside the rectangle is not counted a second time.
TEST(VerticalFlow, paddings_widths_limits_and_skipped_children)
{
    std::vector<FlowChild> children(5);
    children[0] = Fixed(30, 20);
    children[0].padding = CUIRect(4, 3, 2, 1); // the rectangle includes the bottom padding
    children[1].visible = false;
    children[2].floating = true;
    children[3].minSize = CUISize(0, 70); // adjustable, raised to its minimum and overflowing
    children[4] = Fixed(0, 10);
    // The limits act on both axes: the width would fill the area's 50 but stops at 40, and the
    // fixed height of 10 is cut to 5.
    children[4].maxSize = CUISize(40, 5);
    TableMeasure measure({ { 30, 20 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 10 } });
    FlowInput input = Area(CUIRect(10, 100, 60, 200));
    const FlowResult result = LayoutVertical(input, children, measure);
    EXPECT_EQ(result.children[0].rect, CUIRect(14, 103, 44, 124));
    EXPECT_EQ(result.children[1].slot, FlowSlot::Skipped);
    EXPECT_EQ(result.children[2].slot, FlowSlot::Floating);
    EXPECT_EQ(result.children[3].rect, CUIRect(10, 124, 60, 194));
    EXPECT_EQ(result.children[4].rect, CUIRect(10, 194, 50, 199));
    // The extent runs along the column only: 3 + 20 + 1 for the first child with its paddings,
    // then 70 and 5. Hidden and floating children add nothing.
    EXPECT_EQ(result.needed, 24 + 70 + 5);
    // The second pass offers each child the height that remains.
    ASSERT_EQ(measure.offers.size(), 6u);
    // This is child 0 again, at the start of the second pass. Its top padding of 3 is already off
    // the height, while its side paddings do not narrow the offered width.
    EXPECT_EQ(measure.offers[3], CUISize(50, 97));
}

TEST(VerticalFlow, scroll_origin_moves_children_and_negative_space_gives_zero)
{
    std::vector<FlowChild> children { Fixed(0, 80), FlowChild {} };
    TableMeasure measure({ { 0, 80 }, { 0, 0 } });
    FlowInput input = Area(CUIRect(0, 0, 20, 50));
    // The fixed child needs 80 of 50, so the adjustable one would get -30 and is held at 0. It
    // still has a position, right after its neighbour at -15 + 80 = 65, and the needed extent
    // stays 80 whatever the scroll.
    input.originY = -15;
    const FlowResult result = LayoutVertical(input, children, measure);
    EXPECT_EQ(result.children[0].rect, CUIRect(0, -15, 20, 65));
    EXPECT_EQ(result.children[1].rect, CUIRect(0, 65, 20, 65));
    EXPECT_EQ(result.needed, 80);
}

TEST(HorizontalFlow, the_last_adjustable_child_takes_the_rounding_remainder)
{
    for (const int32_t text : { 150, 151 }) {
        std::vector<FlowChild> children(5);
        children[1] = Fixed(16, 16);
        children[1].padding.left = 10;
        children[3] = Fixed(16, 16);
        children[3].padding.left = 20;
        // Child 0 has no fixed width but measures a non-zero one, so it counts as taken space and
        // not as adjustable. That leaves children 2 and 4 to share the rest.
        TableMeasure measure({ { text, 0 }, { 16, 16 }, { 0, 0 }, { 16, 16 }, { 0, 0 } });
        const FlowResult result = LayoutHorizontal(Area(CUIRect(0, 0, 400, 30)), children, measure);
        // For 151 the free space is 400 - 213 = 187; halved it gives 93, and the last child takes
        // the other 94 so that the row ends exactly at 400.
        const int32_t first = text == 150 ? 94 : 93; // fixed totals 212 and 213
        EXPECT_EQ(result.children[2].rect.GetWidth(), first) << text;
        EXPECT_EQ(result.children[4].rect.GetWidth(), 94) << text;
        EXPECT_EQ(result.children[4].rect.right, 400) << text;
        EXPECT_EQ(result.children[1].rect, CUIRect(text + 10, 0, text + 26, 16));
        EXPECT_EQ(result.children[0].rect, CUIRect(0, 0, text, 30)); // no fixed height: the row's
    }
}

TEST(HorizontalFlow, gaps_fill_the_row_and_the_vertical_origin_is_ignored)
{
    std::vector<FlowChild> children { Fixed(30, 0), FlowChild {}, FlowChild {} };
    // With no fixed height the child takes the row's 40 less both vertical paddings, giving 5 to
    // 35.
    children[0].padding = CUIRect(0, 5, 0, 5);
    TableMeasure measure({ { 30, 0 }, { 0, 0 }, { 0, 0 } });
    FlowInput input = Area(CUIRect(0, 0, 100, 40), 5);
    input.originY = -50; // a row's children always start at the area's top
    const FlowResult result = LayoutHorizontal(input, children, measure);
    EXPECT_EQ(result.children[0].rect, CUIRect(0, 5, 30, 35));
    EXPECT_EQ(result.children[1].rect, CUIRect(35, 0, 65, 40)); // expand (100 - 40) / 2
    // Unlike a column, a row takes the gaps off once: 100 - 30 - 30 - 10 leaves 30, and the row
    // ends flush with the area.
    EXPECT_EQ(result.children[2].rect, CUIRect(70, 0, 100, 40));
    EXPECT_EQ(result.needed, 100);
}

TEST(HorizontalFlow, a_minimum_wider_than_the_row_overflows)
{
    std::vector<FlowChild> children(2);
    children[0].minSize = CUISize(300, 0);
    TableMeasure measure({ { 0, 0 }, { 0, 0 } });
    // The minimum uses up more than the whole row, so the last child's remainder is negative and
    // becomes an empty rectangle placed at 300, after its neighbour.
    const FlowResult result = LayoutHorizontal(Area(CUIRect(0, 0, 100, 10)), children, measure);
    EXPECT_EQ(result.children[0].rect, CUIRect(0, 0, 300, 10));
    EXPECT_EQ(result.children[1].rect, CUIRect(300, 0, 300, 10));
}

TEST(HorizontalFlow, the_horizontal_scroll_moves_the_row_and_right_paddings_stay_outside_the_child)
{
    std::vector<FlowChild> children { Fixed(30, 0), FlowChild {} };
    children[0].padding.right = 6;
    TableMeasure measure({ { 30, 0 }, { 0, 0 } });
    FlowInput input = Area(CUIRect(0, 0, 100, 20));
    input.originX = -10;
    const FlowResult result = LayoutHorizontal(input, children, measure);
    EXPECT_EQ(result.children[0].rect, CUIRect(-10, 0, 20, 20));
    // The child starts at 20 + 6 = 26 and gets 100 - 30 - 6 = 64, ending at 90, which is the
    // area's right edge moved by the scroll of -10.
    EXPECT_EQ(result.children[1].rect, CUIRect(26, 0, 90, 20)); // the padding counted, not covered
    EXPECT_EQ(result.needed, 100);
    EXPECT_EQ(measure.offers.back(), CUISize(64, 20));
}

namespace {

CUIRect Transposed(const CUIRect& r)
{
    return CUIRect(r.top, r.left, r.bottom, r.right);
}

} // namespace

// Where neither paddings nor gaps are involved, the row's rules and the column's agree: the row of
// a transposed fixture gives the transposed rectangles, offers and needed extent.
TEST(Flow, without_paddings_or_gaps_a_row_is_a_transposed_column)
{
    struct Child {
        CUISize fixed;    // in column terms: cx across, cy along
        CUISize measured;
        CUISize minimum { 0, 0 };
        CUISize maximum { 9999, 9999 };
        bool visible = true;
        bool floating = false;
    };
    // The cases cover plain sharing, a minimum along the flow with a maximum across it, hidden and
    // floating children beside a child that measures 300 in an area of 100, and a minimum of 70
    // across the flow that exceeds its maximum of 60.
    const std::vector<std::vector<Child>> fixtures = {
        { { { 0, 20 }, { 0, 20 } }, { { 0, 0 }, { 0, 0 } }, { { 30, 0 }, { 0, 0 } } },
        { { { 0, 0 }, { 0, 0 }, { 0, 45 } }, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 40, 9999 } }, { { 0, 0 }, { 0, 0 } } },
        { { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 9999, 9999 }, false }, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 9999, 9999 }, true, true },
          { { 0, 10 }, { 0, 300 } }, { { 0, 0 }, { 0, 0 } } },
        { { { 0, 0 }, { 0, 0 }, { 70, 0 }, { 60, 9999 } }, { { 0, 0 }, { 0, 0 }, { 0, 80 } } },
    };
    for (size_t f = 0; f < fixtures.size(); ++f) {
        std::vector<FlowChild> column, row;
        std::vector<CUISize> columnSizes, rowSizes;
        for (const Child& c : fixtures[f]) {
            FlowChild child;
            child.visible = c.visible;
            child.floating = c.floating;
            child.fixedSize = c.fixed;
            child.minSize = c.minimum;
            child.maxSize = c.maximum;
            column.push_back(child);
            // The same object is reused for the row after its copy went into the column, so
            // visibility and floating carry over and only the sizes are swapped.
            child.fixedSize = CUISize(c.fixed.cy, c.fixed.cx);
            child.minSize = CUISize(c.minimum.cy, c.minimum.cx);
            child.maxSize = CUISize(c.maximum.cy, c.maximum.cx);
            row.push_back(child);
            columnSizes.push_back(c.measured);
            rowSizes.push_back(CUISize(c.measured.cy, c.measured.cx));
        }
        TableMeasure columnMeasure(columnSizes), rowMeasure(rowSizes);
        // The two areas mirror each other, 50 by 100 against 100 by 50. Their corners have unequal
        // coordinates, so a mix-up of the axes would show in the positions.
        const FlowResult down = LayoutVertical(Area(CUIRect(5, 8, 55, 108)), column, columnMeasure);
        const FlowResult across = LayoutHorizontal(Area(CUIRect(8, 5, 108, 55)), row, rowMeasure);
        EXPECT_EQ(down.needed, across.needed) << "fixture " << f;
        for (size_t i = 0; i < column.size(); ++i) {
            EXPECT_EQ(down.children[i].slot, across.children[i].slot) << "fixture " << f << " child " << i;
            EXPECT_EQ(Transposed(down.children[i].rect), across.children[i].rect) << "fixture " << f << " child " << i;
        }
        ASSERT_EQ(columnMeasure.offers.size(), rowMeasure.offers.size());
        for (size_t i = 0; i < columnMeasure.offers.size(); ++i) {
            EXPECT_EQ(columnMeasure.offers[i], CUISize(rowMeasure.offers[i].cy, rowMeasure.offers[i].cx));
        }
    }
}

// A column of a fixed child with a bottom padding of 4 and two adjustable children, gaps of 5,
// scrolled 7 to the right: each rule, turned the row's way alone, changes only what it names.
TEST(Flow, each_named_rule_changes_only_its_own_behaviour)
{
    const auto outstanding = [] {
        FlowRules rules = kColumnFlow;
        // The last child normally loses the gaps and paddings again: 33 - 10 - 4 = 19. Counting
        // from the space already placed, it gets 100 - 67 = 33 and the column ends at 100.
        rules.outstanding = OutstandingShrink::ByPlacedSpans;
        return rules;
    }();
    const auto trailing = [] {
        FlowRules rules = kColumnFlow;
        // The first rectangle shrinks from 24 to 20, but the padding is still counted in the flow,
        // so the next child stays at 24 + 5 = 29.
        rules.rectIncludesTrailingPadding = false;
        return rules;
    }();
    const auto unscrolled = [] {
        FlowRules rules = kColumnFlow;
        // Children then start at the area's left edge, 0, instead of at the scrolled origin of -7.
        rules.crossAxisScrolls = false;
        return rules;
    }();
    const struct {
        const char* name;
        FlowRules rules;
        CUIRect rects[3];
        int32_t needed;
    } cases[] = {
        { "column", kColumnFlow, { { -7, 0, 43, 24 }, { -7, 29, 43, 62 }, { -7, 67, 43, 86 } }, 86 },
        { "placed spans", outstanding, { { -7, 0, 43, 24 }, { -7, 29, 43, 62 }, { -7, 67, 43, 100 } }, 100 },
        { "no trailing padding", trailing, { { -7, 0, 43, 20 }, { -7, 29, 43, 62 }, { -7, 67, 43, 86 } }, 86 },
        { "cross axis fixed", unscrolled, { { 0, 0, 50, 24 }, { 0, 29, 50, 62 }, { 0, 67, 50, 86 } }, 86 },
    };
    for (const auto& c : cases) {
        std::vector<FlowChild> children { Fixed(0, 20), FlowChild {}, FlowChild {} };
        children[0].padding.bottom = 4;
        TableMeasure measure({ { 0, 20 }, { 0, 0 }, { 0, 0 } });
        FlowInput input = Area(CUIRect(0, 0, 50, 100), 5);
        input.originX = -7;
        const FlowResult result = LayoutFlow(c.rules, input, children, measure);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(result.children[i].rect, c.rects[i]) << c.name << " child " << i;
        }
        EXPECT_EQ(result.needed, c.needed) << c.name;
    }
}

TEST(FlowLimits, a_minimum_above_the_maximum_ends_at_the_maximum)
{
    // The maximum is applied last: 5 is raised to 10 and then cut to 8.
    EXPECT_EQ(ClampToMinMax(5, 10, 8), 8);
    EXPECT_EQ(ClampToMinMax(-3, 0, 9999), 0);
    EXPECT_EQ(ClampToMinMax(12000, 0, 9999), 9999);
}

// A positive thickness puts the band at the bottom or right edge, a negative one at the top or
// left. Too large a thickness is cut to the rectangle on the vertical axis, whereas on the
// horizontal one the band runs from 10 to 410, past the right edge at 110.
TEST(SeparatorDrag, bands_lie_at_the_edge_the_sign_names)
{
    const CUIRect rect(10, 20, 110, 70);
    EXPECT_EQ(SeparatorBand(rect, 4, FlowAxis::Vertical), CUIRect(10, 66, 110, 70));
    EXPECT_EQ(SeparatorBand(rect, -4, FlowAxis::Vertical), CUIRect(10, 20, 110, 24));
    EXPECT_EQ(SeparatorBand(rect, 400, FlowAxis::Vertical), rect); // limited to the rectangle
    EXPECT_EQ(SeparatorBand(rect, 4, FlowAxis::Horizontal), CUIRect(106, 20, 110, 70));
    EXPECT_EQ(SeparatorBand(rect, -400, FlowAxis::Horizontal), CUIRect(10, 20, 410, 70)); // not limited
}

TEST(SeparatorDrag, steps_move_the_edge_within_the_limits)
{
    const struct {
        int32_t size;
        // Current and previous pointer positions along the drag axis; their difference is the
        // step, so 110 after 98 moves the edge by 12.
        int32_t pointer, last;
        int32_t minimum, maximum;
        bool moved;
        CUIRect rect;
    } cases[] = {
        { 4, 110, 98, 0, 9999, true, CUIRect(0, 0, 10, 112) },  // bottom band dragged down
        { 4, 90, 98, 0, 9999, true, CUIRect(0, 0, 10, 92) },    // and up
        { 4, 90, 80, 0, 9999, false, CUIRect(0, 0, 10, 100) },  // growing while still above the band
        { 4, 120, 130, 0, 9999, false, CUIRect(0, 0, 10, 100) }, // shrinking while still below the edge
        { 4, 50, 98, 60, 9999, true, CUIRect(0, 0, 10, 60) },   // stops at the minimum
        { 4, 130, 98, 0, 110, true, CUIRect(0, 0, 10, 110) },   // stops at the maximum
        { -4, 10, 2, 0, 9999, true, CUIRect(0, 8, 10, 100) },   // top band dragged down shrinks
        { -4, -6, 2, 0, 9999, true, CUIRect(0, -8, 10, 100) },  // and up grows
        { -4, -6, 2, 0, 105, true, CUIRect(0, -5, 10, 100) },   // up to the maximum
        { -4, -6, 2, 0, 100, false, CUIRect(0, 0, 10, 100) },   // already at the maximum
    };
    for (const auto& c : cases) {
        // The step changes the rectangle in place, so each case needs a fresh one.
        CUIRect rect(0, 0, 10, 100);
        // The result tells whether the rectangle changed; false goes with an untouched one. With a
        // negative size the top edge moves and the bottom stays at 100, so a maximum of 105 puts
        // the top at -5.
        EXPECT_EQ(SeparatorDragStep(rect, c.size, FlowAxis::Vertical, c.pointer, c.last, c.minimum, c.maximum), c.moved)
            << c.size << " " << c.pointer;
        EXPECT_EQ(rect, c.rect) << c.size << " " << c.pointer;
    }
    CUIRect atMinimum(0, 0, 10, 60);
    // The pointer moves 8 up, but the height is already at its minimum of 60, so nothing changes
    // and the step reports no move.
    EXPECT_FALSE(SeparatorDragStep(atMinimum, 4, FlowAxis::Vertical, 50, 58, 60, 9999));
    CUIRect row(0, 0, 100, 10);
    EXPECT_TRUE(SeparatorDragStep(row, 4, FlowAxis::Horizontal, 105, 98, 0, 9999));
    EXPECT_EQ(row, CUIRect(0, 0, 107, 10));
}

TEST(Rects, intersections_of_touching_or_empty_rectangles_are_empty)
{
    CUIRect out;
    EXPECT_TRUE(IntersectRects(CUIRect(0, 0, 10, 10), CUIRect(5, 5, 20, 20), out));
    EXPECT_EQ(out, CUIRect(5, 5, 10, 10));
    // Right and bottom edges are exclusive: a rectangle ending at 10 shares no area with one
    // starting at 10.
    EXPECT_FALSE(IntersectRects(CUIRect(0, 0, 10, 10), CUIRect(10, 0, 20, 10), out));
    // The output still held the previous intersection, so this shows that a failed call resets it
    // instead of leaving the old value.
    EXPECT_EQ(out, CUIRect());
    EXPECT_FALSE(IntersectRects(CUIRect(0, 0, 0, 10), CUIRect(-5, -5, 5, 5), out));
}
