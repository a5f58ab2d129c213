#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// One picture of a Windows icon file, with what the icon group resource says about it.
struct IconImage {
    uint8_t width = 0;  // 0 stands for 256, as in the file
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    std::vector<uint8_t> data; // a PNG file image, or a bitmap: 40-byte header, colours, pixels, mask
};

// Reads an .ico file image into its pictures, checked the way Windows will read them from the
// installer's resources: an icon header (not a cursor's), at least one picture, each inside the
// file and either a PNG or a device-independent bitmap with a 40-byte header whose size agrees
// with the directory and whose pixels and mask are all there. False with the reason otherwise.
bool ReadIconFile(const std::vector<uint8_t>& file, std::vector<IconImage>& images, std::string& problem);

} // namespace pack
