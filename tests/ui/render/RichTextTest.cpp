// Rich text under Wine: links and their rectangles, fonts and colours by tag, wrapping, ellipsis,
// raw text and measuring, checked by measured sizes and pixels read back.
#include "ui/render/RichTextDrawing.h"

#include "common/TextEncoding.h"
#include "tests/util/TestSurface.h"
#include "ui/manager/CUIManager.h"
#include "ui/platform/DibSection.h"
#include "ui/render/TextDrawing.h"

#include <gtest/gtest.h>

#include <string>

using namespace SkinUI;
using testutil::Colour;
using testutil::kWhite;
using testutil::TestSurface;

namespace {

std::string Gbk(const char* utf8)
{
    std::string gbk;
    text::Utf8ToGbk(utf8, gbk);
    return gbk;
}

constexpr UINT kSingle = TextStyle::SingleLine;
constexpr UINT kWrap = TextStyle::WordBreak;

class RichTextTest : public ::testing::Test {
protected:
    // The rectangle the text takes when laid out in `width` × 400.
    CUIRect Measure(const std::string& text, UINT style, int width = 1000)
    {
        TestSurface surface(10, 10);
        CUIRect rect(0, 0, width, 400);
        int none = 0;
        DrawRichText(surface.dc(), &m_manager, rect, text.c_str(), 0xFF000000, nullptr, nullptr, none,
                     style | TextStyle::CalcRect);
        EXPECT_EQ(surface.PaintedAll(), 0) << "measuring must not draw";
        return rect;
    }

    int PlainWidth(const std::string& text, int font = -1)
    {
        TestSurface surface(10, 10);
        CUIRect rect(0, 0, 2000, 100);
        DrawPlainText(surface.dc(), &m_manager, rect, text.c_str(), 0xFF000000, font, TextStyle::CalcRect | kSingle);
        return rect.GetWidth();
    }

    int LineHeight()
    {
        const UIFontInfo* font = m_manager.GetDefaultFontInfo();
        return font->metrics.tmHeight + font->metrics.tmExternalLeading;
    }

    CUIManager m_manager;
};

bool IsOrange(const Colour& c) { return c[0] > 200 && c[1] > 60 && c[1] < 200 && c[2] < 120; }
bool IsGreyish(const Colour& c) { return std::abs(c[0] - c[1]) < 30 && std::abs(c[1] - c[2]) < 30; }

} // namespace

TEST_F(RichTextTest, licence_line_has_one_orange_link_covering_its_words)
{
    const std::string plain = Gbk("我已阅读并同意");
    const std::string words = Gbk("许可协议");
    const std::string line = plain + "{a l}<c #ff6e00>" + words + "</c>{/a}";
    for (bool hovering : { false, true }) {
        TestSurface surface(220, 30);
        CUIRect rect(0, 0, 200, 20);
        CUIRect links[4];
        CUIString arguments[4];
        int count = 4;
        if (hovering) {
            // A first drawing gives the rectangle; the pointer then rests inside it.
            DrawRichText(surface.dc(), &m_manager, rect, line.c_str(), 0xFF000000, links, arguments, count, kSingle);
            m_manager.SetMousePos(POINT { links[0].left + 2, links[0].top + 2 });
            count = 4;
        }
        DrawRichText(surface.dc(), &m_manager, rect, line.c_str(), 0xFF000000, links, arguments, count, kSingle);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(arguments[0], "l");
        const int left = PlainWidth(plain);
        EXPECT_EQ(links[0].left, left);
        EXPECT_EQ(links[0].top, 0);
        EXPECT_GT(links[0].GetWidth(), 4 * 8);
        EXPECT_EQ(links[0].bottom, LineHeight());
        int orange = 0, other = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x) {
                const Colour c = surface.At(x, y);
                if (c == kWhite)
                    continue;
                const bool inside = x >= links[0].left && x < links[0].right;
                if (inside) {
                    // The colour tag inside the link wins over the link and hover colours.
                    EXPECT_TRUE(IsOrange(c) || c[0] >= c[1]) << x << "," << y;
                    orange += IsOrange(c);
                } else {
                    EXPECT_TRUE(IsGreyish(c)) << x << "," << y; // black text and its blends
                    other += 1;
                }
            }
        EXPECT_GT(orange, 20) << hovering;
        EXPECT_GT(other, 20);
    }
}

TEST_F(RichTextTest, licence_line_as_the_skin_places_it_stays_whole_inside_its_control)
{
    // The skin's licence text: a 200 × 20 control with text padding 2,4,2,0. Drawn into that
    // rectangle and into one reaching far below it, the pixels are the same: nothing of a glyph
    // or of the link's underline falls below the control's last row.
    const std::string line = Gbk("我已阅读并同意") + "{a l}<c #ff6e00>" + Gbk("许可协议") + "</c>{/a}";
    auto draw = [&](TestSurface& surface, int bottom) {
        CUIRect rect(2, 4, 198, bottom);
        CUIRect links[2];
        CUIString arguments[2];
        int count = 2;
        DrawRichText(surface.dc(), &m_manager, rect, line.c_str(), 0xFF000000, links, arguments, count, kSingle);
    };
    TestSurface inside(200, 40);
    TestSurface unbounded(200, 40);
    draw(inside, 20);
    draw(unbounded, 40);
    EXPECT_EQ(unbounded.Painted(0, 20, 200, 40), 0);
    int underline = -1;
    for (int y = 0; y < 40; ++y) {
        int orange = 0;
        for (int x = 0; x < 200; ++x) {
            EXPECT_EQ(inside.At(x, y), unbounded.At(x, y)) << x << "," << y;
            orange += IsOrange(unbounded.At(x, y));
        }
        if (orange > 30)
            underline = y; // a row of the link that is mostly orange
    }
    EXPECT_GE(underline, 4 + m_manager.GetDefaultFontInfo()->metrics.tmAscent);
    EXPECT_LT(underline, 20);
}

TEST_F(RichTextTest, bold_nests_by_the_stack)
{
    const int plainW = Measure("W", kSingle).GetWidth();
    const int boldW = Measure("{b}W{/b}", kSingle).GetWidth();
    EXPECT_GT(boldW, 0);
    EXPECT_EQ(Measure("{b}W{/b}W", kSingle).GetWidth(), boldW + plainW);
    // The inner {b} pushes nothing, so the first {/b} already returns to the base font.
    EXPECT_EQ(Measure("{b}{b}W{/b}W{/b}", kSingle).GetWidth(), boldW + plainW);
}

TEST_F(RichTextTest, both_bracket_forms_draw_the_same)
{
    TestSurface curly(100, 20), angled(100, 20);
    CUIRect a(0, 0, 100, 20), b(0, 0, 100, 20);
    int none = 0;
    DrawRichText(curly.dc(), &m_manager, a, "{c #ff0000}red{/c}", 0xFF000000, nullptr, nullptr, none, kSingle);
    DrawRichText(angled.dc(), &m_manager, b, "<c 80ff0000>red</c>", 0xFF000000, nullptr, nullptr, none, kSingle);
    int red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(curly.At(x, y), angled.At(x, y)) << x << "," << y;
            const Colour c = curly.At(x, y);
            red += c[0] > 200 && c[1] < 80;
        }
    EXPECT_GT(red, 5);
}

TEST_F(RichTextTest, font_tags_by_number_and_by_face)
{
    ASSERT_NE(m_manager.AddFont(2, "Tahoma", 28, false, false, false), nullptr);
    EXPECT_EQ(Measure("{f 2}WWW{/f}", kSingle).GetWidth(), PlainWidth("WWW", 2));
    const std::string song = Gbk("宋体");
    EXPECT_EQ(m_manager.FindFont(song.c_str(), 14, true, false, false), nullptr);
    const int first = Measure("{f " + song + " 14 bold}WW", kSingle).GetWidth();
    HFONT made = m_manager.FindFont(song.c_str(), 14, true, false, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Measure("{f " + song + " 14 Bold}WW", kSingle).GetWidth(), first);
    EXPECT_EQ(m_manager.FindFont(song.c_str(), 14, true, false, false), made); // made once, then reused
}

TEST_F(RichTextTest, chinese_wraps_anywhere_and_english_after_spaces)
{
    const std::string chinese = Gbk("收银收银收银收银"); // 8 characters
    const int character = Measure(Gbk("收"), kSingle).GetWidth();
    const CUIRect wrapped = Measure(chinese, kWrap, character * 3 + character / 2);
    EXPECT_EQ(wrapped.GetHeight(), 3 * LineHeight()); // 3 + 3 + 2 characters
    EXPECT_EQ(wrapped.GetWidth(), 3 * character);

    const int words = Measure("aaa bbb", kSingle).GetWidth();
    const CUIRect english = Measure("aaa bbb ccc", kWrap, words + 3);
    EXPECT_EQ(english.GetHeight(), 2 * LineHeight());
    EXPECT_LE(english.GetWidth(), words + 3);

    // A word longer than the line breaks after the character that crosses the edge; the next
    // word, starting later on a line, moves down whole.
    const int ten = Measure("abcdefghij", kSingle).GetWidth();
    const CUIRect overlong = Measure("abcdefghijklmnopqrstuvwxyz", kWrap, ten);
    EXPECT_EQ(overlong.GetHeight(), 3 * LineHeight());
    const CUIRect later = Measure("ab abcdefgh", kWrap, ten);
    EXPECT_EQ(later.GetHeight(), 2 * LineHeight());
}

TEST_F(RichTextTest, end_ellipsis_in_a_single_line)
{
    TestSurface surface(120, 20);
    CUIRect rect(0, 0, 100, 20);
    int none = 0;
    const char* text = "a text much too long for this narrow little box";
    DrawRichText(surface.dc(), &m_manager, rect, text, 0xFF000000, nullptr, nullptr, none,
                 kSingle | TextStyle::EndEllipsis);
    EXPECT_GT(surface.Painted(80, 0, 100, 20), 0); // the dots near the right edge
    EXPECT_EQ(surface.Painted(100, 0, 120, 20), 0); // nothing past the rectangle
    EXPECT_EQ(Measure(text, kSingle | TextStyle::EndEllipsis, 100).GetWidth(), 100);
}

TEST_F(RichTextTest, line_ends_raw_text_and_measuring)
{
    EXPECT_EQ(Measure("a{n}b", kSingle).GetHeight(), LineHeight()); // {n} is ignored in one line
    EXPECT_EQ(Measure("a{n}b", kSingle).GetWidth(), Measure("ab", kSingle).GetWidth());
    EXPECT_EQ(Measure("a\nb", kSingle).GetWidth(), Measure("a", kSingle).GetWidth()); // a newline still ends it
    EXPECT_EQ(Measure("a{n}b", 0).GetHeight(), 2 * LineHeight());
    EXPECT_EQ(Measure("{r}{b}{/r}", kSingle).GetWidth(), PlainWidth("{b}"));
    EXPECT_EQ(Measure("<{>x<}>", kSingle).GetWidth(), PlainWidth("{x}"));
    EXPECT_EQ(Measure("{<}x{>}", kSingle).GetWidth(), PlainWidth("<x>"));
    // Measuring shrinks the rectangle to the text.
    const CUIRect measured = Measure("short", 0, 500);
    EXPECT_EQ(measured.GetWidth(), PlainWidth("short"));
    EXPECT_EQ(measured.GetHeight(), LineHeight());
    EXPECT_EQ(Measure("{x 20}ab", kSingle).GetWidth(), 20 + PlainWidth("ab"));
    EXPECT_EQ(Measure("ab{y 40}", kSingle).GetHeight(), 40);
}

TEST_F(RichTextTest, links_beyond_the_capacity_get_no_rectangle)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "{a link" + std::to_string(i) + "}L" + std::to_string(i) + "{/a} ";
    TestSurface surface(800, 20);
    CUIRect rect(0, 0, 800, 20);
    CUIRect links[8];
    CUIString arguments[8];
    int count = 8;
    DrawRichText(surface.dc(), &m_manager, rect, text.c_str(), 0xFF000000, links, arguments, count, kSingle);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(arguments[7], "link7");
    for (int i = 1; i < 8; ++i)
        EXPECT_GT(links[i].left, links[i - 1].right - 1);
}

TEST_F(RichTextTest, images_sit_in_the_line_and_strips_show_one_part)
{
    const DibSection red = CreateDibSection(nullptr, 10, 8, RowOrder::TopDown);
    const DibSection strip = CreateDibSection(nullptr, 30, 6, RowOrder::TopDown);
    for (int i = 0; i < 10 * 8; ++i)
        reinterpret_cast<uint32_t*>(red.pixels)[i] = 0xFFFF0000;
    for (int i = 0; i < 30 * 6; ++i)
        reinterpret_cast<uint32_t*>(strip.pixels)[i] = (i % 30) < 10 ? 0xFF00FF00 : 0xFF0000FF;
    ASSERT_NE(m_manager.AddImage("red.png", red.bitmap, 10, 8, false), nullptr);
    ASSERT_NE(m_manager.AddImage("strip.png", strip.bitmap, 30, 6, false), nullptr);

    EXPECT_EQ(Measure("a{i red.png}b", kSingle).GetWidth(), PlainWidth("a") + 10 + PlainWidth("b"));
    EXPECT_EQ(Measure("{i strip.png 3 1}", kSingle).GetWidth(), 10);
    EXPECT_EQ(Measure("{i file='red.png' }", kSingle).GetWidth(), 10);
    EXPECT_EQ(Measure("a{i missing.png}b", kSingle).GetWidth(), PlainWidth("ab")); // skipped
    EXPECT_EQ(Measure("{i red.png}{y 4}", kSingle).GetHeight(), 8);                // the image is the lowest

    TestSurface surface(60, 30);
    CUIRect rect(0, 0, 60, 30);
    int none = 0;
    DrawRichText(surface.dc(), &m_manager, rect, "{i strip.png 3 2}", 0xFF000000, nullptr, nullptr, none, kSingle);
    // Part 2 of 3 is blue, drawn at the left of the line, centred in its height.
    EXPECT_EQ(surface.At(5, LineHeight() / 2), (Colour { 0, 0, 255 }));
    EXPECT_EQ(surface.At(12, LineHeight() / 2), kWhite);
}

TEST_F(RichTextTest, paragraph_spacing_and_selection)
{
    // {p n} raises the line height by its spacing and ends a started line; {/p} too. The line that
    // the tag ends is raised as well, and the next one starts from the spacing.
    EXPECT_EQ(Measure("{p 10}a{/p}", 0).GetHeight(), LineHeight() + 10);
    EXPECT_EQ(Measure("a{p 10}b{/p}c", 0).GetHeight(), (LineHeight() + 10) * 2 + LineHeight());

    // Selected text gets an opaque background in the selected colour.
    m_manager.SetDefaultSelectedColor(0xFF0000FF);
    TestSurface surface(100, 20);
    CUIRect rect(0, 0, 100, 20);
    int none = 0;
    DrawRichText(surface.dc(), &m_manager, rect, "a{s}WW{/s}b", 0xFF000000, nullptr, nullptr, none, kSingle);
    const int start = PlainWidth("a");
    EXPECT_EQ(surface.At(start + 1, 1), (Colour { 0, 0, 255 }));
    EXPECT_EQ(surface.At(start - 1, 1), kWhite);
}

TEST_F(RichTextTest, alignment_moves_the_text_inside_the_callers_rectangle_only)
{
    const std::string text = "centre me";
    const int width = Measure(text, kSingle).GetWidth();
    const struct {
        UINT style;
        int left; // where the text's rectangle must start in 20..220
    } cases[] = {
        { kSingle, 20 },
        { kSingle | TextStyle::Center, 20 + 100 - width / 2 },
        { kSingle | TextStyle::Right, 220 - width },
    };
    for (const auto& c : cases) {
        TestSurface surface(240, 40);
        CUIRect rect(20, 0, 220, 40);
        int none = 0;
        DrawRichText(surface.dc(), &m_manager, rect, text.c_str(), 0xFF000000, nullptr, nullptr, none, c.style);
        EXPECT_EQ(rect.left, c.left) << c.style;
        EXPECT_EQ(surface.Painted(0, 0, c.left, 40), 0) << "nothing left of the text, style " << c.style;
        EXPECT_EQ(surface.Painted(c.left + width + 1, 0, 240, 40), 0) << "nothing right of it, style " << c.style;
        EXPECT_GT(surface.Painted(c.left, 0, c.left + width, 40), 0) << c.style;
    }
    // Vertical centring moves the line to the middle of the height.
    TestSurface surface(240, 100);
    CUIRect rect(0, 0, 240, 100);
    int none = 0;
    DrawRichText(surface.dc(), &m_manager, rect, text.c_str(), 0xFF000000, nullptr, nullptr, none,
                 kSingle | TextStyle::VCenter);
    EXPECT_EQ(surface.Painted(0, 0, 240, 30), 0);
    EXPECT_GT(surface.Painted(0, 30, 240, 70), 0);
    EXPECT_EQ(surface.Painted(0, 70, 240, 100), 0);
}

TEST_F(RichTextTest, centred_text_wider_than_its_rectangle_stays_inside_it)
{
    const std::string text = "a centred text much wider than its small box";
    ASSERT_GT(Measure(text, kSingle).GetWidth(), 60);
    TestSurface surface(200, 20);
    CUIRect rect(70, 0, 130, 20);
    int none = 0;
    DrawRichText(surface.dc(), &m_manager, rect, text.c_str(), 0xFF000000, nullptr, nullptr, none,
                 kSingle | TextStyle::Center);
    EXPECT_GT(surface.Painted(70, 0, 130, 20), 0);
    EXPECT_EQ(surface.Painted(0, 0, 70, 20), 0);
    EXPECT_EQ(surface.Painted(130, 0, 200, 20), 0);
}
