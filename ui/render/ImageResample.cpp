/*
 * Resizes four-byte pixels in two passes, across and then down, using weight tables worked out
 * once per axis. AxisTaps decides which source pixels feed each target pixel; ResamplePixels
 * applies one table along the rows and the other down the columns. Values between the passes stay
 * floats, so rounding happens once, in ToByte.
 */
#include "ImageResample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace SkinUI {

namespace {

// The source pixels one target pixel is made of, with their weights (which add up to 1).
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Tap> AxisTaps(int source, int target)
{
    std::vector<Tap> taps(static_cast<size_t>(target));
    const double ratio = double(source) / double(target);
    for (int i = 0; i < target; ++i) {
        Tap& tap = taps[static_cast<size_t>(i)];
        // Growing 2 pixels to 4 gives a ratio of 0.5: target 1 has its centre at 0.25, so it takes
        // 0.75 of pixel 0 and 0.25 of pixel 1, while targets 0 and 3 are clamped to a single
        // source pixel.
        if (target >= source) {
            // Bilinear between the two source pixels whose centres surround this pixel's centre.
            const double centre = std::clamp((i + 0.5) * ratio - 0.5, 0.0, double(source - 1));
            const int left = static_cast<int>(std::floor(centre));
            const double share = centre - left;
            tap.first = left;
            tap.weights.push_back(static_cast<float>(1.0 - share));
            // No second weight at the last source pixel, or the pass would read past the row.
            if (left + 1 < source && share > 0.0)
                tap.weights.push_back(static_cast<float>(share));
        } else {
            // The source interval this pixel covers, each source pixel weighted by the part of it
            // that lies inside.
            const double from = i * ratio, to = (i + 1) * ratio;
            const int first = static_cast<int>(std::floor(from));
            // Shrinking 5 to 2 gives intervals of 2.5: target 0 takes pixels 0 to 2 with weights
            // 0.4, 0.4 and 0.2. The cap keeps a rounded-up interval end inside the picture.
            const int last = std::min(source - 1, static_cast<int>(std::ceil(to)) - 1);
            tap.first = first;
            for (int s = first; s <= last; ++s) {
                const double cover = std::min(to, double(s + 1)) - std::max(from, double(s));
                tap.weights.push_back(static_cast<float>(cover / ratio));
            }
        }
    }
    return taps;
}

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

} // namespace

std::vector<uint8_t> ResamplePixels(const uint8_t* pixels, int width, int height, int targetWidth, int targetHeight)
{
    if (!pixels || width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return {};
    const size_t rowBytes = size_t(targetWidth) * 4;
    if (targetWidth == width && targetHeight == height)
        return std::vector<uint8_t>(pixels, pixels + size_t(height) * rowBytes);

    // Across first, into rows of floats; then down, into bytes.
    const std::vector<Tap> across = AxisTaps(width, targetWidth);
    std::vector<float> rows(size_t(height) * rowBytes);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels + size_t(y) * size_t(width) * 4;
        float* out = rows.data() + size_t(y) * rowBytes;
        for (int x = 0; x < targetWidth; ++x) {
            const Tap& tap = across[static_cast<size_t>(x)];
            float sum[4] = {};
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                const uint8_t* p = in + (size_t(tap.first) + k) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += tap.weights[k] * p[c];
            }
            std::copy(sum, sum + 4, out + size_t(x) * 4);
        }
    }
    const std::vector<Tap> down = AxisTaps(height, targetHeight);
    std::vector<uint8_t> result(size_t(targetHeight) * rowBytes);
    for (int y = 0; y < targetHeight; ++y) {
        const Tap& tap = down[static_cast<size_t>(y)];
        uint8_t* out = result.data() + size_t(y) * rowBytes;
        // Channels are treated alike, so a byte offset serves as column and channel at once, and
        // the same offset is read in each contributing row.
        for (size_t i = 0; i < rowBytes; ++i) {
            float sum = 0;
            for (size_t k = 0; k < tap.weights.size(); ++k)
                sum += tap.weights[k] * rows[(size_t(tap.first) + k) * rowBytes + i];
            out[i] = ToByte(sum);
        }
    }
    return result;
}

} // namespace SkinUI
