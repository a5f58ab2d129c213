/*
 * Holds a width and height pair that starts at zero and compares by both.
 */
#pragma once

#include <cstdint>

namespace SkinUI {

class CUISize {
public:
    int32_t cx = 0;
    int32_t cy = 0;

    CUISize() = default;
    CUISize(int32_t width, int32_t height) : cx(width), cy(height) {}
    bool operator==(const CUISize& o) const { return cx == o.cx && cy == o.cy; }
};

} // namespace SkinUI
