#pragma once
// Picture files for the background tests, made in memory: PNG and JPEG through the image library's
// writer, and BMPs of the kinds drawing programs save, built byte by byte.

#include <cstdint>
#include <vector>

namespace testpictures {

// Pixels as red, green, blue, alpha; rows top to bottom.
struct Rgba {
    uint8_t r, g, b, a;
};

std::vector<uint8_t> Png(int width, int height, const std::vector<Rgba>& pixels);
std::vector<uint8_t> Jpeg(int width, int height, const std::vector<Rgba>& pixels);

// A 32-bit BMP with the 124-byte (version 5) info header and bit masks, as image editors save a
// picture with transparency.
std::vector<uint8_t> Bmp32V5(int width, int height, const std::vector<Rgba>& pixels);
// An 8-bit BMP with a colour table, the 40-byte header and rows top to bottom (negative height).
std::vector<uint8_t> Bmp8TopDown(int width, int height, const std::vector<Rgba>& pixels);

} // namespace testpictures
