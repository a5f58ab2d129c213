/*
 * Takes the bytes of an .ico file apart into pictures and stops at the first fault. ReadIconFile
 * checks the six-byte directory, then walks its 16-byte entries and hands each picture to CheckPng
 * or CheckBitmap, chosen by the PNG signature. Those two hold the picture's own header against the
 * directory entry and fill in the bit count from the picture itself. Their problem text is only
 * the end of a sentence, which ReadIconFile completes with the picture's number. After a failure
 * the vector still holds the pictures accepted before the fault, so only a true result makes it
 * complete.
 */
#include "IconFile.h"

#include "common/ByteOrder.h"

#include <cstring>

namespace pack {

namespace {

constexpr size_t kDirectorySize = 6;
constexpr size_t kDirectoryEntrySize = 16;
constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;
constexpr size_t kBitmapHeaderSize = 40;
constexpr uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
// The signature, the IHDR chunk's length and type, and its width, height, depth and colour type.
constexpr size_t kPngHeaderBytes = 8 + 8 + 10;
// An icon's picture is at most 256 pixels a side; its directory entry says 256 as 0.
constexpr uint32_t kLargestSide = 256;

uint32_t Side(uint8_t entry) { return entry == 0 ? kLargestSide : entry; }

std::string Size(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// Bits per pixel of a PNG picture, from its colour type and bit depth; 0 for a colour type PNG
// does not define.
uint16_t PngBitsPerPixel(uint8_t depth, uint8_t colourType)
{
    // The depth counts bits per sample, so it is multiplied by the samples in a pixel: RGBA at
    // depth 8 gives 4 * 8 = 32. A palette pixel is a single index, so its depth stands as it is.
    switch (colourType) {
    case 0: return depth;     // grey
    case 2: return uint16_t(3 * depth); // RGB
    case 3: return depth;     // palette
    case 4: return uint16_t(2 * depth); // grey and alpha
    case 6: return uint16_t(4 * depth); // RGBA
    default: return 0;
    }
}

// Reads the header at fixed places, since PNG puts the IHDR chunk first: its type at byte 12,
// width at 16, height at 20, depth at 24 and colour type at 25. The length test covers all of
// these. The image's width and height must already be set from the directory entry.
bool CheckPng(const uint8_t* data, size_t size, IconImage& image, std::string& problem)
{
    if (size < kPngHeaderBytes || std::memcmp(data + 12, "IHDR", 4) != 0) {
        problem = "is a PNG picture without its header";
        return false;
    }
    const uint32_t width = bytes::ReadBE32(data + 16);
    const uint32_t height = bytes::ReadBE32(data + 20);
    image.bitCount = PngBitsPerPixel(data[24], data[25]);
    if (image.bitCount == 0) {
        problem = "is a PNG picture of an unknown colour type";
        return false;
    }
    if (width != Side(image.width) || height != Side(image.height)) {
        problem = "is a PNG picture of " + Size(width, height) + " where the icon's directory says " +
                  Size(Side(image.width), Side(image.height));
        return false;
    }
    return true;
}

bool CheckBitmap(const uint8_t* data, size_t size, IconImage& image, std::string& problem)
{
    if (size < kBitmapHeaderSize || bytes::ReadLE32(data) != kBitmapHeaderSize) {
        problem = "is neither a PNG picture nor a bitmap with a 40-byte header";
        return false;
    }
    const int32_t width = static_cast<int32_t>(bytes::ReadLE32(data + 4));
    const int32_t height = static_cast<int32_t>(bytes::ReadLE32(data + 8)); // the colours and the mask
    const uint16_t planes = bytes::ReadLE16(data + 12);
    const uint16_t bits = bytes::ReadLE16(data + 14);
    const uint32_t compression = bytes::ReadLE32(data + 16);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        problem = "is a bitmap of " + std::to_string(bits) + " bits per pixel";
        return false;
    }
    if (planes != 1 || compression != 0) {
        problem = "is a compressed bitmap or one of several planes, which icons never hold";
        return false;
    }
    // The header's height counts colour rows and mask rows together, so a 32 by 32 picture has 64
    // there. The signs are tested first, because a negative height (a top-down bitmap) would turn
    // into a huge number in the cast.
    if (width <= 0 || height <= 0 || uint32_t(width) != Side(image.width) || uint32_t(height) != 2 * Side(image.height)) {
        problem = "is a bitmap of " + Size(uint32_t(width < 0 ? 0 : width), uint32_t(height < 0 ? 0 : height / 2)) +
                  " where the icon's directory says " + Size(Side(image.width), Side(image.height));
        return false;
    }
    // A colour count of 0 means a full palette up to 8 bits per pixel: 4 bits give 16 colours.
    // Deeper bitmaps with 0 have no palette.
    uint64_t colours = bytes::ReadLE32(data + 32);
    if (colours == 0 && bits <= 8)
        colours = uint64_t(1) << bits;
    const uint64_t rows = uint64_t(height) / 2;
    // Rows are padded to whole 32-bit words: 17 pixels of 24 bits are 408 bits, which take 13
    // words or 52 bytes. The mask has one bit per pixel, so its row takes 4 bytes there.
    const uint64_t colourRow = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t maskRow = (uint64_t(width) + 31) / 32 * 4;
    // A 32 by 32 picture of 32 bits needs 40 + 0 + 32 * (128 + 4) = 4264 bytes. The sum is made in
    // 64 bits, so a large colour count from the file cannot wrap it.
    const uint64_t needed = kBitmapHeaderSize + colours * 4 + rows * (colourRow + maskRow);
    if (colours > 256 || needed > size) {
        problem = "is a bitmap cut short: it needs " + std::to_string(needed) + " bytes and has " + std::to_string(size);
        return false;
    }
    image.planes = 1;
    image.bitCount = bits;
    return true;
}

} // namespace

bool ReadIconFile(const std::vector<uint8_t>& file, std::vector<IconImage>& images, std::string& problem)
{
    images.clear();
    // A cursor passes this test so that the next one can name it in a message of its own.
    if (file.size() < kDirectorySize || bytes::ReadLE16(file.data()) != 0 ||
        (bytes::ReadLE16(file.data() + 2) != kIconType && bytes::ReadLE16(file.data() + 2) != kCursorType)) {
        problem = "is not an icon file (it does not start with an icon directory)";
        return false;
    }
    if (bytes::ReadLE16(file.data() + 2) == kCursorType) {
        problem = "is a cursor, not an icon";
        return false;
    }
    const size_t count = bytes::ReadLE16(file.data() + 4);
    if (count == 0) {
        problem = "holds no pictures";
        return false;
    }
    // The length is known to be at least 6 here, so the subtraction cannot wrap. A file of 38
    // bytes has room for (38 - 6) / 16 = 2 entries.
    if ((file.size() - kDirectorySize) / kDirectoryEntrySize < count) {
        problem = "is cut short in its directory of " + std::to_string(count) + " pictures";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = file.data() + kDirectorySize + i * kDirectoryEntrySize;
        IconImage image;
        // Set before the checkers run, as they compare the picture with these sides.
        image.width = entry[0];
        image.height = entry[1];
        image.colorCount = entry[2];
        const uint64_t size = bytes::ReadLE32(entry + 8);
        const uint64_t offset = bytes::ReadLE32(entry + 12);
        const std::string which = "its picture " + std::to_string(i + 1) + " ";
        // The offset is tested first so that the subtraction after it cannot wrap. A picture that
        // ends exactly at the file's end passes.
        if (size == 0 || offset > file.size() || size > file.size() - offset) {
            problem = "is cut short: " + which + "(" + std::to_string(size) + " bytes at " + std::to_string(offset) +
                      ") runs past the end of the file";
            return false;
        }
        const uint8_t* data = file.data() + offset;
        std::string fault;
        // The size test keeps the comparison inside the picture. One shorter than the signature
        // goes to CheckBitmap, which refuses it as too short for a header.
        const bool png = size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
        if (!(png ? CheckPng(data, size_t(size), image, fault) : CheckBitmap(data, size_t(size), image, fault))) {
            problem = "is no icon Windows can show: " + which + fault;
            return false;
        }
        image.data.assign(data, data + size);
        images.push_back(std::move(image));
    }
    return true;
}

} // namespace pack
