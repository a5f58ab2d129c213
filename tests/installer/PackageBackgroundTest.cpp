// The package's background picture turned into a bitmap, with real DIB sections read back.
#include "installer/PackageBackground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using installer::BitmapFromPackageBackground;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A bottom-up 24-bit BMP file of width × height whose every pixel is (blue, green, red).
std::vector<uint8_t> Bmp24(int width, int height, uint8_t blue, uint8_t green, uint8_t red)
{
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> b(54 + stride * size_t(height), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &b[54 + size_t(y) * stride + size_t(x) * 3];
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
    return b;
}

// The first pixel of the DIB section's bits (every pixel of the test pictures is the same) as
// 0x00RRGGBB.
uint32_t FirstPixel(HBITMAP bitmap)
{
    BITMAP description {};
    if (::GetObjectA(bitmap, sizeof description, &description) != int(sizeof description) || !description.bmBits)
        return 0xFFFFFFFF;
    const auto* p = static_cast<const uint8_t*>(description.bmBits);
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

TEST(PackageBackground, a_valid_picture_becomes_a_bitmap_with_its_pixels)
{
    std::vector<uint8_t> bmp = Bmp24(5, 3, 0x30, 0x20, 0x10);
    HBITMAP bitmap = BitmapFromPackageBackground(bmp.data(), int32_t(bmp.size()));
    ASSERT_NE(bitmap, nullptr);
    BITMAP description {};
    ASSERT_EQ(::GetObjectA(bitmap, sizeof description, &description), int(sizeof description));
    EXPECT_EQ(description.bmWidth, 5);
    EXPECT_EQ(description.bmHeight, 3);
    EXPECT_EQ(FirstPixel(bitmap), 0x102030u);
    ::DeleteObject(bitmap);
}

TEST(PackageBackground, a_picture_that_fails_a_check_gives_no_bitmap)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        int32_t sizeDelta; // added to the size the package reports
    };
    const Case cases[] = {
        { "not BM", [](std::vector<uint8_t>& b) { b[1] = 'A'; }, 0 },
        { "file-size field differs from the package's size", [](std::vector<uint8_t>&) {}, -1 },
        { "core header (12 bytes)", [](std::vector<uint8_t>& b) { Put32(b, 14, 12); }, 0 },
        { "V5 header (124 bytes)", [](std::vector<uint8_t>& b) { Put32(b, 14, 124); }, 0 },
        { "pixel data before the end of the info header", [](std::vector<uint8_t>& b) { Put32(b, 10, 40); }, 0 },
        { "pixel data past the end of the file", [](std::vector<uint8_t>& b) { Put32(b, 10, uint32_t(b.size()) + 1); }, 0 },
        // An 8-bit picture declares 256 colours that the file does not hold: the platform would read
        // them from past the header.
        { "colour table missing", [](std::vector<uint8_t>& b) { Put16(b, 28, 8); }, 0 },
        { "colour count beyond the header", [](std::vector<uint8_t>& b) { Put32(b, 46, 0x40000000); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bmp = Bmp24(4, 2, 1, 2, 3);
        c.damage(bmp);
        HBITMAP bitmap = BitmapFromPackageBackground(bmp.data(), int32_t(bmp.size()) + c.sizeDelta);
        EXPECT_EQ(bitmap, nullptr);
        if (bitmap)
            ::DeleteObject(bitmap);
    }
    EXPECT_EQ(BitmapFromPackageBackground(nullptr, 0), nullptr);
    const uint8_t tiny[] = { 'B', 'M', 6, 0, 0, 0 };
    EXPECT_EQ(BitmapFromPackageBackground(tiny, 6), nullptr);
}

TEST(PackageBackground, short_pixel_data_is_copied_as_far_as_it_goes)
{
    // The picture claims 600x400 but holds one row. It is placed at the very end of a readable
    // page followed by an inaccessible one, so reading one byte past the file faults.
    std::vector<uint8_t> bmp = Bmp24(600, 1, 9, 8, 7);
    Put32(bmp, 22, 400);
    const size_t page = 4096;
    ASSERT_LE(bmp.size(), page);
    auto* region = static_cast<uint8_t*>(::VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(region, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(::VirtualProtect(region + page, page, PAGE_NOACCESS, &old));
    uint8_t* placed = region + page - bmp.size();
    std::copy(bmp.begin(), bmp.end(), placed);

    HBITMAP bitmap = BitmapFromPackageBackground(placed, int32_t(bmp.size()));
    ASSERT_NE(bitmap, nullptr);
    BITMAP description {};
    ::GetObjectA(bitmap, sizeof description, &description);
    EXPECT_EQ(description.bmHeight, 400);
    ::DeleteObject(bitmap);
    ::VirtualFree(region, 0, MEM_RELEASE);
}

} // namespace
