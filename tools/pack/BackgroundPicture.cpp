/*
 * Turns a vendor's picture into an uncompressed BMP in memory: decode to RGBA, check the size,
 * write the two headers, then copy the rows while flattening transparency. The finished bytes go
 * through the installer's own layout reader before success is reported. On each failure the output
 * is left empty and the problem text is set.
 */
#include "BackgroundPicture.h"

#include "package/BackgroundLayout.h"
#include "tools/pack/PictureDecoder.h"

#include <cstdint>

namespace pack {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr uint16_t kBitsPerPixel = 24;
constexpr uint32_t kPixelsPerMetre = 2835; // 72 dots per inch, what drawing programs write
// The info block records the background's size as a signed 32-bit count.
constexpr uint64_t kMaxBmpBytes = 0x7FFFFFFF;

// BMP fields are little-endian, so the low byte goes first whatever the host's order. The buffer
// must already reach past the field.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

uint8_t OverMatte(uint8_t colour, uint8_t alpha)
{
    // Adding 127 rounds to the nearest value instead of down. Alpha 255 returns the colour
    // unchanged and alpha 0 the matte; black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127.
    return uint8_t((unsigned(colour) * alpha + unsigned(kBackgroundMatte) * (255u - alpha) + 127u) / 255u);
}

} // namespace

bool MakeBackgroundBmp(const std::vector<uint8_t>& picture, std::vector<uint8_t>& bmp, std::string& problem)
{
    bmp.clear();
    DecodedPicture decoded;
    std::string reason;
    if (!DecodePicture(picture.data(), picture.size(), decoded, reason)) {
        problem = "is not a picture that can be read (PNG, JPEG or BMP): " + reason;
        return false;
    }
    const uint64_t width = uint64_t(decoded.width);
    const uint64_t height = uint64_t(decoded.height);
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, so (15 + 3) / 4 * 4
    // = 16.
    const uint64_t stride = (width * 3 + 3) / 4 * 4;
    const uint64_t fileBytes = kFileHeaderBytes + kInfoHeaderBytes + stride * height;
    // Checked in 64 bits before anything is allocated, because the casts below to 32-bit header
    // fields and to int32_t rely on this limit.
    if (fileBytes > kMaxBmpBytes) {
        problem = "is " + std::to_string(width) + "x" + std::to_string(height) +
                  " pixels, too large for an installer's background (the window shows 600x400)";
        return false;
    }
    bmp.assign(size_t(fileBytes), 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    Put32(bmp, 2, uint32_t(fileBytes));
    // Offset of the first pixel row from the start of the file, 14 + 40 = 54.
    Put32(bmp, 10, uint32_t(kFileHeaderBytes + kInfoHeaderBytes));
    const size_t info = kFileHeaderBytes;
    Put32(bmp, info, uint32_t(kInfoHeaderBytes));
    Put32(bmp, info + 4, uint32_t(width));
    Put32(bmp, info + 8, uint32_t(height)); // positive: bottom-up rows
    Put16(bmp, info + 12, 1);               // planes
    Put16(bmp, info + 14, kBitsPerPixel);
    Put32(bmp, info + 16, 0); // no compression
    Put32(bmp, info + 20, uint32_t(stride * height));
    Put32(bmp, info + 24, kPixelsPerMetre);
    Put32(bmp, info + 28, kPixelsPerMetre);
    // Colours used and important stay 0: a 24-bit image has no colour table.
    const size_t pixels = kFileHeaderBytes + kInfoHeaderBytes;
    // The file's first row is the picture's bottom one, so y = 0 reads source row height - 1.
    // Padding bytes keep the zeros from assign.
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* source = decoded.rgba.data() + (height - 1 - y) * width * 4;
        uint8_t* row = bmp.data() + pixels + y * stride;
        for (uint64_t x = 0; x < width; ++x, source += 4, row += 3) {
            const uint8_t alpha = decoded.hasAlpha ? source[3] : 255;
            // The source is red, green, blue, alpha, while BMP stores blue first, hence the
            // reversed indices.
            row[0] = OverMatte(source[2], alpha);
            row[1] = OverMatte(source[1], alpha);
            row[2] = OverMatte(source[0], alpha);
        }
    }
    // What the installer would make of it: a writer that packs a picture the installer drops is
    // wrong, whatever the picture was.
    package::BackgroundLayout layout;
    if (!package::ReadBackgroundLayout(bmp.data(), int32_t(bmp.size()), layout)) {
        problem = "could not be turned into a BMP the installer shows";
        bmp.clear();
        return false;
    }
    return true;
}

} // namespace pack
