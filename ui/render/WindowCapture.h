#pragma once

#include "ui/core/CUIRect.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

// A new 32-bit bottom-up bitmap holding `rect` of `source` (a context with the window's image in
// client coordinates), with `color` blended over it unless its alpha byte is 0. Null without a
// source or for an empty rectangle. The manager's CaptureToBitmap passes its off-screen image in;
// the edit box shows the result behind its native window.
HBITMAP CaptureSurface(HDC source, const CUIRect& rect, uint32_t color);

} // namespace SkinUI
