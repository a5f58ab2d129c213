// Labels and text controls under Wine: the alignment words, single-line labels against wrapping
// text controls painted into a memory surface, measuring, links hit by a press and release in a real
// window, hover repaints, default colours, and the GDI+ effect path compared by pixels with the
// plain one.
#include "ui/controls/CLabelUI.h"
#include "ui/controls/CTextUI.h"

#include "tests/ui/controls/ControlHost.h"
#include "tests/util/TestSurface.h"

#include <gtest/gtest.h>

using namespace SkinUI;
using testutil::ControlHost;
using testutil::Gbk;
using testutil::TestSurface;

namespace {

// The painted extent of a surface: the rows and columns holding non-white pixels.
struct Extent {
    // A blank surface leaves all four at -1. Otherwise right and bottom lie one past the last
    // painted pixel, so differences give the width and height directly.
    int left = -1, top = -1, right = -1, bottom = -1;
};
// Scans the rows from top to bottom. The first row with paint fixes the top for good and later
// ones push the bottom down, while left and right have to be compared in every row.
Extent PaintedExtent(const TestSurface& surface, int width, int height)
{
    Extent e;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (surface.At(x, y) != testutil::kWhite) {
                if (e.left < 0 || x < e.left)
                    e.left = x;
                if (e.top < 0)
                    e.top = y;
                e.right = std::max(e.right, x + 1);
                e.bottom = y + 1;
            }
    return e;
}

// Much wider than the 200 pixel controls below, so it has to be cut or wrapped.
const char* kLongText = "The quick brown fox jumps over the lazy dog and keeps running far beyond the edge";

} // namespace

TEST(Label, alignment_words_set_the_text_style)
{
    struct Case {
        const char* name;
        const char* value;
        // The complete style after one attribute on a new label, which starts with DT_VCENTER.
        // DT_LEFT and DT_TOP are zero, so "left" adds no bit and "top" shows as the loss of
        // DT_VCENTER. The valign words bring DT_SINGLELINE along, because DrawText honours
        // vertical centring and bottom alignment for single lines alone.
        UINT expected;
    } cases[] = {
        { "align", "center", DT_VCENTER | DT_CENTER },
        { "align", "right", DT_VCENTER | DT_RIGHT },
        { "align", "left", DT_VCENTER },
        { "align", "wrap", DT_VCENTER },      // none of the three words: unchanged
        { "align", "top", DT_VCENTER },
        { "align", "centerright", DT_VCENTER | DT_RIGHT }, // tested in order, the last one wins
        { "valign", "top", DT_SINGLELINE },
        { "valign", "vcenter", DT_VCENTER | DT_SINGLELINE },
        { "valign", "bottom", DT_BOTTOM | DT_SINGLELINE },
        { "endellipsis", "true", DT_VCENTER | DT_END_ELLIPSIS },
        { "endellipsis", "True", DT_VCENTER },
    };
    for (const Case& c : cases) {
        // A new label for each case, since the attributes change the style they find and would
        // otherwise build on one another.
        CLabelUI label;
        label.SetAttribute(c.name, c.value);
        EXPECT_EQ(label.GetTextStyle(), c.expected) << c.name << "=" << c.value;
    }

    CTextUI text;
    EXPECT_EQ(text.GetTextStyle(), UINT(DT_WORDBREAK));
    text.SetAttribute("align", "left");
    EXPECT_EQ(text.GetTextStyle(), UINT(DT_WORDBREAK));
    text.SetAttribute("valign", "vcenter");
    // The valign word adds its flags to the existing style, so the word break flag remains beside
    // the single-line one.
    EXPECT_EQ(text.GetTextStyle(), UINT(DT_WORDBREAK | DT_VCENTER | DT_SINGLELINE));
}

TEST(Label, attributes_reach_their_setters)
{
    // No manager and no window are involved: attributes are parsed and stored before the label
    // belongs to anything.
    CLabelUI label;
    label.SetAttribute("font", "3");
    label.SetAttribute("textcolor", "#FF102030");
    label.SetAttribute("disabledtextcolor", " #FF405060"); // only a leading '#' is skipped: 0
    label.SetAttribute("textpadding", "1,2,3,4");
    label.SetAttribute("showhtml", "true");
    label.SetAttribute("luminousfuzzy", "0.00001"); // too small: ignored
    label.SetAttribute("strokecolor", "#80FF0000");
    // A distance and an angle. At -135 both parts are positive, giving 2,2: right and down.
    label.SetAttribute("shadowoffset", "2,-135");
    label.SetAttribute("unknownword", "kept");
    EXPECT_EQ(label.GetFont(), 3);
    EXPECT_EQ(label.GetTextColor(), 0xFF102030u);
    EXPECT_EQ(label.GetDisabledTextColor(), 0u);
    EXPECT_EQ(label.GetTextPadding(), CUIRect(1, 2, 3, 4));
    EXPECT_TRUE(label.IsShowHtml());
    // The refused value leaves the default of 3 in place.
    EXPECT_FLOAT_EQ(label.GetLuminousFuzzy(), 3.0f);
    EXPECT_EQ(label.GetStrokeColor(), 0x80FF0000u);
    EXPECT_FLOAT_EQ(label.GetShadowOffset().x, 2.0f);
    EXPECT_FLOAT_EQ(label.GetShadowOffset().y, 2.0f);
    // A word the label does not know is stored by name and can be read back instead of being lost.
    EXPECT_STREQ(label.GetExtraAttribute("unknownword"), "kept");
}

TEST(Label, shadow_offset_follows_the_angle_and_ignores_angles_out_of_range)
{
    // The offsets come in steps rather than from sine and cosine: with a distance of 5, each part
    // is -5, 0 or 5. The neighbouring entries show where the signs change, and the two ends of the
    // range differ: 180 gives -5,5 but -180 gives 0,5.
    struct Case {
        int angle;
        float x, y;
    } cases[] = {
        { 0, -5, -5 }, { 90, -5, -5 }, { 135, -5, 5 }, { 180, -5, 5 }, { -45, 5, -5 },
        { -90, 5, 0 }, { -135, 5, 5 }, { -180, 0, 5 },
    };
    for (const Case& c : cases) {
        CLabelUI label;
        label.SetShadowOffset(5, c.angle);
        EXPECT_FLOAT_EQ(label.GetShadowOffset().x, c.x) << c.angle;
        EXPECT_FLOAT_EQ(label.GetShadowOffset().y, c.y) << c.angle;
    }
    CLabelUI label;
    // Accepted, giving an x of -5. The two calls after it lie just beyond 180 on either side and
    // use 9, so had one been applied, its distance could not pass for the first.
    label.SetShadowOffset(5, 10);
    label.SetShadowOffset(9, 181);
    label.SetShadowOffset(9, -181);
    EXPECT_FLOAT_EQ(label.GetShadowOffset().x, -5.0f);
}

TEST(Label, effect_text_is_kept_in_wide_characters_while_effects_are_on)
{
    CLabelUI label;
    label.SetText(Gbk("收银").c_str());
    EXPECT_TRUE(label.GetWideText().empty());
    // Turning the effects on converts the text already set. The SetText that follows shows the
    // wide copy being renewed while they stay on.
    label.SetAttribute("enabledeffect", "true");
    EXPECT_EQ(label.GetWideText(), std::wstring(L"收银"));
    label.SetText(Gbk("系统a").c_str());
    EXPECT_EQ(label.GetWideText(), std::wstring(L"系统a"));
}

// Places controls in a real window, which supplies the fonts, but paints them one at a time into a
// memory surface. Overlapping controls therefore do not disturb each other's result.
class LabelPaint : public ::testing::Test {
protected:
    // These must agree with the rectangle in Place. As that starts at 0,0, a pixel of the surface
    // has the same coordinates as in the window.
    static constexpr int kW = 200;
    static constexpr int kH = 80;

    template <typename Control>
    Control* Place(Control* control, const char* text)
    {
        // Text and font are set before the control is added, since adding it lays it out and pumps
        // the queue.
        control->SetText(text);
        control->SetAttribute("font", "1");
        m_host.Add(control, "0,0,200,80");
        return control;
    }
    void PaintInto(CControlUI* control, TestSurface& surface)
    {
        // The paint rectangle covers the entire control, so nothing is left out as it would be in
        // a partial repaint.
        control->Paint(surface.dc(), CUIRect(0, 0, kW, kH));
    }

    ControlHost m_host;
};

TEST_F(LabelPaint, a_label_draws_one_line_where_a_text_control_wraps)
{
    CLabelUI* label = Place(new CLabelUI, kLongText);
    label->SetAttribute("valign", "top");
    CTextUI* text = Place(new CTextUI, kLongText);
    TestSurface labelSurface(kW, kH);
    TestSurface textSurface(kW, kH);
    PaintInto(label, labelSurface);
    PaintInto(text, textSurface);
    const Extent one = PaintedExtent(labelSurface, kW, kH);
    const Extent wrapped = PaintedExtent(textSurface, kW, kH);
    // A blank surface would have an extent of -1 - -1 = 0 and pass the single-line check below, so
    // both surfaces must hold paint first.
    ASSERT_GE(one.top, 0);
    ASSERT_GE(wrapped.top, 0);
    const int lineHeight = m_host.Manager().GetFontInfo(1)->metrics.tmHeight;
    // Painted rows are compared with the font's full height, which includes room above and below
    // the letters, hence at most and not equal.
    EXPECT_LE(one.bottom - one.top, lineHeight);
    EXPECT_GT(wrapped.bottom - wrapped.top, lineHeight);
    // Wrapped text is left and top aligned: it starts at the padding.
    EXPECT_LE(wrapped.left, 2 + 3);
    EXPECT_LT(wrapped.top, lineHeight / 2 + 1);
}

TEST_F(LabelPaint, a_centred_label_is_centred_both_ways_on_one_line)
{
    CLabelUI* label = Place(new CLabelUI, "Ab");
    label->SetAttribute("align", "center");
    TestSurface surface(kW, kH);
    PaintInto(label, surface);
    const Extent e = PaintedExtent(surface, kW, kH);
    ASSERT_GE(e.left, 0);
    // The tolerances allow for the shapes of the letters: "Ab" has nothing below the baseline, so
    // its painted middle lies somewhat off the middle of the line.
    EXPECT_NEAR((e.left + e.right) / 2, kW / 2, 4);
    EXPECT_NEAR((e.top + e.bottom) / 2, kH / 2, 5);
}

TEST_F(LabelPaint, zero_text_colour_takes_the_default_once)
{
    m_host.Manager().SetDefaultFontColor(0xFF112233);
    CLabelUI* label = Place(new CLabelUI, "x");
    TestSurface surface(kW, kH);
    PaintInto(label, surface);
    // Painting stores the default in the label itself. The label then has a colour of its own, and
    // the later change of the default no longer reaches it.
    EXPECT_EQ(label->GetTextColor(), 0xFF112233u);
    m_host.Manager().SetDefaultFontColor(0xFF445566);
    PaintInto(label, surface);
    EXPECT_EQ(label->GetTextColor(), 0xFF112233u);
}

TEST_F(LabelPaint, a_text_control_measures_its_wrapped_height_and_its_width)
{
    CTextUI text;
    // The control is not added to the window. It gets the manager directly, with no parent,
    // because measuring needs the font.
    text.SetManager(&m_host.Manager(), nullptr, false);
    text.SetFont(1);
    text.SetText(kLongText);
    const int lineHeight = m_host.Manager().GetFontInfo(1)->metrics.tmHeight;
    // The available width of 150 forces wrapping. The result is as wide as the widest line, so it
    // stays within 150 but close to it.
    const CUISize wrapped = text.MeasureSize(CUISize(150, 0));
    EXPECT_GE(wrapped.cy, 2 * lineHeight);
    EXPECT_LE(wrapped.cx, 150);
    EXPECT_GT(wrapped.cx, 100);
    text.SetText("Hi");
    const CUISize small = text.MeasureSize(CUISize(400, 0));
    // Exactly one line with nothing added, unlike the label at the end of this test. The width is
    // that of the text, not the 400 on offer.
    EXPECT_EQ(small.cy, lineHeight);
    EXPECT_GT(small.cx, 4);
    EXPECT_LT(small.cx, 60);
    // A fixed width wider than the available one wraps at the fixed width; a fixed height wins.
    text.SetText(kLongText);
    text.SetFixedWidth(300);
    // Wrapping at 300 instead of 150 needs fewer lines, so the height falls although the available
    // width is the same.
    EXPECT_LT(text.MeasureSize(CUISize(150, 0)).cy, wrapped.cy);
    text.SetFixedHeight(33);
    EXPECT_EQ(text.MeasureSize(CUISize(150, 0)).cy, 33);
    // A label is one line of its font plus 4.
    CLabelUI label;
    label.SetManager(&m_host.Manager(), nullptr, false);
    label.SetFont(1);
    EXPECT_EQ(label.MeasureSize(CUISize(400, 0)).cy, lineHeight + 4);
}

// A text control with one link after some plain words. SetUp keeps the link's rectangle so that
// the tests can aim at it wherever the font puts it.
class LinkText : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_text = new CTextUI;
        m_text->SetAttribute("showhtml", "true");
        // The braces mark the link and carry its argument, "l". The angle brackets inside colour
        // the words and are independent of the link.
        m_text->SetText(Gbk("我已阅读并同意{a l}<c #ff6e00>许可协议</c>{/a}").c_str());
        m_host.Add(m_text, "20,20,220,40");
        // The links are read after Add has laid the control out. A fatal failure in SetUp keeps
        // the test body from running, so no test aims at an empty rectangle.
        ASSERT_EQ(m_text->GetLinkCount(), 1);
        m_link = m_text->GetLinkRect(0);
    }
    int LinkX() const { return (m_link.left + m_link.right) / 2; }
    int LinkY() const { return (m_link.top + m_link.bottom) / 2; }

    ControlHost m_host;
    CTextUI* m_text = nullptr;
    CUIRect m_link;
};

TEST_F(LinkText, the_link_has_a_rectangle_on_the_coloured_words_and_its_argument)
{
    // Window coordinates: the control starts at 20, and the seven Chinese characters before the
    // link take more than 40 pixels.
    EXPECT_GT(m_link.left, 20 + 40); // after the plain words
    EXPECT_LE(m_link.right, 220);
    EXPECT_GT(m_link.GetHeight(), 0);
    EXPECT_STREQ(m_text->GetLinkTarget(0).GetData(), "l");
    // The link brings the cursor handling but no tab stop.
    EXPECT_EQ(m_text->BehaviourFlags(), BehaviourSetCursor);
}

TEST_F(LinkText, press_and_release_inside_the_link_sends_link_zero)
{
    m_host.Click(LinkX(), LinkY());
    const auto links = m_host.Received("link");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].sender, m_text);
    // The parameter carries the index of the link, which is 0 for the first.
    EXPECT_EQ(links[0].wParam, 0u);
}

TEST_F(LinkText, release_outside_the_link_sends_nothing)
{
    // Pressed on the link but released on the plain words, then a full click outside it: neither
    // the press alone nor a click elsewhere in the control may count.
    m_host.Press(LinkX(), LinkY());
    m_host.Release(25, 30); // the plain words
    m_host.Click(25, 30);
    EXPECT_TRUE(m_host.Received("link").empty());
}

TEST_F(LinkText, hover_repaints_on_entering_and_leaving_the_link_only)
{
    const RECT area = m_text->GetPos();
    // Moves without pumping, so that the update region is read before anything repaints it.
    auto move = [&](int x, int y) { ::SendMessageA(m_host.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
    move(25, 30);
    // Discards what the first move left to repaint, so each later answer concerns the single move
    // before it.
    m_host.TakeInvalidated(area);
    move(m_link.left + 1, LinkY());
    EXPECT_EQ(m_text->GetHoverLink(), 0);
    EXPECT_TRUE(m_host.TakeInvalidated(area));
    move(m_link.left + 3, LinkY());
    // Two pixels further but still inside the same link: the hover state is unchanged, so no
    // repaint is requested.
    EXPECT_FALSE(m_host.TakeInvalidated(area));
    move(25, 30);
    EXPECT_EQ(m_text->GetHoverLink(), -1);
    EXPECT_TRUE(m_host.TakeInvalidated(area));
}

TEST_F(LinkText, the_pointer_over_the_link_shows_the_hand)
{
    UIEvent event;
    event.type = EventSetCursor;
    event.mousePoint = { LinkX(), LinkY() };
    m_text->DispatchEvent(event);
    // LoadCursor returns the same shared handle for a system cursor on each call, so handles can
    // be compared directly.
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
    event.mousePoint = { 25, 30 };
    m_text->DispatchEvent(event);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(LabelPaint, the_effect_path_draws_a_shadow_and_an_outline_where_the_plain_path_draws_none)
{
    auto redPixels = [](const TestSurface& surface) {
        int count = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto c = surface.At(x, y);
                // The channels are red, green and blue. The margins let in smoothed pixels that
                // are still clearly red and keep out black text and the white ground.
                count += c[0] > 180 && c[1] < 90 && c[2] < 90;
            }
        return count;
    };
    CLabelUI* label = Place(new CLabelUI, "HHHH");
    label->SetAttribute("textcolor", "#FF000000");
    label->SetAttribute("textshadowcolora", "#FFFF0000");
    label->SetAttribute("enabledshadow", "true");
    label->SetAttribute("shadowoffset", "4,-135"); // down and right

    TestSurface plain(kW, kH);
    PaintInto(label, plain);
    // The shadow is enabled and coloured, yet nothing red appears while the effects are off. The
    // check after this one makes sure that text was drawn at all, as a blank surface would have no
    // red either.
    EXPECT_EQ(redPixels(plain), 0);
    ASSERT_GT(plain.PaintedAll(), 0);

    label->SetAttribute("enabledeffect", "true");
    TestSurface effect(kW, kH);
    PaintInto(label, effect);
    EXPECT_GT(redPixels(effect), 20);
    // The shadow lies below and right of the text: the lowest red row is below the lowest dark one.
    int lowestRed = -1;
    // Rows are visited from top to bottom, so the last assignment leaves the lowest matching row.
    // The start value of -1 makes the check for dark pixels fail if no text was found.
    int lowestDark = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto c = effect.At(x, y);
            if (c[0] > 180 && c[1] < 90 && c[2] < 90)
                lowestRed = y;
            if (c[0] < 60 && c[1] < 60 && c[2] < 60)
                lowestDark = y;
        }
    EXPECT_GT(lowestDark, 0);
    EXPECT_GT(lowestRed, lowestDark);

    label->SetAttribute("enabledshadow", "false");
    TestSurface noShadow(kW, kH);
    PaintInto(label, noShadow);
    // With the shadow off but the effects still on, the text must remain without any red.
    EXPECT_EQ(redPixels(noShadow), 0);
    EXPECT_GT(noShadow.PaintedAll(), 0);

    // The outline: drawn in its colour around the text, only with a colour that is not 0.
    auto bluePixels = [](const TestSurface& surface) {
        int count = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto c = surface.At(x, y);
                count += c[2] > 180 && c[0] < 90 && c[1] < 90;
            }
        return count;
    };
    label->SetAttribute("enabledstroke", "true");
    TestSurface noColour(kW, kH);
    PaintInto(label, noColour);
    // The stroke is enabled but its colour is still 0, which counts as no outline. Setting the
    // colour next is the one change between this surface and the outlined one.
    EXPECT_EQ(bluePixels(noColour), 0);
    label->SetAttribute("strokecolor", "#FF0000FF");
    TestSurface outlined(kW, kH);
    PaintInto(label, outlined);
    EXPECT_GT(bluePixels(outlined), 20);
}
