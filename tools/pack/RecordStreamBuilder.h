#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

// Builds one chunk's record stream: directory and file records with GBK names ("" for the product
// folder, else "/a/b"), closed by the end record.
class RecordStreamBuilder {
public:
    void AddDirectory(std::string_view name);
    void AddFile(std::string_view name, const uint8_t* data, size_t size);
    // Appends the file record's header; the caller then appends exactly `size` data bytes with
    // AppendData. Lets large files be read straight into the stream.
    void BeginFile(std::string_view name, uint32_t size);
    // The same for bytes `offset` to `offset + size` of a file of `wholeSize` bytes.
    void BeginFilePart(std::string_view name, uint32_t wholeSize, uint32_t offset, uint32_t size);
    // The same for a file also written under every name of `copies` (at least one).
    void BeginFileCopies(std::string_view name, uint32_t size, const std::vector<std::string>& copies);
    uint8_t* AppendData(size_t size);
    void End();

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

    // Bytes a record takes in the stream, before its data.
    static size_t DirectoryRecordSize(size_t nameLength) { return 3 + nameLength; }
    static size_t FileRecordSize(size_t nameLength) { return 7 + nameLength; }

private:
    void AppendName(std::string_view name);

    std::vector<uint8_t> m_bytes;
};

} // namespace pack
