/*
 * Runs a table of byte strings through text::DecodeUtf8, checking the result, the code point and
 * how far the position moves, then encodes each decoded code point with text::AppendUtf8 and
 * expects the same bytes back.
 */
#include "common/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(Utf8Decoding, only_well_formed_sequences_decode)
{
    const struct {
        const char* bytes;
        bool decodes;
        uint32_t codePoint;
        size_t length;
    } cases[] = {
        { "A", true, 0x41, 1 },
        { "\xC3\xA9", true, 0xE9, 2 },
        { "\xE6\x94\xB6", true, 0x6536, 3 },         // 收
        { "\xF0\x9F\x98\x80", true, 0x1F600, 4 },
        { "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4 },
        { "\x80", false, 0, 0 },                     // a stray continuation byte
        { "\xC0\x80", false, 0, 0 },                 // overlong
        { "\xE0\x80\x80", false, 0, 0 },             // overlong
        { "\xED\xA0\x80", false, 0, 0 },             // a surrogate
        { "\xF4\x90\x80\x80", false, 0, 0 },         // above U+10FFFF
        { "\xE6\x94", false, 0, 0 },                 // cut short
        { "\xE6\x28\xB6", false, 0, 0 },             // a second byte that does not continue
        { "\xE6\x94(", false, 0, 0 },                // a third byte that does not continue
        { "\xF0\x9F\x98(", false, 0, 0 },
    };
    for (const auto& c : cases) {
        // The string ends at the first zero byte, so a row cannot test U+0000.
        const std::string bytes(c.bytes);
        size_t pos = 0;
        uint32_t codePoint = 0;
        EXPECT_EQ(text::DecodeUtf8(bytes, pos, codePoint), c.decodes) << bytes;
        // Refused rows have length 0, so a failed decode must leave pos where it was; C3 A9 gives
        // 3 << 6 | 0x29 = 0xE9 and moves it to 2.
        EXPECT_EQ(pos, c.length) << bytes;
        if (c.decodes) {
            EXPECT_EQ(codePoint, c.codePoint) << bytes;
            std::string again;
            text::AppendUtf8(again, codePoint);
            EXPECT_EQ(again, bytes);
        }
    }
    // Equals the size of the one-byte string below, so decoding starts exactly at its end.
    size_t end = 1;
    uint32_t codePoint = 0;
    EXPECT_FALSE(text::DecodeUtf8("A", end, codePoint)); // nothing left
}
