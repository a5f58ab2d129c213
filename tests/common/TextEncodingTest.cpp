// The one conversion module, checked with the same table on Linux (iconv) and under Wine (code
// page 936 by number): both must give the same bytes, whatever the system's own code page is.
#include "common/TextEncoding.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <cstdlib>
#endif

namespace {

struct Pair {
    const char* what;
    std::string gbk;
    std::u16string utf16;
    std::string utf8;
};

// Texts the installer meets, each in all three forms.
const Pair kPairs[] = {
    { "empty", "", u"", "" },
    { "ASCII path", "C:\\Shop\\a b.txt", u"C:\\Shop\\a b.txt", "C:\\Shop\\a b.txt" },
    { "product name", "\xCA\xD5\xD2\xF8\xCF\xB5\xCD\xB3", u"收银系统", "收银系统" },
    { "data folder in a path", "D:\\\xCA\xFD\xBE\xDD\\x", u"D:\\数据\\x", "D:\\数据\\x" },
    // A trail byte 0x5C is no backslash: the character must come through whole.
    { "trail byte 0x5C", "\x81\x5C\\", u"乗\\", "乗\\" },
    { "kana, Latin and Cyrillic", "\xA5\xAB\xA5\xBF\xA8\xA6\xA7\xC1", u"カタéЯ", "カタéЯ" },
};

TEST(TextEncodingTest, convertsTheSameTextBetweenAllThreeForms)
{
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.what);
        std::u16string utf16;
        std::string bytes;
        ASSERT_TRUE(text::GbkToUtf16(pair.gbk, utf16));
        EXPECT_EQ(utf16, pair.utf16);
        ASSERT_TRUE(text::Utf16ToGbk(pair.utf16, bytes));
        EXPECT_EQ(bytes, pair.gbk);
        ASSERT_TRUE(text::GbkToUtf8(pair.gbk, bytes));
        EXPECT_EQ(bytes, pair.utf8);
        ASSERT_TRUE(text::Utf8ToGbk(pair.utf8, bytes));
        EXPECT_EQ(bytes, pair.gbk);
        ASSERT_TRUE(text::Utf8ToUtf16(pair.utf8, utf16));
        EXPECT_EQ(utf16, pair.utf16);
        ASSERT_TRUE(text::Utf16ToUtf8(pair.utf16, bytes));
        EXPECT_EQ(bytes, pair.utf8);
    }
}

TEST(TextEncodingTest, utf8AndUtf16CarryCharactersBeyondGbk)
{
    // Outside GBK, but UTF-8 and UTF-16 hold them (a surrogate pair for the emoji).
    const std::u16string utf16 = u"한\U0001F600";
    std::string utf8;
    ASSERT_TRUE(text::Utf16ToUtf8(utf16, utf8));
    EXPECT_EQ(utf8, "\xED\x95\x9C\xF0\x9F\x98\x80");
    std::u16string back;
    ASSERT_TRUE(text::Utf8ToUtf16(utf8, back));
    EXPECT_EQ(back, utf16);
}

TEST(TextEncodingTest, refusesInvalidAndUnmappableText)
{
    struct GbkCase {
        const char* what;
        std::string gbk;
    };
    const GbkCase badGbk[] = {
        { "lead byte alone", "\x81" },
        { "double-byte character cut at the end", "ab\xCA" },
        { "blank as trail byte", "\x81 x" },
        { "DEL as trail byte", "\xCA\x7F" },
    };
    for (const GbkCase& bad : badGbk) {
        SCOPED_TRACE(bad.what);
        std::u16string utf16;
        std::string utf8;
        EXPECT_FALSE(text::GbkToUtf16(bad.gbk, utf16));
        EXPECT_FALSE(text::GbkToUtf8(bad.gbk, utf8));
    }

    struct Utf16Case {
        const char* what;
        std::u16string utf16;
        bool validUtf16;
    };
    const Utf16Case notInGbk[] = {
        { "Hangul", u"收银한", true },
        { "emoji", u"a\U0001F600", true },
        { "lone high surrogate", std::u16string(u"a") + char16_t(0xD800), false },
        { "lone low surrogate", std::u16string(1, char16_t(0xDC00)) + u"b", false },
    };
    for (const Utf16Case& bad : notInGbk) {
        SCOPED_TRACE(bad.what);
        std::string out;
        EXPECT_FALSE(text::Utf16ToGbk(bad.utf16, out));
        EXPECT_EQ(text::Utf16ToUtf8(bad.utf16, out), bad.validUtf16);
    }

    const char* badUtf8[] = {
        "\xC0\xAF",     // an overlong "/"
        "\xED\xA0\x80", // an encoded surrogate
        "\xE6\x94",     // cut short
        "a\xFF",
        "\xF4\x90\x80\x80", // above U+10FFFF
    };
    for (const char* bad : badUtf8) {
        SCOPED_TRACE(bad);
        std::u16string utf16;
        std::string gbk;
        EXPECT_FALSE(text::Utf8ToUtf16(bad, utf16));
        EXPECT_FALSE(text::Utf8ToGbk(bad, gbk));
    }
}

TEST(TextEncodingTest, substitutingFormsReplaceOnlyWhatDoesNotConvert)
{
    const std::u16string r(1, char16_t(0xFFFD));
    // A bad lead byte costs one substitute and keeps the ASCII after it.
    EXPECT_EQ(text::GbkToUtf16Substituting("a\x81 b"), u"a" + r + u" b");
    EXPECT_EQ(text::GbkToUtf16Substituting("\xCA\xD5\x81"), u"收" + r);
    EXPECT_EQ(text::GbkToUtf16Substituting("\xCA\xD5"), u"收");

    EXPECT_EQ(text::Utf16ToGbkSubstituting(u"收한银"), "\xCA\xD5?\xD2\xF8");
    EXPECT_EQ(text::Utf16ToGbkSubstituting(u"\U0001F600x"), "?x");
    EXPECT_EQ(text::Utf16ToGbkSubstituting(u"a" + std::u16string(1, char16_t(0xD800)) + u"b"), "a?b");

    // One substitute per byte that starts no sequence, one per character GBK lacks.
    EXPECT_EQ(text::Utf8ToAnsiSubstituting("\xC0\xAF" "a"), "??a");
    EXPECT_EQ(text::Utf8ToAnsiSubstituting("한收"), "?\xCA\xD5");
    EXPECT_EQ(text::Utf8ToAnsiSubstituting("收银"), "\xCA\xD5\xD2\xF8");
}

TEST(TextEncodingTest, walksDoubleByteCharactersWhole)
{
    EXPECT_EQ(text::CharLength("\x81\x5C"), 2u);
    EXPECT_EQ(text::CharLength("\x81"), 1u); // the terminator is never taken as a trail byte
    EXPECT_EQ(text::CharLength(std::string_view("a\xCA", 2), 1), 1u);
    EXPECT_EQ(text::CharLength(std::string_view("\xCA\xD5", 2), 0), 2u);
    EXPECT_FALSE(text::IsLeadByte(0x80));
    EXPECT_TRUE(text::IsLeadByte(0x81));
    EXPECT_TRUE(text::IsLeadByte(0xFE));
    EXPECT_FALSE(text::IsLeadByte(0xFF));
}

#ifdef _WIN32

TEST(TextEncodingTest, wideFormsForTheWCalls)
{
    EXPECT_EQ(text::WideName("D:\\\xCA\xFD\xBE\xDD"), L"D:\\数据");
    // A damaged name names nothing; a damaged message is still shown.
    EXPECT_EQ(text::WideName("D:\\\x81"), L"");
    EXPECT_EQ(text::WideText("\xCA\xD5\x81"), std::wstring(L"收") + wchar_t(0xFFFD));
    std::string gbk;
    ASSERT_TRUE(text::GbkFromWide(L"收银", gbk));
    EXPECT_EQ(gbk, "\xCA\xD5\xD2\xF8");
    EXPECT_FALSE(text::GbkFromWide(L"C:\\한", gbk));
    EXPECT_EQ(text::GbkFromWideSubstituting(L"C:\\한"), "C:\\?");
}

// Run again by ctest under other locales: the conversions above must not depend on the system's
// ANSI code page, which this checks is really the one the locale asks for.
TEST(TextEncodingTest, runsUnderTheExpectedAnsiCodePage)
{
    const char* expected = std::getenv("POS_EXPECTED_ANSI_CODE_PAGE");
    if (!expected)
        GTEST_SKIP() << "no code page asked for";
    EXPECT_EQ(::GetACP(), static_cast<UINT>(std::atoi(expected)));
}

#endif

} // namespace
