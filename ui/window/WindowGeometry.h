#pragma once
// The decisions of the borderless window, as plain functions over plain values: which part of the
// window a point is (resize border, caption or client area) and where a centred window goes.
// Portable: the window base feeds them what it reads from the platform.

#include "ui/core/CUIRect.h"
#include "ui/core/UIRecords.h"

#include <cstdint>

namespace SkinUI {

// Answers of the non-client hit test, the platform's own values.
enum class HitArea : int32_t {
    Client = 1,
    Caption = 2,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

// The resize border a client point lies in, or Client. `sizeBox` holds the border widths. The
// comparisons are strict (left of left + width, right of right - width), so a zero width never
// yields a border, not even for a point on the client's right or bottom edge.
HitArea SizeBoxHitTest(UIPoint point, const CUIRect& client, const CUIRect& sizeBox);

// Whether a client point lies in the caption area: left and right of `caption` are insets from the
// client's edges, top and bottom absolute client y values; the right and bottom edges are outside.
bool InCaptionArea(UIPoint point, const CUIRect& client, const CUIRect& caption);

// Whether a control of this class lets the caption area under it drag the window: every class but
// buttons, options and text controls (compared without regard to case).
bool IsCaptionSurface(const char* className);

// The whole hit test: resize borders first (not when maximised), then the caption area, where
// `classAtPoint` names the class of the control under the point: null when there is none, which
// leaves the point client area.
struct HitTestInput {
    UIPoint point;       // client coordinates
    CUIRect client;
    CUIRect sizeBox;
    CUIRect caption;
    bool maximised = false;
};
using ClassAtPoint = const char* (*)(UIPoint point, void* context);
HitArea ClassifyWindowPoint(const HitTestInput& input, ClassAtPoint classAtPoint, void* context);

// The top-left corner that centres `window` on `reference`, moved back inside `workArea` where it
// sticks out (the left and top edges win when the window is larger than the work area).
UIPoint CenteredPosition(const CUIRect& window, const CUIRect& reference, const CUIRect& workArea);

} // namespace SkinUI
