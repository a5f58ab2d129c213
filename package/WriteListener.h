#pragma once

#include <cstdint>
#include <string_view>

namespace package {

// Told of every folder the unpacker made or found and of every file, or part of a file cut across
// chunks, once it has been written in full: what an install record lists. Names are the records'
// own ("/jars/a.jar", GBK). Chunks are unpacked on several threads at once, so an implementation
// synchronises itself.
class WriteListener {
public:
    virtual void FolderMade(std::string_view name) = 0;
    // `crc` is zlib's CRC-32 of the `size` bytes written at `offset` of a file of `wholeSize` bytes
    // (offset 0 and size == wholeSize for a file that is not cut).
    virtual void FileWritten(std::string_view name, uint64_t wholeSize, uint64_t offset, uint64_t size,
                             uint32_t crc) = 0;

protected:
    ~WriteListener() = default;
};

} // namespace package
