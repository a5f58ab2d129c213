/*
 * Checks that pictures of several formats become one plain kind of bottom-up 24-bit BMP, and that
 * unreadable input is refused with a reason. A 3 by 2 picture is encoded in each format,
 * converted, and then compared by header field and by pixel. PixelAt reads the result straight
 * from its bytes, so the pixel checks do not depend on the library that decoded the input. Further
 * tests convert an output again and feed in damaged files.
 */
#include "tools/pack/BackgroundPicture.h"

#include "common/ByteOrder.h"
#include "package/BackgroundLayout.h"
#include "tests/tools/pack/PictureFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testpictures::Rgba;

namespace {

constexpr int kWidth = 3; // three bytes a pixel: rows need padding
constexpr int kHeight = 2;

// Top row red, green, blue; bottom row opaque white, half-transparent black, transparent black.
const std::vector<Rgba> kPixels = {
    { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 },
    { 255, 255, 255, 255 }, { 0, 0, 0, 128 }, { 0, 0, 0, 0 },
};

// The pixel at column x of row y counted from the top, in a bottom-up 24-bit BMP.
Rgba PixelAt(const std::vector<uint8_t>& bmp, int x, int y)
{
    // Takes the height as positive, which holds for rows stored bottom up; the test checks that
    // field before it calls this.
    const int height = int(bytes::ReadLE32(bmp.data() + 22));
    // Rows are rounded up to a multiple of four bytes: 3 pixels take 9 bytes, and (9 + 3) / 4 * 4
    // = 12.
    const size_t stride = (size_t(bytes::ReadLE32(bmp.data() + 18)) * 3 + 3) / 4 * 4;
    // The last row is stored first. With height 2, row 0 starts 12 bytes into the pixel data and
    // row 1 at its beginning.
    const uint8_t* p = bmp.data() + bytes::ReadLE32(bmp.data() + 10) + size_t(height - 1 - y) * stride + size_t(x) * 3;
    // BMP stores blue, green, red; the alpha is filled in, as 24-bit pixels have none.
    return { p[2], p[1], p[0], 255 };
}

} // namespace

TEST(BackgroundPicture, every_readable_picture_becomes_the_24_bit_bmp_the_installer_shows)
{
    // What a pixel under transparency shows: the white matte where the picture has alpha, the
    // colour itself where the format has none.
    const Rgba halfOverWhite { 127, 127, 127, 255 };
    const Rgba white { 255, 255, 255, 255 };
    const Rgba black { 0, 0, 0, 255 };
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        // Expected colours of the last two pixels in the bottom row. Black at alpha 128 over white
        // leaves 255 * 127 / 255 = 127 in each channel.
        Rgba half, clear;
        // Largest allowed sum of the three channel differences for one pixel.
        int tolerance; // JPEG is lossy
    } cases[] = {
        { "32-bit BMP, 124-byte header", testpictures::Bmp32V5(kWidth, kHeight, kPixels), halfOverWhite, white, 0 },
        { "PNG with transparency", testpictures::Png(kWidth, kHeight, kPixels), halfOverWhite, white, 0 },
        { "8-bit BMP, rows top down", testpictures::Bmp8TopDown(kWidth, kHeight, kPixels), black, black, 0 },
        { "JPEG", testpictures::Jpeg(kWidth, kHeight, kPixels), black, black, 24 },
    };
    for (const auto& c : cases) {
        // An encoder that produced nothing would otherwise look like a fault of the conversion.
        ASSERT_FALSE(c.file.empty()) << c.what;
        std::vector<uint8_t> bmp;
        std::string problem;
        ASSERT_TRUE(pack::MakeBackgroundBmp(c.file, bmp, problem)) << c.what << ": " << problem;
        package::BackgroundLayout layout;
        ASSERT_TRUE(package::ReadBackgroundLayout(bmp.data(), int32_t(bmp.size()), layout)) << c.what;
        EXPECT_EQ(bytes::ReadLE32(bmp.data() + 14), 40u) << c.what;          // info header size
        EXPECT_EQ(bytes::ReadLE32(bmp.data() + 18), uint32_t(kWidth)) << c.what;
        EXPECT_EQ(bytes::ReadLE32(bmp.data() + 22), uint32_t(kHeight)) << c.what; // bottom-up
        EXPECT_EQ(bmp[28] | (bmp[29] << 8), 24) << c.what;
        EXPECT_EQ(bytes::ReadLE32(bmp.data() + 30), 0u) << c.what;           // uncompressed
        // 54 + 2 * 12 = 78 bytes: the two headers and the padded rows, with no colour table and
        // nothing after them.
        EXPECT_EQ(bmp.size(), 54u + 12u * kHeight) << c.what;                // rows padded to 12 bytes
        const Rgba expected[kHeight][kWidth] = { { kPixels[0], kPixels[1], kPixels[2] }, { white, c.half, c.clear } };
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgba got = PixelAt(bmp, x, y);
                const Rgba want = expected[y][x];
                EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), c.tolerance)
                    << c.what << " at " << x << "," << y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
            }
        }
    }
}

TEST(BackgroundPicture, a_bmp_already_in_the_installers_form_is_packed_as_it_is)
{
    std::vector<uint8_t> first, second;
    std::string problem;
    ASSERT_TRUE(pack::MakeBackgroundBmp(testpictures::Png(kWidth, kHeight, kPixels), first, problem)) << problem;
    // The first result is the input of the second call, and the whole files are compared, headers
    // included.
    ASSERT_TRUE(pack::MakeBackgroundBmp(first, second, problem)) << problem;
    EXPECT_EQ(first, second);
}

TEST(BackgroundPicture, what_the_image_library_cannot_read_is_refused_with_its_reason)
{
    std::vector<uint8_t> png = testpictures::Png(kWidth, kHeight, kPixels);
    // The PNG signature survives the cut, so the refusal must come from reading the contents.
    png.resize(png.size() / 2);
    std::vector<uint8_t> fakeBmp = { 'B', 'M' };
    // Fills the header fields after the signature with 0x30 as well, so that the sizes and offsets
    // in them make no sense.
    fakeBmp.resize(2000, 0x30);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        { "empty file", {} },
        { "text", { 'h', 'e', 'l', 'l', 'o' } },
        { "PNG cut in half", png },
        { "BMP signature over nonsense", fakeBmp },
    };
    for (const auto& c : cases) {
        // Starts with a byte in it, so the last check proves that a failure empties the output
        // instead of leaving it untouched.
        std::vector<uint8_t> bmp { 1 };
        std::string problem;
        EXPECT_FALSE(pack::MakeBackgroundBmp(c.file, bmp, problem)) << c.what;
        EXPECT_EQ(problem.rfind("is not a picture that can be read (PNG, JPEG or BMP): ", 0), 0u) << c.what << ": " << problem;
        // Longer than the fixed prefix means that a reason was added after it.
        EXPECT_GT(problem.size(), std::string("is not a picture that can be read (PNG, JPEG or BMP): ").size()) << c.what;
        EXPECT_TRUE(bmp.empty()) << c.what;
    }
}
