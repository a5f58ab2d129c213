#pragma once
// What the drawing functions need of a window's resources: fonts, images, default colours, text
// tokens and the pointer position. The manager implements it; the drawing code sees nothing else of
// the manager, so rendering stays below it and can be driven by any table of resources.

#include "ui/core/CUIString.h"
#include "ui/core/DpiScale.h"
#include "ui/render/UIResources.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

class IDrawResourcesUI {
public:
    // --- fonts (the window's table first, then the shared one) ---
    virtual HFONT GetFont(int id) = 0;
    virtual UIFontInfo* GetFontInfo(int id) = 0;
    virtual UIFontInfo* GetFontInfo(HFONT font) = 0;
    virtual UIFontInfo* GetDefaultFontInfo() = 0;
    virtual HFONT FindFont(const char* faceName, int size, bool bold, bool underline, bool italic) = 0;
    virtual HFONT AddFont(int id, const char* faceName, int size, bool bold, bool underline, bool italic) = 0;

    // --- images ---
    virtual UIImageInfo* GetOrLoadImage(const char* name, const char* resourceType, uint32_t mask, bool keepCopy) = 0;

    // --- default colours (0xAARRGGBB) ---
    virtual uint32_t GetDefaultLinkFontColor() const = 0;
    virtual uint32_t GetDefaultLinkHoverFontColor() const = 0;
    virtual uint32_t GetDefaultSelectedColor() const = 0;

    // Replaces the language tokens of a text with their texts.
    virtual void ExpandTextTokens(CUIString& text) const = 0;
    // The last pointer position seen, in client coordinates; -1, -1 before any.
    virtual POINT GetMousePos() const = 0;
    // The window's device context, for capturing and measuring.
    virtual HDC GetPaintDC() const = 0;
    // The density of the window's monitor: image rectangles of the skin are scaled by it.
    virtual DpiScale GetDpiScale() const { return DpiScale(); }

    virtual ~IDrawResourcesUI() = default;
};

} // namespace SkinUI
