// The installer window told that its monitor's density changed, as the platform tells a window
// dragged to another monitor: it takes the suggested rectangle and scales its skin, and going back
// to 96 dots per inch gives exactly the pixels it started with. This program runs in the shared
// prefix at 96 dots per inch; HighDensityWindowTest.cpp opens the window at 144.
#include "DensityWindow.h"

#include "installer/InstallerTexts.h"
#include "ui/core/DpiScale.h"
#include "ui/window/WindowImplBase.h"

using densitytest::DensityWindow;
using densitytest::InkBox;
using densitytest::Pixels;
using SkinUI::CUIRect;

TEST_F(DensityWindow, a_density_change_rescales_the_window_and_going_back_restores_every_pixel)
{
    ASSERT_EQ(Manager().GetDpiScale().Dpi(), 96) << "the shared test prefix runs at 96 dots per inch";
    const Pixels before = Capture();
    ASSERT_EQ(before.width, 600);
    const CUIRect text = PosOf(installertexts::kMainCheckText);
    const CUIRect inkBefore = InkBox(before, text);
    ASSERT_GT(inkBefore.GetHeight(), 0);
    const int cellBefore = Manager().GetFontInfo(2)->metrics.tmHeight;

    ChangeDensity(144);
    EXPECT_EQ(WindowSize().cx, 900);
    EXPECT_EQ(WindowSize().cy, 600);
    // The install button: the panel at 0,235 and the button at 420,100 in it, 160x50, each length
    // scaled by one and a half (235 rounds up to 353).
    EXPECT_EQ(PosOf(installertexts::kInstall), CUIRect(630, 503, 870, 578));
    EXPECT_EQ(PosOf(installertexts::kMainCheckText).left, SkinUI::DpiScale(144).Scale(text.left));
    // Fonts are made again at one and a half times their height, and the text's ink grows with them.
    EXPECT_NEAR(Manager().GetFontInfo(2)->metrics.tmHeight, cellBefore * 3 / 2, 2);
    const Pixels scaled = Capture();
    ASSERT_EQ(scaled.width, 900);
    const CUIRect ink = InkBox(scaled, PosOf(installertexts::kMainCheckText));
    EXPECT_NEAR(ink.GetHeight(), inkBefore.GetHeight() * 1.5, 3);
    EXPECT_NEAR(ink.GetWidth(), inkBefore.GetWidth() * 1.5, 4);
    // The caption area is the top 270 skin rows: 405 pixels now.
    RECT window {};
    ::GetWindowRect(m_handle, &window);
    auto hit = [&](int x, int y) {
        return ::SendMessageA(m_handle, WM_NCHITTEST, 0, MAKELPARAM(window.left + x, window.top + y));
    };
    EXPECT_EQ(hit(750, 404), HTCAPTION);
    EXPECT_EQ(hit(750, 406), HTCLIENT);

    ChangeDensity(96);
    EXPECT_EQ(WindowSize().cx, 600);
    EXPECT_EQ(WindowSize().cy, 400);
    EXPECT_TRUE(Capture() == before) << "the window at 96 dots per inch again differs from how it opened";
}

TEST_F(DensityWindow, an_open_folder_edit_is_opened_again_with_the_font_of_the_new_density)
{
    SkinUI::CControlUI* edit = Manager().FindControl(installertexts::kPathEdit);
    ASSERT_NE(edit, nullptr);
    Manager().SetFocus(edit);
    Pump();
    ASSERT_NE(edit->NativeWindow(), nullptr);
    auto fontHeight = [&] {
        LOGFONTW font {};
        const auto handle = reinterpret_cast<HFONT>(::SendMessageW(edit->NativeWindow(), WM_GETFONT, 0, 0));
        return ::GetObjectW(handle, sizeof font, &font) == sizeof font ? -font.lfHeight : 0;
    };
    EXPECT_EQ(fontHeight(), 14);
    const std::string text = edit->GetText().GetData();

    ChangeDensity(144);
    ASSERT_NE(edit->NativeWindow(), nullptr);
    EXPECT_EQ(Manager().GetFocus(), edit);
    EXPECT_EQ(fontHeight(), 21);
    EXPECT_EQ(std::string(edit->GetText().GetData()), text);
    // The native box lies inside the scaled control.
    RECT box {};
    ::GetWindowRect(edit->NativeWindow(), &box);
    ::MapWindowPoints(nullptr, m_handle, reinterpret_cast<POINT*>(&box), 2);
    const CUIRect pos = edit->GetPos();
    EXPECT_GE(box.left, pos.left);
    EXPECT_LE(box.right, pos.right);
    EXPECT_GE(box.top, pos.top);
    EXPECT_LE(box.bottom, pos.bottom);
    EXPECT_GT(box.right - box.left, 700); // 510 skin pixels less the padding, scaled
}
