/*
 * Pins down how attribute text in a skin turns into values: flags, integers, colours, rectangles,
 * fractions and name-value lists. Most tests run a table of inputs with the exact result, many of
 * them malformed, because the parsers report no errors and fall back to zero, to the largest or
 * smallest value, or to what was read so far. For attribute lists, Walk gathers the callback's
 * pairs so that they can be compared as a whole.
 */
#include "ui/controls/AttributeValues.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace SkinUI;

// Neither case nor surrounding blanks are forgiven, so every other spelling counts as false.
TEST(AttributeValues, only_lower_case_true_is_true)
{
    EXPECT_TRUE(ParseBool("true"));
    for (const char* value : { "True", "TRUE", "1", "yes", " true", "true ", "" })
        EXPECT_FALSE(ParseBool(value)) << '"' << value << '"';
}

TEST(AttributeValues, integers_read_like_the_c_runtime_and_saturate)
{
    const struct {
        const char* text;
        int32_t value;
        int consumed; // characters read; 0 when no digits were found
    } cases[] = {
        { "42", 42, 2 },
        { "  -17px", -17, 5 },
        { "+8", 8, 2 },
        { "\t\n3", 3, 3 },
        { "abc", 0, 0 },
        { "-", 0, 0 },
        { "- 5", 0, 0 },
        { "", 0, 0 },
        { "2147483647", INT32_MAX, 10 },
        { "99999999999999999999", INT32_MAX, 20 },
        { "-2147483648", INT32_MIN, 11 },
        { "-99999999999", INT32_MIN, 12 },
    };
    // The end pointer tells a real 0 from text without a number. "  -17px" consumes 5: two blanks,
    // the sign and two digits. Without digits, as in "- 5", it returns to the very start. A
    // saturated number is still consumed to its last digit.
    for (const auto& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(ParseInt(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}

TEST(AttributeValues, colours_keep_their_digits_as_written)
{
    const struct {
        const char* text;
        ColorLead lead;
        uint32_t value;
    } cases[] = {
        { "#FFFF0000", ColorLead::HashOnly, 0xFFFF0000 },
        { "#FF0000", ColorLead::HashOnly, 0x00FF0000 }, // six digits: alpha 0, not widened
        { "ff00ff00", ColorLead::HashOnly, 0xFF00FF00 },
        { "#12G4", ColorLead::HashOnly, 0x12 },
        { "#", ColorLead::HashOnly, 0 },
        { "#1FFFFFFFF", ColorLead::HashOnly, 0xFFFFFFFF }, // beyond 32 bits
        { " #FF0000FF", ColorLead::HashOnly, 0 },          // a space before the "#" gives 0
        { " \t\r\n#FF0000FF", ColorLead::SkipBlanks, 0xFF0000FF },
        { "\x01#80FFFFFF", ColorLead::SkipBlanks, 0x80FFFFFF },
        { "#0xFF", ColorLead::HashOnly, 0 }, // no C prefixes: reading stops at the "x"
        { "# FF", ColorLead::HashOnly, 0 },
    };
    // HashOnly accepts an optional "#" at the very start and nothing before it; SkipBlanks first
    // passes over blanks and control characters. Digits are then read up to the first that is not
    // hexadecimal, so "#12G4" gives 0x12.
    for (const auto& c : cases)
        EXPECT_EQ(ParseColor(c.text, c.lead), c.value) << '"' << c.text << '"';
}

TEST(AttributeValues, rects_take_any_single_separator_and_zero_for_missing_numbers)
{
    const struct {
        const char* text;
        CUIRect rect;
    } cases[] = {
        { "1,2,3,4", CUIRect(1, 2, 3, 4) },
        { "1, 2, 3, 4", CUIRect(1, 2, 3, 4) },
        { "1 2 3 4", CUIRect(1, 2, 3, 4) },
        { "-5;-6;7;8", CUIRect(-5, -6, 7, 8) },
        { "0,235", CUIRect(0, 235, 0, 0) },
        { "25,23,", CUIRect(25, 23, 0, 0) },
        { "1,,3,4", CUIRect(1, 0, 3, 4) }, // an empty number reads 0 and its separator is the next start
        { "", CUIRect() },
        { "7", CUIRect(7, 0, 0, 0) },
        { "1,2,3,4,5,6", CUIRect(1, 2, 3, 4) },
    };
    // Exactly one character is skipped after each number, whatever it is, and blanks before the
    // next are passed over. In "1,,3,4" the second number starts at a comma, reads 0, and that
    // comma is then skipped, so 3 and 4 keep their places.
    for (const auto& c : cases)
        EXPECT_EQ(ParseRect(c.text), c.rect) << '"' << c.text << '"';
    EXPECT_EQ(ParseSizePair("6, 8"), CUISize(6, 8));
    EXPECT_EQ(ParseSizePair("6"), CUISize(6, 0));
}

TEST(AttributeValues, double_lists_read_four_fractions)
{
    const UIDoubleQuad quad = ParseDoubleList("0.5,0,1.0, 0.25");
    EXPECT_DOUBLE_EQ(quad.values[0], 0.5);
    EXPECT_DOUBLE_EQ(quad.values[1], 0.0);
    EXPECT_DOUBLE_EQ(quad.values[2], 1.0);
    EXPECT_DOUBLE_EQ(quad.values[3], 0.25);
    // A list that ends early leaves the missing fractions at 0.
    const UIDoubleQuad shortList = ParseDoubleList("1,");
    EXPECT_DOUBLE_EQ(shortList.values[0], 1.0);
    EXPECT_DOUBLE_EQ(shortList.values[1], 0.0);
    EXPECT_TRUE(HasComma("1,"));
    EXPECT_FALSE(HasComma("true"));
}

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs Walk(const char* list)
{
    Pairs pairs;
    // The lambda captures nothing, so the result list travels through the context pointer. Name
    // and value are copied into strings at once and do not depend on the walker's buffers.
    ForEachAttributePair(
        list,
        [](void* context, const char* name, const char* value) {
            static_cast<Pairs*>(context)->emplace_back(name, value);
        },
        &pairs);
    return pairs;
}

} // namespace

TEST(AttributeValues, attribute_lists_stop_at_the_first_malformed_part)
{
    const struct {
        const char* list;
        Pairs pairs;
    } cases[] = {
        { R"(width="10" height="20")", { { "width", "10" }, { "height", "20" } } },
        { R"(width="10"height="20")", { { "width", "10" } } },              // no space: the list ends
        { R"(width="10"  height="20")", { { "width", "10" }, { " height", "20" } } }, // the second space joins the name
        { "width=10", {} },                                                  // no quotes: nothing
        { R"(width= "10")", {} },
        { R"(width="10)", {} },                                              // never closed
        { R"(width="10" )", { { "width", "10" } } },                         // a trailing space ends it
        { R"(width)", {} },
        { "", {} },
        { R"(text="a=b" x="")", { { "text", "a=b" }, { "x", "" } } },
        // A double-byte name whose trail byte is "=" stays whole: 0x81 0x3D is one GBK character.
        { "\x81=\"v\"", {} },
    };
    // Pairs completed before the malformed part are kept. A pair counts only once its closing
    // quote is found, and the opening quote must follow the "=" directly. An "=" inside the quotes
    // belongs to the value, and an empty value is still reported.
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.list), c.pairs) << c.list;
}
