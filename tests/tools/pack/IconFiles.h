#pragma once
// Icon files for the identity tests, built byte by byte: pictures as bitmaps (40-byte header,
// 32-bit colours, the AND mask) or as PNG files, and the .ico directory around them.

#include "PictureFiles.h"

#include <cstdint>
#include <vector>

namespace testicons {

// A square bitmap picture of one colour, as icon editors store it.
std::vector<uint8_t> BitmapPicture(int side, testpictures::Rgba colour);

// A PNG picture of one colour.
std::vector<uint8_t> PngPicture(int side, testpictures::Rgba colour);

struct Picture {
    int side; // 256 is written as 0 in the directory
    std::vector<uint8_t> data;
};

// The .ico file image holding the pictures, in order.
std::vector<uint8_t> IconFile(const std::vector<Picture>& pictures);

} // namespace testicons
