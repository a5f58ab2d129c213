// The one place the package writer compiles stb_image. Its functions are made static here, so that
// a program linking both this library and the UI's own copy of the image library gets no clash.
#include "PictureDecoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#include <stb_image.h>

#include <climits>
#include <cstring>

namespace pack {

bool DecodePicture(const uint8_t* bytes, size_t size, DecodedPicture& picture, std::string& reason)
{
    picture = DecodedPicture {};
    if (size == 0 || size > size_t(INT_MAX)) {
        reason = size == 0 ? "the file is empty" : "the file is too large";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        reason = why ? why : "unknown error";
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.hasAlpha = channels == 2 || channels == 4;
    picture.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

} // namespace pack
