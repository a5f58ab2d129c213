// The button in a real window: "click" from press, move and release sequences and from the keyboard,
// nothing from a disabled button, the fade in its timer ticks, the state images (five-status slices,
// the hot colour) and the text colour of each state checked by pixels.
#include "ui/controls/CButtonUI.h"

#include "tests/ui/controls/ControlHost.h"
#include "tests/ui/controls/TestImages.h"
#include "tests/util/TestSurface.h"

#include <gtest/gtest.h>

using namespace SkinUI;
using testutil::Colour;
using testutil::ControlHost;
using testutil::TestSurface;

namespace {

// The button lies at 100,100 - 200,140; (150,120) is inside, (300,300) outside on the root.
constexpr int kInX = 150, kInY = 120;
constexpr int kOutX = 300, kOutY = 300;

// gtest builds a new fixture for each test, so host and button start fresh every time. The button
// goes to the host in SetUp and the fixture never deletes it. Tests reach it in two ways: m_host
// sends window input that has to find its target, while Dispatch hands an event straight to the
// button.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override { m_button = m_host.Add(new CButtonUI, "100,100,200,140"); }

    size_t Clicks() const { return m_host.Received("click").size(); }
    UIEvent Event(uint32_t type, int x = kInX, int y = kInY)
    {
        UIEvent event;
        event.type = type;
        event.sender = m_button;
        event.mousePoint = { x, y };
        return event;
    }
    // Goes round the window's hit test, so an event at (300,300) still arrives at the button and
    // the button's own check of the point is what gets tested. wParam carries the timer id for
    // EventTimer and stays 0 otherwise.
    void Dispatch(uint32_t type, int x = kInX, int y = kInY, uint32_t wParam = 0)
    {
        UIEvent event = Event(type, x, y);
        event.wParam = wParam;
        m_button->DispatchEvent(event);
    }
    // Paints the button alone on a new surface as large as the window, so x and y are window
    // coordinates. Each call paints again, which lets a test change a state and probe the same
    // pixel twice.
    Colour PaintedAt(int x, int y)
    {
        TestSurface surface(ControlHost::kWidth, ControlHost::kHeight);
        m_button->Paint(surface.dc(), CUIRect(0, 0, ControlHost::kWidth, ControlHost::kHeight));
        return surface.At(x, y);
    }

    ControlHost m_host;
    CButtonUI* m_button = nullptr;
};

} // namespace

TEST_F(ButtonTest, click_needs_press_and_release_inside)
{
    struct Step {
        UINT message;
        int x, y;
    };
    // The last case releases at x = 200. The rectangle covers columns 100 to 199, so its right
    // edge already counts as outside and no click follows.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t clicks;
    } cases[] = {
        { "press and release inside", { { WM_LBUTTONDOWN, kInX, kInY }, { WM_LBUTTONUP, kInX, kInY } }, 1 },
        { "release outside",
          { { WM_LBUTTONDOWN, kInX, kInY }, { WM_MOUSEMOVE, kOutX, kOutY }, { WM_LBUTTONUP, kOutX, kOutY } },
          0 },
        { "back inside before the release",
          { { WM_LBUTTONDOWN, kInX, kInY },
            { WM_MOUSEMOVE, kOutX, kOutY },
            { WM_MOUSEMOVE, kInX + 5, kInY },
            { WM_LBUTTONUP, kInX + 5, kInY } },
          1 },
        { "press outside, release inside", { { WM_LBUTTONDOWN, kOutX, kOutY }, { WM_LBUTTONUP, kInX, kInY } }, 0 },
        { "release on the right edge", { { WM_LBUTTONDOWN, kInX, kInY }, { WM_LBUTTONUP, 200, kInY } }, 0 },
    };
    for (const Case& c : cases) {
        // All cases share one button and one log, so the log is emptied first and the count
        // belongs to this case alone.
        m_host.ClearReceived();
        // Only the press carries MK_LBUTTON. The moves pass 0 even in the middle of a drag, so the
        // expected results do not depend on that flag.
        for (const Step& step : c.steps)
            m_host.Mouse(step.message, step.x, step.y, step.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
        EXPECT_EQ(Clicks(), c.clicks) << c.name;
        // Both bits have to be gone after every sequence, also after a release outside. A leftover
        // StateCaptured would let the release of a later case finish a press it never had.
        EXPECT_EQ(m_button->GetButtonState() & (StatePushed | StateCaptured), 0u) << c.name;
        if (c.clicks) {
            EXPECT_EQ(m_host.Received("click")[0].sender, m_button);
        }
    }
}

TEST_F(ButtonTest, pushed_follows_the_pointer_while_captured)
{
    Dispatch(EventButtonDown);
    EXPECT_EQ(m_button->GetButtonState() & (StatePushed | StateCaptured), StatePushed | StateCaptured);
    Dispatch(EventMouseMove, kOutX, kOutY);
    // Leaving drops StatePushed but keeps StateCaptured. The captured bit is what allows the move
    // back inside to set StatePushed again.
    EXPECT_EQ(m_button->GetButtonState() & (StatePushed | StateCaptured), StateCaptured);
    Dispatch(EventMouseMove);
    EXPECT_EQ(m_button->GetButtonState() & StatePushed, StatePushed);
}

TEST_F(ButtonTest, a_press_outside_the_rectangle_sets_nothing)
{
    Dispatch(EventButtonDown, kOutX, kOutY);
    EXPECT_EQ(m_button->GetButtonState(), 0u);
    // This release is inside, at the default point, but the press before it captured nothing, so
    // there is no click to complete.
    Dispatch(EventButtonUp);
    EXPECT_EQ(Clicks(), 0u);
}

TEST_F(ButtonTest, space_and_enter_click_the_focused_button)
{
    m_button->SetFocus();
    // Keys go to the focused control. Without the focus the counts below would say nothing about
    // the button, so the test stops here.
    ASSERT_EQ(m_host.Manager().GetFocus(), m_button);
    m_host.Key(VK_SPACE);
    EXPECT_EQ(Clicks(), 1u);
    m_host.Key(VK_RETURN);
    EXPECT_EQ(Clicks(), 2u);
    // The count stays at 2 because a key other than space and enter is not a click.
    m_host.Key('A');
    EXPECT_EQ(Clicks(), 2u);
    m_button->SetKeyboardEnabled(false);
    m_host.Key(VK_SPACE);
    EXPECT_EQ(Clicks(), 2u);
    // The comparison is exact: with the keyboard switched off the cursor flag is the only one
    // left.
    EXPECT_EQ(m_button->BehaviourFlags(), BehaviourSetCursor);
}

TEST_F(ButtonTest, a_disabled_button_sends_nothing)
{
    // The button is made hot first, so that disabling it has a state bit to clear.
    Dispatch(EventMouseEnter);
    m_button->SetEnabled(false);
    EXPECT_EQ(m_button->GetButtonState(), 0u);
    EXPECT_EQ(m_button->BehaviourFlags(), 0u);
    EXPECT_FALSE(m_button->Activate());
    m_host.Click(kInX, kInY);
    m_button->SetFocus();
    Dispatch(EventKeyDown);
    // Dispatch has no parameter for the key, so this event is built by hand. A space character has
    // the same value as VK_SPACE, the key that clicks an enabled button.
    UIEvent key = Event(EventKeyDown);
    key.key = ' ';
    m_button->DispatchEvent(key);
    EXPECT_EQ(Clicks(), 0u);
    // Only these three bits are tested, so a bit that SetFocus may have set does not matter here.
    EXPECT_EQ(m_button->GetButtonState() & (StateHot | StatePushed | StateCaptured), 0u);
}

TEST_F(ButtonTest, the_fade_steps_down_while_hot_and_back_up_after_leaving)
{
    m_button->SetAttribute("fadedelta", "307"); // the low 8 bits: 51
    ASSERT_EQ(m_button->GetFadeDelta(), 51);
    Dispatch(EventMouseEnter);
    std::vector<int> seen;
    for (int tick = 0; tick < 6; ++tick) {
        seen.push_back(m_button->GetFadeAlpha());
        // The alpha is noted before each tick: 255 falls by 51 five times and reaches 0 as the
        // sixth value. The sixth tick then runs at 0, and the check below proves that it does not
        // go under.
        Dispatch(EventTimer, kInX, kInY, CButtonUI::kFadeTimerId);
    }
    EXPECT_EQ(seen, (std::vector<int> { 255, 204, 153, 102, 51, 0 }));
    EXPECT_EQ(m_button->GetFadeAlpha(), 0);
    // The timer was killed at 0: starting it again succeeds (a running one would refuse).
    EXPECT_TRUE(m_host.Manager().SetTimer(m_button, CButtonUI::kFadeTimerId, 30));
    // The timer started by the check is stopped again, so the way back up starts without one left
    // over from the test.
    m_host.Manager().KillTimer(m_button, CButtonUI::kFadeTimerId);

    Dispatch(EventMouseLeave, kOutX, kOutY);
    // No messages are pumped in this test, so the tick sent by hand is the only one: 0 + 51 gives
    // 51.
    Dispatch(EventTimer, kInX, kInY, CButtonUI::kFadeTimerId);
    EXPECT_EQ(m_button->GetFadeAlpha(), 51);
}

TEST_F(ButtonTest, the_fade_runs_on_the_managers_timer)
{
    // 255 / 85 is 3, so three ticks take the fade from one end to the other. Here the ticks come
    // from a real timer while messages are pumped.
    m_button->SetFadeDelta(85);
    m_host.MoveTo(kInX, kInY);
    EXPECT_TRUE(m_host.PumpUntil([&] { return m_button->GetFadeAlpha() == 0; }));
    m_host.MoveTo(kOutX, kOutY);
    EXPECT_TRUE(m_host.PumpUntil([&] { return m_button->GetFadeAlpha() == 255; }));
}

TEST_F(ButtonTest, five_status_slices_are_drawn_for_their_states)
{
    const uint32_t normal = 0x102030, pushed = 0xC00000, hot = 0x00C000, focused = 0x0000C0, disabled = 0x808080;
    // The order of the colours is the order of the slices: normal, pushed, hot, focused, disabled.
    // A strip 100 wide gives each of the five 20 pixels.
    testutil::AddStripImage(m_host.Manager(), "five.bmp", 100, 8, { normal, pushed, hot, focused, disabled });
    m_button->SetFiveStatusImage("five.bmp");
    auto rgb = [](uint32_t c) { return Colour { int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF }; };

    EXPECT_EQ(PaintedAt(kInX, kInY), rgb(normal));
    Dispatch(EventMouseEnter);
    EXPECT_EQ(PaintedAt(kInX, kInY), rgb(hot));
    // The button is still hot, so this also shows that the pushed slice wins over the hot one.
    Dispatch(EventButtonDown);
    EXPECT_EQ(PaintedAt(kInX, kInY), rgb(pushed));
    // The release outside ends the press without a click, and the leave clears the hot state.
    // Otherwise one of those slices could hide the focused one.
    Dispatch(EventButtonUp, kOutX, kOutY);
    Dispatch(EventMouseLeave, kOutX, kOutY);
    m_button->SetFocus();
    EXPECT_EQ(PaintedAt(kInX, kInY), rgb(focused));
    m_button->SetEnabled(false);
    EXPECT_EQ(PaintedAt(kInX, kInY), rgb(disabled));
}

TEST_F(ButtonTest, a_floating_button_without_a_size_takes_one_slice)
{
    testutil::AddStripImage(m_host.Manager(), "five.bmp", 100, 8, { 1, 2, 3, 4, 5 });
    CButtonUI* button = new CButtonUI;
    button->SetAttribute("float", "true");
    // The manager has to be set before the image, because the strip is registered there and the
    // size is taken from it: 100 / 5 = 20 wide, 8 high.
    button->SetManager(&m_host.Manager(), nullptr, false);
    button->SetFiveStatusImage("five.bmp");
    EXPECT_EQ(button->GetFixedWidth(), 20);
    EXPECT_EQ(button->GetFixedHeight(), 8);
    // This button was never added to a parent, so the test itself has to delete it.
    delete button;
}

TEST_F(ButtonTest, hot_colour_fills_the_button_and_hides_the_fore_image)
{
    testutil::AddSolidImage(m_host.Manager(), "fore.bmp", 4, 4, 0x0000C0);
    m_button->SetForeImage("fore.bmp");
    m_button->SetHotBkColor(0xFFC00000);
    // Proves that the fore image is drawn at the centre while the button is not hot. Without this,
    // a missing image would look like a hidden one below.
    EXPECT_EQ(PaintedAt(kInX, kInY), (Colour { 0, 0, 0xC0 }));
    Dispatch(EventMouseEnter);
    EXPECT_EQ(PaintedAt(kInX, kInY), (Colour { 0xC0, 0, 0 }));
    // A pixel next to the corner shows that the colour fills the whole button and not just the
    // area of the image.
    EXPECT_EQ(PaintedAt(101, 101), (Colour { 0xC0, 0, 0 }));
}

TEST_F(ButtonTest, text_colour_of_pushed_then_hot_then_focused)
{
    // Text colours are probed as the darkest pixel's colour: each is a pure primary.
    auto textColour = [&] {
        TestSurface surface(ControlHost::kWidth, ControlHost::kHeight);
        m_button->Paint(surface.dc(), CUIRect(0, 0, ControlHost::kWidth, ControlHost::kHeight));
        Colour best = testutil::kWhite;
        for (int y = 100; y < 140; ++y)
            for (int x = 100; x < 200; ++x) {
                const Colour c = surface.At(x, y);
                // Pixels blended with the white ground add up to more than solid ones:
                // half-covered red is about 255 + 128 + 128 = 511, solid red 255. The smallest sum
                // therefore gives the true text colour.
                if (c[0] + c[1] + c[2] < best[0] + best[1] + best[2])
                    best = c;
            }
        return best;
    };
    m_button->SetText("MMMM");
    m_button->SetFont(1);
    m_button->SetTextColor(0xFF000000);
    m_button->SetHotTextColor(0xFFFF0000);
    m_button->SetPushedTextColor(0xFF00FF00);
    m_button->SetFocusedTextColor(0xFF0000FF);
    EXPECT_EQ(textColour(), (Colour { 0, 0, 0 }));
    // From here each step adds a state and removes none. Focused, then hot, then pushed must each
    // win over the states set before it.
    m_button->SetFocus();
    EXPECT_EQ(textColour(), (Colour { 0, 0, 255 }));
    Dispatch(EventMouseEnter);
    EXPECT_EQ(textColour(), (Colour { 255, 0, 0 }));
    Dispatch(EventButtonDown);
    EXPECT_EQ(textColour(), (Colour { 0, 255, 0 }));
}

TEST_F(ButtonTest, hand_cursor_unless_switched_off)
{
    Dispatch(EventSetCursor);
    // LoadCursor with a null instance returns the shared system cursor, so comparing handles is
    // enough.
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
    m_button->SetAttribute("handCursor", "false");
    Dispatch(EventSetCursor);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(ButtonTest, measures_the_font_height_plus_eight)
{
    CButtonUI button;
    // Font 1 is looked up in the manager, so it has to be set before measuring.
    button.SetManager(&m_host.Manager(), nullptr, false);
    button.SetFont(1);
    EXPECT_EQ(button.MeasureSize(CUISize(300, 300)),
              CUISize(0, m_host.Manager().GetFontInfo(1)->metrics.tmHeight + 8));
    // A fixed height replaces the measured one outright: the result is 30, without the extra 8.
    button.SetFixedHeight(30);
    EXPECT_EQ(button.MeasureSize(CUISize(300, 300)).cy, 30);
}
