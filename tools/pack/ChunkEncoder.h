#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace pack {

// LZMA settings of the chunks. The defaults are those of a typical package: lc 6, lp 0, pb 2, a
// 64 MiB dictionary and no end marker; level 9 is the slowest, tightest search.
struct LzmaSettings {
    int level = 9;
    uint32_t dictionarySize = 64u << 20; // the largest used; a smaller chunk gets a smaller one
    int lc = 6;
    int lp = 0;
    int pb = 2;
    bool endMarker = false;

    // Empty when valid, else what is wrong.
    const char* Problem() const;
};

// How far the encoder had got: input bytes consumed and compressed bytes written by then.
struct EncodeTracePoint {
    uint64_t input = 0;
    uint64_t output = 0;
};

// What the caller wants to see of an encoding in progress; both are optional.
struct EncodeObserver {
    std::atomic<uint64_t>* inputDone = nullptr; // grows by the input consumed, from any thread
    std::vector<EncodeTracePoint>* trace = nullptr; // a point about every 32 KiB of input, and the end
};

// Compresses one record stream into a stored chunk: unpacked size (BE32), the 5 LZMA properties
// bytes and the raw LZMA data. False when the encoder fails (out of memory).
bool EncodeChunk(const uint8_t* stream, size_t size, const LzmaSettings& settings, std::vector<uint8_t>& chunk,
                 const EncodeObserver& observer = {});

} // namespace pack
