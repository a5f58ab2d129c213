#pragma once

#include <windows.h>

#include <cstdint>

namespace SkinUI {

// The platform's colour for a 0xAARRGGBB value; text and line drawing ignore the alpha byte.
inline COLORREF ToColorRef(uint32_t color) { return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF); }

} // namespace SkinUI
