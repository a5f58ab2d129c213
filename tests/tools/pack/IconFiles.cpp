/*
 * Writes pictures and the icon directory as little-endian bytes into a vector. A picture is made
 * first, as a bitmap or PNG, and IconFile() then puts the directory before the pictures and works
 * out where each one starts. The side in the directory is taken as given and not compared with the
 * picture, so callers can build files that contradict themselves.
 */
#include "IconFiles.h"

#include <cstddef>

namespace testicons {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

std::vector<uint8_t> BitmapPicture(int side, testpictures::Rgba colour)
{
    std::vector<uint8_t> out;
    Put32(out, 40);
    Put32(out, uint32_t(side));
    Put32(out, uint32_t(2 * side)); // the colours and the mask
    Put16(out, 1);
    Put16(out, 32);
    // Six zero fields bring the 16 bytes written so far to 40.
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (int i = 0; i < side * side; ++i) {
        out.push_back(colour.b);
        out.push_back(colour.g);
        out.push_back(colour.r);
        out.push_back(colour.a);
    }
    // One bit per pixel, with rows padded to 4 bytes: side 16 gives 4 bytes, side 48 gives 8.
    const size_t maskRow = size_t((side + 31) / 32 * 4);
    out.insert(out.end(), maskRow * size_t(side), 0); // every pixel shows
    return out;
}

std::vector<uint8_t> PngPicture(int side, testpictures::Rgba colour)
{
    return testpictures::Png(side, side, std::vector<testpictures::Rgba>(size_t(side * side), colour));
}

std::vector<uint8_t> IconFile(const std::vector<Picture>& pictures)
{
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, uint32_t(pictures.size()));
    uint32_t offset = uint32_t(6 + 16 * pictures.size());
    for (const Picture& picture : pictures) {
        out.push_back(uint8_t(picture.side == 256 ? 0 : picture.side));
        out.push_back(uint8_t(picture.side == 256 ? 0 : picture.side));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, uint32_t(picture.data.size()));
        Put32(out, offset);
        // Must advance in the order in which the loop below appends the pictures.
        offset += uint32_t(picture.data.size());
    }
    for (const Picture& picture : pictures)
        out.insert(out.end(), picture.data.begin(), picture.data.end());
    return out;
}

} // namespace testicons
