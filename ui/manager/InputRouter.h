#pragma once
// The input router of a window: it turns plain input (the mouse, keys, focus changes of the
// platform, timers) into UIEvents for the controls and decides, on the way, which control is hot
// (under the mouse), which was pressed and follows the mouse while pressed (the click control),
// which has the focus and which took the last key-down, when the mouse is captured and where the
// tab key moves the focus. It knows the tree and the window only through IInputTree and
// IInputHost, so the same decisions run on every build; the manager translates window messages
// into the calls below and implements both interfaces with the platform.
//
// Every event carries the router's last mouse position, the host's tick count and key state, and
// the platform message's two words unchanged (controls read their own details from them), unless
// a function says otherwise.

#include "ui/core/UIRecords.h"

#include <cstdint>
#include <vector>

namespace SkinUI {

class IInputHost;
class IInputTree;

// Whether a focus change also gives the platform's keyboard focus to the window.
enum class FocusWindow { No, Yes };
enum class FocusDirection { Backward, Forward };

// A mouse message: the point in client coordinates, the button and modifier bits the platform
// reported with it (KeyState*), and the message's two words.
struct PointerInput {
    UIPoint point;
    uint16_t buttons = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

// A key message: the virtual key or character in wParam, the repeat and scan bits in lParam.
struct KeyInput {
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

class InputRouter {
public:
    InputRouter(IInputTree& tree, IInputHost& host) : m_tree(tree), m_host(host) {}
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // --- the mouse ---
    void OnMouseMove(const PointerInput& input);
    void OnButtonDown(const PointerInput& input);
    void OnButtonUp(const PointerInput& input);
    void OnDoubleClick(const PointerInput& input);
    void OnRightButtonDown(const PointerInput& input);
    // The wheel turned toward the user or away from them; the point is already in client coordinates.
    void OnWheel(const PointerInput& input, bool towardUser);
    void OnMouseLeave();
    // The mouse rests: the hot control hears of it. Answers the control under the point (for its
    // tooltip), none when there is none or no tree.
    CControlUI* OnMouseHover(const PointerInput& input);
    // The platform asks for a cursor at a client point: true when capture is on or a control
    // that sets cursors took the request.
    bool OnSetCursor(UIPoint cursor, uint32_t wParam, uint32_t lParam);
    // The context-menu request goes to the click control, which it clears.
    void OnContextMenu(UIPoint point, uint16_t buttons);

    // --- keys ---
    void OnKeyDown(const KeyInput& input);
    void OnKeyUp(const KeyInput& input);
    void OnChar(const KeyInput& input);
    void OnSysKeyDown(const KeyInput& input);
    // Tab moves the focus forward, Shift+Tab backward.
    void OnTabKey(bool shift) { MoveFocus(shift ? FocusDirection::Backward : FocusDirection::Forward); }

    // --- the window ---
    // The platform focus went into a native child window that the control owns (an edit box's):
    // the control keeps, or takes, the framework focus.
    void OnNativeChildFocused(CControlUI* owner);
    void OnWindowSize(uint32_t wParam, uint32_t lParam);
    // The window is closing: the hot control is left, the pressed one released, the focus dropped.
    void OnWindowClosing(uint32_t wParam, uint32_t lParam);
    void OnTimer(CControlUI* control, uint32_t id, uint32_t lParam);

    // --- focus ---
    void SetFocus(CControlUI* control, FocusWindow focusWindow);
    // Focuses the control at the next paint, once the tree is placed, with full events.
    void SetFocusLater(CControlUI* control);
    // The next (or previous) tab stop after the focus, wrapping at either end.
    void MoveFocus(FocusDirection direction);
    // A new tree: the next paint moves the focus onto its first tab stop.
    void NoteFocusNeeded() { m_focusNeeded = true; }
    bool IsFocusNeeded() const { return m_focusNeeded; }

    // --- capture ---
    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const { return m_captured; }

    // --- state ---
    CControlUI* GetFocus() const { return m_focus; }
    CControlUI* GetHot() const { return m_hot; }
    CControlUI* GetClick() const { return m_click; }
    CControlUI* GetKey() const { return m_key; }
    UIPoint GetMousePos() const { return m_mousePos; }
    void SetMousePos(UIPoint point) { m_mousePos = point; }
    // Drops the hot, click and key references (a new tree); the focus goes through SetFocus.
    void ForgetPointerAndKey() { m_hot = m_click = m_key = nullptr; }
    // Drops every reference to a control that is going away.
    void Forget(CControlUI* control);
    // Drops every reference without events (the window is gone).
    void ForgetAll() { m_focus = m_hot = m_click = m_key = nullptr; }

private:
    UIEvent MakeEvent(uint32_t type, CControlUI* sender, uint32_t wParam, uint32_t lParam);
    UIEvent MakeEvent(uint32_t type, CControlUI* sender, const PointerInput& input);
    // The control at the point for a mouse message, or none; false when the message is not ours
    // (no tree, or the control belongs to another window's tree).
    bool PointerTarget(UIPoint point, CControlUI*& control);
    void SendKey(uint32_t type, CControlUI* control, const KeyInput& input);
    // The focused control loses the focus to `next` (which may be none): its kill-focus event,
    // then "killfocus"; the focus is clear afterwards.
    void DropFocus(CControlUI* next);
    // The tab visitor over the tree's candidates. From `start` forward the next tab stop is
    // answered, backward the one before it; without a start the first one. `lastSeen` is the last
    // tab stop met, which is where a backward walk wraps.
    CControlUI* FindTabStop(CControlUI* start, FocusDirection direction, CControlUI** lastSeen);

    IInputTree& m_tree;
    IInputHost& m_host;
    CControlUI* m_focus = nullptr;
    CControlUI* m_hot = nullptr;
    CControlUI* m_click = nullptr;
    CControlUI* m_key = nullptr;
    UIPoint m_mousePos { -1, -1 };
    bool m_focusNeeded = false;
    bool m_tracking = false; // hover and leave reports are asked for
    bool m_captured = false;
    std::vector<CControlUI*> m_candidates; // scratch list of the tab walk
};

} // namespace SkinUI
