#pragma once

#include "package/PackageLayout.h"
#include "package/ProgressSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// U as the chunk's first four bytes state it; -1 for a chunk too short to say, or a size beyond
// what a chunk may hold (2 GiB).
int32_t ChunkUnpackedSize(const uint8_t* data, int32_t size);

namespace package {

// The stored bytes after a chunk's 9-byte header, read as the decoder needs them.
class ChunkInput {
public:
    // Up to `want` of the next bytes; fewer only at the end of the chunk or after a read error.
    virtual const uint8_t* Peek(size_t want, size_t& available) = 0;
    virtual void Consume(size_t count) = 0;

protected:
    ~ChunkInput() = default;
};

// The stored bytes held in memory.
class MemoryChunkInput final : public ChunkInput {
public:
    MemoryChunkInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    const uint8_t* Peek(size_t want, size_t& available) override;
    void Consume(size_t count) override { m_position += count; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// Takes the decoded bytes in order, in pieces of at most 1 MiB; false stops the decoding.
class ChunkOutput {
public:
    virtual bool Write(const uint8_t* data, size_t count) = 0;

protected:
    ~ChunkOutput() = default;
};

enum class DecodeResult { Ok, Damaged, Stopped };

// A chunk's header: its kind, its unpacked size and the decoder's memory, checked before anything
// is allocated.
struct ChunkHeader {
    ChunkKind kind = ChunkKind::Lzma;
    uint32_t unpackedSize = 0;
    uint8_t properties[5] = {}; // the header's bytes after U: LZMA's properties, or a kind's mark
    uint32_t dictionarySize = 0; // as stored, before raising it to 4096

    // False when the header cannot belong to a chunk of `storedSize` bytes: too short, a size of
    // 2 GiB or more, invalid properties, more output than LZMA or deflate can make from that much
    // input, or a stored chunk whose bytes are not exactly U.
    static bool Parse(const uint8_t* data, size_t storedSize, ChunkHeader& out);

    // The circular window the decoder needs when the output is streamed: the dictionary, but
    // never more than the output (no match can reach further back than the stream's start).
    size_t WindowSize() const;

    // The decoder's probability tables, which grow fourfold with each literal bit (lc + lp);
    // inflate's state and window for a deflate chunk; nothing for a stored chunk.
    size_t TableMemory() const;

    // What decoding the chunk holds while its output is streamed: the window and the tables;
    // inflate's state and a pass's output for a deflate chunk; nothing for a stored chunk.
    size_t StreamingMemory() const;

    // What decoding the chunk holds when it is decoded whole into a buffer of U bytes: the buffer
    // (which serves as the window) and the tables.
    size_t WholeMemory() const;
};

// Decodes the data of a chunk, passes of at most 1 MiB in each direction, reporting 2 units per
// byte produced after each pass. With `whole` (U bytes) the output is decoded straight into it,
// which then serves as the dictionary; without it the decoder works in a window of WindowSize()
// bytes and `output` receives every byte as it is produced. Either may be null. A stored chunk is
// copied and a deflate chunk inflated the same way.
DecodeResult DecodeChunk(const ChunkHeader& header, ChunkInput& input, uint8_t* whole, ChunkOutput* output,
                         ProgressSink& progress);

// The memory-held chunk decoded into a new buffer of U bytes, progress to `progress`.
std::unique_ptr<uint8_t[]> DecompressChunkTo(const uint8_t* data, int32_t size, ProgressSink& progress);

} // namespace package
