/*
 * Copies a rectangle of a device context into a new bitmap the caller then owns, optionally
 * tinting the copy and leaving the source untouched.
 */
#include "WindowCapture.h"

#include "ui/platform/ScopedGdi.h"
#include "ui/render/ImageDrawing.h"
#include "ui/render/ImageLoader.h"

namespace SkinUI {

HBITMAP CaptureSurface(HDC source, const CUIRect& rect, uint32_t color)
{
    if (!source || rect.GetWidth() <= 0 || rect.GetHeight() <= 0)
        return nullptr;
    uint8_t* pixels = nullptr;
    HBITMAP bitmap = CreateArgbBitmap(source, rect.GetWidth(), rect.GetHeight(), &pixels);
    if (!bitmap)
        return nullptr;
    ScopedMemoryDC dc(source);
    {
        // The inner block ends the selection before the handle is returned, since GDI lets a
        // bitmap be selected into one context at a time.
        ScopedSelection select(dc.Get(), bitmap);
        ::BitBlt(dc.Get(), 0, 0, rect.GetWidth(), rect.GetHeight(), source, rect.left, rect.top, SRCCOPY);
        if (color >> 24)
            DrawColor(dc.Get(), CUIRect(0, 0, rect.GetWidth(), rect.GetHeight()), color);
    }
    return bitmap;
}

} // namespace SkinUI
