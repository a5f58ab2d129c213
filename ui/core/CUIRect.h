#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace SkinUI {

// Left, top, right, bottom: the platform rectangle's layout.
class CUIRect {
public:
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    CUIRect() = default;
    CUIRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
#ifdef _WIN32
    CUIRect(const RECT& rc) : left(rc.left), top(rc.top), right(rc.right), bottom(rc.bottom) {}
    operator RECT() const { return RECT { left, top, right, bottom }; }
#endif

    int32_t GetWidth() const { return right - left; }
    int32_t GetHeight() const { return bottom - top; }
    void Offset(int32_t dx, int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Grows to cover both: the smaller left and top, the larger right and bottom.
    void Join(const CUIRect& other)
    {
        left = other.left < left ? other.left : left;
        top = other.top < top ? other.top : top;
        right = other.right > right ? other.right : right;
        bottom = other.bottom > bottom ? other.bottom : bottom;
    }
    bool operator==(const CUIRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

} // namespace SkinUI
