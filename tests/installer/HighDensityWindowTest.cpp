// The installer window on a monitor of 144 dots per inch (150 % display scaling). Run only by
// at_144_dpi.sh, in a copy of the test prefix whose density is set to 144.
#include "DensityWindow.h"

#include "installer/InstallerTexts.h"
#include "ui/platform/SystemLibrary.h"

using densitytest::DensityWindow;
using densitytest::InkBox;
using densitytest::Pixels;
using SkinUI::CUIRect;

TEST_F(DensityWindow, at_144_dpi_the_window_opens_at_900_by_600_with_its_texts_scaled)
{
    ASSERT_EQ(SkinUI::WindowDpi(m_handle), 144) << "run through at_144_dpi.sh";
    EXPECT_EQ(Manager().GetDpiScale().Dpi(), 144);
    EXPECT_EQ(WindowSize().cx, 900);
    EXPECT_EQ(WindowSize().cy, 600);
    RECT client {};
    ::GetClientRect(m_handle, &client);
    EXPECT_EQ(client.right, 900);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(PosOf(installertexts::kInstall), CUIRect(630, 503, 870, 578));

    // The skin's 14-pixel 宋体 is made 21 pixels high, and the role texts are drawn at that size
    // inside their scaled controls (at 96 dots per inch their ink is about 13 pixels high).
    const SkinUI::UIFontInfo* font = Manager().GetFontInfo(2);
    EXPECT_EQ(font->size, 14);
    EXPECT_GE(font->metrics.tmHeight, 21);
    const Pixels pixels = Capture();
    ASSERT_EQ(pixels.width, 900);
    for (const char* name : { installertexts::kMainCheckText, installertexts::kSubCheckText }) {
        SCOPED_TRACE(name);
        const CUIRect box = PosOf(name);
        const CUIRect ink = InkBox(pixels, box);
        EXPECT_GE(ink.GetHeight(), 17);
        EXPECT_LE(ink.GetHeight(), 24);
        EXPECT_GE(ink.top, box.top);
        EXPECT_LE(ink.bottom, box.bottom);
    }
    // The install button's picture fills its 240x75 rectangle: no white of the panel at its edges.
    const CUIRect install = PosOf(installertexts::kInstall);
    for (int x : { install.left + 2, install.right - 3 })
        EXPECT_NE(pixels.At(x, (install.top + install.bottom) / 2), 0xFFFFFFu) << x;
}
