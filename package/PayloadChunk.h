#pragma once

#include <cstdint>
#include <memory>

// One stored chunk, its bytes exactly as in the file (9-byte header, then raw LZMA data).
struct PayloadChunk {
    std::unique_ptr<uint8_t[]> data;
    int32_t size = 0;
};

// The chunks of a package in chunk order; the count travels beside it.
using PayloadChunkList = std::unique_ptr<std::unique_ptr<PayloadChunk>[]>;
