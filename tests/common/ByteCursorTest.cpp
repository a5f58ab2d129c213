/*
 * Pins down the cursor's reads in both byte orders and its failure rule: an overrun leaves the
 * cursor failed, with nothing remaining, and later calls fail too. Each overrun case gets a fresh
 * cursor over the same five bytes, so no failure leaks into the next case.
 */
#include "common/ByteCursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using bytes::ByteCursor;

TEST(ByteCursor, reads_both_byte_orders_front_to_back)
{
    const uint8_t data[] = { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 };
    ByteCursor cursor(data, sizeof data);
    uint16_t be16 = 0, le16 = 0;
    uint32_t le32 = 0;
    int32_t be32 = 0;
    // The && chain fixes the order of the reads, which take 2 + 2 + 4 + 4 = 12 of the 14 bytes.
    ASSERT_TRUE(cursor.BE16(be16) && cursor.LE16(le16) && cursor.BE32(be32) && cursor.LE32(le32));
    EXPECT_EQ(be16, 0x1234);
    EXPECT_EQ(le16, 0x7856);
    EXPECT_EQ(be32, static_cast<int32_t>(0x9ABCDEF0u)); // a signed field keeps its bits
    EXPECT_EQ(le32, 0x04030201u);
    EXPECT_EQ(cursor.Position(), 12u);
    EXPECT_EQ(cursor.Remaining(), 2u);
    EXPECT_EQ(cursor.Here(), data + 12);
}

TEST(ByteCursor, a_read_past_the_end_fails_for_good)
{
    const uint8_t data[] = { 1, 2, 3, 4, 5 };
    const struct {
        const char* name;
        bool (*overrun)(ByteCursor&);
    } cases[] = {
        { "32 bits at 3", [](ByteCursor& c) { uint32_t v; return c.Skip(3) && c.LE32(v); } },
        { "64 bits", [](ByteCursor& c) { int64_t v; return c.BE64(v); } },
        { "a skip that would wrap", [](ByteCursor& c) { return c.Skip(1) && c.Skip(std::numeric_limits<size_t>::max()); } },
        { "a take one past", [](ByteCursor& c) { const uint8_t* f; return c.Take(6, f); } },
    };
    for (const auto& c : cases) {
        ByteCursor cursor(data, sizeof data);
        EXPECT_FALSE(c.overrun(cursor)) << c.name;
        EXPECT_TRUE(cursor.Failed()) << c.name;
        EXPECT_EQ(cursor.Remaining(), 0u) << c.name;
        uint16_t small = 0;
        EXPECT_FALSE(cursor.LE16(small)) << c.name << ": a read that would fit still fails";
        // A skip of nothing needs no bytes, so only the remembered failure can refuse it.
        EXPECT_FALSE(cursor.Skip(0)) << c.name;
    }
    ByteCursor exact(data, sizeof data);
    const uint8_t* field = nullptr;
    // Reading exactly to the end is no overrun, and an empty skip there still succeeds.
    EXPECT_TRUE(exact.Take(5, field) && exact.Skip(0));
    EXPECT_FALSE(exact.Failed());
    ByteCursor none(nullptr, 100); // a missing buffer holds nothing
    EXPECT_FALSE(none.Skip(1));
}
