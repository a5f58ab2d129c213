/*
 * Checks that PremultiplyPixels turns RGBA bytes into BGRA scaled by alpha, clears pixels equal to
 * the mask, and returns whether the result needs blending.
 */
#include "ui/render/PixelConversion.h"

#include <gtest/gtest.h>

#include <vector>

using SkinUI::PremultiplyPixels;

TEST(PixelConversion, colours_are_premultiplied_and_reordered)
{
    const std::vector<uint8_t> rgba = { 255, 0, 0, 128, /**/ 10, 20, 30, 255, /**/ 200, 100, 50, 0 };
    std::vector<uint8_t> bgra(rgba.size());
    EXPECT_TRUE(PremultiplyPixels(rgba.data(), 3, 0, bgra.data()));
    // 255 * 128 / 255 gives 128 for the first red; alpha 255 only swaps red and blue; alpha 0
    // clears the colour.
    EXPECT_EQ(bgra, (std::vector<uint8_t> { 0, 0, 128, 128, /**/ 30, 20, 10, 255, /**/ 0, 0, 0, 0 }));
}

TEST(PixelConversion, opaque_images_need_no_blending)
{
    const std::vector<uint8_t> rgba = { 1, 2, 3, 255, 4, 5, 6, 255 };
    std::vector<uint8_t> bgra(rgba.size());
    EXPECT_FALSE(PremultiplyPixels(rgba.data(), 2, 0, bgra.data()));
    EXPECT_EQ(bgra, (std::vector<uint8_t> { 3, 2, 1, 255, 6, 5, 4, 255 }));
}

TEST(PixelConversion, mask_colour_becomes_transparent)
{
    const std::vector<uint8_t> rgba = { 255, 0, 255, 255, /**/ 255, 0, 254, 255 };
    std::vector<uint8_t> bgra(rgba.size());
    // The match is exact: the second pixel differs by one in blue, 254 against 255, and is kept.
    EXPECT_TRUE(PremultiplyPixels(rgba.data(), 2, 0xFFFF00FF, bgra.data()));
    EXPECT_EQ(bgra, (std::vector<uint8_t> { 0, 0, 0, 0, /**/ 254, 0, 255, 255 }));
    // A mask without its alpha byte matches nothing opaque.
    EXPECT_FALSE(PremultiplyPixels(rgba.data(), 2, 0x00FF00FF, bgra.data()));
}
