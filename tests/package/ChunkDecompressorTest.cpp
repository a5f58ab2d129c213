/*
 * Checks that DecompressChunk gives back exactly the bytes a chunk was made from, and a null
 * pointer when the chunk is damaged or states an impossible size. The tests pack generated bytes
 * with MakeChunk, change single header bytes where a case needs it, and compare the result through
 * Decodes. A chunk is a 9-byte header followed by an LZMA stream: bytes 0 to 3 hold the unpacked
 * size, high byte first, byte 4 the packed lc, lp and pb parameters, and bytes 5 to 8 the
 * dictionary size, low byte first.
 */
#include "package/ChunkDecompressor.h"

#include "install/ProgressBarAdapters.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/RecordingProgressBar.h"
#include "tests/util/TreeFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using testutil::MakeChunk;
using testutil::RecordingProgressBar;

namespace {

std::vector<uint8_t> Sample(size_t size, uint32_t seed = 1)
{
    const std::string noisy = testutil::NoisyBytes(size, seed);
    return std::vector<uint8_t>(noisy.begin(), noisy.end());
}

// The stated size is compared before the bytes, so memcmp never runs over a buffer whose size
// differs from what is expected. A failed decode gives null and ends the check at the first
// operand.
bool Decodes(const std::vector<uint8_t>& chunk, const std::vector<uint8_t>& expected)
{
    std::unique_ptr<uint8_t[]> out = DecompressChunk(chunk.data(), static_cast<int32_t>(chunk.size()));
    return out && ChunkUnpackedSize(chunk.data(), static_cast<int32_t>(chunk.size())) == int32_t(expected.size()) &&
           std::memcmp(out.get(), expected.data(), expected.size()) == 0;
}

void SetDictionary(std::vector<uint8_t>& chunk, uint32_t size)
{
    // Low byte first, the opposite of the size field: 4096 is stored as 0x00, 0x10, 0x00, 0x00 in
    // bytes 5 to 8.
    for (int i = 0; i < 4; ++i)
        chunk[5 + i] = uint8_t(size >> (8 * i));
}

} // namespace

TEST(ChunkDecompressor, typical_settings_decode_and_report_twice_the_output_per_pass)
{
    const std::vector<uint8_t> data = Sample(3 * 1048576 + 12345);
    const std::vector<uint8_t> chunk = MakeChunk(data, { .level = 1 });
    EXPECT_EQ(chunk[4], 0x60); // lc 6, lp 0, pb 2
    // Not handed to the decoder, yet it has to exist before the decode, because the expectations
    // below read what it recorded during that call.
    RecordingProgressBar progress;
    EXPECT_TRUE(Decodes(chunk, data));
    EXPECT_EQ(progress.Sum(), 2 * int64_t(data.size()));
    // A pass covers up to 1048576 bytes of output and reports twice that. The 3158073 bytes here
    // make three full passes and a last one of 12345 bytes, reported as 24690.
    EXPECT_EQ(progress.advances, (std::vector<int32_t> { 2097152, 2097152, 2097152, 2 * 12345 }));
}

TEST(ChunkDecompressor, chunk_larger_than_its_dictionary_wraps_the_dictionary)
{
    const std::vector<uint8_t> data = Sample(300000, 7);
    std::vector<uint8_t> chunk = MakeChunk(data, { .level = 5, .dictionarySize = 4096 });
    // Makes sure the small dictionary really reached the header; otherwise the 300000 bytes would
    // not go round a 4096-byte window some 73 times and the case would prove nothing.
    EXPECT_EQ(chunk[5] | chunk[6] << 8 | chunk[7] << 16, 4096);
    EXPECT_TRUE(Decodes(chunk, data));
}

TEST(ChunkDecompressor, extreme_literal_and_position_parameters_are_accepted)
{
    const std::vector<uint8_t> data = Sample(50000, 3);
    const std::vector<uint8_t> chunk = MakeChunk(data, { .level = 3, .lc = 8, .lp = 4, .pb = 4 });
    // The parameter byte is (pb * 5 + lp) * 9 + lc, here (4 * 5 + 4) * 9 + 8 = 224. That is the
    // highest valid value, so 225 below is the first that must be refused.
    EXPECT_EQ(chunk[4], 224);
    EXPECT_TRUE(Decodes(chunk, data));

    std::vector<uint8_t> invalid = chunk;
    invalid[4] = 225;
    EXPECT_EQ(DecompressChunk(invalid.data(), int32_t(invalid.size())), nullptr);
}

TEST(ChunkDecompressor, dictionary_size_zero_decodes_with_4096_bytes)
{
    const std::vector<uint8_t> data = Sample(20000, 5);
    std::vector<uint8_t> chunk = MakeChunk(data, { .level = 3, .dictionarySize = 4096 });
    // The stream was packed with a 4096-byte dictionary, so its matches reach no further back than
    // that. Changing only the header afterwards shows that a stated size of 0 is raised to 4096
    // when decoding.
    SetDictionary(chunk, 0);
    EXPECT_TRUE(Decodes(chunk, data));
}

TEST(ChunkDecompressor, empty_chunk_gives_an_empty_buffer_and_no_progress)
{
    const std::vector<uint8_t> chunk = { 0, 0, 0, 0, 0x60, 0, 0, 0, 4 };
    RecordingProgressBar progress;
    // A header alone, with size 0 and no stream behind it. The result must not be null, since null
    // is how a failure is told apart from an empty chunk.
    std::unique_ptr<uint8_t[]> out = DecompressChunk(chunk.data(), int32_t(chunk.size()));
    EXPECT_NE(out, nullptr);
    EXPECT_TRUE(progress.advances.empty());
}

TEST(ChunkDecompressor, end_marker_exactly_at_the_stated_size_succeeds)
{
    const std::vector<uint8_t> data = Sample(70000, 9);
    const std::vector<uint8_t> chunk = MakeChunk(data, { .level = 3, .endMarker = true });
    EXPECT_TRUE(Decodes(chunk, data));
}

TEST(ChunkDecompressor, end_marker_before_the_stated_size_is_damage)
{
    const std::vector<uint8_t> data = Sample(70000, 9);
    std::vector<uint8_t> chunk = MakeChunk(data, { .level = 3, .endMarker = true });
    // Byte 1 counts in steps of 65536, so 70000 becomes 135536 and the end marker comes too early.
    chunk[1] += 1; // claims 65536 more bytes than the stream holds
    EXPECT_EQ(DecompressChunk(chunk.data(), int32_t(chunk.size())), nullptr);
}

TEST(ChunkDecompressor, damaged_chunks_fail_without_waiting_or_reading_past_the_input)
{
    const std::vector<uint8_t> data = Sample(2 * 1048576 + 10, 11);
    const std::vector<uint8_t> chunk = MakeChunk(data, { .level = 1 });
    // Cut short at several places, including inside the header.
    for (size_t keep : { size_t(0), size_t(4), size_t(8), size_t(9), size_t(14), chunk.size() / 2, chunk.size() - 1 }) {
        // A copy of exactly `keep` bytes lets AddressSanitizer see any read past the input.
        std::unique_ptr<uint8_t[]> cut(new uint8_t[keep]);
        // The lengths 0, 4 and 8 end inside the header, 9 leaves the header alone, and 14 adds
        // just the five bytes with which an LZMA range decoder starts.
        std::memcpy(cut.get(), chunk.data(), keep);
        EXPECT_EQ(DecompressChunk(cut.get(), int32_t(keep)), nullptr) << keep;
    }
    // Garbage after a valid header.
    std::vector<uint8_t> garbage(chunk.begin(), chunk.begin() + 9);
    for (int i = 0; i < 5000; ++i)
        garbage.push_back(uint8_t(i * 37 + 11));
    EXPECT_EQ(DecompressChunk(garbage.data(), int32_t(garbage.size())), nullptr);
}

TEST(ChunkDecompressor, sizes_beyond_two_gibibytes_are_refused)
{
    // The first four bytes read 0x80000000, or 2147483648, one more than an int32_t can hold. The
    // size query answers -1 for it and the decoder gives null.
    const std::vector<uint8_t> chunk = { 0x80, 0, 0, 0, 0x60, 0, 0, 0, 4, 0, 0, 0, 0, 0 };
    EXPECT_EQ(ChunkUnpackedSize(chunk.data(), int32_t(chunk.size())), -1);
    EXPECT_EQ(DecompressChunk(chunk.data(), int32_t(chunk.size())), nullptr);
}

// A raw LZMA stream written by xz, an encoder independent of ours, behind our 9-byte header.
TEST(ChunkDecompressor, stream_from_an_independent_encoder_decodes)
{
    const std::vector<uint8_t> input = testutil::ReadBytes(std::string(POS_TEST_DATA) + "/xz-input.txt");
    const std::vector<uint8_t> raw = testutil::ReadBytes(std::string(POS_GENERATED_DATA) + "/xz-lc4.lzma");
    ASSERT_FALSE(input.empty());
    ASSERT_FALSE(raw.empty());
    std::vector<uint8_t> chunk(9, 0);
    const uint32_t size = uint32_t(input.size());
    // The raw stream carries no header, so it is built by hand: the size goes in high byte first,
    // while SetDictionary writes its field low byte first.
    chunk[0] = uint8_t(size >> 24);
    chunk[1] = uint8_t(size >> 16);
    chunk[2] = uint8_t(size >> 8);
    chunk[3] = uint8_t(size);
    chunk[4] = (2 * 5 + 0) * 9 + 4; // lc 4, lp 0, pb 2
    SetDictionary(chunk, 1u << 16);
    chunk.insert(chunk.end(), raw.begin(), raw.end());
    EXPECT_TRUE(Decodes(chunk, input));
}
