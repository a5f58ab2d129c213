// Pictures on a denser monitor: drawn from a copy resampled for the density (or the skin's own
// larger entry), with the skin's rectangles scaled; checked by pixels in a memory DIB under Wine.
#include "ui/render/ScaledImage.h"

#include "tests/util/ScratchFolder.h"
#include "tests/util/TestSurface.h"
#include "ui/manager/CUIManager.h"
#include "ui/platform/DibSection.h"
#include "ui/render/ImageDrawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

using namespace SkinUI;

namespace {

using testutil::Colour;
using testutil::kWhite;
using Surface = testutil::TestSurface;

// An opaque picture registered as a bitmap, one 0xAARRGGBB colour per pixel, row after row.
void Register(CUIManager& manager, const char* name, int width, int height, const std::vector<uint32_t>& colours)
{
    const DibSection dib = CreateDibSection(nullptr, width, height, RowOrder::TopDown);
    std::memcpy(dib.pixels, colours.data(), colours.size() * 4);
    manager.AddImage(name, dib.bitmap, width, height, false);
}

// A 24-bit BMP file of one colour (red, green, blue).
void WriteBmp(const std::string& path, int width, int height, Colour colour)
{
    const int row = (width * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + uint32_t(row * height);
    std::vector<uint8_t> bytes(size, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bytes[54 + size_t(y * row + x * 3)];
            p[0] = uint8_t(colour[2]);
            p[1] = uint8_t(colour[1]);
            p[2] = uint8_t(colour[0]);
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(size));
}

bool Draw(CUIManager& manager, Surface& surface, const CUIRect& item, const char* image)
{
    UIDrawInfo info;
    info.imageString = image;
    return DrawImage(surface.dc(), &manager, item, item, info);
}

constexpr Colour kRed { 255, 0, 0 }, kBlue { 0, 0, 255 }, kGreen { 0, 255, 0 };

} // namespace

TEST(ScaledImage, a_denser_monitor_draws_a_smoothed_copy_at_scaled_offsets)
{
    // Red beside blue: at 96 dots per inch copied as it is; at 144 stretched over three pixels with
    // a blend between them, not a doubled red or blue.
    CUIManager manager;
    Register(manager, "pair.png", 2, 1, { 0xFFFF0000, 0xFF0000FF });
    Surface base(4, 1);
    ASSERT_TRUE(Draw(manager, base, CUIRect(0, 0, 2, 1), "pair.png"));
    EXPECT_EQ(base.At(0, 0), kRed);
    EXPECT_EQ(base.At(1, 0), kBlue);

    manager.SetDpi(144);
    Surface dense(4, 1);
    ASSERT_TRUE(Draw(manager, dense, CUIRect(0, 0, 3, 1), "pair.png"));
    EXPECT_EQ(dense.At(0, 0), kRed);
    EXPECT_EQ(dense.At(2, 0), kBlue);
    const Colour middle = dense.At(1, 0);
    EXPECT_GT(middle[0], 60);
    EXPECT_GT(middle[2], 60);

    // Destination offsets are skin lengths: 1 to 3 at 96 become 2 to 5 (the control ends at 4).
    Surface offset(6, 1);
    ASSERT_TRUE(Draw(manager, offset, CUIRect(0, 0, 4, 1), "file='pair.png' dest='1,0,3,1'"));
    EXPECT_EQ(offset.At(1, 0), kWhite);
    EXPECT_NE(offset.At(2, 0), kWhite);
    EXPECT_NE(offset.At(3, 0), kWhite);
    EXPECT_EQ(offset.At(4, 0), kWhite);

    // Tiles take the scaled size of the picture (three pixels), so the pattern repeats every three.
    Surface tiled(6, 1);
    ASSERT_TRUE(Draw(manager, tiled, CUIRect(0, 0, 6, 1), "file='pair.png' xtiled='true'"));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(tiled.At(x, 0), tiled.At(x + 3, 0)) << x;
}

TEST(ScaledImage, the_skins_entry_for_the_density_is_drawn_when_it_has_the_scaled_size)
{
    const testutil::ScratchFolder folder;
    WriteBmp(folder.NativeChild("dot.bmp"), 2, 2, kRed);
    WriteBmp(folder.NativeChild("dot@150.bmp"), 3, 3, kGreen); // 150 %: the scaled size
    WriteBmp(folder.NativeChild("dot@125.bmp"), 2, 2, kGreen); // 125 % would be 3x3: not taken
    CUIManager::SetResourcePath(folder.Ansi().c_str());
    CUIManager::SetResourceZipFile("", true);

    struct Case {
        int dpi;
        int size;
        Colour colour;
    } cases[] = { { 96, 2, kRed }, { 144, 3, kGreen }, { 120, 3, kRed } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        CUIManager manager;
        manager.SetDpi(c.dpi);
        Surface surface(4, 4);
        ASSERT_TRUE(Draw(manager, surface, CUIRect(0, 0, c.size, c.size), "dot.bmp"));
        EXPECT_EQ(surface.At(0, 0), c.colour);
        EXPECT_EQ(surface.At(c.size - 1, c.size - 1), c.colour);
        EXPECT_EQ(surface.At(c.size, c.size), kWhite);
        // Moved to a monitor of another density, the picture follows it.
        manager.SetDpi(c.dpi == 144 ? 120 : 144);
        Surface moved(4, 4);
        ASSERT_TRUE(Draw(manager, moved, CUIRect(0, 0, 3, 3), "dot.bmp"));
        EXPECT_EQ(moved.At(1, 1), c.dpi == 144 ? kRed : kGreen);
    }
}

TEST(ScaledImage, density_entries_are_named_with_the_percentage_before_the_extension)
{
    struct Case {
        const char* name;
        int dpi;
        const char* variant;
    } cases[] = {
        { "button.png", 144, "button@150.png" }, { "img/bar", 144, "img/bar@150" },
        { "skin.v2\\bar", 192, "skin.v2\\bar@200" }, { "a.b.png", 120, "a.b@125.png" },
        { "button.png", 96, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DensityVariantName(c.name, DpiScale(c.dpi)), c.variant) << c.name << " at " << c.dpi;
}
