#pragma once

#include "ui/core/CUIRect.h"
#include "ui/render/UIDrawInfo.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

class IDrawResourcesUI;

// Parses and loads the draw info's image on first use, then draws it into `item` (clipped to
// `paint`). Without a surface it only parses and loads. False when no image can be had; true
// otherwise, also when there was nothing to draw, and always without a manager.
bool DrawImage(HDC surface, IDrawResourcesUI* manager, const CUIRect& item, const CUIRect& paint, UIDrawInfo& info);

// Draws `bitmap` (32-bit, premultiplied) as a nine-part grid: the corners at their size, the
// edges stretched along their length, the middle stretched or tiled (or left out for a hole),
// blended by per-pixel alpha and the constant `fade`, or copied when opaque.
void BlitImage(HDC surface, HBITMAP bitmap, const CUIRect& dest, const CUIRect& paint, const CUIRect& source,
               const CUIRect& corners, bool alpha, uint8_t fade, bool hole, bool xtiled, bool ytiled);

// Fills with a 0xAARRGGBB colour: nothing at alpha 0, opaque at 0xFF, blended otherwise.
void DrawColor(HDC surface, const CUIRect& rect, uint32_t color);

// A linear two-colour gradient, left to right (top to bottom when vertical), at the average of the
// two alpha bytes.
void DrawGradient(HDC surface, const CUIRect& rect, uint32_t first, uint32_t second, bool vertical, int steps);

// The software stand-in for the platform's alpha blending, with the same arguments.
BOOL WINAPI SoftAlphaBlend(HDC destination, int dx, int dy, int dw, int dh, HDC source, int sx, int sy, int sw, int sh,
                           BLENDFUNCTION blend);

} // namespace SkinUI
