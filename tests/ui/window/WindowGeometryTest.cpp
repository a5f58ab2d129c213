#include "ui/window/WindowGeometry.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace SkinUI;

namespace {

const CUIRect kClient { 0, 0, 300, 200 };
const CUIRect kBox4 { 4, 4, 4, 4 };

struct BoxCase {
    int x, y;
    CUIRect box;
    HitArea expected;
};

} // namespace

TEST(WindowHitTest, size_box_codes_follow_the_strict_border_tests)
{
    const BoxCase cases[] = {
        // A zero box never yields a border, not even on the very edges of the client area.
        { 0, 0, CUIRect(), HitArea::Client },
        { 299, 199, CUIRect(), HitArea::Client },
        { 300, 200, CUIRect(), HitArea::Client },
        { 0, 100, CUIRect(), HitArea::Client },
        // Two pixels inside each corner of a box of 4.
        { 2, 2, kBox4, HitArea::TopLeft },
        { 297, 2, kBox4, HitArea::TopRight },
        { 2, 197, kBox4, HitArea::BottomLeft },
        { 297, 197, kBox4, HitArea::BottomRight },
        // The edges between the corners.
        { 150, 3, kBox4, HitArea::Top },
        { 150, 197, kBox4, HitArea::Bottom },
        { 3, 100, kBox4, HitArea::Left },
        { 297, 100, kBox4, HitArea::Right },
        // Left and top are "less than"; right and bottom "greater than", so the pixel at
        // right - 4 (and bottom - 4) is still inside.
        { 4, 100, kBox4, HitArea::Client },
        { 150, 4, kBox4, HitArea::Client },
        { 296, 100, kBox4, HitArea::Client },
        { 150, 196, kBox4, HitArea::Client },
        // Borders of different widths.
        { 9, 100, CUIRect(10, 0, 0, 0), HitArea::Left },
        { 299, 100, CUIRect(10, 0, 0, 0), HitArea::Client },
    };
    for (const BoxCase& c : cases)
        EXPECT_EQ(SizeBoxHitTest(UIPoint { c.x, c.y }, kClient, c.box), c.expected) << c.x << "," << c.y;
}

TEST(WindowHitTest, caption_area_excludes_its_right_and_bottom_edges)
{
    // The installer's caption: insets 0 from both sides, the upper 270 pixels.
    const CUIRect client { 0, 0, 600, 400 };
    const CUIRect caption { 0, 0, 0, 270 };
    EXPECT_TRUE(InCaptionArea(UIPoint { 0, 0 }, client, caption));
    EXPECT_TRUE(InCaptionArea(UIPoint { 599, 269 }, client, caption));
    EXPECT_FALSE(InCaptionArea(UIPoint { 600, 10 }, client, caption)); // x == client right - caption right
    EXPECT_FALSE(InCaptionArea(UIPoint { 10, 270 }, client, caption));
    // Insets from the sides; top and bottom are absolute.
    const CUIRect inset { 20, 30, 50, 60 };
    EXPECT_FALSE(InCaptionArea(UIPoint { 19, 40 }, client, inset));
    EXPECT_TRUE(InCaptionArea(UIPoint { 20, 30 }, client, inset));
    EXPECT_TRUE(InCaptionArea(UIPoint { 549, 59 }, client, inset));
    EXPECT_FALSE(InCaptionArea(UIPoint { 550, 40 }, client, inset));
    EXPECT_FALSE(InCaptionArea(UIPoint { 100, 29 }, client, inset));
}

TEST(WindowHitTest, buttons_options_and_text_controls_keep_the_caption_to_themselves)
{
    EXPECT_FALSE(IsCaptionSurface("ButtonUI"));
    EXPECT_FALSE(IsCaptionSurface("OptionUI"));
    EXPECT_FALSE(IsCaptionSurface("TextUI"));
    EXPECT_FALSE(IsCaptionSurface("textui"));
    EXPECT_TRUE(IsCaptionSurface("VerticalLayoutUI"));
    EXPECT_TRUE(IsCaptionSurface("LabelUI"));
    EXPECT_TRUE(IsCaptionSurface("TextUIx"));
    EXPECT_TRUE(IsCaptionSurface(""));
}

namespace {

// Answers a fixed class for every point of the left half, nothing for the right half.
struct FakeTree {
    const char* leftClass;
    static const char* At(UIPoint point, void* context)
    {
        return point.x < 150 ? static_cast<FakeTree*>(context)->leftClass : nullptr;
    }
};

} // namespace

TEST(WindowHitTest, whole_test_puts_borders_first_and_needs_a_control_for_the_caption)
{
    HitTestInput input;
    input.client = kClient;
    input.sizeBox = kBox4;
    input.caption = CUIRect(0, 0, 0, 100);
    FakeTree layout { "HorizontalLayoutUI" };
    FakeTree text { "TextUI" };

    input.point = UIPoint { 50, 50 };
    EXPECT_EQ(ClassifyWindowPoint(input, FakeTree::At, &layout), HitArea::Caption);
    EXPECT_EQ(ClassifyWindowPoint(input, FakeTree::At, &text), HitArea::Client);
    input.point = UIPoint { 200, 50 }; // no control under the point
    EXPECT_EQ(ClassifyWindowPoint(input, FakeTree::At, &layout), HitArea::Client);
    input.point = UIPoint { 50, 150 }; // below the caption
    EXPECT_EQ(ClassifyWindowPoint(input, FakeTree::At, &layout), HitArea::Client);

    // A border point inside the caption band is a border, unless the window is maximised.
    input.point = UIPoint { 2, 2 };
    EXPECT_EQ(ClassifyWindowPoint(input, FakeTree::At, &layout), HitArea::TopLeft);
    input.maximised = true;
    EXPECT_EQ(ClassifyWindowPoint(input, FakeTree::At, &layout), HitArea::Caption);
}

TEST(WindowPlacement, centres_on_the_reference_and_stays_inside_the_work_area)
{
    const CUIRect work { 0, 0, 1280, 1000 };
    struct Case {
        CUIRect window, reference;
        int x, y;
    } cases[] = {
        // Centred on the work area itself.
        { CUIRect(0, 0, 600, 400), work, 340, 300 },
        // Odd sizes: each half rounds toward zero.
        { CUIRect(0, 0, 601, 401), CUIRect(0, 0, 1281, 1001), 340, 300 },
        // Centred on an owner.
        { CUIRect(0, 0, 100, 100), CUIRect(200, 200, 400, 300), 250, 200 },
        // An owner near the left and top edges: clamped to the work area.
        { CUIRect(0, 0, 300, 300), CUIRect(-50, -80, 50, 20), 0, 0 },
        // Near the right and bottom edges.
        { CUIRect(0, 0, 300, 300), CUIRect(1200, 900, 1300, 1000), 980, 700 },
        // Negative sums round toward zero: (-101 + -1) / 2 = -51.
        { CUIRect(0, 0, 10, 10), CUIRect(-101, -101, -1, -1), 0, 0 },
        // A window wider than the work area keeps its left edge on the work area's.
        { CUIRect(0, 0, 1400, 100), work, 0, 450 },
    };
    for (const Case& c : cases) {
        const UIPoint p = CenteredPosition(c.window, c.reference, work);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    // Rounding toward zero without clamping, in a work area with negative coordinates.
    const UIPoint p = CenteredPosition(CUIRect(0, 0, 11, 11), CUIRect(-101, -101, 0, 0), CUIRect(-500, -500, 500, 500));
    EXPECT_EQ(p.x, -50 - 5);
    EXPECT_EQ(p.y, -55);
}
