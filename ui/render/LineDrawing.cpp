/*
 * Draws lines and outlines with a pen made for each call and declared before its selection,
 * because locals are destroyed in reverse order and GDI cannot delete a pen that is still
 * selected.
 */
#include "LineDrawing.h"

#include "ui/platform/ScopedGdi.h"
#include "ui/render/ColorRef.h"

namespace SkinUI {

void DrawLine(HDC surface, const CUIRect& rect, int width, uint32_t color, int penStyle)
{
    ScopedPen pen(::CreatePen(penStyle, width, ToColorRef(color)));
    ScopedSelection select(surface, pen.Get());
    // The surface's current position is put back afterwards, so a caller's own LineTo sequence is
    // not disturbed.
    POINT previous {};
    ::MoveToEx(surface, rect.left, rect.top, &previous);
    ::LineTo(surface, rect.right, rect.bottom);
    ::MoveToEx(surface, previous.x, previous.y, nullptr);
}

void DrawRect(HDC surface, const CUIRect& rect, int width, uint32_t color, int penStyle)
{
    ScopedPen pen(::CreatePen(penStyle | PS_INSIDEFRAME, width, ToColorRef(color)));
    ScopedSelection selectPen(surface, pen.Get());
    // The hollow brush keeps Rectangle from filling the inside.
    ScopedSelection selectBrush(surface, ::GetStockObject(HOLLOW_BRUSH));
    ::Rectangle(surface, rect.left, rect.top, rect.right, rect.bottom);
}

void DrawRoundRect(HDC surface, const CUIRect& rect, int width, int cornerWidth, int cornerHeight, uint32_t color,
                   int penStyle)
{
    ScopedPen pen(::CreatePen(penStyle | PS_INSIDEFRAME, width, ToColorRef(color)));
    ScopedSelection selectPen(surface, pen.Get());
    ScopedSelection selectBrush(surface, ::GetStockObject(HOLLOW_BRUSH));
    ::RoundRect(surface, rect.left, rect.top, rect.right, rect.bottom, cornerWidth, cornerHeight);
}

} // namespace SkinUI
