/*
 * Finds where a PE32+ executable ends on disk and copies it up to there with certain header bytes
 * zeroed. ReadLayout does the parsing and the bounds checks for both public functions.
 * UninstallerImageSize uses only the end it reports and so works on the headers alone, while
 * UninstallerImage also demands that the whole image be present. A caller can therefore ask for
 * the size after a small first read, load that many bytes and then build the image.
 */
#include "UninstallerImage.h"

#include "common/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kLocatorOffset = 80;
constexpr size_t kLocatorSize = 9;
constexpr size_t kNewHeaderPointer = 0x3C;
constexpr uint16_t kPe32PlusMagic = 0x20B;
// Offsets inside a PE32+ optional header.
constexpr size_t kCheckSumOffset = 64;
constexpr size_t kDirectoryCountOffset = 108;
constexpr size_t kDirectoriesOffset = 112;
constexpr size_t kCertificateDirectory = 4;
constexpr size_t kSectionHeaderSize = 40;

// The executable's headers are little-endian.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at) { return bytes::ReadLE32(&bytes[at]); }
uint16_t Read16(const std::vector<uint8_t>& bytes, size_t at) { return bytes::ReadLE16(&bytes[at]); }

} // namespace

namespace {

struct ImageLayout {
    size_t optional = 0;     // the optional header's offset
    size_t optionalSize = 0;
    uint64_t end = 0;        // the end of the last section's raw data
};

bool ReadLayout(const std::vector<uint8_t>& bytes, ImageLayout& layout)
{
    // 0x40 bytes are the least that hold the four-byte header pointer at 0x3C.
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    const size_t pe = Read32(bytes, kNewHeaderPointer);
    // The 24 bytes are the signature (4) and the file header (20). Testing `pe` against the size
    // first keeps the subtraction from wrapping.
    if (pe > bytes.size() || bytes.size() - pe < 24 || std::memcmp(&bytes[pe], "PE\0\0", 4) != 0)
        return false;
    const size_t sections = Read16(bytes, pe + 6);
    layout.optionalSize = Read16(bytes, pe + 20);
    layout.optional = pe + 24;
    // At least 112 bytes of optional header put the checksum and the directory count (108 to 111)
    // in range for UninstallerImage.
    if (layout.optionalSize < kDirectoriesOffset || bytes.size() - layout.optional < layout.optionalSize ||
        Read16(bytes, layout.optional) != kPe32PlusMagic)
        return false;
    const size_t table = layout.optional + layout.optionalSize;
    if ((bytes.size() - table) / kSectionHeaderSize < sections)
        return false;
    // Sections need not lie in file order, so the largest end wins: raw data at 0x400 with size
    // 0x200 gives 0x600, whatever comes later in the table. Starting at the table's end keeps the
    // headers inside the image.
    layout.end = table + sections * kSectionHeaderSize;
    for (size_t i = 0; i < sections; ++i) {
        const size_t header = table + i * kSectionHeaderSize;
        const uint64_t rawSize = Read32(bytes, header + 16);
        const uint64_t rawPointer = Read32(bytes, header + 20);
        // A section without raw data takes no room in the file, so its pointer must not move the
        // end.
        if (rawSize != 0)
            layout.end = std::max(layout.end, rawPointer + rawSize);
    }
    return layout.end >= kLocatorOffset + kLocatorSize;
}

} // namespace

size_t UninstallerImageSize(const std::vector<uint8_t>& headers)
{
    ImageLayout layout;
    return ReadLayout(headers, layout) ? static_cast<size_t>(layout.end) : 0;
}

bool UninstallerImage(const std::vector<uint8_t>& installer, std::vector<uint8_t>& uninstaller)
{
    ImageLayout layout;
    if (!ReadLayout(installer, layout) || layout.end > installer.size())
        return false;
    const auto at = [](size_t offset) { return static_cast<std::ptrdiff_t>(offset); };
    uninstaller.assign(installer.begin(), installer.begin() + at(static_cast<size_t>(layout.end)));
    std::fill_n(uninstaller.begin() + at(kLocatorOffset), kLocatorSize, uint8_t(0));
    std::fill_n(uninstaller.begin() + at(layout.optional + kCheckSumOffset), 4, uint8_t(0));
    // The certificate entry takes bytes 144 to 151 of the optional header (112 + 4 * 8), so the
    // header needs 152 bytes and a count above 4; otherwise those bytes are not that entry and
    // stay untouched.
    if (Read32(installer, layout.optional + kDirectoryCountOffset) > kCertificateDirectory &&
        layout.optionalSize >= kDirectoriesOffset + (kCertificateDirectory + 1) * 8) {
        std::fill_n(uninstaller.begin() + at(layout.optional + kDirectoriesOffset + kCertificateDirectory * 8), 8,
                    uint8_t(0));
    }
    return true;
}
