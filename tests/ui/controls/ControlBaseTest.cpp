// The control base on its own and inside a real window's manager: attributes, sizes, visibility
// and focus, events travelling up the tree, and the painted layers read back from memory.
#include "tests/ui/harness/ManagedWindow.h"

#include "tests/util/TestSurface.h"
#include "ui/controls/CContainerUI.h"
#include "ui/controls/CControlUI.h"
#include "ui/controls/CVerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace SkinUI;
using testutil::ManagedWindow;
using testutil::Colour;
using testutil::TestSurface;

namespace {

// Sets the attributes strictly in the order given. That order matters, because a later attribute
// may overwrite what an earlier one set, so the list is a vector and not a map.
void Apply(CControlUI& control, const std::vector<std::pair<const char*, const char*>>& attributes)
{
    for (const auto& [name, value] : attributes)
        control.SetAttribute(name, value);
}

} // namespace

TEST(ControlBase, later_attributes_override_what_pos_set)
{
    // pos gives left, top, right and bottom, and the size is the difference: 580 - 20 = 560 and 76
    // - 36 = 40. With two numbers it sets the offset. In the last case the width would be 40 - 100
    // = -60, so the 50 stays, while the height becomes 300 - 100 = 200.
    const struct {
        std::vector<std::pair<const char*, const char*>> attributes;
        int32_t x, y, cx, cy;
    } cases[] = {
        { { { "pos", "0,0,0,0" }, { "width", "32" }, { "height", "32" } }, 0, 0, 32, 32 },
        { { { "pos", "20,36,580,76" } }, 20, 36, 560, 40 },
        { { { "width", "600" }, { "pos", "0,0,10,10" } }, 0, 0, 10, 10 },
        { { { "pos", "0,235" }, { "width", "600" }, { "height", "165" } }, 0, 235, 600, 165 },
        // A negative difference leaves that size as it was.
        { { { "width", "50" }, { "height", "60" }, { "pos", "100,100,40,300" } }, 100, 100, 50, 200 },
    };
    for (const auto& c : cases) {
        CControlUI control;
        Apply(control, c.attributes);
        EXPECT_EQ(control.GetFixedOffset().x, c.x);
        EXPECT_EQ(control.GetFixedOffset().y, c.y);
        EXPECT_EQ(control.GetFixedWidth(), c.cx);
        EXPECT_EQ(control.GetFixedHeight(), c.cy);
    }
}

TEST(ControlBase, attribute_values_follow_their_syntaxes)
{
    CControlUI control;
    Apply(control, { { "bkcolor", "  #FF0000" }, { "bordercolor", " #FF00FF00" }, { "focusbordercolor", "#FF0000FF" },
                     { "visible", "True" }, { "enabled", "true" }, { "float", "0.5,0,0.5,0" }, { "shortcut", "xyz" },
                     { "bordersize", "2" }, { "padding", "1 2 3 4" }, { "tooltip", "a<n>b" } });
    // Leading spaces do no harm to bkcolor, whereas the same kind of space makes bordercolor 0.
    // The two attributes do not read their text alike.
    EXPECT_EQ(control.GetBkColor(), 0x00FF0000u); // six digits: a transparent red
    EXPECT_EQ(control.GetBorderColor(), 0u);       // a space before the "#"
    EXPECT_EQ(control.GetFocusBorderColor(), 0xFF0000FFu);
    EXPECT_FALSE(control.IsVisible()); // only "true" is true
    // Four numbers instead of "true" also make the control float, and they become its anchors.
    EXPECT_TRUE(control.IsFloating());
    EXPECT_EQ(control.GetFloatAnchors(), (UIFloatAnchors { 0.5, 0, 0.5, 0 }));
    // Only the first character of the text counts.
    EXPECT_EQ(control.GetShortcut(), 'x');
    // A single number applies to all four sides.
    EXPECT_EQ(control.GetBorderSize(), CUIRect(2, 2, 2, 2));
    // Spaces separate the numbers as well as commas do.
    EXPECT_EQ(control.GetPadding(), CUIRect(1, 2, 3, 4));
    EXPECT_EQ(control.GetToolTip(), "a\r\nb");
    // Four numbers set each side on its own and replace the 2 from before completely.
    control.SetAttribute("bordersize", "0,1,0,1");
    EXPECT_EQ(control.GetBorderSize(), CUIRect(0, 1, 0, 1));
}

TEST(ControlBase, attribute_text_applies_pairs_up_to_the_first_malformed_part)
{
    // One space parts two pairs. Without it the second pair is lost. With two, the extra space
    // becomes part of the name, so " height" is unknown and the height stays 0. A value without
    // quotes ends the reading before anything is set, even though a correct pair follows.
    const struct {
        const char* list;
        int32_t width, height;
        const char* extraName; // an attribute that lands among the unknown ones
    } cases[] = {
        { R"(width="10" height="20")", 10, 20, nullptr },
        { R"(width="10"height="20")", 10, 0, nullptr },
        { R"(width="10"  height="20")", 10, 0, " height" },
        { R"(width=10 height="20")", 0, 0, nullptr },
    };
    for (const auto& c : cases) {
        CControlUI control;
        control.ApplyAttributeText(c.list);
        EXPECT_EQ(control.GetFixedWidth(), c.width) << c.list;
        EXPECT_EQ(control.GetFixedHeight(), c.height) << c.list;
        // A null name means that the case leaves no unknown attribute to look up.
        if (c.extraName) {
            EXPECT_STREQ(control.GetExtraAttribute(c.extraName), "20") << c.list;
        }
    }
}

TEST(ControlBase, an_unknown_attribute_keeps_its_first_value)
{
    CControlUI control;
    control.SetAttribute("vendorhint", "first");
    control.SetAttribute("vendorhint", "second");
    control.SetAttribute("emptyhint", "");
    EXPECT_STREQ(control.GetExtraAttribute("vendorhint"), "first");
    // An empty value is not stored at all, so asking for it gives null and not an empty string.
    EXPECT_EQ(control.GetExtraAttribute("emptyhint"), nullptr);
}

TEST(ControlBase, size_setters_ignore_negative_values_but_not_repeated_widths)
{
    ManagedWindow window;
    auto* root = new CVerticalLayoutUI;
    auto* child = new CControlUI;
    child->SetFixedWidth(40);
    root->Add(child);
    window.Attach(root);
    // Attaching has to leave the root with its layout done. Otherwise a flag seen later could not
    // be blamed on the child's setters.
    ASSERT_FALSE(root->IsUpdateNeeded());

    // A negative width is refused entirely: the old value stays and the parent is not asked for a
    // layout.
    child->SetFixedWidth(-5);
    EXPECT_EQ(child->GetFixedWidth(), 40);
    EXPECT_FALSE(root->IsUpdateNeeded());
    child->SetMinWidth(0); // unchanged: ignored
    EXPECT_FALSE(root->IsUpdateNeeded());
    child->SetFixedWidth(40); // the same width still asks the parent for a layout
    EXPECT_TRUE(root->IsUpdateNeeded());
}

TEST(ControlBase, same_text_does_not_repaint_and_new_text_does)
{
    ManagedWindow window;
    auto* root = new CVerticalLayoutUI;
    auto* child = new CControlUI;
    child->SetFixedHeight(30);
    root->Add(child);
    window.Attach(root);
    child->SetText("a");
    // Uses up everything the set-up left to be repainted, so the checks below see only what their
    // own SetText causes.
    window.TakeInvalidated({ 0, 0, 600, 400 });

    child->SetText("a");
    EXPECT_FALSE(window.TakeInvalidated({ 0, 0, 600, 30 }));
    child->SetText("b");
    // The child covers the top 30 rows over the full width. New text must mark that strip, and the
    // next check makes sure that nothing below it is repainted.
    EXPECT_TRUE(window.TakeInvalidated({ 0, 0, 600, 30 }));
    EXPECT_FALSE(window.TakeInvalidated({ 0, 30, 600, 400 }));
}

TEST(ControlBase, hit_tests_miss_the_right_and_bottom_edges_and_mouseless_controls)
{
    CControlUI control;
    control.SetPos(CUIRect(10, 10, 20, 20), false);
    // Returns any control it is given, so the result depends only on the hit test. A lambda
    // without captures converts to the plain function pointer that FindControl takes.
    const auto visitor = [](CControlUI* c, void*) -> CControlUI* { return c; };
    // The rectangle is half open: columns and rows 10 to 19 belong to it, while 20 is already the
    // neighbour's. Two controls side by side therefore never both claim a point.
    const struct {
        UIPoint point;
        bool hit;
    } cases[] = { { { 10, 10 }, true }, { { 19, 19 }, true }, { { 20, 15 }, false }, { { 15, 20 }, false },
                  { { 9, 15 }, false } };
    for (const auto& c : cases) {
        // The point is passed as a pointer to data that is not const, so the constant table entry
        // has to be copied first.
        UIPoint point = c.point;
        EXPECT_EQ(control.FindControl(visitor, &point, FindHitTest) == &control, c.hit) << c.point.x << "," << c.point.y;
    }
    // The point tried next is well inside, so a miss can only come from the mouse being switched
    // off.
    control.SetMouseEnabled(false);
    UIPoint inside { 15, 15 };
    EXPECT_EQ(control.FindControl(visitor, &inside, FindHitTest), nullptr);
}

namespace {

// Records the events that reach a container through its children.
class RecordingContainer : public CContainerUI {
public:
    void HandleEvent(UIEvent& event) override
    {
        handled.push_back(event.type);
        CContainerUI::HandleEvent(event);
    }
    std::vector<uint32_t> handled;
};

} // namespace

TEST(ControlBase, context_menu_travels_up_unless_the_menu_is_enabled)
{
    ManagedWindow window;
    auto* root = new RecordingContainer;
    auto* child = new CControlUI;
    child->SetName("item");
    root->Add(child);
    window.Attach(root);
    // Attaching to the window may already have sent events through the root. They are dropped so
    // that the comparisons below are exact.
    root->handled.clear();
    window.ClearReceived();

    UIEvent menu;
    menu.type = EventContextMenu;
    // The menu is off for this child, so it passes the event to its parent and tells the window
    // nothing.
    child->DispatchEvent(menu);
    EXPECT_EQ(root->handled, std::vector<uint32_t> { EventContextMenu });
    EXPECT_TRUE(window.Transcript().empty());

    root->handled.clear();
    child->SetAttribute("menu", "true");
    // With the menu on, the child consumes the event: the root sees nothing and the notification
    // names the child. No pumping is needed for it to arrive.
    child->DispatchEvent(menu);
    EXPECT_TRUE(root->handled.empty());
    EXPECT_EQ(window.Transcript(), std::vector<std::string> { "menu:item" });

    // Other unconsumed events travel up too; a false OnEvent delegate stops them before.
    UIEvent move;
    move.type = EventMouseMove;
    child->DispatchEvent(move);
    EXPECT_EQ(root->handled, std::vector<uint32_t> { EventMouseMove });
    struct Stop {
        static bool Handler(CControlUI*, void*) { return false; }
    };
    child->OnEvent += MakeDelegate<CControlUI>(child, &Stop::Handler);
    child->DispatchEvent(move);
    // The list was not cleared after the first move, so a size of 1 means that the second one
    // never reached the root.
    EXPECT_EQ(root->handled.size(), 1u);
}

TEST(ControlBase, hiding_the_focused_control_leaves_no_focus)
{
    ManagedWindow window;
    auto* root = new CVerticalLayoutUI;
    auto* child = new CControlUI;
    child->SetFixedHeight(20);
    root->Add(child);
    window.Attach(root);
    child->SetFocus();
    ASSERT_EQ(window.Manager().GetFocus(), child);
    ASSERT_TRUE(child->IsFocused());

    // The manager and the control both record the focus, and the two have to agree after hiding. A
    // manager that kept the pointer would go on sending keys to a hidden control.
    child->SetVisible(false);
    EXPECT_EQ(window.Manager().GetFocus(), nullptr);
    EXPECT_FALSE(child->IsFocused());
    // Showing the control again does not give the focus back. Somebody has to set it anew.
    child->SetVisible(true);
    EXPECT_EQ(window.Manager().GetFocus(), nullptr);
}

TEST(ControlBase, a_floating_control_without_a_size_takes_its_background_image_size)
{
    ManagedWindow window;
    window.AddSolidImage("logo.bmp", 24, 18, 0x00FF00);
    auto* root = new CVerticalLayoutUI;
    window.Attach(root);

    // One given dimension is enough to turn the image size down: with a width of 40 the height
    // stays 0 and does not become 18.
    const struct {
        bool floating;
        const char* width;
        CUISize size;
    } cases[] = {
        { true, nullptr, CUISize(24, 18) },
        { true, "40", CUISize(40, 0) }, // already has a size: kept
        { false, nullptr, CUISize(0, 0) },
    };
    for (const auto& c : cases) {
        CControlUI control;
        // The builder applies attributes while the manager is set and the parent is not.
        control.SetManager(&window.Manager(), nullptr, false);
        if (c.floating)
            control.SetAttribute("float", "true");
        if (c.width)
            control.SetAttribute("width", c.width);
        // The image has to come last. Its size is taken at this moment, and only if the control
        // already floats and has no size yet.
        control.SetAttribute("bkimage", "logo.bmp");
        EXPECT_EQ(CUISize(control.GetFixedWidth(), control.GetFixedHeight()), c.size);
        // Undoes the link to the manager before the control goes out of scope at the end of the
        // pass.
        control.SetManager(nullptr, nullptr, false);
    }
}

TEST(ControlBase, destruction_fires_on_destroy_and_the_manager_forgets_the_control)
{
    ManagedWindow window;
    auto* root = new CVerticalLayoutUI;
    auto* child = new CControlUI;
    child->SetName("gone");
    root->Add(child);
    window.Attach(root);
    ASSERT_EQ(window.Manager().FindControl("gone"), child);
    // The flag is a local of the test, not a member of the control, so it can still be read once
    // the control is gone.
    bool destroyed = false;
    struct Flag {
        static bool Handler(bool* flag, void*)
        {
            *flag = true;
            return true;
        }
    };
    child->OnDestroy += MakeDelegate<bool>(&destroyed, &Flag::Handler);
    // Makes Remove delete the child before it returns, so the checks can follow without pumping
    // messages.
    root->SetDefersDestroy(false);
    root->Remove(child);
    EXPECT_TRUE(destroyed);
    // The manager finds controls by name. If the entry stayed, this lookup would return a pointer
    // to freed memory.
    EXPECT_EQ(window.Manager().FindControl("gone"), nullptr);
}

// --- painting, read back from a memory surface ---

namespace {

constexpr Colour kRed { 255, 0, 0 };
constexpr Colour kBlue { 0, 0, 255 };

// The update rectangle is the whole surface, so nothing is held back by it and stray paint outside
// the control would be noticed.
void PaintAt(CControlUI& control, TestSurface& surface)
{
    control.Paint(surface.dc(), CUIRect(0, 0, 100, 100));
}

} // namespace

TEST(ControlPaint, background_colours_need_alpha)
{
    // Eight digits start with the alpha, here FF. Six digits leave it at 0, so the same red is
    // transparent and nothing is drawn.
    const struct {
        const char* colour;
        bool painted;
    } cases[] = { { "#FFFF0000", true }, { "#FF0000", false }, { "0", false } };
    for (const auto& c : cases) {
        TestSurface surface(100, 100);
        CControlUI control;
        control.SetAttribute("bkcolor", c.colour);
        control.SetPos(CUIRect(10, 10, 50, 50), false);
        PaintAt(control, surface);
        EXPECT_EQ(surface.Painted(0, 0, 100, 100) > 0, c.painted) << c.colour;
        if (c.painted) {
            EXPECT_EQ(surface.At(10, 10), kRed);
            // (49,49) is the last pixel, since right and bottom are not included: 50 - 10 = 40
            // pixels each way.
            EXPECT_EQ(surface.At(49, 49), kRed);
            EXPECT_EQ(surface.Painted(0, 0, 100, 100), 40 * 40);
        }
    }
}

TEST(ControlPaint, border_widths_decide_rectangle_lines_or_nothing)
{
    const CUIRect rect(10, 10, 60, 60);
    {
        TestSurface surface(100, 100);
        CControlUI control;
        Apply(control, { { "bordercolor", "#FFFF0000" }, { "bordersize", "1" } });
        control.SetPos(rect, false);
        PaintAt(control, surface);
        EXPECT_EQ(surface.At(10, 10), kRed);
        // The rectangle ends at 60 without including it, so the frame's right and bottom lines lie
        // on 59.
        EXPECT_EQ(surface.At(59, 35), kRed);
        EXPECT_EQ(surface.At(35, 59), kRed);
        EXPECT_EQ(surface.At(11, 11), testutil::kWhite);
        // Four sides of 50 count each corner twice, so 4 is taken off: 196.
        EXPECT_EQ(surface.Painted(0, 0, 100, 100), 4 * 50 - 4); // a one-pixel frame inside the rectangle
    }
    {
        TestSurface surface(100, 100);
        CControlUI control;
        // Top and bottom ask for a line, but the left width is 0.
        Apply(control, { { "bordercolor", "#FFFF0000" }, { "bordersize", "0,1,0,1" } });
        control.SetPos(rect, false);
        PaintAt(control, surface);
        EXPECT_EQ(surface.PaintedAll(), 0); // the left width decides for every side
    }
    {
        TestSurface surface(100, 100);
        CControlUI control;
        Apply(control, { { "bordercolor", "#FFFF0000" }, { "bordersize", "2,1,2,1" } });
        control.SetPos(rect, false);
        PaintAt(control, surface);
        // Four lines along the edges: the left and right two pixels wide, the top and bottom one.
        EXPECT_EQ(surface.At(10, 35), kRed);
        // The two-pixel line is centred on the edge at 10, so it covers columns 9 and 10 and
        // reaches one pixel out of the rectangle.
        EXPECT_EQ(surface.At(9, 35), kRed);
        EXPECT_EQ(surface.At(12, 35), testutil::kWhite);
        EXPECT_EQ(surface.At(35, 10), kRed);
        EXPECT_EQ(surface.At(35, 11), testutil::kWhite);
        EXPECT_EQ(surface.At(35, 9), testutil::kWhite);
        // Separate lines run along 60 itself, one pixel further out than the frame of the first
        // case, which ends at 59.
        EXPECT_EQ(surface.At(60, 35), kRed);
        EXPECT_EQ(surface.At(35, 60), kRed);
        EXPECT_EQ(surface.At(35, 35), testutil::kWhite);
    }
}

TEST(ControlPaint, focus_border_colour_follows_the_focus)
{
    ManagedWindow window;
    auto* root = new CVerticalLayoutUI;
    auto* first = new CControlUI;
    auto* second = new CControlUI;
    for (CControlUI* c : { first, second }) {
        Apply(*c, { { "height", "40" }, { "bordersize", "1" }, { "bordercolor", "#FFFF0000" },
                    { "focusbordercolor", "#FF0000FF" } });
        root->Add(c);
    }
    window.Attach(root);
    // The control's top left pixel always belongs to its border, so one probe tells which of the
    // two border colours was used.
    const auto borderOf = [&](CControlUI& c) {
        TestSurface surface(600, 400);
        c.Paint(surface.dc(), CUIRect(0, 0, 600, 400));
        return surface.At(c.GetX(), c.GetY());
    };
    EXPECT_EQ(borderOf(*first), kRed);
    // Clears what is still waiting to be repainted, so the next check shows that taking the focus
    // marks the control by itself.
    window.TakeInvalidated({ 0, 0, 600, 400 });

    first->SetFocus();
    EXPECT_EQ(borderOf(*first), kBlue);
    EXPECT_TRUE(window.TakeInvalidated({ 0, 0, 600, 40 }));
    // The focus moves on, and the control that loses it has to be repainted too, or its blue frame
    // would stay on the screen.
    second->SetFocus();
    EXPECT_EQ(borderOf(*first), kRed);
    EXPECT_TRUE(window.TakeInvalidated({ 0, 0, 600, 40 }));
}

TEST(ControlPaint, a_focus_colour_alone_draws_no_frame_while_unfocused)
{
    TestSurface surface(100, 100);
    CControlUI control;
    // The size is set and bordercolor is not, so a missing frame can only be due to the missing
    // colour.
    Apply(control, { { "bordersize", "1" }, { "focusbordercolor", "#FF0000FF" } });
    control.SetPos(CUIRect(10, 10, 60, 60), false);
    PaintAt(control, surface);
    EXPECT_EQ(surface.PaintedAll(), 0);
}

TEST(ControlPaint, an_on_paint_delegate_answering_false_paints_nothing)
{
    TestSurface surface(100, 100);
    CControlUI control;
    // The background alone would fill 20 by 20 pixels. An empty surface therefore proves that the
    // delegate stopped it, since there was something to paint.
    control.SetAttribute("bkcolor", "#FFFF0000");
    control.SetPos(CUIRect(0, 0, 20, 20), false);
    struct Veto {
        static bool Handler(CControlUI*, void*) { return false; }
    };
    control.OnPaint += MakeDelegate<CControlUI>(&control, &Veto::Handler);
    PaintAt(control, surface);
    EXPECT_EQ(surface.PaintedAll(), 0);
}

TEST(ControlBase, on_size_fires_once_even_when_a_delegate_moves_the_control_again)
{
    ManagedWindow window;
    auto* root = new CVerticalLayoutUI;
    auto* child = new CControlUI;
    root->Add(child);
    window.Attach(root);
    // Counts its calls and moves the control from inside the notification. If that inner SetPos
    // fired OnSize again, the handler would call itself without end.
    struct Mover {
        int calls = 0;
        static bool Handler(Mover* self, void* control)
        {
            ++self->calls;
            static_cast<CControlUI*>(control)->SetPos(CUIRect(1, 2, 3, 4), false);
            return true;
        }
    } mover;
    child->OnSize += MakeDelegate(&mover, &Mover::Handler);
    // The outer call must not write its own rectangle back after the delegate has run, or the
    // inner placement would be lost.
    child->SetPos(CUIRect(10, 10, 20, 20), false);
    EXPECT_EQ(mover.calls, 1);
    EXPECT_EQ(child->GetPos(), CUIRect(1, 2, 3, 4)); // the delegate's placement stands
    EXPECT_FALSE(child->IsUpdateNeeded());
}

TEST(ControlBase, virtual_window_names_are_inherited_from_the_nearest_ancestor)
{
    ManagedWindow window;
    auto* root = new CVerticalLayoutUI;
    auto* panel = new CVerticalLayoutUI;
    auto* leaf = new CControlUI;
    panel->Add(leaf);
    root->Add(panel);
    window.Attach(root);
    EXPECT_EQ(leaf->GetVirtualWindow(), "");
    EXPECT_FALSE(window.Manager().IsUsingVirtualWindows());
    // The name is set after the tree has been attached. The leaf sees it at once, so it is looked
    // up through the parents when asked for and not copied while attaching.
    panel->SetAttribute("virtualwnd", "settings");
    EXPECT_EQ(leaf->GetVirtualWindow(), "settings");
    EXPECT_TRUE(window.Manager().IsUsingVirtualWindows());
    // A name of its own ends the search at the leaf, before the panel is asked.
    leaf->SetVirtualWindow("own");
    EXPECT_EQ(leaf->GetVirtualWindow(), "own");
}
