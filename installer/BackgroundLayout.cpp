#include "BackgroundLayout.h"

namespace installer {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBitFields = 3; // the compression that adds three colour masks

// Little-endian fields of the BMP headers.
uint32_t Read32(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// The bytes of colour table (or bit masks) the info header says follow it. The platform reads that
// many bytes after the header, so the copied header must hold them.
uint64_t DeclaredColourTableBytes(const uint8_t* header)
{
    const uint16_t bitCount = Read16(header + 14);
    const uint32_t compression = Read32(header + 16);
    const uint32_t coloursUsed = Read32(header + 32);
    uint64_t entries = coloursUsed;
    if (entries == 0 && bitCount <= 8)
        entries = uint64_t(1) << bitCount;
    if (compression == kBitFields)
        entries += 3;
    return entries * 4;
}

} // namespace

bool ReadBackgroundLayout(const uint8_t* bytes, int32_t size, BackgroundLayout& layout)
{
    if (!bytes || size < int32_t(kFileHeaderSize + kInfoHeaderSize))
        return false;
    const size_t fileSize = size_t(size);
    if (bytes[0] != 'B' || bytes[1] != 'M' || Read32(bytes + 2) != fileSize)
        return false;
    const uint32_t pixelOffset = Read32(bytes + 10);
    if (pixelOffset < kFileHeaderSize + kInfoHeaderSize || pixelOffset > fileSize)
        return false;
    const uint8_t* header = bytes + kFileHeaderSize;
    const size_t headerSize = pixelOffset - kFileHeaderSize;
    if (Read32(header) != kInfoHeaderSize || kInfoHeaderSize + DeclaredColourTableBytes(header) > headerSize)
        return false;
    layout = { kFileHeaderSize, headerSize, pixelOffset, fileSize - pixelOffset };
    return true;
}

} // namespace installer
