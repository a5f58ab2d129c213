/*
 * These tests check the platform helpers against the running system: functions looked up at run
 * time, the registration of common controls, and 32-bit DIB sections. Each test stands alone and
 * shares no fixture. The bitmap test goes through both row orders, drawing with GDI and then
 * reading the pixel memory directly.
 */
#include "ui/platform/DibSection.h"
#include "ui/platform/SystemLibrary.h"

#include <gtest/gtest.h>

#include <commctrl.h>

using namespace SkinUI;

TEST(PlatformServices, run_time_functions_are_found_in_the_system_folder)
{
    const PlatformFunctions& functions = GetPlatformFunctions();
    EXPECT_NE(functions.updateLayeredWindow, nullptr);
    EXPECT_NE(functions.setLayeredWindowAttributes, nullptr);
    EXPECT_NE(functions.alphaBlend, nullptr);
    EXPECT_NE(functions.gradientFill, nullptr);
    EXPECT_EQ(&GetPlatformFunctions(), &functions); // looked up once
    EXPECT_EQ(LoadSystemLibrary("no-such-library.dll"), nullptr);
}

TEST(PlatformServices, tooltip_class_exists_after_the_common_controls_start)
{
    EnsureCommonControls();
    // The repeated call checks that starting twice still leaves the tooltip class registered.
    EnsureCommonControls();
    WNDCLASSEXA info {};
    info.cbSize = sizeof info;
    EXPECT_TRUE(::GetClassInfoExA(nullptr, TOOLTIPS_CLASSA, &info));
}

TEST(PlatformServices, dib_sections_have_the_asked_row_order)
{
    for (const RowOrder order : { RowOrder::TopDown, RowOrder::BottomUp }) {
        const DibSection dib = CreateDibSection(nullptr, 4, 3, order);
        ASSERT_NE(dib.bitmap, nullptr);
        ASSERT_NE(dib.pixels, nullptr);
        DIBSECTION section {};
        ::GetObjectA(dib.bitmap, sizeof section, &section);
        EXPECT_EQ(section.dsBmih.biBitCount, 32);
        // Drawn pixels land in the memory we were given: the top row first, or last when bottom-up.
        ScopedMemoryDC dc;
        {
            ScopedSelection select(dc.Get(), dib.bitmap);
            ::SetPixel(dc.Get(), 0, 0, RGB(10, 20, 30));
        }
        // In a bottom-up section the top row is stored last, after two rows of 4 pixels at 4
        // bytes: offset 32.
        const uint8_t* top = order == RowOrder::TopDown ? dib.pixels : dib.pixels + 2 * 4 * 4;
        // Bytes lie in memory as blue, green, red, so RGB(10, 20, 30) reads back as 30, 20, 10.
        EXPECT_EQ(top[0], 30);
        EXPECT_EQ(top[1], 20);
        EXPECT_EQ(top[2], 10);
        ::DeleteObject(dib.bitmap);
    }
    EXPECT_EQ(CreateDibSection(nullptr, 0, 3, RowOrder::TopDown).bitmap, nullptr);
}
