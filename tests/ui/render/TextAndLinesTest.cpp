// Plain text, outlines and clip regions under Wine, read back from a 32-bit surface.
#include "ui/manager/CUIManager.h"
#include "ui/render/ImageDrawing.h"
#include "ui/render/LineDrawing.h"
#include "ui/render/TextDrawing.h"
#include "ui/render/UIClip.h"
#include "ui/render/WindowCapture.h"

#include "tests/util/TestSurface.h"

#include <gtest/gtest.h>

using namespace SkinUI;
using testutil::Colour;
using testutil::kWhite;
using testutil::TestSurface;

namespace {

// Measures through the drawing call itself. With CalcRect, DrawPlainText changes the rectangle it
// is given, so the 1000 pixels of width that go in come back as the width of the text. A font of
// -1 means the default font.
int MeasuredWidth(CUIManager& manager, const char* text, int font = -1)
{
    TestSurface surface(10, 10);
    CUIRect rect(0, 0, 1000, 100);
    DrawPlainText(surface.dc(), &manager, rect, text, 0xFF000000, font, TextStyle::CalcRect | TextStyle::SingleLine);
    // A surface of 10 by 10 is enough here, because its one use is to prove that nothing was
    // painted.
    EXPECT_EQ(surface.PaintedAll(), 0); // measuring draws nothing
    return rect.GetWidth();
}

} // namespace

TEST(PlainText, draws_in_its_colour_inside_the_rectangle)
{
    CUIManager manager;
    TestSurface surface(120, 40);
    CUIRect rect(10, 10, 110, 30);
    DrawPlainText(surface.dc(), &manager, rect, "Install", 0xFFFF0000, -1, TextStyle::SingleLine | TextStyle::VCenter);
    // The threshold is loose because the number of painted pixels depends on the font that is
    // installed.
    EXPECT_GT(surface.Painted(10, 10, 110, 30), 10);
    EXPECT_EQ(surface.Painted(0, 0, 120, 10), 0);
    bool reddish = false;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 110; ++x) {
            const Colour c = surface.At(x, y);
            if (c != kWhite) {
                // Smoothed edges blend with white, so a single strongly red pixel is enough. One
                // of 255, 100, 100 counts; one of 255, 200, 200 does not, as 255 is not above 260.
                reddish = reddish || (c[0] > c[1] + 60 && c[0] > c[2] + 60);
                EXPECT_GE(c[0], c[1]) << x << "," << y; // nothing but red (and its blends with white)
            }
        }
    EXPECT_TRUE(reddish);
    TestSurface untouched(10, 10);
    CUIRect any(0, 0, 10, 10);
    // A null manager and a null text both make the call draw nothing. They share a surface, so one
    // check at the end covers both.
    DrawPlainText(untouched.dc(), nullptr, any, "x", 0xFF000000, -1, 0);
    DrawPlainText(untouched.dc(), &manager, any, nullptr, 0xFF000000, -1, 0);
    EXPECT_EQ(untouched.PaintedAll(), 0);
}

TEST(PlainText, ampersands_are_shown_and_tokens_expanded)
{
    CUIManager manager;
    const int one = MeasuredWidth(manager, "&");
    ASSERT_GT(one, 0);
    EXPECT_EQ(MeasuredWidth(manager, "&&"), 2 * one); // no prefix processing
    // The string is added by a static call, not through this manager, yet text drawn with the
    // manager resolves %{5} to it. Equal widths stand in for equal text.
    CUIManager::AddMultiLanguageString(5, "WWWW");
    EXPECT_EQ(MeasuredWidth(manager, "%{5}"), MeasuredWidth(manager, "WWWW"));
    // A bigger font measures wider.
    manager.AddFont(1, "Tahoma", 30, true, false, false);
    EXPECT_GT(MeasuredWidth(manager, "WWWW", 1), MeasuredWidth(manager, "WWWW"));
    EXPECT_EQ(MeasuredWidth(manager, "WWWW", 77), MeasuredWidth(manager, "WWWW")); // unknown: default font
}

TEST(Outlines, rectangles_are_drawn_inside_and_unfilled)
{
    TestSurface surface(20, 20);
    // The right and bottom edges are exclusive. Two pixels of thickness from 2 to 12 cover columns
    // and rows 2, 3, 10 and 11, leaving 4 to 9 white.
    DrawRect(surface.dc(), CUIRect(2, 2, 12, 12), 2, 0xFF0000FF);
    const Colour blue { 0, 0, 255 };
    EXPECT_EQ(surface.At(2, 2), blue);
    EXPECT_EQ(surface.At(3, 3), blue);
    EXPECT_EQ(surface.At(11, 11), blue);
    EXPECT_EQ(surface.At(10, 10), blue);
    EXPECT_EQ(surface.At(7, 7), kWhite);  // not filled
    EXPECT_EQ(surface.At(12, 12), kWhite); // inside the rectangle only
    EXPECT_EQ(surface.At(1, 1), kWhite);
}

TEST(Outlines, lines_and_rounded_rectangles)
{
    TestSurface surface(40, 40);
    // For a line the rectangle holds the two end points, so a height of zero is valid: this one
    // runs along row 5.
    DrawLine(surface.dc(), CUIRect(0, 5, 30, 5), 1, 0xFF00FF00);
    EXPECT_EQ(surface.At(15, 5), (Colour { 0, 255, 0 }));
    EXPECT_EQ(surface.At(15, 6), kWhite);
    DrawRoundRect(surface.dc(), CUIRect(5, 10, 35, 38), 1, 16, 16, 0xFFFF0000);
    EXPECT_EQ(surface.At(5, 10), kWhite); // the corner is rounded off
    // Points halfway along the top and left edges are clear of the rounding: x 20 lies between 5
    // and 35, y 24 between 10 and 38.
    EXPECT_EQ(surface.At(20, 10), (Colour { 255, 0, 0 }));
    EXPECT_EQ(surface.At(5, 24), (Colour { 255, 0, 0 }));
    EXPECT_EQ(surface.At(20, 24), kWhite);
}

TEST(Clipping, inner_and_outer_clips_and_restoring)
{
    TestSurface surface(20, 20);
    {
        // The block sets the lifetime of the clip. Its destructor gives the surface its earlier
        // clipping back, which the drawing after the block relies on.
        UIClip clip;
        UIClip::ClipToRect(clip, surface.dc(), CUIRect(5, 5, 10, 10));
        DrawColor(surface.dc(), CUIRect(0, 0, 20, 20), 0xFF000000);
        // The fill covers all 400 pixels, but just the 5 by 5 inside the clip are painted.
        EXPECT_EQ(surface.Painted(0, 0, 20, 20), 25);
        // The outer clip is the one in force before ClipToRect, so the next square reaches the
        // corner at 0, 0. After the switch back, the square at 18, 18 is cut away again.
        clip.UseOuterClip();
        DrawColor(surface.dc(), CUIRect(0, 0, 2, 2), 0xFF000000);
        clip.UseInnerClip();
        DrawColor(surface.dc(), CUIRect(18, 18, 20, 20), 0xFF000000);
    }
    EXPECT_EQ(surface.Painted(0, 0, 2, 2), 4);
    EXPECT_EQ(surface.Painted(18, 18, 20, 20), 0);
    DrawColor(surface.dc(), CUIRect(15, 15, 20, 20), 0xFF000000); // the clip is gone
    EXPECT_EQ(surface.Painted(15, 15, 20, 20), 25);
}

TEST(Clipping, rounded_clip_leaves_the_corners_out)
{
    TestSurface surface(30, 30);
    {
        UIClip clip;
        UIClip::ClipToRoundRect(clip, surface.dc(), CUIRect(0, 0, 30, 30), CUIRect(0, 0, 29, 29), 12, 12);
        DrawColor(surface.dc(), CUIRect(0, 0, 30, 30), 0xFF000000);
    }
    // The corner pixels lie outside the curve, while the middle of the top row and row 27, near
    // the bottom, lie inside it.
    EXPECT_EQ(surface.At(0, 0), kWhite);
    EXPECT_EQ(surface.At(29, 29), kWhite);
    EXPECT_EQ(surface.At(15, 15), (Colour { 0, 0, 0 }));
    EXPECT_EQ(surface.At(15, 0), (Colour { 0, 0, 0 }));
    EXPECT_EQ(surface.At(15, 27), (Colour { 0, 0, 0 }));
}

TEST(Clipping, a_nested_clip_stays_inside_the_one_before_and_gives_it_back_exactly)
{
    TestSurface surface(30, 30);
    {
        UIClip rounded;
        UIClip::ClipToRoundRect(rounded, surface.dc(), CUIRect(0, 0, 30, 30), CUIRect(0, 0, 29, 29), 12, 12);
        {
            // Wider than the rounded clip: its inner clip is still cut to it, also after the
            // outer clip was switched in and out again.
            UIClip wide;
            // What remains is the overlap of both clips: rows 0 to 14, still without the rounded
            // top corners.
            UIClip::ClipToRect(wide, surface.dc(), CUIRect(0, 0, 30, 15));
            wide.UseOuterClip();
            wide.UseInnerClip();
            DrawColor(surface.dc(), CUIRect(0, 0, 30, 30), 0xFF0000FF);
        }
        EXPECT_EQ(surface.At(0, 0), kWhite); // the rounded corner
        EXPECT_EQ(surface.At(15, 5), (Colour { 0, 0, 255 }));
        EXPECT_EQ(surface.At(15, 20), kWhite);
        // The rounded region is back, not its bounding box.
        DrawColor(surface.dc(), CUIRect(0, 15, 30, 30), 0xFF000000);
        // The fill just before covered the lower half. This corner would be black if a plain
        // rectangle had been restored.
        EXPECT_EQ(surface.At(29, 29), kWhite);
        EXPECT_EQ(surface.At(15, 20), (Colour { 0, 0, 0 }));
    }
    DrawColor(surface.dc(), CUIRect(0, 0, 30, 30), 0xFFFF0000); // no clip is left behind
    EXPECT_EQ(surface.At(0, 0), (Colour { 255, 0, 0 }));
    EXPECT_EQ(surface.At(29, 29), (Colour { 255, 0, 0 }));
}

TEST(WindowCapture, copies_the_rectangle_of_the_source_and_blends_the_colour_over_it)
{
    TestSurface source(80, 60);
    DrawColor(source.dc(), CUIRect(10, 10, 20, 20), 0xFF0000FF);
    // A null source and a rectangle without width each give no bitmap instead of an empty one.
    EXPECT_EQ(CaptureSurface(nullptr, CUIRect(0, 0, 10, 10), 0), nullptr);
    EXPECT_EQ(CaptureSurface(source.dc(), CUIRect(0, 0, 0, 10), 0), nullptr);

    // The rectangle is 20 by 10: its left half is the blue square and its right half is white. A
    // colour of 0 leaves the copy untinted.
    HBITMAP plain = CaptureSurface(source.dc(), CUIRect(10, 10, 30, 20), 0);
    HBITMAP tinted = CaptureSurface(source.dc(), CUIRect(10, 10, 30, 20), 0xFF00FF00);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(tinted, nullptr);
    DIBSECTION section {};
    // GetObject returns the full DIBSECTION size just for a DIB section; another bitmap yields the
    // smaller BITMAP. The check therefore also guarantees that bmBits can be read.
    ASSERT_EQ(::GetObjectA(plain, sizeof section, &section), int(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, 20);
    EXPECT_EQ(section.dsBm.bmHeight, 10);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    // Rows are bottom-up: the last row in memory is the top row of the rectangle.
    const uint8_t* top = static_cast<const uint8_t*>(section.dsBm.bmBits) + 9 * 20 * 4;
    // Bytes lie in the order blue, green, red. Row 9 starts at 9 * 20 * 4 = 720, and pixel 15 of
    // it comes from x 25 of the source, past the square.
    EXPECT_EQ(top[0], 255); // blue from the source at its 10, 10
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(top[15 * 4 + 2], 255); // white beyond the blue square
    ASSERT_EQ(::GetObjectA(tinted, sizeof section, &section), int(sizeof section));
    // The opaque tint makes all pixels alike, so the first one in memory will do, although it
    // belongs to the bottom row.
    const uint8_t* pixel = static_cast<const uint8_t*>(section.dsBm.bmBits);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    ::DeleteObject(plain);
    ::DeleteObject(tinted);
}
