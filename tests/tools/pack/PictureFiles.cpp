/*
 * Turns an array of pixels into the bytes of a whole picture file, without touching the disk. PNG
 * and JPEG go through stb_image_write, which hands its output to Collect; the two BMP forms start
 * with the header bytes from Headers and add their own masks or colour table, then the rows. Put
 * writes the numbers of the BMPs, lowest byte first. The caller must pass width * height pixels,
 * since sizes are not checked against the array.
 */
#include "PictureFiles.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <algorithm>

namespace testpictures {

namespace {

void Collect(void* context, void* data, int size)
{
    // The library may hand over one file in several pieces, so each piece is appended to what is
    // already there.
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    // Lowest byte first, as BMP wants it: 0x00FF0000 in 4 bytes comes out as 00 00 FF 00.
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// File header and the first 40 bytes of an info header; the caller adds the rest of the header.
std::vector<uint8_t> Headers(uint32_t infoSize, uint32_t tableBytes, int width, int height, uint16_t bits,
                             uint32_t compression, uint32_t pixelBytes, uint32_t colours)
{
    std::vector<uint8_t> out;
    // The pixels follow the 14-byte file header, the info header and the table: 14 + 124 + 0 = 138
    // for Bmp32V5, 14 + 40 + 8 = 62 for Bmp8TopDown with two colours.
    const uint32_t pixelOffset = 14 + infoSize + tableBytes;
    out.push_back('B');
    out.push_back('M');
    Put(out, pixelOffset + pixelBytes, 4);
    Put(out, 0, 4);
    Put(out, pixelOffset, 4);
    Put(out, infoSize, 4);
    Put(out, uint32_t(width), 4);
    // A negative height wraps to its two's complement, so -2 is stored as 0xFFFFFFFE, which BMP
    // readers take as two rows from the top down.
    Put(out, uint32_t(height), 4);
    Put(out, 1, 2);
    Put(out, bits, 2);
    Put(out, compression, 4);
    Put(out, pixelBytes, 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, colours, 4);
    Put(out, 0, 4);
    return out;
}

} // namespace

std::vector<uint8_t> Png(int width, int height, const std::vector<Rgba>& pixels)
{
    std::vector<uint8_t> out;
    stbi_write_png_to_func(Collect, &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

std::vector<uint8_t> Jpeg(int width, int height, const std::vector<Rgba>& pixels)
{
    std::vector<uint8_t> out;
    // JPEG has no alpha and loses detail even at quality 100, so decoded pixels can differ a
    // little from those given.
    stbi_write_jpg_to_func(Collect, &out, width, height, 4, pixels.data(), 100);
    return out;
}

std::vector<uint8_t> Bmp32V5(int width, int height, const std::vector<Rgba>& pixels)
{
    const uint32_t pixelBytes = uint32_t(width * height * 4);
    std::vector<uint8_t> out = Headers(124, 0, width, height, 32, 3 /* bit fields */, pixelBytes, 0);
    Put(out, 0x00FF0000, 4); // red mask
    Put(out, 0x0000FF00, 4);
    Put(out, 0x000000FF, 4);
    Put(out, 0xFF000000, 4); // alpha mask
    Put(out, 0x73524742, 4); // "sRGB" colour space
    // 74 bytes are written by now (14 + 40 + 5 * 4); the zeros fill the header to 138, where the
    // stored pixel offset points.
    out.resize(14 + 124, 0); // end points, gamma, intent, profile: unused
    // A positive height means the bottom row comes first. Four bytes a pixel keep each row a
    // multiple of 4, so no padding is needed.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[size_t(y * width + x)];
            out.insert(out.end(), { p.b, p.g, p.r, p.a });
        }
    }
    return out;
}

std::vector<uint8_t> Bmp8TopDown(int width, int height, const std::vector<Rgba>& pixels)
{
    std::vector<Rgba> table;
    for (const Rgba& p : pixels) {
        // Alpha is left out of the comparison, so pixels that differ only in alpha share one
        // entry. The picture may have at most 256 colours, as an index is one byte.
        if (std::none_of(table.begin(), table.end(), [&](const Rgba& t) { return t.r == p.r && t.g == p.g && t.b == p.b; }))
            table.push_back(p);
    }
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 8 / 4 * 4 = 8.
    const int stride = (width + 3) / 4 * 4;
    std::vector<uint8_t> out = Headers(40, uint32_t(table.size() * 4), width, -height, 8, 0, uint32_t(stride * height),
                                       uint32_t(table.size()));
    for (const Rgba& t : table)
        out.insert(out.end(), { t.b, t.g, t.r, 0 });
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x) {
            uint8_t index = 0;
            if (x < width) {
                const Rgba& p = pixels[size_t(y * width + x)];
                // The search ends because the loop above put the colour of each pixel into the
                // table. Padding columns skip it and stay 0.
                while (table[index].r != p.r || table[index].g != p.g || table[index].b != p.b)
                    ++index;
            }
            out.push_back(index);
        }
    }
    return out;
}

} // namespace testpictures
