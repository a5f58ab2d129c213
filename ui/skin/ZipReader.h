#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SkinUI {

// Reads the skin archive: a ZIP held in memory (the executable's resource) or read from a file.
// Entries are found by name without regard to letter case, a backslash matching a slash; stored
// and deflated entries extract into a buffer of their uncompressed size. A damaged or truncated
// archive, a size that lies and a CRC that does not match are failures, never a crash or a read
// past the archive.
class ZipReader {
public:
    // Reads the archive from `data`, which must outlive the reader. Null when it is no ZIP archive
    // or its central directory is damaged.
    static std::unique_ptr<ZipReader> OpenMemory(const uint8_t* data, size_t size);
    // Reads the whole file (ANSI path) into memory first.
    static std::unique_ptr<ZipReader> OpenFile(const char* path);

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // The entry's index, or -1.
    int FindEntry(const char* name) const;
    const std::string& GetEntryName(int index) const { return m_entries[static_cast<size_t>(index)].name; }
    uint32_t GetEntrySize(int index) const { return m_entries[static_cast<size_t>(index)].uncompressedSize; }
    // Extracts the entry into `buffer`, which must hold exactly its uncompressed size. False when
    // the entry is damaged, encrypted, compressed in a way other than stored or deflated, or its
    // contents do not match its size and CRC.
    bool Extract(int index, uint8_t* buffer, size_t bufferSize) const;

private:
    struct Entry {
        std::string name;
        uint16_t method = 0;
        uint16_t flags = 0;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
        uint32_t localHeaderOffset = 0;
    };

    ZipReader() = default;
    bool ReadCentralDirectory();
    // Where the entry's data starts, from its local header; false when that lies outside the archive.
    bool DataOffset(const Entry& entry, size_t& offset) const;

    std::vector<uint8_t> m_owned; // the file's bytes, when opened from a file
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    std::vector<Entry> m_entries;
};

} // namespace SkinUI
