#pragma once
// The window's hue, saturation and lightness adjustment of a colour. Hue is in degrees 0…360 with
// 180 meaning no shift; saturation and lightness are percentages 0…200 with 100 meaning unchanged.
// At 180, 100, 100 every colour comes back as it was.

#include <cstdint>

namespace SkinUI {

// The process-wide neutral adjustment.
constexpr int kNeutralHue = 180;
constexpr int kNeutralSaturation = 100;
constexpr int kNeutralLightness = 100;

// `color` is 0xAARRGGBB; the alpha byte is kept.
uint32_t AdjustColorHsl(uint32_t color, int hue, int saturation, int lightness);

} // namespace SkinUI
