#include "UninstallerImage.h"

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

uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

uint16_t Read16(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

} // namespace

bool UninstallerImage(const std::vector<uint8_t>& installer, std::vector<uint8_t>& uninstaller)
{
    if (installer.size() < 0x40 || installer[0] != 'M' || installer[1] != 'Z')
        return false;
    const size_t pe = Read32(installer, kNewHeaderPointer);
    if (pe > installer.size() || installer.size() - pe < 24 || std::memcmp(&installer[pe], "PE\0\0", 4) != 0)
        return false;
    const size_t sections = Read16(installer, pe + 6);
    const size_t optionalSize = Read16(installer, pe + 20);
    const size_t optional = pe + 24;
    if (optionalSize < kDirectoriesOffset || installer.size() - optional < optionalSize ||
        Read16(installer, optional) != kPe32PlusMagic)
        return false;
    const size_t table = optional + optionalSize;
    if ((installer.size() - table) / kSectionHeaderSize < sections)
        return false;
    uint64_t end = table + sections * kSectionHeaderSize;
    for (size_t i = 0; i < sections; ++i) {
        const size_t header = table + i * kSectionHeaderSize;
        const uint64_t rawSize = Read32(installer, header + 16);
        const uint64_t rawPointer = Read32(installer, header + 20);
        if (rawSize != 0)
            end = std::max(end, rawPointer + rawSize);
    }
    if (end > installer.size() || end < kLocatorOffset + kLocatorSize)
        return false;
    uninstaller.assign(installer.begin(), installer.begin() + static_cast<std::ptrdiff_t>(end));
    std::fill_n(uninstaller.begin() + kLocatorOffset, kLocatorSize, uint8_t(0));
    std::fill_n(uninstaller.begin() + static_cast<std::ptrdiff_t>(optional + kCheckSumOffset), 4, uint8_t(0));
    if (Read32(installer, optional + kDirectoryCountOffset) > kCertificateDirectory &&
        optionalSize >= kDirectoriesOffset + (kCertificateDirectory + 1) * 8) {
        std::fill_n(uninstaller.begin() + static_cast<std::ptrdiff_t>(optional + kDirectoriesOffset + kCertificateDirectory * 8), 8,
                    uint8_t(0));
    }
    return true;
}
