#include "PackageBackground.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace installer {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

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
    if (compression == BI_BITFIELDS)
        entries += 3;
    return entries * 4;
}

} // namespace

HBITMAP BitmapFromPackageBackground(const uint8_t* bytes, int32_t size)
{
    if (!bytes || size < int32_t(kFileHeaderSize + kInfoHeaderSize))
        return nullptr;
    const size_t fileSize = size_t(size);
    if (bytes[0] != 'B' || bytes[1] != 'M' || Read32(bytes + 2) != fileSize)
        return nullptr;
    const uint32_t pixelOffset = Read32(bytes + 10);
    if (pixelOffset < kFileHeaderSize + kInfoHeaderSize || pixelOffset > fileSize)
        return nullptr;

    // The info header with its colour table, and the pixel data, each in a buffer of its own.
    std::vector<uint8_t> header(bytes + kFileHeaderSize, bytes + pixelOffset);
    if (Read32(header.data()) != kInfoHeaderSize || kInfoHeaderSize + DeclaredColourTableBytes(header.data()) > header.size())
        return nullptr;
    const uint8_t* pixels = bytes + pixelOffset;
    const size_t pixelBytes = fileSize - pixelOffset;

    HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS,
                                        &bits, nullptr, 0);
    if (bitmap && bits) {
        BITMAP description {};
        if (::GetObjectA(bitmap, sizeof description, &description) == sizeof description) {
            const size_t rows = size_t(description.bmWidthBytes) * size_t(std::abs(description.bmHeight));
            std::memcpy(bits, pixels, std::min(rows, pixelBytes));
        }
    }
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

} // namespace installer
