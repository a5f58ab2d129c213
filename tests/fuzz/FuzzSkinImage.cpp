// Skin images from untrusted bytes, decoded as the image loader decodes them (stb_image with the
// skin's formats, four channels) and premultiplied into the bitmap's pixels.
#include "ui/render/PixelConversion.h"

#include <stb_image.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// A skin picture is at most a few windows large; larger declared sizes only cost the fuzzer memory.
constexpr int kMaxPixels = 4096 * 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, int(size), &width, &height, &channels) || width <= 0 || height <= 0 ||
        width > kMaxPixels / height)
        return 0;
    stbi_uc* decoded = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (!decoded)
        return 0;
    if (width <= 0 || height <= 0)
        std::abort();
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint8_t> bgra(pixels * 4);
    SkinUI::PremultiplyPixels(decoded, pixels, 0, bgra.data());
    stbi_image_free(decoded);
    return 0;
}
