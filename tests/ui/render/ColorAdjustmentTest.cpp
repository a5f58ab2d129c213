#include "ui/render/ColorAdjustment.h"

#include <gtest/gtest.h>

using namespace SkinUI;

TEST(ColorAdjustment, the_neutral_setting_keeps_every_colour)
{
    for (const uint32_t color : { 0xFF000000u, 0xFFFFFFFFu, 0x80FF6E00u, 0x00123456u, 0xFFA7A6AAu })
        EXPECT_EQ(AdjustColorHsl(color, kNeutralHue, kNeutralSaturation, kNeutralLightness), color);
}

TEST(ColorAdjustment, hue_saturation_and_lightness_move_the_colour)
{
    const struct {
        uint32_t color;
        int hue, saturation, lightness;
        uint32_t expected;
    } cases[] = {
        { 0xFFFF0000u, 180 + 120, 100, 100, 0xFF00FF00u }, // red turned by 120° is green
        { 0xFFFF0000u, 180 - 120, 100, 100, 0xFF0000FFu }, // and by −120° blue
        { 0x80FF0000u, 180, 0, 100, 0x80808080u },         // no saturation: grey, alpha kept
        { 0xFFFF0000u, 180, 100, 0, 0xFF000000u },         // no lightness: black
        { 0xFF808080u, 180, 100, 200, 0xFFFFFFFFu },       // double lightness of mid grey: white
        { 0xFF00FF00u, 180 + 360, 100, 100, 0xFF00FF00u }, // a whole turn changes nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustColorHsl(c.color, c.hue, c.saturation, c.lightness), c.expected)
            << std::hex << c.color << " " << std::dec << c.hue << "/" << c.saturation << "/" << c.lightness;
}
