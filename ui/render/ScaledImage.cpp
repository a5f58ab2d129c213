#include "ScaledImage.h"

#include "common/TextEncoding.h"
#include "ui/platform/DibSection.h"
#include "ui/platform/ScopedGdi.h"
#include "ui/render/ImageResample.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace SkinUI {

namespace {

// The picture's pixels, top row first: its own memory where it has some, else copied from the
// bitmap at the size the picture was registered with (a registered bitmap keeps no memory of its
// own, and may be larger or smaller than it is drawn: what the base density shows is what counts).
bool ReadPixels(const UIImageInfo& image, std::vector<uint8_t>& pixels)
{
    const size_t size = size_t(image.width) * size_t(image.height) * 4;
    if (image.pixels) {
        pixels.assign(image.pixels, image.pixels + size);
        return true;
    }
    ScopedMemoryDC source, target;
    const DibSection copy = CreateDibSection(nullptr, image.width, image.height, RowOrder::TopDown);
    if (!source.Get() || !target.Get() || !copy.bitmap)
        return false;
    ScopedBitmap owner(copy.bitmap);
    {
        ScopedSelection selectSource(source.Get(), image.bitmap);
        ScopedSelection selectTarget(target.Get(), copy.bitmap);
        if (!::BitBlt(target.Get(), 0, 0, image.width, image.height, source.Get(), 0, 0, SRCCOPY))
            return false;
        ::GdiFlush();
    }
    pixels.assign(copy.pixels, copy.pixels + size);
    return true;
}

} // namespace

bool PrepareScaledImage(UIImageInfo& image, const DpiScale& scale, CUISize size)
{
    if (scale.IsIdentity())
        return true;
    if (image.scaledDpi == scale.Dpi() &&
        (image.scaledFromSkin || (image.scaledWidth == size.cx && image.scaledHeight == size.cy)))
        return true;
    if (!image.bitmap || image.width <= 0 || image.height <= 0 || size.cx <= 0 || size.cy <= 0)
        return false;
    std::vector<uint8_t> pixels;
    if (!ReadPixels(image, pixels))
        return false;
    const int width = size.cx;
    const int height = size.cy;
    const std::vector<uint8_t> resized = ResamplePixels(pixels.data(), image.width, image.height, width, height);
    const DibSection dib = CreateDibSection(nullptr, width, height, RowOrder::TopDown);
    if (!dib.bitmap || resized.empty()) {
        if (dib.bitmap)
            ::DeleteObject(dib.bitmap);
        return false;
    }
    std::memcpy(dib.pixels, resized.data(), resized.size());
    SetScaledImage(image, dib.bitmap, width, height, scale.Dpi(), false);
    return true;
}

void SetScaledImage(UIImageInfo& image, HBITMAP bitmap, int width, int height, int dpi, bool fromSkin)
{
    if (image.scaledBitmap && image.scaledBitmap != bitmap)
        ::DeleteObject(image.scaledBitmap);
    image.scaledBitmap = bitmap;
    image.scaledWidth = width;
    image.scaledHeight = height;
    image.scaledDpi = bitmap ? dpi : 0;
    image.scaledFromSkin = bitmap && fromSkin;
}

CUIString DensityVariantName(const char* name, const DpiScale& scale)
{
    if (!name || !*name || scale.IsIdentity())
        return CUIString();
    const char* dot = nullptr;
    for (const char* p = name; *p; p += text::CharLength(p)) { // by whole characters: a trail byte may be 0x5C
        if (*p == '.')
            dot = p;
        else if (*p == '/' || *p == '\\')
            dot = nullptr; // a dot of a folder name is no extension
    }
    CUIString suffix;
    suffix.Format("@%d", scale.Percent());
    if (!dot)
        return CUIString(name) + suffix;
    const int stem = static_cast<int>(dot - name);
    return CUIString(name).Left(stem) + suffix.GetData() + dot;
}

} // namespace SkinUI
