#pragma once

#include "package/ChunkDecompressor.h"
#include "package/InfoBlock.h"
#include "package/PackageLocator.h"
#include "package/PayloadChunk.h"
#include "package/RecordFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace package {

// One installer file's package: the locator, the chunk table and where each chunk lies, checked
// against the file when it is opened. Chunks are read when they are needed, each by its own
// reader, so several threads can decode at once while nothing holds the whole package.
class PackageFile {
public:
    // Null when the file holds no usable package: no locator, an info offset outside the file, a
    // chunk table that runs past the bytes read, no chunk, or a chunk that is shorter than its
    // header or ends outside the file.
    static std::unique_ptr<PackageFile> Open(const char* ansiPath);

    // The locator and the info block parsed to `depth`, and the file's size; false when the file
    // cannot be read there or the block does not parse. Nothing else is checked.
    struct Head {
        int64_t fileSize = 0;
        PackageLocator locator;
        InfoBlock block;
    };
    static bool ReadHead(const char* ansiPath, InfoParseDepth depth, Head& head);

    // `count` bytes at `offset` of the file; null when they are not all in it.
    static std::unique_ptr<uint8_t[]> ReadBytes(const char* ansiPath, int64_t offset, int32_t count);

    const PackageLocator& Locator() const { return m_locator; }
    int32_t ChunkCount() const { return static_cast<int32_t>(m_offsets.size()); }
    int64_t ChunkOffset(int32_t index) const { return m_offsets[static_cast<size_t>(index)]; }
    int32_t ChunkSize(int32_t index) const { return m_sizes[static_cast<size_t>(index)]; }
    // True when the package says its chunks repeat the folders they need (see RecordFormat.h).
    bool ChunksAreIndependent() const { return (m_locator.postInstallFlags & kFlagIndependentChunks) != 0; }
    const std::string& Path() const { return m_path; }

    // The stored bytes of one chunk; null when they cannot be read.
    std::unique_ptr<PayloadChunk> ReadChunk(int32_t index) const;

    // A chunk's stored bytes read piece by piece from a file handle of its own.
    class ChunkReader;
    // Null when the file cannot be opened again or the header does not fit the chunk.
    std::unique_ptr<ChunkReader> OpenChunk(int32_t index) const;

private:
    std::string m_path;
    PackageLocator m_locator;
    std::vector<int64_t> m_offsets;
    std::vector<int32_t> m_sizes;
};

class PackageFile::ChunkReader final : public ChunkInput {
public:
    ~ChunkReader();
    const ChunkHeader& Header() const { return m_header; }
    const uint8_t* Peek(size_t want, size_t& available) override;
    void Consume(size_t count) override;

    // The read buffer a chunk of `storedSize` bytes takes once it is read (at most 1 MiB).
    static size_t BufferSize(size_t storedSize);

private:
    friend class PackageFile;
    ChunkReader() = default;

    std::FILE* m_file = nullptr;
    ChunkHeader m_header;
    uint64_t m_left = 0; // stored bytes not yet read from the file
    std::vector<uint8_t> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
};

} // namespace package
