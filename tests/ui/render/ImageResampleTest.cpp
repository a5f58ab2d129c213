#include "ui/render/ImageResample.h"

#include <gtest/gtest.h>

#include <vector>

using SkinUI::ResamplePixels;

namespace {

// Pixels of one grey level each (all four channels), row after row.
std::vector<uint8_t> Grey(const std::vector<uint8_t>& levels)
{
    std::vector<uint8_t> pixels;
    for (uint8_t level : levels)
        pixels.insert(pixels.end(), { level, level, level, level });
    return pixels;
}

std::vector<uint8_t> Levels(const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> levels;
    for (size_t i = 0; i < pixels.size(); i += 4)
        levels.push_back(pixels[i]);
    return levels;
}

} // namespace

TEST(ImageResample, the_same_size_is_an_exact_copy_and_nothing_gives_nothing)
{
    const std::vector<uint8_t> pixels = { 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_EQ(ResamplePixels(pixels.data(), 2, 1, 2, 1), pixels);
    EXPECT_TRUE(ResamplePixels(nullptr, 2, 1, 3, 2).empty());
    EXPECT_TRUE(ResamplePixels(pixels.data(), 2, 1, 0, 5).empty());
    EXPECT_TRUE(ResamplePixels(pixels.data(), 0, 1, 3, 3).empty());
}

TEST(ImageResample, growing_by_half_blends_neighbours_and_keeps_the_edges)
{
    // 0 and 200 side by side become three pixels: the edges keep their levels, the middle one
    // lies between them instead of repeating either.
    EXPECT_EQ(Levels(ResamplePixels(Grey({ 0, 200 }).data(), 2, 1, 3, 1)), (std::vector<uint8_t> { 0, 100, 200 }));
    // Down the other axis alike.
    EXPECT_EQ(Levels(ResamplePixels(Grey({ 0, 200 }).data(), 1, 2, 1, 3)), (std::vector<uint8_t> { 0, 100, 200 }));
    // A flat picture stays flat at any size.
    for (uint8_t level : Levels(ResamplePixels(Grey({ 77, 77, 77, 77 }).data(), 2, 2, 5, 7)))
        EXPECT_EQ(level, 77);
}

TEST(ImageResample, shrinking_averages_every_covered_pixel)
{
    // A one-pixel line in six pixels shrunk to three: it still shows (as half its level), where
    // picking every second pixel could drop it.
    EXPECT_EQ(Levels(ResamplePixels(Grey({ 0, 0, 0, 200, 0, 0 }).data(), 6, 1, 3, 1)),
              (std::vector<uint8_t> { 0, 100, 0 }));
    // Three to two: each target pixel covers one and a half source pixels.
    EXPECT_EQ(Levels(ResamplePixels(Grey({ 90, 30, 60 }).data(), 3, 1, 2, 1)), (std::vector<uint8_t> { 70, 50 }));
}

TEST(ImageResample, premultiplied_pixels_stay_premultiplied)
{
    // Transparent black beside opaque white, and a half-transparent red: no colour byte may end
    // above its alpha byte at any size.
    const std::vector<uint8_t> pixels = { 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 128, 128, 0, 0, 0, 0 };
    for (int size : { 1, 3, 5, 7 }) {
        const std::vector<uint8_t> out = ResamplePixels(pixels.data(), 2, 2, size, size);
        ASSERT_EQ(out.size(), size_t(size) * size * 4);
        for (size_t i = 0; i < out.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(out[i + c], out[i + 3]) << "size " << size << ", pixel " << i / 4;
    }
}
