#pragma once

#include "ui/core/CUIRect.h"

#include <windows.h>

namespace SkinUI {

// Narrows a surface's clipping while a control paints itself and puts the clipping that was in
// force back when it goes away. Outer is the clipping before, inner the new one within it.
class UIClip {
public:
    UIClip() = default;
    ~UIClip();
    UIClip(const UIClip&) = delete;
    UIClip& operator=(const UIClip&) = delete;

    static void ClipToRect(UIClip& clip, HDC surface, const CUIRect& rect);
    // The rectangle intersected with the rounded rectangle (one pixel wider and taller, as the
    // platform's rounded regions leave out their right and bottom edges).
    static void ClipToRoundRect(UIClip& clip, HDC surface, const CUIRect& rect, const CUIRect& round, int cornerWidth,
                                int cornerHeight);
    void UseOuterClip();
    void UseInnerClip();

private:
    void Begin(HDC surface, const CUIRect& rect, HRGN region);

    HDC m_surface = nullptr;
    CUIRect m_rect;
    HRGN m_oldRegion = nullptr; // the clipping before, exactly; null when there was none
    HRGN m_region = nullptr;    // the new region intersected with the clipping before
};

} // namespace SkinUI
