// The manager's paint side: invalidation, the layout pass inside the paint message with the one
// "windowinit", the off-screen bitmap kept between paints, the partial copy to the screen, the
// layered path with its background image and per-pixel alpha, and window snapshots.

#include "CUIManager.h"

#include "ui/controls/CControlUI.h"
#include "ui/platform/DibSection.h"
#include "ui/platform/ScopedGdi.h"
#include "ui/platform/SystemLibrary.h"
#include "ui/render/ImageDrawing.h"
#include "ui/render/LineDrawing.h"
#include "ui/render/WindowCapture.h"

#include <algorithm>
#include <cstring>

namespace SkinUI {

namespace {

bool IsNothing(const CUIRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// The smallest rectangle holding both; an empty rectangle adds nothing.
void Unite(CUIRect& into, const CUIRect& rect)
{
    if (IsNothing(rect))
        return;
    if (IsNothing(into))
        into = rect;
    else
        into.Join(rect);
}

// The outline of the painted area when the show-update-rectangle setting is on: one pen for the
// process.
HPEN UpdateRectanglePen()
{
    static HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
    return pen;
}

// Pixels of a 32-bit bottom-up bitmap `width` wide and `height` high, for client row y.
uint8_t* RowOf(uint8_t* pixels, int width, int height, int y) { return pixels + size_t(height - y - 1) * size_t(width) * 4; }

} // namespace

void CUIManager::Invalidate()
{
    if (!m_window)
        return;
    if (!m_layered) {
        ::InvalidateRect(m_window, nullptr, FALSE);
        return;
    }
    RECT client {};
    ::GetClientRect(m_window, &client);
    Unite(m_layeredUpdate, CUIRect(client));
}

void CUIManager::Invalidate(const CUIRect& rect)
{
    CUIRect area = rect;
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::max(area.right, area.left);
    area.bottom = std::max(area.bottom, area.top);
    if (!m_window)
        return;
    if (!m_layered) {
        const RECT platform = area;
        ::InvalidateRect(m_window, &platform, FALSE);
        return;
    }
    Unite(m_layeredUpdate, area);
}

bool CUIManager::IsLayeredUpdateEmpty() const { return IsNothing(m_layeredUpdate); }

CUIRect CUIManager::FocusMarkRect(CControlUI* control) const
{
    if (!m_focusMark || !control || !control->IsVisible() || control->NativeWindow())
        return CUIRect();
    CUIRect rect = control->GetPos();
    if (IsNothing(rect))
        return CUIRect();
    return CUIRect(rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2);
}

void CUIManager::FocusChanged(CControlUI* control)
{
    // The control repaints its own rectangle; the mark lies around it.
    const CUIRect mark = FocusMarkRect(control);
    if (!IsNothing(mark))
        Invalidate(mark);
}

void CUIManager::ReleasePaintBuffers()
{
    // The contexts first: a bitmap still selected into one could not be deleted.
    m_offscreenDC.Reset();
    m_offscreenBitmap.Reset();
    m_offscreenPixels = nullptr;
    m_backgroundDC.Reset();
    m_backgroundBitmap.Reset();
    m_backgroundPixels = nullptr;
}

// Places again what asked for a new layout: the whole tree at the client rectangle when the root
// asked (the buffers are then remade at the new size), else only the controls that asked.
void CUIManager::LayOut(const CUIRect& client)
{
    if (m_root->IsUpdateNeeded() || m_rootLayoutRequested) {
        m_rootLayoutRequested = false;
        ReleasePaintBuffers();
        m_root->SetPos(client, true);
        return;
    }
    m_foundControls.Empty();
    // With the update test an answered control is skipped together with its children.
    auto collect = [](CControlUI* control, void* data) -> CControlUI* {
        if (!control->IsUpdateNeeded())
            return nullptr;
        static_cast<CUIPtrArray*>(data)->Add(control);
        return control;
    };
    m_root->FindControl(collect, &m_foundControls, FindVisible | FindUpdateTest | FindMeFirst);
    for (int i = 0; i < m_foundControls.GetSize(); ++i) {
        auto* control = static_cast<CControlUI*>(m_foundControls[i]);
        control->SetPos(control->IsFloating() ? control->GetPosInParent() : control->GetPos(), true);
    }
}

bool CUIManager::HandlePaint()
{
    if (!m_root) {
        PAINTSTRUCT ps {};
        HDC dc = ::BeginPaint(m_window, &ps);
        DrawColor(dc, CUIRect(ps.rcPaint), 0xFF000000);
        ::EndPaint(m_window, &ps);
        return true;
    }

    RECT clientRect {};
    ::GetClientRect(m_window, &clientRect);
    const CUIRect client(clientRect);
    const int width = client.GetWidth();
    const int height = client.GetHeight();

    CUIRect area;
    if (m_layered) {
        m_offscreenPaint = true;
        area = m_layeredUpdate;
        if (IsNothing(area)) {
            ::ValidateRect(m_window, nullptr);
            return true;
        }
        area.right = std::min(area.right, width);
        area.bottom = std::min(area.bottom, height);
        m_layeredUpdate = CUIRect();
    } else {
        RECT update {};
        if (!::GetUpdateRect(m_window, &update, FALSE))
            return true;
        area = CUIRect(update);
    }

    m_painting = true;
    if (m_layoutNeeded) {
        m_layoutNeeded = false;
        if (!IsNothing(client)) {
            LayOut(client);
            if (m_firstLayout) {
                m_firstLayout = false;
                SendNotification(m_root, "windowinit", 0, 0, Delivery::Synchronous);
                if (m_layered && m_layeredChanged) {
                    // The layered settings changed on the way in: paint at the next message.
                    Invalidate();
                    m_painting = false;
                    return true;
                }
            }
        }
    } else if (m_layered && m_layeredChanged) {
        if (m_offscreenPixels)
            std::memset(m_offscreenPixels, 0, size_t(width) * size_t(height) * 4);
        m_root->SetPos(client, true);
    }

    if (m_router.IsFocusNeeded())
        MoveFocus(FocusDirection::Forward);

    if (m_offscreenPaint && !m_offscreenBitmap && width > 0 && height > 0) {
        if (!m_offscreenDC)
            m_offscreenDC.Reset(::CreateCompatibleDC(m_paintDC));
        if (m_layered) {
            const DibSection dib = CreateDibSection(m_paintDC, width, height, RowOrder::BottomUp);
            m_offscreenBitmap.Reset(dib.bitmap);
            m_offscreenPixels = dib.pixels;
        } else {
            m_offscreenBitmap.Reset(::CreateCompatibleBitmap(m_paintDC, width, height));
        }
    }

    // Painting the platform's way is needed only to validate the window: drawing goes to the
    // contexts above. Validating directly spares the paint context that BeginPaint and EndPaint
    // make and release, about 0.3 ms of every paint under Wine (bench/RepaintBench.cpp); the
    // framework's windows have no non-client area that painting would have to refresh.
    ::ValidateRect(m_window, nullptr);

    if (m_offscreenPaint && m_offscreenDC && m_offscreenBitmap.Get()) {
        const HGDIOBJ previous = ::SelectObject(m_offscreenDC.Get(), m_offscreenBitmap.Get());
        const int saved = ::SaveDC(m_offscreenDC.Get());
        if (m_layered && m_offscreenPixels && m_layeredBackground.imageString.IsEmpty()) {
            ::GdiFlush();
            for (int y = area.top; y < area.bottom; ++y)
                std::memset(RowOf(m_offscreenPixels, width, height, y) + size_t(area.left) * 4, 0,
                            size_t(area.GetWidth()) * 4);
        }
        m_root->Paint(m_offscreenDC.Get(), area);
        if (m_layered)
            PrintNativeWindowsLayered(area);
        for (int i = 0; i < m_overlayPainters.GetSize(); ++i)
            static_cast<CControlUI*>(m_overlayPainters[i])->PaintOverlay(m_offscreenDC.Get(), area);
        const CUIRect mark = FocusMarkRect(GetFocus());
        if (!IsNothing(mark))
            DrawRect(m_offscreenDC.Get(), mark, 1, m_focusMark, PS_SOLID);
        ::RestoreDC(m_offscreenDC.Get(), saved);

        if (m_layered)
            PresentLayered(area, client);
        else
            ::BitBlt(m_paintDC, area.left, area.top, area.GetWidth(), area.GetHeight(), m_offscreenDC.Get(), area.left,
                     area.top, SRCCOPY);
        ::SelectObject(m_offscreenDC.Get(), previous);

        if (m_showDirty && !m_layered) {
            ScopedSelection pen(m_paintDC, UpdateRectanglePen());
            ScopedSelection brush(m_paintDC, ::GetStockObject(HOLLOW_BRUSH));
            ::Rectangle(m_paintDC, area.left, area.top, area.right, area.bottom);
        }
    } else {
        const int saved = ::SaveDC(m_paintDC);
        m_root->Paint(m_paintDC, area);
        ::RestoreDC(m_paintDC, saved);
    }

    m_painting = false;
    m_layeredChanged = false;
    // A control that asked for layout while being painted gets it at the next paint, not inside
    // this one.
    if (m_layoutNeeded)
        Invalidate();
    return true;
}

void CUIManager::PrintNativeWindowsLayered(const CUIRect& area)
{
    for (int i = 0; i < m_nativeWindows.GetSize();) {
        HWND window = static_cast<HWND>(m_nativeWindows[i]);
        if (!::IsWindow(window)) {
            m_nativeWindows.Remove(i);
            m_nativeWindowControls.Remove(i);
            continue;
        }
        ++i;
        if (!::IsWindowVisible(window))
            continue;
        RECT placed {};
        ::GetWindowRect(window, &placed);
        ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&placed), 2);
        RECT overlap {};
        const RECT paint = area;
        if (!::IntersectRect(&overlap, &placed, &paint))
            continue;
        const int w = placed.right - placed.left;
        const int h = placed.bottom - placed.top;
        const DibSection dib = CreateDibSection(m_paintDC, w, h, RowOrder::BottomUp);
        if (!dib.bitmap)
            continue;
        ScopedBitmap owner(dib.bitmap);
        ScopedMemoryDC dc(m_paintDC);
        ScopedSelection select(dc.Get(), dib.bitmap);
        ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc.Get()),
                       PRF_CLIENT | PRF_CHILDREN | PRF_OWNED | PRF_CHECKVISIBLE);
        ::GdiFlush();
        // GDI leaves the alpha byte at 0: whatever the window drew is made opaque.
        auto* pixel = reinterpret_cast<uint32_t*>(dib.pixels);
        for (size_t n = 0; n < size_t(w) * size_t(h); ++n)
            if (pixel[n] != 0)
                pixel[n] |= 0xFF000000u;
        ::BitBlt(m_offscreenDC.Get(), placed.left, placed.top, w, h, dc.Get(), 0, 0, SRCCOPY);
    }
}

void CUIManager::PresentLayered(const CUIRect& area, const CUIRect& client)
{
    const int width = client.GetWidth();
    const int height = client.GetHeight();
    RECT window {};
    ::GetWindowRect(m_window, &window);

    if (!m_layeredBackground.imageString.IsEmpty()) {
        bool redraw = m_layeredChanged;
        if (!m_backgroundBitmap) {
            const DibSection dib = CreateDibSection(m_paintDC, width, height, RowOrder::BottomUp);
            m_backgroundBitmap.Reset(dib.bitmap);
            m_backgroundPixels = dib.pixels;
            if (!m_backgroundDC)
                m_backgroundDC.Reset(::CreateCompatibleDC(m_paintDC));
            redraw = static_cast<bool>(m_backgroundBitmap.Get());
        }
        if (redraw && m_backgroundPixels) {
            std::memset(m_backgroundPixels, 0, size_t(width) * size_t(height) * 4);
            ScopedSelection select(m_backgroundDC.Get(), m_backgroundBitmap.Get());
            const int saved = ::SaveDC(m_backgroundDC.Get());
            ::IntersectClipRect(m_backgroundDC.Get(), client.left, client.top, client.right, client.bottom);
            DrawImage(m_backgroundDC.Get(), this, client, client, m_layeredBackground);
            ::RestoreDC(m_backgroundDC.Get(), saved);
        }
        if (m_backgroundPixels && m_offscreenPixels && m_layeredBackground.image && m_layeredBackground.image->alpha) {
            ::GdiFlush();
            for (int y = area.top; y < area.bottom; ++y) {
                uint8_t* to = RowOf(m_offscreenPixels, width, height, y);
                const uint8_t* from = RowOf(m_backgroundPixels, width, height, y);
                for (int x = area.left; x < area.right; ++x) {
                    uint8_t* p = to + size_t(x) * 4;
                    const uint8_t alpha = from[size_t(x) * 4 + 3];
                    p[0] = static_cast<uint8_t>(p[0] * alpha / 255);
                    p[1] = static_cast<uint8_t>(p[1] * alpha / 255);
                    p[2] = static_cast<uint8_t>(p[2] * alpha / 255);
                    p[3] = alpha;
                }
            }
        }
    }

    const auto update = GetPlatformFunctions().updateLayeredWindow;
    if (!update)
        return;
    POINT position { window.left, window.top };
    SIZE size { width, height };
    POINT source { 0, 0 };
    BLENDFUNCTION blend { AC_SRC_OVER, 0, m_opacity, AC_SRC_ALPHA };
    update(m_window, m_paintDC, &position, &size, m_offscreenDC.Get(), &source, 0, &blend, ULW_ALPHA);
}

HBITMAP CUIManager::CaptureToBitmap(const CUIRect& rect, uint32_t color)
{
    if (!m_window || !m_paintDC || IsNothing(rect))
        return nullptr;
    if (m_offscreenBitmap && m_offscreenDC && !m_layoutNeeded) {
        // The kept image; during a paint it is selected already and stays so.
        const HGDIOBJ previous = ::SelectObject(m_offscreenDC.Get(), m_offscreenBitmap.Get());
        HBITMAP bitmap = CaptureSurface(m_offscreenDC.Get(), rect, color);
        ::SelectObject(m_offscreenDC.Get(), previous);
        return bitmap;
    }
    RECT clientRect {};
    ::GetClientRect(m_window, &clientRect);
    const CUIRect client(clientRect);
    ScopedMemoryDC dc(m_paintDC);
    ScopedBitmap image(::CreateCompatibleBitmap(m_paintDC, client.GetWidth(), client.GetHeight()));
    if (!image)
        return nullptr;
    ScopedSelection select(dc.Get(), image.Get());
    if (m_root) {
        const int saved = ::SaveDC(dc.Get());
        m_root->Paint(dc.Get(), client);
        ::RestoreDC(dc.Get(), saved);
    }
    return CaptureSurface(dc.Get(), rect, color);
}

} // namespace SkinUI
