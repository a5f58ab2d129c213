#pragma once
// A white 32-bit off-screen surface for painting tests, with its pixels read back as red, green,
// blue. Windows only.

#include "ui/platform/DibSection.h"
#include "ui/platform/ScopedGdi.h"

#include <array>
#include <memory>

namespace testutil {

using Colour = std::array<int, 3>; // red, green, blue
constexpr Colour kWhite { 255, 255, 255 };

class TestSurface {
public:
    TestSurface(int width, int height) : m_width(width), m_height(height)
    {
        m_dib = SkinUI::CreateDibSection(nullptr, width, height, SkinUI::RowOrder::TopDown);
        m_select = std::make_unique<SkinUI::ScopedSelection>(m_dc.Get(), m_dib.bitmap);
        const RECT all { 0, 0, width, height };
        ::FillRect(m_dc.Get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    ~TestSurface()
    {
        m_select.reset();
        ::DeleteObject(m_dib.bitmap);
    }
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    HDC dc() const { return m_dc.Get(); }
    // Sets one pixel's blue, green, red and alpha bytes as they are stored.
    void SetRaw(int x, int y, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha)
    {
        ::GdiFlush();
        uint8_t* p = m_dib.pixels + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
        p[0] = blue;
        p[1] = green;
        p[2] = red;
        p[3] = alpha;
    }
    Colour At(int x, int y) const
    {
        ::GdiFlush();
        const uint8_t* p = m_dib.pixels + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
        return { p[2], p[1], p[0] };
    }
    // Pixels inside the rectangle that are not white.
    int Painted(int left, int top, int right, int bottom) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += At(x, y) != kWhite;
        return count;
    }
    int PaintedAll() const { return Painted(0, 0, m_width, m_height); }

private:
    int m_width;
    int m_height;
    SkinUI::ScopedMemoryDC m_dc;
    SkinUI::DibSection m_dib;
    std::unique_ptr<SkinUI::ScopedSelection> m_select;
};

} // namespace testutil
