/*
 * Checks the functions that turn skin text into booleans, integers, colours, rectangles and pairs,
 * and the ASCII-only case folding. Each table row gives one text with its result under every
 * option tested, so the effect of an option can be read across the row. Malformed text yields a
 * defined value such as 0 or false instead of an error, and the failure messages quote the text
 * because blanks matter.
 */
#include "ui/core/AsciiCase.h"
#include "ui/core/ValueFormats.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace SkinUI;

// One table per format: every reader of skin texts goes through these functions, so a row shows
// what a value means wherever it is written, and the options show the only places where readers
// differ.

TEST(ValueFormats, booleans_are_exact_unless_any_case_is_asked_for)
{
    const struct {
        const char* text;
        bool exact;
        bool anyCase;
    } cases[] = {
        { "true", true, true },   { "TRUE", false, true }, { "True", false, true },  { "1", false, false },
        { " true", false, false }, { "true ", false, false }, { "truex", false, false }, { "", false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseBool(c.text), c.exact) << '"' << c.text << '"';
        EXPECT_EQ(ParseBool(c.text, BoolSpelling::AnyCase), c.anyCase) << '"' << c.text << '"';
    }
    // Null counts as false, so callers can pass an absent text without testing it first.
    EXPECT_FALSE(ParseBool(nullptr, BoolSpelling::AnyCase));
}

TEST(ValueFormats, integers_skip_blanks_take_one_sign_and_saturate)
{
    // In "  -7," two blanks, the sign and one digit are read, and the comma stops the scan at 4.
    // Without digits the end goes back to the very start, even past a sign or blank. A number too
    // large is still read to its last digit, so 2147483648 consumes 10 and the caller does not
    // continue in the middle of it.
    const struct {
        const char* text;
        int32_t value;
        int consumed; // characters read; 0 when no digits were found
    } cases[] = {
        { "42", 42, 2 },           { "  -7,", -7, 4 },         { "+3x", 3, 2 },
        { "--3", 0, 0 },           { "- 3", 0, 0 },            { "", 0, 0 },
        { "2147483647", INT32_MAX, 10 }, { "2147483648", INT32_MAX, 10 }, { "-2147483648", INT32_MIN, 11 },
        { "-99999999999999999999", INT32_MIN, 21 }, { "\t\n12", 12, 4 }, { "0x1F", 0, 1 },
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(ParseInt(c.text, &end), c.value) << '"' << c.text << '"';
        // The end pointer lets a caller tell a real 0 from text without a number.
        EXPECT_EQ(end - c.text, c.consumed) << '"' << c.text << '"';
    }
}

TEST(ValueFormats, colours_differ_only_in_their_lead_and_digit_options)
{
    // Six digits leave the top byte 0. The nine digits of #123456789 exceed 32 bits: by default
    // the result stops at 0xFFFFFFFF, while FirstEight reads 12345678 and ignores the 9. Reading
    // ends at the first character that is not a hex digit, so "fg" gives 0xF.
    const struct {
        const char* text;
        uint32_t hashOnly;   // controls, image attributes, rich-text colours
        uint32_t skipBlanks; // the background colours
        uint32_t firstEight; // the window-level colours
    } cases[] = {
        { "#FF6E00", 0x00FF6E00u, 0x00FF6E00u, 0x00FF6E00u },
        { "#ff00ff00", 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u },
        { "80FF0000", 0x80FF0000u, 0x80FF0000u, 0x80FF0000u },
        { "#123456789", 0xFFFFFFFFu, 0xFFFFFFFFu, 0x12345678u },
        { "  #FF0000", 0u, 0x00FF0000u, 0u },
        { "#-1", 0u, 0u, 0u },
        { "##1", 0u, 0u, 0u },
        { "#0x10", 0u, 0u, 0u },
        { "#", 0u, 0u, 0u },
        { "fg", 0xFu, 0xFu, 0xFu },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseColor(c.text), c.hashOnly) << '"' << c.text << '"';
        EXPECT_EQ(ParseColor(c.text, ColorLead::SkipBlanks), c.skipBlanks) << '"' << c.text << '"';
        EXPECT_EQ(ParseColor(c.text, ColorLead::HashOnly, ColorDigits::FirstEight), c.firstEight)
            << '"' << c.text << '"';
    }
}

TEST(ValueFormats, rectangles_and_pairs_take_one_separator_of_any_kind)
{
    // One character of any kind is skipped between numbers, and blanks after it belong to the next
    // number, which is why "1, 2" works. In "1,,3,4" the second number starts at a comma and is 0;
    // that comma then serves as the next separator. Missing numbers are 0, extra ones are ignored,
    // and a pair takes the first two.
    const struct {
        const char* text;
        CUIRect rect;
        CUISize pair;
    } cases[] = {
        { "1,2,3,4", CUIRect(1, 2, 3, 4), CUISize(1, 2) },
        { "1, 2, 3, 4", CUIRect(1, 2, 3, 4), CUISize(1, 2) },
        { "1 2 3 4", CUIRect(1, 2, 3, 4), CUISize(1, 2) },
        { "-5;+6", CUIRect(-5, 6, 0, 0), CUISize(-5, 6) },
        { "1,,3,4", CUIRect(1, 0, 3, 4), CUISize(1, 0) }, // an empty number is 0
        { "7", CUIRect(7, 0, 0, 0), CUISize(7, 0) },
        { "", CUIRect(), CUISize(0, 0) },
        { "1,2,3,4,5", CUIRect(1, 2, 3, 4), CUISize(1, 2) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseRect(c.text), c.rect) << '"' << c.text << '"';
        EXPECT_EQ(ParseSizePair(c.text), c.pair) << '"' << c.text << '"';
    }
}

TEST(AsciiCase, only_the_letters_a_to_z_fold)
{
    EXPECT_TRUE(EqualsIgnoringAsciiCase("VerticalLayout", "verticallayout"));
    EXPECT_TRUE(EqualsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("Include", "Includes"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{")); // 0x5B and 0x7B differ by the case bit
    // These bytes also differ by 0x20 alone, but above ASCII they may be halves of double-byte
    // characters.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC4", "\xE4")); // nor do bytes above ASCII
    EXPECT_EQ(LowerAscii('Z'), 'z');
    // '@' is 0x40, directly below 'A', and so checks the lower edge of the range.
    EXPECT_EQ(LowerAscii('@'), '@');
}
