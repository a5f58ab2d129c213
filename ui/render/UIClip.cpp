#include "UIClip.h"

namespace SkinUI {

UIClip::~UIClip()
{
    if (!m_surface)
        return;
    ::SelectClipRgn(m_surface, m_oldRegion);
    if (m_oldRegion)
        ::DeleteObject(m_oldRegion);
    if (m_region)
        ::DeleteObject(m_region);
}

void UIClip::Begin(HDC surface, const CUIRect& rect, HRGN region)
{
    m_surface = surface;
    m_rect = rect;
    // The exact region in force before, not its bounding box: a rounded or already narrowed clip
    // must come back as it was. None when the surface was not clipped at all.
    m_oldRegion = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetClipRgn(surface, m_oldRegion) != 1) {
        ::DeleteObject(m_oldRegion);
        m_oldRegion = nullptr;
    }
    m_region = region;
    ::ExtSelectClipRgn(surface, region, RGN_AND);
    // The inner clip is the new region within the clipping before, so that switching back to it
    // after the outer clip never lets a child paint outside its ancestors.
    ::GetClipRgn(surface, m_region);
}

void UIClip::ClipToRect(UIClip& clip, HDC surface, const CUIRect& rect)
{
    const RECT area = rect;
    clip.Begin(surface, rect, ::CreateRectRgnIndirect(&area));
}

void UIClip::ClipToRoundRect(UIClip& clip, HDC surface, const CUIRect& rect, const CUIRect& round, int cornerWidth,
                             int cornerHeight)
{
    const RECT area = rect;
    HRGN region = ::CreateRectRgnIndirect(&area);
    HRGN rounded = ::CreateRoundRectRgn(round.left, round.top, round.right + 1, round.bottom + 1, cornerWidth, cornerHeight);
    ::CombineRgn(region, region, rounded, RGN_AND);
    ::DeleteObject(rounded);
    clip.Begin(surface, rect, region);
}

void UIClip::UseOuterClip()
{
    if (m_surface)
        ::SelectClipRgn(m_surface, m_oldRegion);
}

void UIClip::UseInnerClip()
{
    if (m_surface)
        ::SelectClipRgn(m_surface, m_region);
}

} // namespace SkinUI
