/*
 * Decides with plain arithmetic which part of a window a point belongs to and where a centred
 * window is placed. ClassifyWindowPoint combines the other hit tests in a fixed order, borders
 * before caption, and asks its callback for a control only inside the caption area. No state is
 * kept between calls.
 */
#include "WindowGeometry.h"

#include "ui/core/AsciiCase.h"
#include "ui/window/WindowTexts.h"

namespace SkinUI {

HitArea SizeBoxHitTest(UIPoint point, const CUIRect& client, const CUIRect& sizeBox)
{
    // With a client from 0 to 400 and widths of 4, x = 3 is left and x = 4 is not; x = 397 is
    // right and x = 396 is not. In a window so narrow that both hold, left wins.
    const bool left = point.x < client.left + sizeBox.left;
    const bool right = point.x > client.right - sizeBox.right;
    if (point.y < client.top + sizeBox.top) {
        if (left)
            return HitArea::TopLeft;
        if (right)
            return HitArea::TopRight;
        return HitArea::Top;
    }
    if (point.y > client.bottom - sizeBox.bottom) {
        if (left)
            return HitArea::BottomLeft;
        if (right)
            return HitArea::BottomRight;
        return HitArea::Bottom;
    }
    if (left)
        return HitArea::Left;
    if (right)
        return HitArea::Right;
    return HitArea::Client;
}

bool InCaptionArea(UIPoint point, const CUIRect& client, const CUIRect& caption)
{
    return point.x >= client.left + caption.left && point.x < client.right - caption.right
        && point.y >= caption.top && point.y < caption.bottom;
}

bool IsCaptionSurface(const char* className)
{
    for (const char* exempt : windowtexts::kCaptionExemptClasses)
        if (EqualsIgnoringAsciiCase(className, exempt))
            return false;
    return true;
}

HitArea ClassifyWindowPoint(const HitTestInput& input, ClassAtPoint classAtPoint, void* context)
{
    if (!input.maximised) {
        const HitArea border = SizeBoxHitTest(input.point, input.client, input.sizeBox);
        if (border != HitArea::Client)
            return border;
    }
    if (InCaptionArea(input.point, input.client, input.caption)) {
        // Without a callback, or without a control under the point, the caption area does not drag
        // the window.
        const char* className = classAtPoint ? classAtPoint(input.point, context) : nullptr;
        if (className != nullptr && IsCaptionSurface(className))
            return HitArea::Caption;
    }
    return HitArea::Client;
}

UIPoint CenteredPosition(const CUIRect& window, const CUIRect& reference, const CUIRect& workArea)
{
    const int32_t width = window.GetWidth();
    const int32_t height = window.GetHeight();
    UIPoint position;
    // A window 300 wide on a reference from 900 to 1100 gets x = 1000 - 150 = 850. In a work area
    // ending at 1000 it would reach 1150, so it moves back to 700.
    position.x = (reference.left + reference.right) / 2 - width / 2;
    position.y = (reference.top + reference.bottom) / 2 - height / 2;
    if (position.x < workArea.left)
        position.x = workArea.left;
    else if (position.x + width > workArea.right)
        position.x = workArea.right - width;
    if (position.y < workArea.top)
        position.y = workArea.top;
    else if (position.y + height > workArea.bottom)
        position.y = workArea.bottom - height;
    return position;
}

} // namespace SkinUI
