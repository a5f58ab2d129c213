// The package background's BMP headers from untrusted bytes: a layout that is accepted lies inside
// the image, the info header is the 40-byte kind and it holds the colour table it declares.
#include "package/BackgroundLayout.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT32_MAX)
        return 0;
    // An exact-size copy: AddressSanitizer catches any read past the image.
    std::unique_ptr<uint8_t[]> image(new uint8_t[size ? size : 1]);
    std::memcpy(image.get(), data, size);
    package::BackgroundLayout layout;
    if (!package::ReadBackgroundLayout(image.get(), int32_t(size), layout))
        return 0;
    if (layout.headerOffset != 14 || layout.headerSize < 40 || layout.headerOffset + layout.headerSize != layout.pixelOffset ||
        layout.pixelOffset + layout.pixelSize != size)
        std::abort();
    return 0;
}
