#pragma once

#include <windows.h>

#include <cstdint>

namespace installer {

// Builds a device-independent bitmap from the package's background picture (a BMP file image of
// `size` bytes). Null when the image fails a check: it must start with "BM", its file-size field
// must equal `size`, its info header must be the 40-byte kind and must fit, with the colour table
// it declares, before the pixel data. At most the pixel data the file holds is copied, never more
// than the bitmap's rows take. The caller owns the bitmap.
HBITMAP BitmapFromPackageBackground(const uint8_t* bytes, int32_t size);

} // namespace installer
