/*
 * Checks a byte string that keeps short text inside the object and longer text on the heap, and
 * that treats its content as GBK, where a character may take two bytes. The tests cross the
 * storage limit in both directions, cut text inside a character, and search for ASCII letters that
 * also occur as second bytes. Others cover positions outside the text, null pointers, and
 * operations whose source is the string itself. Results are often compared as std::string so that
 * the check does not depend on the class's own comparison.
 */
#include "ui/core/CUIString.h"

#include <gtest/gtest.h>

#include <string>

using SkinUI::CUIString;

namespace {
// GBK "表" is B1 ED; "啊" is B0 A1; "乗" (81 41) has an ASCII letter as its trail byte.
const char kBiao[] = "\xB1\xED";
const char kWithTrailA[] = "\x81\x41";
} // namespace

TEST(CUIString, inline_up_to_62_bytes_and_heap_from_63)
{
    CUIString s(std::string(62, 'x').c_str());
    EXPECT_TRUE(s.IsInline());
    s = std::string(63, 'y').c_str();
    EXPECT_FALSE(s.IsInline());
    EXPECT_EQ(s.GetLength(), 63);
    // Assigning short text gives up the heap storage and returns to the inline buffer.
    s = "ten bytes!";
    EXPECT_TRUE(s.IsInline());
    EXPECT_EQ(s, "ten bytes!");
    s.Append(std::string(53, 'z').c_str()); // 63: moves to the heap
    EXPECT_FALSE(s.IsInline());
    EXPECT_EQ(std::string(s.GetData()), "ten bytes!" + std::string(53, 'z'));
    s.Empty();
    EXPECT_TRUE(s.IsInline());
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CUIString, assignment_never_splits_a_double_byte_character)
{
    // The text is five bytes: a, b, B1, ED, c. A length of 3 would end between B1 and ED, so the
    // lone lead byte is dropped and "ab" remains. In the expected texts the literal is broken
    // before the c because a hex escape would otherwise take it as another digit.
    const std::string text = std::string("ab") + kBiao + "c";
    const struct {
        int length;
        const char* expected;
    } cases[] = { { 3, "ab" }, { 2, "ab" }, { 4, "ab\xB1\xED" }, { -1, "ab\xB1\xED" "c" }, { 100, "ab\xB1\xED" "c" }, { 0, "" } };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CUIString(text.c_str(), c.length).GetData()), c.expected) << c.length;
    // A lead byte followed by the end of the text is dropped too.
    EXPECT_EQ(std::string(CUIString("ab\xB1").GetData()), "ab");
    EXPECT_EQ(CUIString(static_cast<const char*>(nullptr)).GetLength(), 0);
    EXPECT_EQ(CUIString('\0').GetLength(), 0);
    EXPECT_EQ(CUIString('q'), "q");
}

TEST(CUIString, find_bounds)
{
    const CUIString s("hello");
    // A start equal to the length is allowed but finds only the empty text, at 5; a character or a
    // longer text there gives -1, as does a negative start.
    const struct {
        int got;
        int expected;
        const char* what;
    } cases[] = {
        { s.Find('l'), 2, "first l" },
        { s.Find('l', 3), 3, "from 3" },
        { s.Find('o', 5), -1, "char at start == length" },
        { s.Find('h', -1), -1, "negative start" },
        { s.Find("", 5), 5, "empty tail at start == length" },
        { s.Find("lo", 5), -1, "substring only in the empty tail" },
        { s.Find("lo", 6), -1, "start past length" },
        { s.Find("ll", -1), -1, "negative start, text" },
        { s.Find("llo"), 2, "substring" },
        { s.ReverseFind('l'), 3, "last l" },
        { s.ReverseFind('z'), -1, "missing" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(CUIString, trail_bytes_are_never_matched)
{
    const CUIString s((std::string(kWithTrailA) + "A").c_str());
    // The 'A' at index 1 is the second half of a character, so the first real match is at index 2.
    EXPECT_EQ(s.Find('A'), 2);
    EXPECT_EQ(s.ReverseFind('A'), 2);
    EXPECT_EQ(s.Find("A"), 2);
    const CUIString path((std::string("C:") + "\x95\x5C" + "\\x").c_str()); // trail byte 0x5C
    // The bytes are C, a colon, 95, 5C and then the real backslash, so a plain byte search would
    // wrongly stop at 3.
    EXPECT_EQ(path.Find('\\'), 4);
    CUIString lower((std::string(kWithTrailA) + "AB").c_str());
    lower.MakeLower();
    EXPECT_EQ(std::string(lower.GetData()), std::string(kWithTrailA) + "ab");
    // The two texts differ only in a trail byte, 0x41 against 0x61. Folding it as a letter would
    // make different characters equal.
    EXPECT_EQ(CUIString(kWithTrailA).CompareNoCase("\x81\x61"), -1);
    EXPECT_EQ(CUIString("Hello").CompareNoCase("hELLO"), 0);
    EXPECT_LT(CUIString("abc").Compare("abd"), 0);
    // The lead byte B1 ranks above 'z'; compared as signed chars it would be -79 against 122 and
    // come out lower.
    EXPECT_GT(CUIString(kBiao).Compare("z"), 0);
    EXPECT_TRUE(CUIString("x") != "y");
}

TEST(CUIString, left_and_mid_clamp)
{
    const CUIString s("abcde");
    EXPECT_EQ(s.Mid(2, 100), "cde");
    // A start past the end gives empty text even with -1, which otherwise means up to the end.
    EXPECT_EQ(s.Mid(7, -1), "");
    EXPECT_EQ(s.Mid(1, 2), "bc");
    EXPECT_EQ(s.Mid(3), "de");
    EXPECT_EQ(s.Mid(5, 1), "");
    EXPECT_EQ(s.Left(-4), "");
    EXPECT_EQ(s.Left(3), "abc");
    EXPECT_EQ(s.Left(9), "abcde");
}

TEST(CUIString, replace_resumes_after_the_inserted_text)
{
    CUIString s("aba");
    // The search goes on behind each inserted "aa". Searching the inserted text again would find a
    // new 'a' every time and never finish.
    EXPECT_EQ(s.Replace("a", "aa"), 2);
    EXPECT_EQ(s, "aabaa");
    CUIString t("{x}{x}");
    EXPECT_EQ(t.Replace("{x}", ""), 2);
    EXPECT_EQ(t, "");
    CUIString u("none");
    EXPECT_EQ(u.Replace("q", "r"), 0);
}

TEST(CUIString, concatenation_and_self_reference)
{
    CUIString s("ab");
    s += 'c';
    s += CUIString("de");
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "abcde");
    EXPECT_EQ(s + "f", "abcdef");
    EXPECT_EQ(s + nullptr, "abcde");
    CUIString big(std::string(70, 'b').c_str());
    // The source is the string's own buffer, so the old text has to stay readable until it has
    // been copied into the larger one.
    big += big;
    EXPECT_EQ(std::string(big.GetData()), std::string(140, 'b'));
    // The pointer is 130 bytes into a text of 140, leaving 10 characters. They fit inline, so they
    // must be copied out before the heap block is released.
    big.Assign(big.GetData() + 130); // part of its own heap text
    EXPECT_EQ(big, "bbbbbbbbbb");
    EXPECT_TRUE(big.IsInline());
}

TEST(CUIString, format_stays_within_63_bytes)
{
    CUIString s;
    EXPECT_EQ(s.Format("%d-%s", 42, "x"), 4);
    EXPECT_EQ(s, "42-x");
    s.Format("%s", std::string(100, 'q').c_str());
    EXPECT_EQ(s.GetLength(), 63);
    EXPECT_EQ(s, std::string(63, 'q').c_str());
    // A double-byte character that ends exactly at byte 63 stays whole.
    s.Format("%s%s", std::string(61, 'a').c_str(), kBiao);
    EXPECT_EQ(s.GetLength(), 63);
    // Cut inside a double-byte character: the half character goes.
    s.Format("%s%s", std::string(62, 'a').c_str(), kBiao);
    // Byte 63 would be the lead byte B1 without its partner; dropping it leaves the 62 letters.
    EXPECT_EQ(s.GetLength(), 62);
}
