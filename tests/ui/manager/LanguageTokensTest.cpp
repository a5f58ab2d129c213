/*
 * Runs ExpandLanguageTokens, which edits its string in place, over a table of inputs and expected
 * results.
 */
#include "ui/manager/LanguageTokens.h"

#include <gtest/gtest.h>

using namespace SkinUI;

TEST(LanguageTokens, known_tokens_are_replaced_everywhere_and_others_stay)
{
    CUIStringMap texts;
    CUIString x("X"), long_("long text");
    texts.Insert("12", &x);
    texts.Insert("7", &long_);
    // Unknown, empty and unclosed tokens stay as written; in "%%{12}" the first percent sign is
    // plain text and the second opens the token, giving "%X".
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "a%{12}b", "aXb" },
        { "%{12}%{12}", "XX" },
        { "%{7}:%{12}", "long text:X" },
        { "a%{13}b", "a%{13}b" },
        { "a%{}b", "a%{}b" },
        { "a%{12b", "a%{12b" },
        { "100%", "100%" },
        { "%%{12}", "%X" },
        { "%{1x}", "%{1x}" },
    };
    for (const auto& c : cases) {
        CUIString s(c.in);
        ExpandLanguageTokens(s, texts);
        EXPECT_EQ(s, c.out) << c.in;
    }
}
