#pragma once

#include <cstdint>
#include <memory>

// Decodes one stored chunk into a new buffer of exactly its unpacked size U, reporting 2 progress
// units per byte produced. Null when the chunk is damaged, cut short or does not fit in memory.
std::unique_ptr<uint8_t[]> DecompressChunk(const uint8_t* data, int32_t size);

// U as the chunk's first four bytes state it; -1 for a chunk too short to say, or a size beyond
// what a chunk may hold (2 GiB).
int32_t ChunkUnpackedSize(const uint8_t* data, int32_t size);
