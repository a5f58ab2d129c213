/*
 * Converts decoded pixels to the bitmap's byte order in one pass, noting on the way whether
 * blending will be needed.
 */
#include "PixelConversion.h"

namespace SkinUI {

bool PremultiplyPixels(const uint8_t* rgba, size_t pixelCount, uint32_t mask, uint8_t* bgra)
{
    bool alpha = false;
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4, bgra += 4) {
        const uint8_t a = rgba[3];
        uint8_t r = rgba[0], g = rgba[1], b = rgba[2];
        if (a != 255) {
            r = static_cast<uint8_t>(r * a / 255);
            g = static_cast<uint8_t>(g * a / 255);
            b = static_cast<uint8_t>(b * a / 255);
            alpha = true;
        }
        // Half-transparent red (255 at alpha 128) becomes 128, so the mask would have to be
        // 0x80800000 to match it.
        const uint32_t value = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        if (value == mask) {
            r = g = b = 0;
            bgra[3] = 0;
            alpha = true;
        } else {
            bgra[3] = a;
        }
        bgra[0] = b;
        bgra[1] = g;
        bgra[2] = r;
    }
    return alpha;
}

} // namespace SkinUI
