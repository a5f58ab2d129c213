#pragma once

#include "package/PackageLayout.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace pack {

// LZMA settings of the chunks: lc 6, lp 0, pb 2, level 9 (the slowest, tightest search) and no end
// marker by default, as in a typical package. The dictionary is at most 2 MiB: the encoders need
// about ten times their dictionary each, and the writer's memory budget, not its cores, sets how
// many compress at once. On the benchmark tree (thirteen LZMA chunks of about 10 MB) all thirteen
// compress at once with it, where eleven did with 4 MiB and the last two waited: 6.7 s instead of
// 9.5 s for a 0.32 % larger installer. An 8 MiB dictionary saved 0.13 % beside 4 MiB at 1.4 times
// the time, a 64 MiB one another 0.3 % at 1.4 times again.
struct LzmaSettings {
    int level = 9;
    uint32_t dictionarySize = 2u << 20; // the largest used; a smaller chunk gets a smaller one
    int lc = 6;
    int lp = 0;
    int pb = 2;
    bool endMarker = false;

    // Empty when valid, else what is wrong.
    const char* Problem() const;
};

// What the caller wants to see of an encoding in progress, and how it stops one; both are optional.
struct EncodeObserver {
    std::atomic<uint64_t>* inputDone = nullptr; // grows by the input consumed, from any thread
    const std::atomic<bool>* cancel = nullptr; // when set, the encoding stops (EncodeChunk fails)
};

// Deflate's settings for deflate chunks. On the reference tree's jars, pictures and archives
// (55.4 MB) zlib's levels 1 to 9 all compress at 45 to 57 MB/s and shrink them to 92.0 % to
// 91.6 %; level 6 with the largest hash gives 91.6 %, and inflating takes the same time at any of
// them.
constexpr int kDeflateLevel = 6;
constexpr int kDeflateMemLevel = 9;

// Memory the encoder takes for a stream of `size` bytes at these settings: its match finder's
// hash table and search tree over the dictionary the stream gets (a small stream gets a small
// one), its probability tables and buffers; the stream itself is not counted.
uint64_t EncoderMemory(const LzmaSettings& settings, uint64_t size);

// Memory zlib's deflate takes at kDeflateLevel and kDeflateMemLevel; the stream is not counted.
uint64_t DeflateEncoderMemory();

// Turns one record stream into a chunk of `kind` (see PackageLayout.h): unpacked size (BE32), the
// 5 LZMA properties bytes and the raw LZMA data; the stream as it is behind a stored chunk's
// header; or the stream deflated behind a deflate chunk's header, stored instead when deflate does
// not shrink it. False when the encoder fails (out of memory) or is cancelled.
bool EncodeChunk(const uint8_t* stream, size_t size, const LzmaSettings& settings, std::vector<uint8_t>& chunk,
                 const EncodeObserver& observer = {}, package::ChunkKind kind = package::ChunkKind::Lzma);

// True when the stub decodes stored chunks (it carries kStubChunkKinds): only then may the writer
// use them.
bool StubDecodesChunkKinds(const std::vector<uint8_t>& stub);

// True when the stub inflates deflate chunks (it carries kStubDeflateChunks).
bool StubDecodesDeflateChunks(const std::vector<uint8_t>& stub);

} // namespace pack
