// The input router's decisions on a small tree of rectangles: what each control hears, in order,
// and what the router asks of the window.
#include "ui/manager/IInputHost.h"
#include "ui/manager/IInputTree.h"
#include "ui/manager/InputRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SkinUI;

namespace {

struct Node {
    std::string name;
    int left, top, right, bottom;
    bool tabStop = true;
    bool visible = true;
    bool enabled = true;
    bool own = true;
    bool setsCursor = false;
};

const char* TypeName(uint32_t type)
{
    switch (type) {
    case EventKeyDown: return "KeyDown";
    case EventKeyUp: return "KeyUp";
    case EventChar: return "Char";
    case EventMouseMove: return "Move";
    case EventMouseLeave: return "Leave";
    case EventMouseEnter: return "Enter";
    case EventMouseHover: return "Hover";
    case EventButtonDown: return "Down";
    case EventButtonUp: return "Up";
    case EventRightButtonDown: return "RightDown";
    case EventDoubleClick: return "DoubleClick";
    case EventContextMenu: return "Menu";
    case EventScrollWheel: return "Wheel";
    case EventKillFocus: return "KillFocus";
    case EventSetFocus: return "SetFocus";
    case EventSetCursor: return "SetCursor";
    case EventTimer: return "Timer";
    default: return "?";
    }
}

// The tree: nodes in tab order, the later ones on top. It records every event and notification
// as "Type:control" lines, and a control's own focus request comes back to the router as the
// real controls' does.
class FakeTree : public IInputTree {
public:
    explicit FakeTree(std::vector<Node> nodes) : m_nodes(std::move(nodes)) {}
    void Attach(InputRouter& router) { m_router = &router; }

    CControlUI* Handle(const std::string& name)
    {
        for (Node& node : m_nodes)
            if (node.name == name)
                return reinterpret_cast<CControlUI*>(&node);
        ADD_FAILURE() << "no node " << name;
        return nullptr;
    }
    Node& NodeOf(const std::string& name) { return *reinterpret_cast<Node*>(Handle(name)); }
    static const std::string& NameOf(CControlUI* control)
    {
        static const std::string none = "none";
        return control ? reinterpret_cast<Node*>(control)->name : none;
    }

    bool HasRoot() const override { return root; }
    CControlUI* ControlAt(UIPoint p) override
    {
        for (auto node = m_nodes.rbegin(); node != m_nodes.rend(); ++node)
            if (node->visible && p.x >= node->left && p.x < node->right && p.y >= node->top && p.y < node->bottom)
                return reinterpret_cast<CControlUI*>(&*node);
        return nullptr;
    }
    bool IsOwnControl(CControlUI* c) const override { return reinterpret_cast<Node*>(c)->own; }
    bool CanTakeFocus(CControlUI* c) const override
    {
        const Node& node = *reinterpret_cast<Node*>(c);
        return node.own && node.visible && node.enabled;
    }
    bool IsTabStop(CControlUI* c) const override { return reinterpret_cast<Node*>(c)->tabStop; }
    bool SetsCursor(CControlUI* c) const override { return reinterpret_cast<Node*>(c)->setsCursor; }
    void ListTabCandidates(std::vector<CControlUI*>& controls) override
    {
        for (Node& node : m_nodes)
            if (node.visible && node.enabled)
                controls.push_back(reinterpret_cast<CControlUI*>(&node));
    }
    bool IsLayoutPending() const override { return layoutPending; }
    void RequestLayout() override { log.push_back("RequestLayout"); }
    void Deliver(CControlUI* control, UIEvent& event) override
    {
        log.push_back(std::string(TypeName(event.type)) + ":" + NameOf(control));
        events.push_back(event);
    }
    void RequestFocus(CControlUI* control) override { m_router->SetFocus(control, FocusWindow::No); }
    void Notify(CControlUI* control, const char* type) override { log.push_back(std::string(type) + ":" + NameOf(control)); }
    void FocusChanged(CControlUI* control) override { marks.push_back(NameOf(control)); }

    bool root = true;
    bool layoutPending = false;
    std::vector<std::string> log;
    std::vector<UIEvent> events;
    std::vector<std::string> marks; // the controls whose focus mark came or went

private:
    std::vector<Node> m_nodes;
    InputRouter* m_router = nullptr;
};

// The window: records what the router asks for. A replayed mouse move comes back to the router
// the way the window's own message would.
class FakeHost : public IInputHost {
public:
    void Attach(InputRouter& router) { m_router = &router; }
    void CaptureMouse() override { log.push_back("capture"); }
    void ReleaseMouse() override { log.push_back("release"); }
    void TrackMouse() override { log.push_back("track"); }
    bool CursorInClient(UIPoint& point) override
    {
        point = cursor;
        return cursorInside;
    }
    void ReplayMouseMove(UIPoint point) override
    {
        log.push_back("replay " + std::to_string(point.x) + "," + std::to_string(point.y));
        PointerInput input;
        input.point = point;
        m_router->OnMouseMove(input);
    }
    bool HasNativeFocus() const override { return nativeFocus; }
    void TakeNativeFocus() override
    {
        nativeFocus = true;
        log.push_back("native focus");
    }
    void HideToolTip() override {}
    void InvalidateAll() override { log.push_back("invalidate"); }
    uint32_t TickCount() override { return 1234; }
    uint16_t CurrentKeyState() override { return KeyStateShift; }

    UIPoint cursor;
    bool cursorInside = false;
    bool nativeFocus = false;
    std::vector<std::string> log;

private:
    InputRouter* m_router = nullptr;
};

PointerInput At(int x, int y, uint16_t buttons = 0)
{
    PointerInput input;
    input.point = UIPoint { x, y };
    input.buttons = buttons;
    return input;
}

KeyInput Key(uint32_t code)
{
    KeyInput input;
    input.wParam = code;
    return input;
}

using Log = std::vector<std::string>;

// Three buttons side by side, a label that is no tab stop, and a hidden control.
class InputRouterTest : public ::testing::Test {
protected:
    InputRouterTest()
        : tree({ { "a", 0, 0, 10, 10 }, { "label", 10, 0, 20, 10, false }, { "b", 20, 0, 30, 10 },
                 { "c", 30, 0, 40, 10 }, { "hidden", 40, 0, 50, 10, true, false } }),
          router(tree, host)
    {
        tree.Attach(router);
        host.Attach(router);
    }
    void Focus(const char* name)
    {
        router.SetFocus(tree.Handle(name), FocusWindow::No);
        tree.log.clear();
        tree.events.clear();
    }

    FakeTree tree;
    FakeHost host;
    InputRouter router;
};

} // namespace

TEST_F(InputRouterTest, a_press_released_outside_goes_up_to_the_pressed_control_and_the_hot_one_stays)
{
    router.OnMouseMove(At(5, 5));
    router.OnButtonDown(At(5, 5, KeyStateLeftButton));
    router.OnMouseMove(At(25, 5));
    router.OnButtonUp(At(25, 5));
    EXPECT_EQ(tree.log, (Log { "Enter:a", "Move:a", "SetFocus:a", "setfocus:a", "Down:a",
                               // captured: b does not become hot, and the move goes to a
                               "Move:a", "Up:a" }));
    EXPECT_EQ(host.log, (Log { "track", "native focus", "capture", "release" }));
    EXPECT_EQ(tree.events[3].keyState, KeyStateLeftButton);
    EXPECT_EQ(tree.events.back().mousePoint.x, 25);
    EXPECT_EQ(router.GetClick(), nullptr);
    EXPECT_FALSE(router.IsCaptured());
    // The next move, no longer captured, moves the hot control on.
    tree.log.clear();
    router.OnMouseMove(At(25, 5));
    EXPECT_EQ(tree.log, (Log { "Leave:a", "Enter:b", "Move:b" }));
}

TEST_F(InputRouterTest, the_mouse_leaving_the_window_leaves_the_hot_control_but_a_leave_onto_a_child_does_not)
{
    router.OnMouseMove(At(25, 5));
    // The platform reports a leave while the cursor is still over the client area (a child
    // window): the move is replayed at the cursor and b stays hot.
    host.cursor = UIPoint { 26, 4 };
    host.cursorInside = true;
    router.OnMouseLeave();
    EXPECT_EQ(router.GetHot(), tree.Handle("b"));
    // Tracking ended with that leave, so a second one replays nothing.
    router.OnMouseLeave();
    EXPECT_EQ(host.log, (Log { "track", "replay 26,4" }));
    // The next real move asks for tracking again; now the mouse is really gone.
    router.OnMouseMove(At(26, 4));
    host.cursorInside = false;
    router.OnMouseLeave();
    EXPECT_EQ(host.log, (Log { "track", "replay 26,4", "track", "replay -1,-1" }));
    EXPECT_EQ(tree.log, (Log { "Enter:b", "Move:b", "Move:b", "Move:b", "Leave:b" }));
    EXPECT_EQ(router.GetHot(), nullptr);
}

TEST_F(InputRouterTest, input_over_another_windows_control_or_without_a_tree_is_dropped)
{
    tree.NodeOf("b").own = false;
    router.OnMouseMove(At(25, 5));
    router.OnButtonDown(At(25, 5));
    tree.root = false;
    router.OnMouseMove(At(5, 5));
    router.OnKeyDown(Key('A'));
    EXPECT_TRUE(tree.log.empty());
    // The press still took the platform focus for the window, as the window was clicked.
    EXPECT_EQ(host.log, (Log { "native focus" }));
}

TEST_F(InputRouterTest, tab_walks_the_tab_stops_in_order_and_wraps_at_both_ends)
{
    const struct {
        const char* focus; // "" for none
        bool shift;
        const char* expected;
    } cases[] = {
        { "", false, "a" },      // no focus: the first tab stop
        { "", true, "a" },       // backward from nothing: the first one too
        { "a", false, "b" },     // the label is passed over
        { "b", true, "a" },
        { "c", false, "a" },     // the hidden control is no stop; wraps to the first
        { "a", true, "c" },      // wraps to the last
        { "label", false, "b" }, // a focused control that is no stop still has a place
    };
    for (const auto& c : cases) {
        router.SetFocus(*c.focus ? tree.Handle(c.focus) : nullptr, FocusWindow::No);
        router.OnTabKey(c.shift);
        EXPECT_EQ(FakeTree::NameOf(router.GetFocus()), c.expected) << c.focus << (c.shift ? " shift" : "");
    }
}

TEST_F(InputRouterTest, a_focus_move_kills_the_old_focus_naming_the_new_one_then_sets_the_new)
{
    Focus("a");
    tree.marks.clear();
    router.SetFocus(tree.Handle("b"), FocusWindow::Yes);
    EXPECT_EQ(tree.log, (Log { "KillFocus:a", "killfocus:a", "SetFocus:b", "setfocus:b" }));
    EXPECT_EQ(tree.marks, (Log { "a", "b" }));
    EXPECT_EQ(tree.events[0].sender, tree.Handle("b"));
    EXPECT_EQ(tree.events[0].keyState, 0); // only type, sender and time are set
    EXPECT_EQ(tree.events[0].timestamp, 1234u);
    EXPECT_EQ(host.log, (Log { "native focus" }));
    // Focusing the focus again changes nothing and sends nothing.
    tree.log.clear();
    router.SetFocus(tree.Handle("b"), FocusWindow::Yes);
    EXPECT_TRUE(tree.log.empty());
    // A disabled control cannot take the focus: the old one loses it all the same.
    tree.NodeOf("c").enabled = false;
    router.SetFocus(tree.Handle("c"), FocusWindow::No);
    EXPECT_EQ(tree.log, (Log { "KillFocus:b", "killfocus:b" }));
    EXPECT_EQ(router.GetFocus(), nullptr);
}

TEST_F(InputRouterTest, focus_later_lands_on_the_control_with_full_events_at_the_next_paint)
{
    Focus("a");
    router.SetFocusLater(tree.Handle("c"));
    // The focus sits on the stop before c without events, so the move forward reaches c.
    EXPECT_EQ(tree.log, (Log { "KillFocus:a", "killfocus:a", "RequestLayout" }));
    EXPECT_EQ(router.GetFocus(), tree.Handle("b"));
    EXPECT_TRUE(router.IsFocusNeeded());
    tree.log.clear();
    router.MoveFocus(FocusDirection::Forward); // what the paint does
    EXPECT_EQ(tree.log, (Log { "KillFocus:b", "killfocus:b", "SetFocus:c", "setfocus:c" }));
    EXPECT_FALSE(router.IsFocusNeeded());
}

TEST_F(InputRouterTest, tab_while_a_layout_is_pending_waits_for_the_paint)
{
    Focus("a");
    tree.layoutPending = true;
    router.OnTabKey(false);
    EXPECT_EQ(router.GetFocus(), tree.Handle("a"));
    EXPECT_TRUE(router.IsFocusNeeded());
    EXPECT_EQ(host.log.back(), "invalidate");
    // Backward needs no positions and moves at once.
    router.OnTabKey(true);
    EXPECT_EQ(router.GetFocus(), tree.Handle("c"));
}

TEST_F(InputRouterTest, keys_go_to_the_focus_and_the_key_up_to_the_control_that_saw_the_key_go_down)
{
    router.OnKeyDown(Key('A')); // no focus: nobody hears it
    Focus("a");
    router.OnKeyDown(Key(0x20));
    router.OnChar(Key(' '));
    router.SetFocus(tree.Handle("b"), FocusWindow::No);
    router.OnKeyUp(Key(0x20));
    router.OnKeyUp(Key(0x20)); // a second key-up has no key control left
    EXPECT_EQ(tree.log, (Log { "KeyDown:a", "Char:a", "KillFocus:a", "killfocus:a", "SetFocus:b", "setfocus:b",
                               "KeyUp:a" }));
    EXPECT_EQ(tree.events[0].key, 0x20);
    EXPECT_EQ(tree.events[0].keyState, KeyStateShift); // the keyboard's state at that moment
}

TEST_F(InputRouterTest, the_wheel_carries_no_point_and_hover_follows_the_scrolled_content)
{
    PointerInput input = At(25, 5);
    input.lParam = 77;
    router.OnWheel(input, true);
    router.OnWheel(input, false);
    ASSERT_GE(tree.events.size(), 1u);
    EXPECT_EQ(tree.log.front(), "Wheel:b");
    EXPECT_EQ(tree.events[0].mousePoint.x, 0);
    EXPECT_EQ(tree.events[0].mousePoint.y, 0);
    EXPECT_EQ(tree.events[0].wParam, 1u);
    EXPECT_EQ(tree.events[0].lParam, 77u);
    EXPECT_EQ(host.log[0], "replay 25,5");
    EXPECT_EQ(router.GetHot(), tree.Handle("b"));
    size_t wheels = 0;
    for (const UIEvent& event : tree.events) {
        if (event.type == EventScrollWheel) {
            EXPECT_EQ(event.wParam, wheels++ == 0 ? 1u : 0u);
        }
    }
    EXPECT_EQ(wheels, 2u);
}

TEST_F(InputRouterTest, the_cursor_is_asked_of_a_control_that_sets_it_unless_the_mouse_is_captured)
{
    tree.NodeOf("b").setsCursor = true;
    EXPECT_FALSE(router.OnSetCursor(UIPoint { 5, 5 }, 0, 1));
    EXPECT_TRUE(router.OnSetCursor(UIPoint { 25, 5 }, 0, 1));
    EXPECT_EQ(tree.log, (Log { "SetCursor:b" }));
    router.SetCapture();
    EXPECT_TRUE(router.OnSetCursor(UIPoint { 5, 5 }, 0, 1));
    EXPECT_EQ(tree.log.size(), 1u);
}

TEST_F(InputRouterTest, a_right_press_makes_the_click_control_for_the_context_menu_without_capture)
{
    router.OnRightButtonDown(At(5, 5, KeyStateRightButton));
    EXPECT_FALSE(router.IsCaptured());
    router.OnContextMenu(UIPoint { 6, 6 }, KeyStateRightButton);
    router.OnContextMenu(UIPoint { 6, 6 }, 0); // the click control is used up
    EXPECT_EQ(tree.log, (Log { "SetFocus:a", "setfocus:a", "RightDown:a", "Menu:a" }));
    EXPECT_EQ(tree.events.back().lParam, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree.Handle("a"))));
    EXPECT_EQ(router.GetMousePos().x, 6);
}

TEST_F(InputRouterTest, a_forgotten_control_hears_nothing_more)
{
    router.OnMouseMove(At(5, 5));
    router.OnButtonDown(At(5, 5));
    router.OnKeyDown(Key('A'));
    router.Forget(tree.Handle("a"));
    EXPECT_EQ(router.GetHot(), nullptr);
    EXPECT_EQ(router.GetClick(), nullptr);
    EXPECT_EQ(router.GetFocus(), nullptr);
    EXPECT_EQ(router.GetKey(), nullptr);
    tree.log.clear();
    router.OnButtonUp(At(5, 5));
    router.OnKeyUp(Key('A'));
    router.OnWindowClosing(0, 0);
    router.OnTimer(tree.Handle("b"), 7, 0);
    EXPECT_EQ(tree.log, (Log { "Timer:b" }));
    EXPECT_EQ(tree.events.back().wParam, 7u);
}
