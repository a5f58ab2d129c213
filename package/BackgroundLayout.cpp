#include "package/BackgroundLayout.h"

#include "common/ByteCursor.h"

namespace package {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBitFields = 3; // the compression that adds three colour masks

// The bytes of colour table (or bit masks) the info header says follow it. The platform reads that
// many bytes after the header, so the copied header must hold them.
bool DeclaredColourTableBytes(bytes::ByteCursor info, uint64_t& tableBytes)
{
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    info.Skip(14); // size, width, height and planes
    info.LE16(bitCount);
    info.LE32(compression);
    info.Skip(12); // image size and resolutions
    info.LE32(coloursUsed);
    if (info.Failed())
        return false;
    uint64_t entries = coloursUsed;
    if (entries == 0 && bitCount <= 8)
        entries = uint64_t(1) << bitCount;
    if (compression == kBitFields)
        entries += 3;
    tableBytes = entries * 4;
    return true;
}

} // namespace

bool ReadBackgroundLayout(const uint8_t* data, int32_t size, BackgroundLayout& layout)
{
    if (!data || size < int32_t(kFileHeaderSize + kInfoHeaderSize))
        return false;
    const size_t fileSize = size_t(size);
    bytes::ByteCursor file(data, fileSize);
    const uint8_t* magic = nullptr;
    uint32_t declaredSize = 0;
    uint32_t pixelOffset = 0;
    uint32_t infoSize = 0;
    file.Take(2, magic);
    file.LE32(declaredSize);
    file.Skip(4); // reserved
    file.LE32(pixelOffset);
    const bytes::ByteCursor info = file;
    file.LE32(infoSize);
    if (file.Failed() || magic[0] != 'B' || magic[1] != 'M' || declaredSize != fileSize)
        return false;
    if (pixelOffset < kFileHeaderSize + kInfoHeaderSize || pixelOffset > fileSize)
        return false;
    const size_t headerSize = pixelOffset - kFileHeaderSize;
    uint64_t tableBytes = 0;
    if (infoSize != kInfoHeaderSize || !DeclaredColourTableBytes(info, tableBytes) ||
        kInfoHeaderSize + tableBytes > headerSize)
        return false;
    layout = { kFileHeaderSize, headerSize, pixelOffset, fileSize - pixelOffset };
    return true;
}

} // namespace package
