#pragma once
// The image library behind one small call, so that its header (third-party C) is compiled in one
// file only and its names stay private to the package writer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pack {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    // Four bytes a pixel (red, green, blue, alpha), rows top to bottom.
    std::vector<uint8_t> rgba;
    // True when the file's pixels carry an alpha channel (a grey-and-alpha or colour-and-alpha
    // picture); opaque pictures come back with alpha 255 everywhere.
    bool hasAlpha = false;
};

// Decodes a PNG, JPEG or BMP file image (any BMP the library reads: any header, 1 to 32 bits per
// pixel, bottom-up or top-down). False with the library's reason when it cannot.
bool DecodePicture(const uint8_t* bytes, size_t size, DecodedPicture& picture, std::string& reason);

} // namespace pack
