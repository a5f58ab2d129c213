#pragma once

#include "ui/core/CUIRect.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

class IDrawResourcesUI;

// A 32-bit bottom-up bitmap holding the window's image of `rect`, with `color` blended over it
// unless its alpha byte is 0. Null without a manager, a window or a non-empty rectangle. The edit
// box shows it behind its native window.
HBITMAP CaptureToBitmap(IDrawResourcesUI* manager, const CUIRect& rect, uint32_t color);

} // namespace SkinUI
