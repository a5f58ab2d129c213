/*
 * Describes a 32-bit uncompressed bitmap to GDI and hands back its handle with a pointer to its
 * pixels, both null when the size is not positive or creation fails.
 */
#include "DibSection.h"

namespace SkinUI {

DibSection CreateDibSection(HDC surface, int width, int height, RowOrder order)
{
    DibSection dib;
    if (width <= 0 || height <= 0)
        return dib;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top one.
    info.bmiHeader.biHeight = order == RowOrder::TopDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    void* bits = nullptr;
    dib.bitmap = ::CreateDIBSection(surface, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dib.pixels = dib.bitmap ? static_cast<uint8_t*>(bits) : nullptr;
    return dib;
}

} // namespace SkinUI
