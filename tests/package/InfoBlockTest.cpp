/*
 * Turns an info block into bytes with Serialize and reads them back with Parse, at one of two
 * depths. Most tests then shorten or patch those bytes to find the exact point at which Parse
 * starts to refuse. The bytes hold a four-byte first-chunk offset, a four-byte count, the chunk
 * sizes and then the texts, and the lengths in the tests are worked out from that order.
 */
#include "package/InfoBlock.h"

#include <gtest/gtest.h>

using package::InfoBlock;
using package::InfoParseDepth;
using package::InfoText;

namespace {

InfoBlock SampleBlock()
{
    InfoBlock block;
    block.firstChunkOffset = 720136;
    block.chunkSizes = { 100, 200 };
    // The order is that of the InfoText values: the first is the display name, the last the
    // version. The empty second one shows that a zero length does not shift the texts after it.
    const char* texts[] = { "D", "", "S", "C", "P", "http://x/", "9.9" };
    for (int i = 0; i < package::kInfoTextCount; ++i)
        block.texts[i] = texts[i];
    block.backgroundSize = 720056;
    block.backgroundOffset = 80 + 9;
    // The spares take the lowest and the highest 64-bit value, so that a lost sign or upper half
    // would show.
    block.spare1 = static_cast<int64_t>(0x8000000000000000ull);
    block.spare2 = 0x7FFFFFFFFFFFFFFFll;
    return block;
}

} // namespace

TEST(InfoBlock, serialized_block_parses_back_field_for_field)
{
    const InfoBlock block = SampleBlock();
    const std::vector<uint8_t> bytes = block.Serialize();
    InfoBlock parsed;
    ASSERT_TRUE(InfoBlock::Parse(bytes.data(), bytes.size(), InfoParseDepth::Everything, parsed));
    EXPECT_EQ(parsed.firstChunkOffset, 720136);
    EXPECT_EQ(parsed.chunkSizes, (std::vector<int32_t> { 100, 200 }));
    EXPECT_EQ(parsed.Text(InfoText::DisplayName), "D");
    EXPECT_EQ(parsed.Text(InfoText::ProductName), "");
    EXPECT_EQ(parsed.Text(InfoText::Version), "9.9");
    EXPECT_EQ(parsed.backgroundSize, 720056);
    EXPECT_EQ(parsed.backgroundOffset, 89);
    EXPECT_EQ(parsed.spare1, block.spare1);
    EXPECT_EQ(parsed.spare2, block.spare2);
}

TEST(InfoBlock, every_cut_short_of_the_whole_block_fails_and_leaves_the_output_alone)
{
    const std::vector<uint8_t> bytes = SampleBlock().Serialize();
    for (size_t length = 0; length < bytes.size(); ++length) {
        InfoBlock parsed;
        // A value the sample does not hold, so that anything written by a Parse that then fails
        // would be seen.
        parsed.firstChunkOffset = -7;
        EXPECT_FALSE(InfoBlock::Parse(bytes.data(), length, InfoParseDepth::Everything, parsed)) << length;
        EXPECT_EQ(parsed.firstChunkOffset, -7);
    }
}

TEST(InfoBlock, chunk_table_depth_needs_only_the_table)
{
    const std::vector<uint8_t> bytes = SampleBlock().Serialize();
    InfoBlock parsed;
    // Offset and count take 8 bytes and two sizes another 8, so 16 are just enough and 15 cut into
    // the last size.
    EXPECT_TRUE(InfoBlock::Parse(bytes.data(), 16, InfoParseDepth::ChunkTable, parsed));
    EXPECT_EQ(parsed.chunkSizes.size(), 2u);
    EXPECT_FALSE(InfoBlock::Parse(bytes.data(), 15, InfoParseDepth::ChunkTable, parsed));
}

TEST(InfoBlock, negative_or_oversized_chunk_counts_fail)
{
    // Read as signed numbers, the first two are negative. 255 sizes would need 8 + 4 * 255 = 1028
    // of the 1024 bytes, and four times 0x7FFFFFFF no longer fits 32 bits.
    for (uint32_t count : { 0xFFFFFFFFu, 0x80000000u, 255u, 0x7FFFFFFFu }) {
        std::vector<uint8_t> bytes(1024, 0);
        bytes[4] = uint8_t(count >> 24);
        bytes[5] = uint8_t(count >> 16);
        bytes[6] = uint8_t(count >> 8);
        bytes[7] = uint8_t(count);
        InfoBlock parsed;
        EXPECT_FALSE(InfoBlock::Parse(bytes.data(), bytes.size(), InfoParseDepth::ChunkTable, parsed)) << count;
    }
}

TEST(InfoBlock, largest_table_of_254_chunks_fits_the_bytes_read)
{
    InfoBlock block;
    block.chunkSizes.assign(254, 9);
    std::vector<uint8_t> bytes = block.Serialize();
    // 8 + 4 * 254 = 1024: the cut keeps the table to its last byte and drops all that follows it.
    bytes.resize(1024);
    InfoBlock parsed;
    EXPECT_TRUE(InfoBlock::Parse(bytes.data(), bytes.size(), InfoParseDepth::ChunkTable, parsed));
    EXPECT_EQ(parsed.chunkSizes.size(), 254u);
    // The same table leaves no room for the texts.
    EXPECT_FALSE(InfoBlock::Parse(bytes.data(), bytes.size(), InfoParseDepth::Everything, parsed));
}

TEST(InfoBlock, long_texts_are_read_as_exactly_their_length)
{
    InfoBlock block = SampleBlock();
    // 300 does not fit one byte, so both bytes of the length count. The licence URL, which comes
    // next, shows that reading went on right after the last p.
    block.Text(InfoText::Publisher) = std::string(300, 'p');
    const std::vector<uint8_t> bytes = block.Serialize();
    InfoBlock parsed;
    ASSERT_TRUE(InfoBlock::Parse(bytes.data(), bytes.size(), InfoParseDepth::Everything, parsed));
    EXPECT_EQ(parsed.Text(InfoText::Publisher), std::string(300, 'p'));
    EXPECT_EQ(parsed.Text(InfoText::LicenceUrl), "http://x/");
}
