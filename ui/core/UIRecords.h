#pragma once
// The two records that travel between the manager and the controls, the event types and the
// control search flags.

#include "ui/core/CUIString.h"

#include <cstdint>

namespace SkinUI {

class CControlUI;

// Input events the manager sends to a control's DispatchEvent. 1, 2, 7, 8 and 19 are not sent.
enum UIEventType : uint32_t {
    EventKeyDown = 3,
    EventKeyUp = 4,
    EventChar = 5,
    EventSysKey = 6,
    EventMouseMove = 9,
    EventMouseLeave = 10,
    EventMouseEnter = 11,
    EventMouseHover = 12,
    EventButtonDown = 13,
    EventButtonUp = 14,
    EventRightButtonDown = 15,
    EventDoubleClick = 16,
    EventContextMenu = 17,
    EventScrollWheel = 18,
    EventKillFocus = 20,
    EventSetFocus = 21,
    EventWindowSize = 22,
    EventSetCursor = 23,
    EventTimer = 24,
};

// Key-state bits of UIEvent::keyState (mouse-button events carry the window message's own bits).
constexpr uint16_t KeyStateLeftButton = 0x1;
constexpr uint16_t KeyStateRightButton = 0x2;
constexpr uint16_t KeyStateShift = 0x4;
constexpr uint16_t KeyStateControl = 0x8;
constexpr uint16_t KeyStateAlt = 0x20;

// Flags of a control search (FindControl).
constexpr uint32_t FindVisible = 0x1;
constexpr uint32_t FindEnabled = 0x2;
constexpr uint32_t FindHitTest = 0x4;      // only controls whose rectangle holds the point passed as data
constexpr uint32_t FindUpdateTest = 0x8;   // ask the visitor first; an answer skips the control and children
constexpr uint32_t FindTopFirst = 0x10;    // children from the last to the first
constexpr uint32_t FindMeFirst = 0x80000000; // a container before its children

// A visitor of a control search: a control it returns ends the search; null goes on.
using FindControlProc = CControlUI* (*)(CControlUI* control, void* data);

struct UIPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// From a control to the window code: "click", "setfocus", "killfocus", "windowinit", ...
struct UINotifyMsg {
    CUIString type;
    CUIString virtualWindow; // filled only when virtual-window routing is on
    CControlUI* sender = nullptr;
    uint32_t timestamp = 0;  // tick count in milliseconds
    UIPoint mousePoint;      // the last mouse position the manager saw, client coordinates
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

// From the manager to a control. Every field the manager does not set for a type is zero.
struct UIEvent {
    uint32_t type = 0; // a UIEventType
    CControlUI* sender = nullptr; // for EventKillFocus: the control that gets the focus next
    uint32_t timestamp = 0;
    UIPoint mousePoint;
    char key = 0;       // character or virtual-key code
    uint16_t keyState = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

} // namespace SkinUI
