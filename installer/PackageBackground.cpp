/*
 * Turns a BMP file image in memory into a GDI bitmap: the layout check supplies the offsets, GDI
 * allocates the rows, and the file's pixels are copied into them.
 */
#include "PackageBackground.h"

#include "package/BackgroundLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace installer {

HBITMAP BitmapFromPackageBackground(const uint8_t* bytes, int32_t size)
{
    package::BackgroundLayout layout;
    if (!package::ReadBackgroundLayout(bytes, size, layout))
        return nullptr;
    // The info header with its colour table, and the pixel data, each in a buffer of its own.
    std::vector<uint8_t> header(bytes + layout.headerOffset, bytes + layout.headerOffset + layout.headerSize);
    const uint8_t* pixels = bytes + layout.pixelOffset;
    const size_t pixelBytes = layout.pixelSize;

    HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    // With no section handle passed, the system allocates the pixel memory and frees it when the
    // bitmap is deleted.
    HBITMAP bitmap = ::CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS,
                                        &bits, nullptr, 0);
    if (bitmap && bits) {
        BITMAP description {};
        if (::GetObjectW(bitmap, sizeof description, &description) == sizeof description) {
            const size_t rows = size_t(description.bmWidthBytes) * size_t(std::abs(description.bmHeight));
            // Two rows of three 24-bit pixels need 24 bytes with padding; if the file holds 20,
            // only 20 are copied.
            std::memcpy(bits, pixels, std::min(rows, pixelBytes));
        }
    }
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

} // namespace installer
