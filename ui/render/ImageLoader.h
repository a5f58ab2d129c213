#pragma once

#include "ui/render/UIResources.h"

namespace SkinUI {

// Loads an image into a premultiplied, top-down 32-bit bitmap. The bytes come from the first
// source that has them: a program resource (only with a resource type; `image` is then the
// resource number or name), the resource folder or resource ZIP, or `image` as a plain path.
// Null when none has them or they do not decode. The caller releases the record with ReleaseImage.
UIImageInfo* LoadImageFile(const char* image, const char* resourceType, uint32_t mask);

// Deletes the bitmap with its pixels, the colour-adjustment copy and the record.
void ReleaseImage(UIImageInfo* image);

// A bottom-up 32-bit bitmap for `surface`, and its pixel memory in `pixels`.
HBITMAP CreateArgbBitmap(HDC surface, int width, int height, uint8_t** pixels);

} // namespace SkinUI
