#pragma once
// The installer's background: whatever picture the vendor draws, stored the one way the installer
// shows it (a BMP file image with the 40-byte info header, 24 bits per pixel, bottom-up).

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// Pixels under transparency are laid over white, the colour of the window below the stock banner,
// so that the window's black labels stay readable on a picture drawn with a transparent field.
constexpr uint8_t kBackgroundMatte = 0xFF;

// Turns a PNG, JPEG or BMP file image into the BMP the installer accepts, and checks the result
// with the installer's own rules before it is packed. False with the reason (a sentence without
// the file's name) for a picture the image library cannot read or one too large for the package.
bool MakeBackgroundBmp(const std::vector<uint8_t>& picture, std::vector<uint8_t>& bmp, std::string& problem);

} // namespace pack
