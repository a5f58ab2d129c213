// The progress bar: the filled part for values, ranges and orientations, the range put right and kept
// at paint, and the progress image drawn over the filled part only, in a real window's manager.
#include "ui/controls/CProgressUI.h"

#include "tests/ui/controls/ControlHost.h"
#include "tests/ui/controls/TestImages.h"
#include "tests/util/TestSurface.h"

#include <gtest/gtest.h>

using namespace SkinUI;
using testutil::ControlHost;
using testutil::TestSurface;

TEST(Progress, filled_part_for_values_and_ranges)
{
    // The last row checks the width of the arithmetic: 2000 * 1500000000 is 3000000000000, far
    // beyond 32 bits, and must still come out as 1500 pixels.
    struct Case {
        int width, height;
        bool horizontal;
        int min, max, value;
        CUIRect filled;
        int storedMax, storedValue;
    } cases[] = {
        { 556, 20, true, 0, 100, 50, { 0, 0, 278, 20 }, 100, 50 },
        { 556, 20, true, 0, 100, 33, { 0, 0, 183, 20 }, 100, 33 }, // 183.48 truncated
        { 556, 20, true, 0, 100, 0, { 0, 0, 0, 20 }, 100, 0 },
        { 556, 20, true, 0, 100, 100, { 0, 0, 556, 20 }, 100, 100 },
        { 556, 20, true, 0, 100, 150, { 0, 0, 556, 20 }, 100, 100 }, // clamped and kept
        { 556, 20, true, 0, 100, -5, { 0, 0, 0, 20 }, 100, 0 },
        { 556, 20, true, 0, 0, 0, { 0, 0, 0, 20 }, 1, 0 },           // max becomes min + 1
        { 556, 20, true, 10, 20, 15, { 0, 0, 278, 20 }, 20, 15 },
        { 30, 40, false, 0, 100, 25, { 0, 30, 30, 40 }, 100, 25 },   // the lowest quarter
        { 30, 40, false, 0, 100, 100, { 0, 0, 30, 40 }, 100, 100 },
        { 2000, 20, true, 0, 2000000000, 1500000000, { 0, 0, 1500, 20 }, 2000000000, 1500000000 },
    };
    for (const Case& c : cases) {
        CProgressUI bar;
        bar.SetHorizontal(c.horizontal);
        bar.SetMinValue(c.min);
        bar.SetMaxValue(c.max);
        bar.SetValue(c.value);
        bar.SetPos(CUIRect(100, 50, 100 + c.width, 50 + c.height));
        // FilledRect is asked before the getters, so the maximum and value read below include any
        // correction made while the rectangle is worked out.
        EXPECT_EQ(bar.FilledRect(), c.filled) << c.value << " of " << c.min << ".." << c.max;
        EXPECT_EQ(bar.GetMaxValue(), c.storedMax);
        EXPECT_EQ(bar.GetValue(), c.storedValue);
    }
}

TEST(Progress, attributes_and_defaults)
{
    CProgressUI bar;
    EXPECT_EQ(bar.GetFixedHeight(), 12);
    EXPECT_EQ(bar.GetTextStyle(), UINT(DT_CENTER | DT_SINGLELINE));
    EXPECT_STREQ(bar.ClassName(), "ProgressUI");
    EXPECT_EQ(bar.FindInterface("Progress"), &bar);
    EXPECT_EQ(bar.FindInterface("Label"), &bar);
    bar.SetAttribute("hor", "false");
    bar.SetAttribute("min", "5");
    bar.SetAttribute("max", "50");
    bar.SetAttribute("value", "70"); // not checked until painted
    bar.SetAttribute("foreimage", "file='green.bmp' xtiled='true'");
    EXPECT_FALSE(bar.IsHorizontal());
    EXPECT_EQ(bar.GetMinValue(), 5);
    EXPECT_EQ(bar.GetMaxValue(), 50);
    EXPECT_EQ(bar.GetValue(), 70);
    EXPECT_STREQ(bar.GetProgressImage().GetData(), "file='green.bmp' xtiled='true'");
    // The foreimage attribute sets the progress image here and leaves the general foreground image
    // empty.
    EXPECT_TRUE(bar.GetForeImage().IsEmpty());
}

class ProgressPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::AddSolidImage(m_host.Manager(), "green.bmp", 4, 4, 0x00C000);
        m_bar = m_host.Add(new CProgressUI, "0,0,556,20");
        // Tiling both ways repeats the 4 by 4 image without gaps, so the number of green columns
        // equals the width of the filled part.
        m_bar->SetAttribute("foreimage", "file='green.bmp' xtiled='true' ytiled='true' ");
    }
    // Each call paints on a new surface, so no green is left over from an earlier value. One row
    // is enough to count, since the image is tiled down the full height.
    int GreenColumns()
    {
        TestSurface surface(556, 20);
        m_bar->Paint(surface.dc(), CUIRect(0, 0, 556, 20));
        int columns = 0;
        for (int x = 0; x < 556; ++x)
            columns += surface.At(x, 10) == testutil::Colour { 0, 0xC0, 0 };
        return columns;
    }

    ControlHost m_host;
    CProgressUI* m_bar = nullptr;
};

TEST_F(ProgressPaint, the_image_covers_the_filled_part_only)
{
    m_bar->SetValue(50);
    EXPECT_EQ(GreenColumns(), 278);
    m_bar->SetValue(33);
    EXPECT_EQ(GreenColumns(), 183);
    m_bar->SetValue(0);
    EXPECT_EQ(GreenColumns(), 0);
    m_bar->SetValue(150);
    EXPECT_EQ(GreenColumns(), 556);
    // The getter reports 100 after the paint, so the limit is stored and not just applied to the
    // drawing.
    EXPECT_EQ(m_bar->GetValue(), 100);
}

TEST_F(ProgressPaint, a_dest_in_the_image_string_never_wins_over_the_filled_part)
{
    // The dest is only 10 pixels wide, so obeying it would leave about 10 green columns instead of
    // 278.
    m_bar->SetProgressImage("file='green.bmp' dest='0,0,10,20' xtiled='true' ytiled='true'");
    m_bar->SetValue(50);
    EXPECT_EQ(GreenColumns(), 278);
}
