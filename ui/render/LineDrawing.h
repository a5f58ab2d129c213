#pragma once

#include "ui/core/CUIRect.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

// Outlines for borders; colours are 0xAARRGGBB with the alpha byte ignored, pen styles the
// platform's (PS_SOLID, PS_DASH, ...).
void DrawLine(HDC surface, const CUIRect& rect, int width, uint32_t color, int penStyle = PS_SOLID);
// An unfilled outline inside the rectangle.
void DrawRect(HDC surface, const CUIRect& rect, int width, uint32_t color, int penStyle = PS_SOLID);
void DrawRoundRect(HDC surface, const CUIRect& rect, int width, int cornerWidth, int cornerHeight, uint32_t color,
                   int penStyle = PS_SOLID);

} // namespace SkinUI
