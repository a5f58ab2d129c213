#pragma once
// The installer window with the real skin on a real native window, for the tests of display
// density: its pixels read back from the manager's painted image, and the box of a text's dark
// pixels (the "ink") inside a control, which grows with the font.
#include "installer/CFrameWindowWnd.h"
#include "tests/ui/harness/MessagePump.h"
#include "ui/controls/CControlUI.h"
#include "ui/manager/CUIManager.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

namespace densitytest {

// The window's client pixels, top row first, as 0x00RRGGBB.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const Pixels& other) const
    {
        return width == other.width && height == other.height && rgb == other.rgb;
    }
};

// Where the dark pixels of a control's text lie (left, top, right, bottom; all 0 when none).
inline SkinUI::CUIRect InkBox(const Pixels& pixels, const SkinUI::CUIRect& area)
{
    SkinUI::CUIRect box(area.right, area.bottom, area.left, area.top);
    for (int y = area.top; y < area.bottom && y < pixels.height; ++y) {
        for (int x = area.left; x < area.right && x < pixels.width; ++x) {
            const uint32_t c = pixels.At(x, y);
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 3 * 100)
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box.right > box.left ? box : SkinUI::CUIRect();
}

class DensityWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SkinUI::CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
        m_window = new CFrameWindowWnd();
        ASSERT_NE(m_window->Create(nullptr, "density test", 0x12CF0000, 0x100, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT),
                  nullptr);
        m_handle = m_window->GetHandle();
        m_window->Show(true, true);
        Paint();
    }

    void TearDown() override
    {
        if (::IsWindow(m_handle))
            ::DestroyWindow(m_handle); // the window deletes itself
        Pump();
    }

    void Pump() { testutil::PumpMessages(); }

    // Paints what is pending (the layout first) and handles what that queued.
    void Paint()
    {
        ::InvalidateRect(m_handle, nullptr, FALSE);
        ::UpdateWindow(m_handle);
        Pump();
    }

    SkinUI::CUIManager& Manager() { return m_window->GetManager(); }

    SkinUI::CUIRect PosOf(const char* name)
    {
        SkinUI::CControlUI* control = Manager().FindControl(name);
        return control ? control->GetPos() : SkinUI::CUIRect();
    }

    SIZE WindowSize()
    {
        RECT rect {};
        ::GetWindowRect(m_handle, &rect);
        return SIZE { rect.right - rect.left, rect.bottom - rect.top };
    }

    Pixels Capture()
    {
        RECT client {};
        ::GetClientRect(m_handle, &client);
        Pixels pixels;
        pixels.width = client.right;
        pixels.height = client.bottom;
        HBITMAP bitmap = Manager().CaptureToBitmap(SkinUI::CUIRect(0, 0, client.right, client.bottom), 0);
        if (!bitmap)
            return pixels;
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = pixels.width;
        info.bmiHeader.biHeight = -pixels.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        pixels.rgb.resize(size_t(pixels.width) * size_t(pixels.height));
        HDC screen = ::GetDC(nullptr);
        ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(pixels.height), pixels.rgb.data(), &info, DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, screen);
        ::DeleteObject(bitmap);
        for (uint32_t& c : pixels.rgb)
            c &= 0xFFFFFF;
        return pixels;
    }

    // Tells the window its monitor's density changed, with the platform's suggested rectangle: the
    // window's top-left corner kept, its size scaled from the skin's 600x400.
    void ChangeDensity(int dpi)
    {
        RECT rect {};
        ::GetWindowRect(m_handle, &rect);
        const SkinUI::DpiScale scale(dpi);
        RECT suggested { rect.left, rect.top, rect.left + scale.Scale(600), rect.top + scale.Scale(400) };
        ::SendMessageA(m_handle, SkinUI::WindowImplBase::kDpiChangedMessage, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        Paint();
    }

    CFrameWindowWnd* m_window = nullptr;
    HWND m_handle = nullptr;
};

} // namespace densitytest
