#pragma once

#include "tools/pack/ResourceTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// A Windows executable's headers and section table, read to change its resources. The writer
// uses it on the stub before the package is appended: the installer (and the uninstaller, which
// is its image without the package) then carries the product's version resource and icon.
class PeImage {
public:
    enum class Kind {
        WindowsProgram, // a PE image this class can edit
        NotAProgram,    // no MZ and PE signatures at all: a stand-in stub, as in tests
        Damaged,        // the signatures are there, the headers do not hold together
    };

    // Reads the headers of `file`; for Damaged the fault is in `error`.
    Kind Parse(const std::vector<uint8_t>& file, std::string& error);

    // The image's resources; an image without a resource directory has none. False with the
    // fault when its directory is damaged.
    bool ReadResources(const std::vector<uint8_t>& file, ResourceTable& table, std::string& error) const;

    // Lays `table` out as the image's resource section and writes the new file to `out`: the
    // section takes its old place (or is added after the last one), the base relocations, which
    // nothing addresses, move up behind it, and the data directory, the image size and the header
    // checksum follow. Bytes after the image (a certificate, an earlier package) stay after it.
    // False with the reason when the layout cannot take the change (a section that others address
    // lies behind the resources, or no room in the headers for one more section).
    bool WriteResources(const std::vector<uint8_t>& file, const ResourceTable& table, std::vector<uint8_t>& out,
                        std::string& error) const;

private:
    struct Section {
        size_t header = 0; // file offset of its section-table entry
        std::string name;
        uint32_t virtualSize = 0;
        uint32_t virtualAddress = 0;
        uint32_t rawSize = 0;
        uint32_t rawPointer = 0;
        uint32_t characteristics = 0;
    };
    // The file offset of `size` bytes at `rva`, or SIZE_MAX when a section's raw data does not hold them.
    size_t FileOffset(uint32_t rva, uint32_t size) const;

    size_t m_fileHeader = 0;     // "PE\0\0"'s offset + 4
    size_t m_optional = 0;
    size_t m_directories = 0;    // offset of the data directory
    struct DirectoryEntry {
        uint32_t rva = 0;
        uint32_t size = 0;
    };
    std::vector<DirectoryEntry> m_directoryEntries;
    uint32_t m_sectionAlignment = 0;
    uint32_t m_fileAlignment = 0;
    uint32_t m_headersSize = 0;
    size_t m_sectionTable = 0;
    uint64_t m_imageEnd = 0; // end of the last section's raw data
    std::vector<Section> m_sections;
};

} // namespace pack
