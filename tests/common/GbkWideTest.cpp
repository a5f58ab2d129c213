// The wide conversions the window and drawing code use for every platform call: code page 936
// named explicitly, so that the same bytes give the same UTF-16 under any system code page (the
// test programs run under each locale the same way).

#include "common/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WideCase {
    const char* what;
    std::string gbk;
    std::wstring wide;
};

TEST(GbkWide, converts_both_ways_whatever_the_system_code_page)
{
    const WideCase cases[] = {
        { "empty", "", L"" },
        { "ASCII", "Setup 1.0", L"Setup 1.0" },
        { "a face name", "\xCB\xCE\xCC\xE5", L"\u5B8B\u4F53" },                      // 宋体
        { "mixed", "C:\\\xCA\xD5\xD2\xF8\\\xCA\xFD\xBE\xDD", L"C:\\\u6536\u94F6\\\u6570\u636E" }, // C:\收银\数据
        { "the euro sign GBK keeps in one byte", "\x80", L"\u20AC" },
    };
    for (const WideCase& c : cases) {
        EXPECT_EQ(text::WideText(c.gbk), c.wide) << c.what;
        EXPECT_EQ(text::GbkFromWideSubstituting(c.wide), c.gbk) << c.what;
    }
}

TEST(GbkWide, null_text_reads_as_empty)
{
    EXPECT_EQ(text::WideText(static_cast<const char*>(nullptr)), L"");
}

TEST(GbkWide, character_gbk_lacks_becomes_a_question_mark)
{
    // Thai and an emoji (a surrogate pair): neither is in GBK.
    EXPECT_EQ(text::GbkFromWideSubstituting(L"a\u0E01b"), "a?b");
    EXPECT_EQ(text::GbkFromWideSubstituting(L"\U0001F600").find_first_not_of('?'), std::string::npos);
}

TEST(GbkWide, broken_double_byte_keeps_the_text_around_it)
{
    // A lead byte with no trail byte at the end, and one followed by a byte no trail can be.
    const std::wstring cut = text::WideText(std::string("ab\xC4"));
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(0, 2), L"ab");
    const std::wstring bad = text::WideText(std::string("\xC4\x0A" "z"));
    ASSERT_FALSE(bad.empty());
    EXPECT_EQ(bad.back(), L'z');
}

} // namespace
