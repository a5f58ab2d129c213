/*
 * Checks how ReadRichToken and RichRunEnd cut marked-up text into tags, escapes, blanks, line ends
 * and runs. Tokens walks a string up to its End token and describes each step in a short string,
 * so a test compares one whole list. The walker holds the position and the raw flag and passes
 * both to each call; it sets the flag after an r tag and clears it at RawEnd.
 */
#include "ui/render/RichTextTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SkinUI;

namespace {

// Every token of a text as a short description, walking the way the layout does.
std::vector<std::string> Tokens(const char* text)
{
    std::vector<std::string> out;
    size_t position = 0;
    bool raw = false;
    // The bound makes a reader that stops advancing fail the test instead of hanging it.
    for (int guard = 0; guard < 100; ++guard) {
        const RichToken t = ReadRichToken(text, position, raw);
        switch (t.kind) {
        case RichTokenKind::End:
            return out;
        case RichTokenKind::Newline: out.push_back("nl"); break;
        case RichTokenKind::Space: out.push_back("sp"); break;
        case RichTokenKind::Escape: out.push_back(std::string("esc ") + t.character); break;
        case RichTokenKind::RawEnd: out.push_back("/raw"); raw = false; break;
        case RichTokenKind::OpenTag:
            // A tag without a parameter leaves an empty range, hence the trailing blank in "<b ".
            out.push_back(std::string("<") + t.letter + " " + std::string(text + t.parameter, t.parameterEnd - t.parameter));
            raw = raw || t.letter == 'r';
            break;
        case RichTokenKind::CloseTag: out.push_back(std::string("</") + t.letter); break;
        case RichTokenKind::Text: {
            // A Text token only says that a run starts here. RichRunEnd finds where it stops, and
            // continue keeps t.next from overwriting that position.
            const size_t end = RichRunEnd(text, position, raw);
            out.push_back("'" + std::string(text + position, end - position) + "'");
            position = end;
            continue;
        }
        }
        position = t.next;
    }
    ADD_FAILURE() << "no end";
    return out;
}

using V = std::vector<std::string>;

} // namespace

TEST(RichTextTokens, tags_in_both_bracket_forms)
{
    EXPECT_EQ(Tokens("ab{a l}<c #ff6e00>cd</c>{/a}"),
              (V { "'ab'", "<a l", "<c #ff6e00", "'cd'", "</c", "</a" }));
    EXPECT_EQ(Tokens("{b}x{/b} y"), (V { "<b ", "'x'", "</b", "sp", "'y'" }));
    EXPECT_EQ(Tokens("{f  2}"), (V { "<f 2" }));
}

TEST(RichTextTokens, escapes_and_brackets_that_open_nothing)
{
    EXPECT_EQ(Tokens("<{>x<}>{<}{>}"), (V { "esc {", "'x'", "esc }", "esc <", "esc >" }));
    // A run stops before a bracket even if it opens no tag; the bracket then starts a run of its
    // own, so the text comes in two pieces.
    EXPECT_EQ(Tokens("a<B>c"), (V { "'a'", "'<B>c'" }));     // capital letter: no tag
    EXPECT_EQ(Tokens("{ab}"), (V { "'{ab}'" }));              // a letter must be followed by space or bracket
    EXPECT_EQ(Tokens("1<2"), (V { "'1'", "'<2'" }));
    // A closing tag needs a letter after the slash.
    EXPECT_EQ(Tokens("a{/}b"), (V { "'a'", "'{/}b'" }));
    EXPECT_EQ(Tokens("1</3>"), (V { "'1'", "'</3>'" }));
    // Unlike an opening tag, a closing one may have a capital letter.
    EXPECT_EQ(Tokens("x</B>"), (V { "'x'", "</B" }));
}

TEST(RichTextTokens, tag_parameters_run_to_the_bracket_with_their_trailing_blanks)
{
    EXPECT_EQ(Tokens("{a home  }x{/a}"), (V { "<a home  ", "'x'", "</a" }));
}

TEST(RichTextTokens, raw_text_until_its_end)
{
    EXPECT_EQ(Tokens("{r}{b}<x>{/r}{b}"), (V { "<r ", "'{b}<x>'", "/raw", "<b " }));
    // Raw mode turns off tags but not line ends.
    EXPECT_EQ(Tokens("{r}a\nb"), (V { "<r ", "'a'", "nl", "'b'" }));
}

TEST(RichTextTokens, unterminated_tags_end_at_the_text_end)
{
    EXPECT_EQ(Tokens("{c #ff"), (V { "<c #ff" }));
    EXPECT_EQ(Tokens("x{/"), (V { "'x'", "'{/'" }));
    EXPECT_EQ(Tokens("x{/b"), (V { "'x'", "</b" }));
}

TEST(RichTextTokens, runs_keep_double_byte_characters_whole)
{
    // A trail byte that looks like a bracket does not end the run.
    EXPECT_EQ(Tokens("\x81\x7B" "a{b}"), (V { "'\x81\x7B" "a'", "<b " }));
}
