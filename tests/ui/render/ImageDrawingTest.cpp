// Image and colour drawing under Wine, checked by reading pixels back from a 32-bit DIB section.
#include "ui/render/ImageDrawing.h"

#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TestSurface.h"
#include "ui/manager/CUIManager.h"
#include "ui/platform/DibSection.h"
#include "ui/platform/ScopedGdi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace SkinUI;

namespace {

using testutil::Colour;
using testutil::kWhite;
using Surface = testutil::TestSurface;

// A premultiplied image whose colour comes from a function of the pixel position, registered in
// the manager under `name`.
UIImageInfo* Register(CUIManager& manager, const char* name, int width, int height,
                      const std::function<uint32_t(int x, int y)>& argb, bool alpha = false)
{
    // Top-down order lets row y start at y * width pixels. Rows of 32-bit pixels need no padding,
    // so the offset below holds for any width.
    const DibSection dib = CreateDibSection(nullptr, width, height, RowOrder::TopDown);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The value is stored exactly as the function returns it. A translucent colour must
            // therefore arrive already premultiplied, because nothing here multiplies it by its
            // alpha.
            const uint32_t c = argb(x, y);
            std::memcpy(dib.pixels + (size_t(y) * size_t(width) + size_t(x)) * 4, &c, 4);
        }
    // The bitmap is not deleted here, since the manager's entry goes on using it for later draws.
    return manager.AddImage(name, dib.bitmap, width, height, alpha);
}

// Blended results may round differently by a step or so, so each channel is compared within a
// tolerance. EXPECT rather than ASSERT lets one call report all three channels.
void ExpectNear(const Colour& got, const Colour& want, int tolerance, const char* where)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(got[i] - want[i]), tolerance) << where << " channel " << i << ": " << got[i] << " vs " << want[i];
}

// All four have alpha 0xFF, so their premultiplied and plain forms are the same and they can go
// straight into Register.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

UIDrawInfo Info(const char* text)
{
    UIDrawInfo info;
    info.imageString = text;
    return info;
}

} // namespace

// Red is x * 10 and blue is y * 20, so no two pixels of the image are alike and a shifted,
// mirrored or scaled copy would be noticed. No corners are set here, so the hole has no frame
// around it and the whole image must still be drawn.
TEST(ImageDrawing, opaque_image_at_its_own_size_is_copied_exactly_even_with_a_hole)
{
    CUIManager manager;
    Register(manager, "cols.png", 20, 10, [](int x, int y) { return 0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(y * 20); });
    Surface surface(40, 30);
    UIDrawInfo info = Info("file='cols.png' hole='true'");
    EXPECT_TRUE(DrawImage(surface.dc(), &manager, CUIRect(5, 5, 25, 15), CUIRect(0, 0, 40, 30), info));
    // ASSERT stops at the first wrong pixel instead of reporting up to 200 of them.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            ASSERT_EQ(surface.At(5 + x, 5 + y), (Colour { x * 10, 0, y * 20 })) << x << "," << y;
    EXPECT_EQ(surface.At(4, 4), kWhite);
    // The attribute string gave no source, so the draw must have filled in the full image size.
    EXPECT_EQ(info.source, CUIRect(0, 0, 20, 10));
}

TEST(ImageDrawing, corners_keep_their_size_and_the_middle_stretches)
{
    CUIManager manager;
    // 30×30: the four 5×5 corners red, green, blue and black; edges grey; middle a horizontal ramp.
    Register(manager, "frame.png", 30, 30, [](int x, int y) -> uint32_t {
        // The image is 30 wide with 5-pixel corners, so the right and bottom bands start at 25 and
        // the middle covers 5 to 24. Its green therefore runs from 0 at x = 5 to 190 at x = 24.
        const bool left = x < 5, right = x >= 25, top = y < 5, bottom = y >= 25;
        if (left && top) return kRed;
        if (right && top) return kGreen;
        if (left && bottom) return kBlue;
        if (right && bottom) return kBlack;
        if (left || right || top || bottom) return 0xFF808080;
        return 0xFF000000u | uint32_t((x - 5) * 10) << 8;
    });
    for (bool hole : { false, true }) {
        // A fresh white surface for each pass keeps the middle drawn without a hole from showing
        // through in the pass with one.
        Surface surface(120, 60);
        UIDrawInfo info = Info(hole ? "file='frame.png' corner='5,5,5,5' hole='true'" : "file='frame.png' corner='5,5,5,5'");
        ASSERT_TRUE(DrawImage(surface.dc(), &manager, CUIRect(10, 10, 110, 50), CUIRect(0, 0, 120, 60), info));
        EXPECT_EQ(surface.At(10, 10), (Colour { 255, 0, 0 }));
        EXPECT_EQ(surface.At(14, 14), (Colour { 255, 0, 0 }));
        // With a hole the middle is left out and the white backdrop remains. Without it, the first
        // pixel is the ramp's start, whose green is 0.
        const Colour middleStart = hole ? kWhite : Colour { 0, 0, 0 }; // the middle starts at 15
        EXPECT_EQ(surface.At(15, 15), middleStart);
        EXPECT_EQ(surface.At(105, 10), (Colour { 0, 255, 0 }));  // top-right corner unscaled
        EXPECT_EQ(surface.At(109, 14), (Colour { 0, 255, 0 }));
        EXPECT_EQ(surface.At(10, 49), (Colour { 0, 0, 255 }));
        EXPECT_EQ(surface.At(109, 49), (Colour { 0, 0, 0 }));
        EXPECT_EQ(surface.At(60, 12), (Colour { 128, 128, 128 })); // top edge stretched along
        EXPECT_EQ(surface.At(12, 30), (Colour { 128, 128, 128 }));
        if (!hole) {
            // The 20-pixel ramp stretched over 90: the far end of the middle shows the ramp's end.
            EXPECT_EQ(surface.At(104, 30), (Colour { 0, 190, 0 }));
            // Surface x = 60 is 45 pixels into the 90-pixel middle, which is column 10 of the
            // 20-pixel ramp, or green 100. The bounds leave room for how the stretch picks its
            // columns.
            EXPECT_GT(surface.At(60, 30)[1], 80);
            EXPECT_LT(surface.At(60, 30)[1], 120);
        }
        // These two pixels lie diagonally just outside the target: its left and top edges are
        // inside, its right and bottom edges are not.
        EXPECT_EQ(surface.At(9, 9), kWhite);
        EXPECT_EQ(surface.At(110, 50), kWhite);
    }
}

TEST(ImageDrawing, x_tiling_repeats_the_middle_and_cuts_the_last_column)
{
    CUIManager manager;
    Register(manager, "tile.png", 7, 4, [](int x, int) { return 0xFF000000u | uint32_t(x * 30) << 16; });
    Surface surface(40, 30);
    UIDrawInfo info = Info("file='tile.png' xtiled='true'");
    ASSERT_TRUE(DrawImage(surface.dc(), &manager, CUIRect(0, 0, 30, 20), CUIRect(0, 0, 40, 30), info));
    // Five columns at 0, 7, 14, 21 and 28, the last 2 pixels wide, each the full 20 pixels high.
    for (int column = 0; column < 5; ++column) {
        // Red 0 marks the first column of a tile, so finding it at each multiple of 7 shows that
        // the tiles keep their width. Reading rows 0 and 19 shows that the 4-pixel height was
        // stretched to 20.
        EXPECT_EQ(surface.At(column * 7, 0)[0], 0) << column;
        EXPECT_EQ(surface.At(column * 7, 19)[0], 0) << column;
        EXPECT_EQ(surface.At(column * 7 + 1, 10)[0], 30) << column;
    }
    // x = 27 is the last column of the fourth tile, image column 6, so its red is 6 * 30 = 180.
    EXPECT_EQ(surface.At(27, 10)[0], 180);
    EXPECT_EQ(surface.At(30, 10), kWhite);
    EXPECT_EQ(surface.At(5, 20), kWhite);
}

TEST(ImageDrawing, dest_offsets_are_cut_to_the_control)
{
    CUIManager manager;
    Register(manager, "red.png", 4, 4, [](int, int) { return kRed; });
    Surface surface(40, 40);
    // The asked rectangle reaches 40 but the control ends at 20, so only 10 to 19 may be painted
    // in each direction.
    UIDrawInfo inside = Info("file='red.png' dest='10,10,40,40'");
    ASSERT_TRUE(DrawImage(surface.dc(), &manager, CUIRect(0, 0, 20, 20), CUIRect(0, 0, 40, 40), inside));
    EXPECT_EQ(surface.At(5, 5), kWhite);
    EXPECT_EQ(surface.At(10, 10), (Colour { 255, 0, 0 }));
    EXPECT_EQ(surface.At(19, 19), (Colour { 255, 0, 0 }));
    EXPECT_EQ(surface.At(20, 20), kWhite); // cut at the control's edge

    Surface other(40, 40);
    UIDrawInfo outside = Info("file='red.png' dest='30,30,40,40'");
    // Cutting 30..40 to a control that ends at 20 leaves nothing. That still counts as success,
    // because the image itself was found.
    EXPECT_TRUE(DrawImage(other.dc(), &manager, CUIRect(0, 0, 20, 20), CUIRect(0, 0, 40, 40), outside));
    EXPECT_EQ(other.At(35, 35), kWhite);
    EXPECT_EQ(other.At(19, 19), kWhite);

    // Outside the paint rectangle nothing is drawn either.
    Surface clipped(40, 40);
    // The control covers 0 to 20 and the paint rectangle starts at 25, so they do not meet.
    UIDrawInfo whole = Info("file='red.png'");
    EXPECT_TRUE(DrawImage(clipped.dc(), &manager, CUIRect(0, 0, 20, 20), CUIRect(25, 25, 40, 40), whole));
    EXPECT_EQ(clipped.At(10, 10), kWhite);
}

TEST(ImageDrawing, source_is_the_whole_image_or_cut_to_it)
{
    CUIManager manager;
    Register(manager, "small.png", 8, 6, [](int, int) { return kBlue; });
    UIDrawInfo whole = Info("file='small.png'");
    EXPECT_TRUE(DrawImage(nullptr, &manager, CUIRect(), CUIRect(), whole)); // parse and load only
    EXPECT_EQ(whole.source, CUIRect(0, 0, 8, 6));
    // Only the far edges exceed the 8×6 image. They are cut to 8 and 6, while the start at 2,1
    // stays as asked.
    UIDrawInfo large = Info("file='small.png' source='2,1,100,100'");
    EXPECT_TRUE(DrawImage(nullptr, &manager, CUIRect(), CUIRect(), large));
    EXPECT_EQ(large.source, CUIRect(2, 1, 8, 6));
}

TEST(ImageDrawing, fade_blends_opaque_images_and_255_copies_them)
{
    CUIManager manager;
    Register(manager, "red.png", 4, 4, [](int, int) { return kRed; });
    Surface half(10, 10), full(10, 10);
    // Fade 128 keeps 127/255 of the white backdrop: green and blue become 127, and red stays at
    // 255 because both layers have it full.
    UIDrawInfo faded = Info("file='red.png' fade='128'");
    UIDrawInfo opaque = Info("file='red.png' fade='255'");
    ASSERT_TRUE(DrawImage(half.dc(), &manager, CUIRect(0, 0, 8, 8), CUIRect(0, 0, 10, 10), faded));
    ASSERT_TRUE(DrawImage(full.dc(), &manager, CUIRect(0, 0, 8, 8), CUIRect(0, 0, 10, 10), opaque));
    ExpectNear(half.At(4, 4), { 255, 127, 127 }, 2, "fade 128");
    // At 255 the comparison is exact, as no rounding from a blend is accepted.
    EXPECT_EQ(full.At(4, 4), (Colour { 255, 0, 0 }));
}

TEST(ImageDrawing, per_pixel_alpha_blends_premultiplied)
{
    CUIManager manager;
    // Red at alpha 128, premultiplied: 0x80800000.
    Register(manager, "glass.png", 2, 2, [](int, int) { return 0x80800000u; }, true);
    Surface surface(10, 10);
    UIDrawInfo info = Info("file='glass.png'");
    ASSERT_TRUE(DrawImage(surface.dc(), &manager, CUIRect(0, 0, 10, 10), CUIRect(0, 0, 10, 10), info));
    // Red is 128 from the source plus 127 left of the white, giving 255. Green and blue get only
    // the 127. Multiplying the source by its alpha a second time would leave red near 191.
    ExpectNear(surface.At(5, 5), { 255, 127, 127 }, 2, "alpha 128");
}

// The order of calls matters. The image is registered only after the first failed draw, so the
// second failure shows that the miss is remembered for this info rather than looked up again.
TEST(ImageDrawing, missing_images_fail_once_and_for_good)
{
    CUIManager manager;
    Surface surface(10, 10);
    UIDrawInfo info = Info("file='later.png'");
    EXPECT_TRUE(DrawImage(surface.dc(), nullptr, CUIRect(0, 0, 4, 4), CUIRect(0, 0, 4, 4), info)); // no manager
    EXPECT_FALSE(DrawImage(surface.dc(), &manager, CUIRect(0, 0, 4, 4), CUIRect(0, 0, 4, 4), info));
    Register(manager, "later.png", 2, 2, [](int, int) { return kRed; });
    EXPECT_FALSE(DrawImage(surface.dc(), &manager, CUIRect(0, 0, 4, 4), CUIRect(0, 0, 4, 4), info));
    // An info that names no image is reported as a failure, unlike the call without a manager
    // above.
    UIDrawInfo empty;
    EXPECT_FALSE(DrawImage(surface.dc(), &manager, CUIRect(0, 0, 4, 4), CUIRect(0, 0, 4, 4), empty));
}

TEST(ImageDrawing, an_image_name_keeps_its_first_mask)
{
    testutil::ScratchFolder folder;
    // The resource settings are made through static calls, not on one manager, and must be in
    // place before the first draw loads m.png.
    CUIManager::SetResourcePath(folder.Ansi().c_str());
    CUIManager::SetResourceZipFile("", true);
    ASSERT_TRUE(testutil::WriteBytes(folder.NativeChild("m.png"),
                                     testutil::ReadBytes(std::string(POS_TEST_DATA) + "/opaque.png")));
    CUIManager manager;
    UIDrawInfo masked = Info("file='m.png' mask='#FFFF00FF'");
    UIDrawInfo plain = Info("file='m.png'");
    // The masked request has to come first, since the first load of a name decides the mask that
    // later requests share.
    ASSERT_TRUE(DrawImage(nullptr, &manager, CUIRect(), CUIRect(), masked));
    ASSERT_TRUE(DrawImage(nullptr, &manager, CUIRect(), CUIRect(), plain));
    // Both infos point to the same record. That is why the plain one shows an alpha flag and a
    // mask that its own string never asked for.
    EXPECT_EQ(masked.image, plain.image);
    EXPECT_TRUE(plain.image->alpha);
    EXPECT_EQ(plain.image->mask, 0xFFFF00FFu);
}

TEST(ImageDrawing, colours_fill_opaque_blended_or_not_at_all)
{
    Surface surface(30, 10);
    DrawColor(surface.dc(), CUIRect(0, 0, 10, 10), 0xFF336699);
    DrawColor(surface.dc(), CUIRect(10, 0, 20, 10), 0x80FF0000); // half-transparent red over white
    // With alpha 0 the colour part must have no effect, so the last third stays white even though
    // red is given.
    DrawColor(surface.dc(), CUIRect(20, 0, 30, 10), 0x00FF0000);
    EXPECT_EQ(surface.At(5, 5), (Colour { 0x33, 0x66, 0x99 }));
    ExpectNear(surface.At(15, 5), { 255, 127, 127 }, 2, "alpha 0x80");
    EXPECT_EQ(surface.At(25, 5), kWhite);
}

TEST(ImageDrawing, gradients_run_between_the_colours_at_their_average_opacity)
{
    Surface surface(100, 20);
    // As the reads below show, passing false runs the first colour to the second from left to
    // right.
    DrawGradient(surface.dc(), CUIRect(0, 0, 100, 10), kBlack, 0xFFFFFFFF, false, 32);
    ExpectNear(surface.At(0, 5), { 0, 0, 0 }, 6, "left");
    ExpectNear(surface.At(99, 5), { 255, 255, 255 }, 6, "right");
    ExpectNear(surface.At(50, 5), { 128, 128, 128 }, 8, "middle");
    // Alpha 0xFF and 0x00 average to 127.
    DrawGradient(surface.dc(), CUIRect(0, 10, 100, 20), 0xFFFF0000, 0x00FF0000, false, 0);
    // Both ends are the same red, so only the opacity counts. At 127 the white keeps 128/255 of
    // its strength in green and blue.
    ExpectNear(surface.At(50, 15), { 255, 128, 128 }, 2, "opacity 127");
    DrawGradient(surface.dc(), CUIRect(0, 0, 100, 20), 0x00000000, 0x00000000, true, 0); // opacity 0
    // This pixel was already white from the first gradient, so it shows that a draw at opacity 0
    // leaves earlier content alone.
    ExpectNear(surface.At(99, 5), { 255, 255, 255 }, 6, "untouched");
}

TEST(ImageDrawing, soft_alpha_blend_mixes_like_the_platform_for_opaque_sources)
{
    Surface source(4, 4), target(4, 4);
    DrawColor(source.dc(), CUIRect(0, 0, 4, 4), 0xFF0000FF);
    // The alpha format is 0, so the source's own alpha plays no part and only the constant 128
    // weighs the blend. Over white, blue is 128 + 127 = 255, while red and green keep 127.
    const BLENDFUNCTION half { AC_SRC_OVER, 0, 128, 0 };
    ASSERT_TRUE(SoftAlphaBlend(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 4, 4, half));
    ExpectNear(target.At(2, 2), { 127, 127, 255 }, 2, "soft blend");
}

TEST(ImageDrawing, soft_alpha_blend_takes_premultiplied_sources_like_the_platform)
{
    // Half-transparent red stored premultiplied (red 128 at alpha 128) over white, at full and at
    // half fade: the platform's blend and the software one must agree.
    for (const BYTE fade : { BYTE(255), BYTE(128) }) {
        Surface source(4, 4), soft(4, 4), platform(4, 4);
        // The raw bytes go in as blue, green, red, alpha. Premultiplied data needs each colour to
        // be no greater than its alpha, and 128 at alpha 128 is the brightest red allowed.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                source.SetRaw(x, y, 0, 0, 128, 128);
        // The fade scales the source's colour and alpha together. At 128, both fall from 128 to
        // about 64, so white keeps about 191 and the result is near 255, 191, 191.
        const BLENDFUNCTION blend { AC_SRC_OVER, 0, fade, AC_SRC_ALPHA };
        ASSERT_TRUE(SoftAlphaBlend(soft.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 4, 4, blend));
        ASSERT_TRUE(::AlphaBlend(platform.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 4, 4, blend));
        // The platform's own result is the reference here, so the test asks for agreement within 2
        // and not for fixed numbers.
        const Colour expected = platform.At(2, 2);
        ExpectNear(soft.At(2, 2), expected, 2, fade == 255 ? "full fade" : "half fade");
    }
    // At full fade the result is white less half its green and blue: 255, 127, 127.
    Surface source(1, 1), target(1, 1);
    source.SetRaw(0, 0, 0, 0, 128, 128);
    ASSERT_TRUE(SoftAlphaBlend(target.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 1, 1, { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA }));
    ExpectNear(target.At(0, 0), { 255, 127, 127 }, 1, "premultiplied red over white");
}

TEST(ImageDrawing, y_tiling_and_tiling_both_ways)
{
    CUIManager manager;
    // 6×5: the colour tells the pixel's own position.
    Register(manager, "grid.png", 6, 5, [](int x, int y) { return 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 50) << 8; });
    // The expected values follow from the remainders of the tile size. With both tilings, pixel
    // 7,6 is 7 mod 6 = 1 and 6 mod 5 = 1, giving red 40 and green 50. With y tiling alone, x = 29
    // is stretched column 29 / 5 = 5 and y = 19 is row 4, giving 200 and 200.
    const struct {
        const char* attributes;
        int x, y;          // a surface pixel
        int red, green;    // the image pixel it must show
    } cases[] = {
        // ytiled: rows of 5 from the top, each stretched across 30 (6 → 30: every 5th pixel).
        { "file='grid.png' ytiled='true'", 0, 0, 0, 0 },
        { "file='grid.png' ytiled='true'", 0, 6, 0, 50 },
        { "file='grid.png' ytiled='true'", 0, 11, 0, 50 },
        { "file='grid.png' ytiled='true'", 29, 19, 200, 200 },
        // both: unscaled tiles, the last column and row cut.
        { "file='grid.png' xtiled='true' ytiled='true'", 7, 6, 40, 50 },
        { "file='grid.png' xtiled='true' ytiled='true'", 29, 19, 200, 200 },
        { "file='grid.png' xtiled='true' ytiled='true'", 24, 15, 0, 0 },
    };
    for (const auto& c : cases) {
        // Each case gets its own surface, so a pixel left by an earlier tiling mode cannot satisfy
        // a later check.
        Surface surface(40, 30);
        UIDrawInfo info = Info(c.attributes);
        ASSERT_TRUE(DrawImage(surface.dc(), &manager, CUIRect(0, 0, 30, 20), CUIRect(0, 0, 40, 30), info));
        EXPECT_EQ(surface.At(c.x, c.y), (Colour { c.red, c.green, 0 })) << c.attributes << " at " << c.x << "," << c.y;
        // x = 30 and y = 20 are the first column and row past the control, where a tile that was
        // not held to the edge would show.
        EXPECT_EQ(surface.At(30, 10), kWhite) << c.attributes;
        EXPECT_EQ(surface.At(10, 20), kWhite) << c.attributes;
    }
}
