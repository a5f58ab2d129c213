/*
 * Checks the conversion of lengths between 96 dpi, where the scale is 1, and other densities.
 * Single lengths fix the rounding rule, and the remaining tests build on it: scaling back, scaling
 * rectangles, points and sizes by their parts, and the limits on the density itself.
 */
#include "ui/core/DpiScale.h"

#include <gtest/gtest.h>

using SkinUI::CUIRect;
using SkinUI::CUISize;
using SkinUI::DpiScale;
using SkinUI::UIPoint;

TEST(DpiScale, lengths_round_to_the_nearest_pixel_with_halves_away_from_zero)
{
    // At 144 dpi the factor is 1.5, so 1 gives 1.5 and becomes 2, while -1 becomes -2. At 120 dpi,
    // 14 gives 17.5 and becomes 18. Two thousand million times 1.5 does not fit 32 bits and stops
    // at the largest or smallest value.
    struct Case {
        int dpi;
        int32_t length;
        int32_t scaled;
    } cases[] = {
        { 96, 7, 7 },     { 96, -3, -3 },   { 144, 600, 900 }, { 144, 400, 600 }, { 144, 1, 2 },
        { 144, 3, 5 },    { 144, -1, -2 },  { 144, -3, -5 },   { 144, 0, 0 },     { 120, 14, 18 },
        { 120, 2, 3 },    { 120, -2, -3 },  { 192, 13, 26 },   { 168, 16, 28 },   { 72, 3, 2 },
        { 144, 2000000000, 2147483647 },    { 144, -2000000000, -2147483647 - 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.length);
        EXPECT_EQ(DpiScale(c.dpi).Scale(c.length), c.scaled);
    }
}

TEST(DpiScale, unscale_takes_a_scaled_length_back)
{
    // The round trip holds because these densities are at least 96. Below that, different lengths
    // can meet: at 72 dpi both 2 and 3 become 2.
    for (int dpi : { 96, 120, 144, 168, 192, 240 }) {
        const DpiScale scale(dpi);
        for (int32_t length : { 0, 1, 2, 3, 14, 16, 20, 39, 509, 600, -7 }) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << length);
            EXPECT_EQ(scale.Unscale(scale.Scale(length)), length);
        }
    }
    EXPECT_EQ(DpiScale(144).Unscale(CUISize(900, 601)), CUISize(600, 401));
}

TEST(DpiScale, rectangles_points_and_sizes_scale_by_their_parts)
{
    const DpiScale scale(144);
    // Each edge is scaled on its own and the result is not put in order, so a right edge smaller
    // than the left one stays so.
    EXPECT_EQ(scale.Scale(CUIRect(20, 36, 0, 3)), CUIRect(30, 54, 0, 5));
    EXPECT_EQ(scale.Scale(CUISize(600, 400)), CUISize(900, 600));
    const UIPoint point = scale.Scale(UIPoint { 25, -1 });
    EXPECT_EQ(point.x, 38);
    EXPECT_EQ(point.y, -2);
    // A "no limit" value stays as it is; any other limit scales.
    EXPECT_EQ(scale.ScaleLimit(9999, 9999), 9999);
    // The second argument is the value that means no limit; 100 is an ordinary limit and becomes
    // 150.
    EXPECT_EQ(scale.ScaleLimit(100, 9999), 150);
}

TEST(DpiScale, reported_densities_are_bounded_and_named_as_percentages)
{
    EXPECT_TRUE(DpiScale().IsIdentity());
    EXPECT_EQ(DpiScale().Dpi(), 96);
    EXPECT_EQ(DpiScale(0).Dpi(), DpiScale::kMinDpi);
    EXPECT_EQ(DpiScale(100000).Dpi(), DpiScale::kMaxDpi);
    EXPECT_EQ(DpiScale(144).Percent(), 150);
    EXPECT_EQ(DpiScale(120).Percent(), 125);
    EXPECT_EQ(DpiScale(192).Percent(), 200);
    // 100 / 96 is 104.17 percent, reported as a whole number.
    EXPECT_EQ(DpiScale(100).Percent(), 104);
    EXPECT_NE(DpiScale(144), DpiScale(96));
}
