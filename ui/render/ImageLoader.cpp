/*
 * Turns encoded image bytes into a premultiplied GDI bitmap and frees it again. Loading goes from
 * source bytes through decoded RGBA to a DIB section. The record is created last, so the failure
 * paths before it have at most the decoded pixels to free.
 */
#include "ImageLoader.h"

#include "ui/platform/DibSection.h"
#include "ui/render/PixelConversion.h"
#include "ui/skin/SkinResources.h"

#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace SkinUI {

UIImageInfo* LoadImageFile(const char* image, const char* resourceType, uint32_t mask)
{
    if (!image || !*image)
        return nullptr;
    std::vector<uint8_t> bytes;
    const SkinResources& skin = SkinResources::Process();
    const bool found = (resourceType && *resourceType) ? skin.ReadProgramResource(image, resourceType, bytes)
                                                       : skin.ReadSkinFile(image, bytes);
    if (!found && !ReadWholeAnsiFile(image, bytes))
        return nullptr;

    int width = 0, height = 0, channels = 0;
    // Asking for four channels makes the decoder add an alpha of 255 to images without one, which
    // PremultiplyPixels needs because it steps four bytes per pixel.
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    // Swapping with an empty vector gives the encoded bytes back before the bitmap is allocated;
    // clear() would keep the capacity.
    std::vector<uint8_t>().swap(bytes);
    if (!decoded)
        return nullptr;
    const DibSection dib = CreateDibSection(nullptr, width, height, RowOrder::TopDown);
    if (!dib.bitmap) {
        stbi_image_free(decoded);
        return nullptr;
    }
    auto* info = new UIImageInfo;
    info->bitmap = dib.bitmap;
    info->pixels = dib.pixels;
    info->width = width;
    info->height = height;
    info->alpha = PremultiplyPixels(decoded, size_t(width) * size_t(height), mask, dib.pixels);
    stbi_image_free(decoded);
    return info;
}

void ReleaseImage(UIImageInfo* image)
{
    if (!image)
        return;
    if (image->bitmap)
        ::DeleteObject(image->bitmap);
    if (image->scaledBitmap)
        ::DeleteObject(image->scaledBitmap);
    delete[] image->adjustCopy;
    delete image;
}

HBITMAP CreateArgbBitmap(HDC surface, int width, int height, uint8_t** pixels)
{
    const DibSection dib = CreateDibSection(surface, width, height, RowOrder::BottomUp);
    if (pixels)
        *pixels = dib.pixels;
    return dib.bitmap;
}

} // namespace SkinUI
