#pragma once

#include <cstddef>
#include <cstdint>

namespace SkinUI {

// Turns decoded red, green, blue, alpha pixels into the bitmap's blue, green, red, alpha bytes with
// the colours premultiplied by alpha (channel × A / 255, integer division). A pixel whose result,
// read as 0xAARRGGBB, equals `mask` becomes fully transparent. Returns true when any pixel is not
// opaque or matched the mask: the image then needs blending.
bool PremultiplyPixels(const uint8_t* rgba, size_t pixelCount, uint32_t mask, uint8_t* bgra);

} // namespace SkinUI
