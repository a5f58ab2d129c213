// Stored and deflate chunks, decoded as the installer decodes chunks: into a whole buffer (the listing, chunks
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

// A chunk of 2 MiB and 777 bytes decodes whole and streamed, in passes of a mebibyte of output
// with two progress units a byte.
void ExpectDecodesInPasses(const Bytes& chunk, const Bytes& data)
{
    ASSERT_EQ(data.size(), 2 * 1048576u + 777);
    RecordingProgressBar progress;
    std::unique_ptr<uint8_t[]> out = DecompressChunk(chunk.data(), int32_t(chunk.size()));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(std::memcmp(out.get(), data.data(), data.size()) == 0);
    EXPECT_EQ(progress.advances, (std::vector<int32_t> { 2097152, 2097152, 2 * 777 }));

    const Decoded decoded = DecodeBothWays(chunk, data);
    EXPECT_TRUE(decoded.whole && decoded.streamed);
    EXPECT_EQ(decoded.progress, 2 * int64_t(data.size()));
}

// A chunk cut after `keep` bytes, and one with a byte more.
Bytes Cut(Bytes bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

Bytes Longer(Bytes bytes)
{
    bytes.push_back(0);
    return bytes;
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

    ExpectDecodesInPasses(chunk, data);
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
    const struct {
        const char* what;
        Bytes chunk;
    } cases[] = {
        { "stored, a byte short", Cut(stored, stored.size() - 1) },
        { "stored, a byte over", Longer(stored) },
        { "stored, only its header with U of 1", with(Cut(stored, 9), 3, 1) },
        { "stored, size field off by one", with(stored, 3, uint8_t(stored[3] + 1)) },
        { "a mark of no kind", with(stored, 4, 0xFD) },
    };
    for (const auto& c : cases) {
        const Decoded decoded = DecodeBothWays(c.chunk, data);
        EXPECT_FALSE(decoded.whole) << c.what;
        EXPECT_FALSE(decoded.streamed) << c.what;
    }
}

TEST(ChunkKinds, a_deflate_chunk_inflates_in_passes_of_a_mebibyte)
{
    std::string content = testutil::NoisyBytes(2 * 1048576 + 777, 5);
    content.replace(1048576 - 100, 5000, std::string(5000, 'j')); // a run across the first pass's end
    const Bytes data(content.begin(), content.end());
    const Bytes chunk = Encode(data, package::ChunkKind::Deflate);
    EXPECT_EQ(chunk[4], package::kDeflateChunkMark);
    EXPECT_EQ((Bytes(chunk.begin() + 5, chunk.begin() + 9)), (Bytes { 0, 0, 0, 0 }));
    EXPECT_LT(chunk.size(), data.size() * 85 / 100); // six bits of noise in eight
    EXPECT_EQ(chunk.capacity(), chunk.size());

    ExpectDecodesInPasses(chunk, data);

    package::ChunkHeader header;
    ASSERT_TRUE(package::ChunkHeader::Parse(chunk.data(), chunk.size(), header));
    EXPECT_EQ(header.kind, package::ChunkKind::Deflate);
    EXPECT_LT(header.StreamingMemory(), size_t(1048576 + 65536)); // a pass and inflate's window
    EXPECT_EQ(header.WholeMemory(), data.size() + header.TableMemory());
}

// Deflate would only make such a stream larger, and the installer would inflate it for nothing.
TEST(ChunkKinds, a_stream_deflate_cannot_shrink_becomes_a_stored_chunk)
{
    std::string random;
    uint32_t state = 7;
    for (int i = 0; i < 300000; ++i) {
        state = state * 1103515245u + 12345u;
        random += static_cast<char>(state >> 24);
    }
    for (const std::string& content : { random, std::string() }) {
        const Bytes data(content.begin(), content.end());
        const Bytes chunk = Encode(data, package::ChunkKind::Deflate);
        ASSERT_EQ(chunk.size(), package::kChunkHeaderSize + data.size());
        EXPECT_EQ(chunk[4], package::kStoredChunkMark);
        EXPECT_TRUE(DecodeBothWays(chunk, data).streamed);
    }
}

TEST(ChunkKinds, damaged_deflate_chunks_are_refused)
{
    const std::string noise = testutil::NoisyBytes(300000, 8);
    const Bytes data(noise.begin(), noise.end());
    const Bytes deflated = Encode(data, package::ChunkKind::Deflate);
    ASSERT_EQ(deflated[4], package::kDeflateChunkMark);
    auto sized = [](Bytes bytes, uint32_t unpacked) {
        bytes[0] = uint8_t(unpacked >> 24);
        bytes[1] = uint8_t(unpacked >> 16);
        bytes[2] = uint8_t(unpacked >> 8);
        bytes[3] = uint8_t(unpacked);
        return bytes;
    };
    auto garbled = [](Bytes bytes) {
        for (size_t i = package::kChunkHeaderSize; i < package::kChunkHeaderSize + 64; ++i)
            bytes[i] = 0xFF; // a block type deflate does not have
        return bytes;
    };
    const uint32_t size = uint32_t(data.size());
    const struct {
        const char* what;
        Bytes chunk;
        Bytes expected; // what a decoding that wrongly succeeds would give
    } cases[] = {
        { "a byte short", Cut(deflated, deflated.size() - 1), data },
        { "a byte after the stream's end", Longer(deflated), data },
        { "U a byte more than the stream holds", sized(deflated, size + 1), {} },
        { "U a byte less than the stream holds", sized(deflated, size - 1), Bytes(data.begin(), data.end() - 1) },
        { "only its header", Cut(deflated, package::kChunkHeaderSize), data },
        { "data that is no deflate stream", garbled(deflated), data },
        { "U beyond what deflate can make of the bytes", sized(Cut(deflated, 100), 200000), {} },
    };
    for (const auto& c : cases) {
        const Decoded decoded = DecodeBothWays(c.chunk, c.expected);
        EXPECT_FALSE(decoded.whole) << c.what;
        EXPECT_FALSE(decoded.streamed) << c.what;
    }
}
