// Small Chinese texts as the installer draws them: 12 pixels in the default font and in the skin's
// faces, smoothed (more than two colours) and with every stroke of each glyph on the surface. A
// face that fell back to a font's bitmap strikes draws in two colours and loses strokes, such as
// the top stroke of 已 and the roof of 安.
#include "ui/manager/CUIManager.h"
#include "ui/render/TextDrawing.h"

#include "tests/util/TestSurface.h"

#include "common/TextEncoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace SkinUI;
using testutil::Colour;
using testutil::kWhite;
using testutil::TestSurface;

namespace {

constexpr int kPixels = 12;
constexpr int kLeft = 3;
constexpr int kTop = 3;

struct InkRows {
    int first = -1;
    int last = -1;
};

InkRows RowsWithInk(const TestSurface& surface, int size)
{
    InkRows rows;
    for (int y = 0; y < size; ++y) {
        if (surface.Painted(0, y, size, y + 1) == 0)
            continue;
        if (rows.first < 0)
            rows.first = y;
        rows.last = y;
    }
    return rows;
}

} // namespace

TEST(SmoothText, twelve_pixel_chinese_is_smoothed_and_whole_in_the_default_font_and_the_skin_faces)
{
    CUIManager manager;
    // The default font is the Chinese system's whatever the locale the test runs under.
    ASSERT_EQ(manager.GetDefaultFontInfo()->size, kPixels);
    manager.AddFont(1, "\xCB\xCE\xCC\xE5", kPixels, false, false, false);     // 宋体
    manager.AddFont(2, "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA", kPixels, false, false, false); // 微软雅黑
    const int fonts[] = { -1, 1, 2 };
    const std::wstring glyphs = L"我已阅读并同意正在安装";
    for (const int font : fonts) {
        for (const wchar_t glyph : glyphs) {
            const std::string gbk = text::GbkFromWideSubstituting(std::wstring(1, glyph));
            TestSurface surface(24, 24);
            CUIRect rect(kLeft, kTop, 24, 24);
            DrawPlainText(surface.dc(), &manager, rect, gbk.c_str(), 0xFF000000, font, TextStyle::SingleLine);

            std::set<Colour> colours;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    colours.insert(surface.At(x, y));
            EXPECT_GT(colours.size(), 2u) << "font " << font << ", U+" << std::hex << int(glyph);

            // The glyph's outline, measured in the same font: the ink must reach its top and
            // bottom rows, so no stroke at either end is missing.
            ScopedSelection select(surface.dc(), manager.GetFont(font));
            TEXTMETRICW metrics {};
            ::GetTextMetricsW(surface.dc(), &metrics);
            GLYPHMETRICS glyphMetrics {};
            const MAT2 identity { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };
            ASSERT_NE(::GetGlyphOutlineW(surface.dc(), glyph, GGO_METRICS, &glyphMetrics, 0, nullptr, &identity),
                      GDI_ERROR);
            // A font with outlines answers for the outline itself.
            EXPECT_NE(::GetGlyphOutlineW(surface.dc(), glyph, GGO_NATIVE, &glyphMetrics, 0, nullptr, &identity),
                      GDI_ERROR);
            const int top = kTop + metrics.tmAscent - glyphMetrics.gmptGlyphOrigin.y;
            const int bottom = top + int(glyphMetrics.gmBlackBoxY) - 1;
            const InkRows ink = RowsWithInk(surface, 24);
            EXPECT_NEAR(ink.first, top, 1) << "font " << font << ", U+" << std::hex << int(glyph);
            EXPECT_NEAR(ink.last, bottom, 1) << "font " << font << ", U+" << std::hex << int(glyph);
        }
    }
}
