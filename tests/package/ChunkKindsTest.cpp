// Stored chunks, decoded as the installer decodes chunks: into a whole buffer (the listing, chunks
// decoded ahead of their turn) and streamed (the install job's chunks).
#include "package/ChunkDecompressor.h"

#include "install/ProgressBarAdapters.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/RecordingProgressBar.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/ChunkEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The chunk's bytes after its header, as the decoder reads them (a class of the test's own: the
// sanitizer build's tests have run-time type data, the library has none).
class Input final : public package::ChunkInput {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    const uint8_t* Peek(size_t want, size_t& available) override
    {
        available = std::min(want, m_size - m_position);
        return m_data + m_position;
    }
    void Consume(size_t count) override { m_position += count; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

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

// The test's own sink: the sanitizer build needs the test's classes to carry their type information.
struct Counter final : package::ProgressSink {
    void Advance(int32_t done) override { units += done; }
    int64_t units = 0;
};

Decoded DecodeBothWays(const Bytes& chunk, const Bytes& expected)
{
    Decoded result;
    std::unique_ptr<uint8_t[]> out = DecompressChunk(chunk.data(), int32_t(chunk.size()));
    result.whole = out && (expected.empty() || std::memcmp(out.get(), expected.data(), expected.size()) == 0);
    package::ChunkHeader header;
    if (!package::ChunkHeader::Parse(chunk.data(), chunk.size(), header))
        return result;
    Input input(chunk.data() + package::kChunkHeaderSize, chunk.size() - package::kChunkHeaderSize);
    Collect collect;
    Counter sink;
    result.streamed = package::DecodeChunk(header, input, nullptr, &collect, sink) == package::DecodeResult::Ok &&
                      collect.bytes == expected;
    result.progress = sink.units;
    return result;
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

// A finished chunk waits in memory until the chunks before it are written, and the writer counts
// it by its size: it must not keep the room the encoder wrote into.
TEST(ChunkKinds, an_lzma_chunk_holds_just_its_bytes)
{
    std::string text;
    while (text.size() < 3 * 1048576)
        text += "receipt " + std::to_string(text.size() % 9973) + " paid in cash\n";
    for (const std::string& content : { text, testutil::NoisyBytes(1048576 + 11, 9) }) {
        const Bytes data(content.begin(), content.end());
        const Bytes chunk = Encode(data, package::ChunkKind::Lzma);
        EXPECT_EQ(chunk.capacity(), chunk.size());
        const Decoded decoded = DecodeBothWays(chunk, data);
        EXPECT_TRUE(decoded.whole && decoded.streamed);
    }
}

TEST(ChunkKinds, an_empty_stored_chunk_decodes_without_progress)
{
    const Bytes chunk = Encode({}, package::ChunkKind::Stored);
    EXPECT_EQ(chunk, (Bytes { 0, 0, 0, 0, package::kStoredChunkMark, 0, 0, 0, 0 }));
    const Decoded decoded = DecodeBothWays(chunk, {});
    EXPECT_TRUE(decoded.whole && decoded.streamed);
    EXPECT_EQ(decoded.progress, 0);
}

TEST(ChunkKinds, damaged_headers_and_data_are_refused)
{
    const std::string noise = testutil::NoisyBytes(200000, 6);
    const Bytes data(noise.begin(), noise.end());
    const Bytes stored = Encode(data, package::ChunkKind::Stored);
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
        { "stored, size field off by one", with(stored, 3, uint8_t(stored[3] + 1)) },
        { "a mark of neither kind", with(stored, 4, 0xFE) },
    };
    for (const auto& c : cases) {
        const Decoded decoded = DecodeBothWays(c.chunk, data);
        EXPECT_FALSE(decoded.whole) << c.what;
        EXPECT_FALSE(decoded.streamed) << c.what;
    }
}
