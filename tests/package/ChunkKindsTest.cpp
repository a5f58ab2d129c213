// The stored and the x86 kinds of chunk, decoded as the installer decodes them: into a whole
// buffer (the listing, chunks decoded ahead of their turn) and streamed through a window (the
// install job's chunks).
#include "package/ChunkDecompressor.h"

#include "tests/util/PackageFiles.h"
#include "tests/util/RecordingProgressBar.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/ChunkEncoder.h"

#include <gtest/gtest.h>

#include <cstring>

using testutil::RecordingProgressBar;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Bytes& stream, package::ChunkKind kind, pack::LzmaSettings settings = { .level = 1 })
{
    Bytes chunk;
    EXPECT_TRUE(pack::EncodeChunk(stream.data(), stream.size(), settings, chunk, {}, kind));
    return chunk;
}

// Every byte the streamed decoding gives out, in order.
class Collect final : public package::ChunkOutput {
public:
    bool Write(const uint8_t* data, size_t count) override
    {
        bytes.insert(bytes.end(), data, data + count);
        return true;
    }
    Bytes bytes;
};

struct Decoded {
    bool whole = false;    // DecompressChunk gave the stream back
    bool streamed = false; // DecodeChunk through a window gave it back
    int64_t progress = 0;  // of the streamed decoding
};

Decoded DecodeBothWays(const Bytes& chunk, const Bytes& expected)
{
    Decoded result;
    std::unique_ptr<uint8_t[]> out = DecompressChunk(chunk.data(), int32_t(chunk.size()));
    result.whole = out && (expected.empty() || std::memcmp(out.get(), expected.data(), expected.size()) == 0);
    package::ChunkHeader header;
    if (!package::ChunkHeader::Parse(chunk.data(), chunk.size(), header))
        return result;
    package::MemoryChunkInput input(chunk.data() + package::kChunkHeaderSize, chunk.size() - package::kChunkHeaderSize);
    Collect collect;
    RecordingProgressBar bar;
    package::ProgressBarSink sink(&bar);
    result.streamed = package::DecodeChunk(header, input, nullptr, &collect, sink) == package::DecodeResult::Ok &&
                      collect.bytes == expected;
    result.progress = bar.Sum();
    return result;
}

Bytes OwnProgram(size_t atMost)
{
    Bytes program = testutil::ReadBytes(POS_OWN_PROGRAM);
    program.resize(std::min(program.size(), atMost));
    return program;
}

} // namespace

TEST(ChunkKinds, a_stored_chunk_is_its_bytes_and_decodes_in_passes_of_a_mebibyte)
{
    const std::string noise = testutil::NoisyBytes(2 * 1048576 + 777, 4);
    const Bytes data(noise.begin(), noise.end());
    const Bytes chunk = Encode(data, package::ChunkKind::Stored);
    ASSERT_EQ(chunk.size(), package::kChunkHeaderSize + data.size());
    EXPECT_EQ(chunk[4], package::kStoredChunkMark);
    EXPECT_TRUE(std::memcmp(chunk.data() + package::kChunkHeaderSize, data.data(), data.size()) == 0);

    RecordingProgressBar progress;
    std::unique_ptr<uint8_t[]> out = DecompressChunk(chunk.data(), int32_t(chunk.size()));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(std::memcmp(out.get(), data.data(), data.size()) == 0);
    EXPECT_EQ(progress.advances, (std::vector<int32_t> { 2097152, 2097152, 2 * 777 }));

    const Decoded decoded = DecodeBothWays(chunk, data);
    EXPECT_TRUE(decoded.whole && decoded.streamed);
    EXPECT_EQ(decoded.progress, 2 * int64_t(data.size()));
}

TEST(ChunkKinds, an_x86_chunk_of_a_real_program_is_smaller_and_decodes_both_ways)
{
    // More than its dictionary, so that the streamed decoding wraps its window and hands the
    // filter pieces that end anywhere.
    const Bytes program = OwnProgram(3 * 1048576);
    const pack::LzmaSettings settings { .level = 1, .dictionarySize = 256 * 1024 };
    const Bytes chunk = Encode(program, package::ChunkKind::X86, settings);
    EXPECT_EQ(chunk[4], package::kX86ChunkMark);
    EXPECT_EQ(chunk[package::kChunkHeaderSize], 0x60); // lc 6, lp 0, pb 2
    EXPECT_LT(chunk.size(), Encode(program, package::ChunkKind::Lzma, settings).size());

    const Decoded decoded = DecodeBothWays(chunk, program);
    EXPECT_TRUE(decoded.whole);
    EXPECT_TRUE(decoded.streamed);
    EXPECT_EQ(decoded.progress, 2 * int64_t(program.size()));
}

TEST(ChunkKinds, empty_streams_of_both_kinds_decode)
{
    for (package::ChunkKind kind : { package::ChunkKind::Stored, package::ChunkKind::X86 }) {
        const Decoded decoded = DecodeBothWays(Encode({}, kind), {});
        EXPECT_TRUE(decoded.whole && decoded.streamed) << int(kind);
        EXPECT_EQ(decoded.progress, 0);
    }
}

TEST(ChunkKinds, damaged_headers_and_data_are_refused)
{
    const Bytes program = OwnProgram(200000);
    const Bytes stored = Encode(program, package::ChunkKind::Stored);
    const Bytes x86 = Encode(program, package::ChunkKind::X86);
    auto with = [](Bytes bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    auto cut = [](Bytes bytes, size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    auto longer = [](Bytes bytes) {
        bytes.push_back(0);
        return bytes;
    };
    const struct {
        const char* what;
        Bytes chunk;
    } cases[] = {
        { "stored, a byte short", cut(stored, stored.size() - 1) },
        { "stored, a byte over", longer(stored) },
        { "stored, only its header with U of 1", with(cut(stored, 9), 3, 1) },
        { "x86, no properties byte", cut(x86, 9) },
        { "x86, properties byte 225", with(x86, 9, 225) },
        { "x86, cut short", cut(x86, x86.size() / 2) },
        { "a mark that is neither kind", with(x86, 4, 0xFD) },
    };
    for (const auto& c : cases) {
        const Decoded decoded = DecodeBothWays(c.chunk, program);
        EXPECT_FALSE(decoded.whole) << c.what;
        EXPECT_FALSE(decoded.streamed) << c.what;
    }
}
