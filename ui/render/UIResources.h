#pragma once
// The resource records a manager keeps: fonts by number and images by name.

#include "ui/core/CUIString.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

struct UIFontInfo {
    HFONT font = nullptr; // owned: deleted with the record
    CUIString name;       // face name
    int32_t size = 0;     // positive character height in pixels, as the skin gives it
    bool bold = false;
    bool underline = false;
    bool italic = false;
    TEXTMETRICW metrics {}; // all zero until first measured
};

struct UIImageInfo {
    HBITMAP bitmap = nullptr;       // 32 bits per pixel, premultiplied
    uint8_t* pixels = nullptr;      // the bitmap's own pixel memory (none for registered bitmaps)
    uint8_t* adjustCopy = nullptr;  // owned copy of the pixels for colour adjustment, or none
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;             // some pixel needs blending
    bool keepCopy = false;
    CUIString resourceType;         // empty for files and ZIP entries
    uint32_t mask = 0;              // 0: none
    // The picture resized for a denser monitor (owned), drawn in place of `bitmap` there; none at
    // the base density. Made from the pixels when first drawn at a density, or taken from the
    // skin's larger entry for that density.
    HBITMAP scaledBitmap = nullptr;
    int32_t scaledWidth = 0;
    int32_t scaledHeight = 0;
    int scaledDpi = 0;              // the density the copy is for; 0: no copy
    bool scaledFromSkin = false;    // the copy is the skin's own picture for that density
};

} // namespace SkinUI
