#pragma once
// Where the parts of the package's background picture (a BMP file image) lie, read from its
// headers without the platform, so that untrusted bytes are checked in one portable place.

#include <cstddef>
#include <cstdint>

namespace package {

struct BackgroundLayout {
    size_t headerOffset = 0; // the info header with its colour table: from here ...
    size_t headerSize = 0;   // ... this many bytes, up to the pixel data
    size_t pixelOffset = 0;  // the pixel data: from here to the end of the file image
    size_t pixelSize = 0;
};

// False when the image fails a check: it must start with "BM", its file-size field must equal
// `size`, its info header must be the 40-byte kind and must fit, with the colour table it
// declares, before the pixel data, which must lie inside the image.
bool ReadBackgroundLayout(const uint8_t* bytes, int32_t size, BackgroundLayout& layout);

} // namespace package
