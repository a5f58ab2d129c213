/*
 * Shifts a packed colour by converting its channels to hue, saturation and lightness, adjusting
 * those and converting back through Channel, with the alpha byte carried over untouched.
 */
#include "ColorAdjustment.h"

#include <algorithm>
#include <cmath>

namespace SkinUI {

namespace {

struct Hsl {
    double h; // degrees, 0 ≤ h < 360
    double s; // 0…1
    double l; // 0…1
};

Hsl ToHsl(double r, double g, double b)
{
    const double high = std::max({ r, g, b }), low = std::min({ r, g, b });
    Hsl out { 0, 0, (high + low) / 2 };
    const double range = high - low;
    if (range <= 0)
        return out;
    // The range is above zero here, so neither divisor can be zero.
    out.s = out.l > 0.5 ? range / (2 - high - low) : range / (high + low);
    // Adding 6 before fmod keeps the hue positive when blue exceeds green: 1, 0, 0.5 gives 5.5 and
    // so 330 degrees.
    if (high == r)
        out.h = 60 * std::fmod((g - b) / range + 6, 6);
    else if (high == g)
        out.h = 60 * ((b - r) / range + 2);
    else
        out.h = 60 * ((r - g) / range + 4);
    return out;
}

// One channel's value between p and q at the hue t, counted in turns; floor wraps the thirds that
// AdjustColorHsl adds or subtracts back into range.
double Channel(double p, double q, double t)
{
    t = t - std::floor(t);
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

uint32_t Byte(double value) { return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

} // namespace

uint32_t AdjustColorHsl(uint32_t color, int hue, int saturation, int lightness)
{
    if (hue == kNeutralHue && saturation == kNeutralSaturation && lightness == kNeutralLightness)
        return color; // exact, with no rounding through the colour space
    const double r = ((color >> 16) & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0, b = (color & 0xFF) / 255.0;
    Hsl hsl = ToHsl(r, g, b);
    // Two extra turns keep the sum positive for fmod: hue 0 on a colour at 90 degrees gives 90 -
    // 180 + 720 = 630, hence 270.
    hsl.h = std::fmod(hsl.h + (hue - kNeutralHue) + 360.0 * 2, 360.0);
    hsl.s = std::clamp(hsl.s * saturation / 100.0, 0.0, 1.0);
    hsl.l = std::clamp(hsl.l * lightness / 100.0, 0.0, 1.0);
    double outR = hsl.l, outG = hsl.l, outB = hsl.l;
    if (hsl.s > 0) {
        const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
        const double p = 2 * hsl.l - q;
        const double t = hsl.h / 360.0;
        outR = Channel(p, q, t + 1.0 / 3);
        outG = Channel(p, q, t);
        outB = Channel(p, q, t - 1.0 / 3);
    }
    return (color & 0xFF000000u) | Byte(outR) << 16 | Byte(outG) << 8 | Byte(outB);
}

} // namespace SkinUI
