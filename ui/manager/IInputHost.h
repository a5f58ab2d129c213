#pragma once
// What the input router needs of the window that hosts the tree: mouse capture and tracking, the
// platform's keyboard focus, the cursor, repainting, the clock and the keyboard's modifier state.
// The manager implements it with the platform; the router's tests record the calls.

#include "ui/core/UIRecords.h"

#include <cstdint>

namespace SkinUI {

class IInputHost {
public:
    virtual ~IInputHost() = default;

    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // Asks the platform to report when the mouse rests on the window and when it leaves it.
    virtual void TrackMouse() = 0;
    // Where the cursor is, in client coordinates; false when it is not over the window's client
    // area (or the window is minimised or not the active window).
    virtual bool CursorInClient(UIPoint& point) = 0;
    // Sends the window a mouse move to the point, as if the mouse had moved there; the point
    // (-1, -1) lies outside every control.
    virtual void ReplayMouseMove(UIPoint point) = 0;

    virtual bool HasNativeFocus() const = 0;
    // Gives the platform's keyboard focus to the window itself.
    virtual void TakeNativeFocus() = 0;

    virtual void HideToolTip() = 0;
    // Repaints the whole window at the next paint.
    virtual void InvalidateAll() = 0;

    virtual uint32_t TickCount() = 0;
    // The KeyState* bits of the keyboard and mouse buttons at this moment.
    virtual uint16_t CurrentKeyState() = 0;
};

} // namespace SkinUI
