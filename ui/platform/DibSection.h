#pragma once

#include "ui/platform/ScopedGdi.h"

#include <cstdint>

namespace SkinUI {

enum class RowOrder { TopDown, BottomUp };

// A 32-bit device-independent bitmap whose pixels (blue, green, red, alpha) are directly
// addressable. Null bitmap when it cannot be created.
struct DibSection {
    HBITMAP bitmap = nullptr;
    uint8_t* pixels = nullptr;
};

DibSection CreateDibSection(HDC surface, int width, int height, RowOrder order);

} // namespace SkinUI
