// Containers and the two layouts with real controls: placement of floating and flowing children,
// hit tests, visibility passed down, deferred deletion, scroll bars, separator drags and clipped
// painting read back from memory.
#include "tests/ui/harness/ManagedWindow.h"

#include "tests/util/TestSurface.h"
#include "ui/controls/CContainerUI.h"
#include "ui/controls/CHorizontalLayoutUI.h"
#include "ui/controls/CScrollBarUI.h"
#include "ui/controls/CVerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SkinUI;
using testutil::ManagedWindow;
using testutil::TestSurface;

namespace {

// Returns the control it was given, so a child can be created, configured and passed on in one
// expression.
CControlUI* Sized(CControlUI* control, const char* attributes)
{
    control->ApplyAttributeText(attributes);
    return control;
}

// Adds the children in list order, which decides both how they flow and which of two overlapping
// ones lies on top. It returns the concrete type, so calls that only a layout has still compile on
// the result.
template <class Container>
Container* With(Container* container, std::vector<CControlUI*> children)
{
    for (CControlUI* child : children)
        container->Add(child);
    return container;
}

// Children learn their parent when the tree is attached to a manager; trees tested without a
// window are attached to none, which sets the parents all the same.
void Attach(CControlUI& root)
{
    root.SetManager(nullptr, nullptr, false);
}

// A visitor that accepts whatever control it is offered. FindControl then returns the first
// control that passes its own flag checks, which makes the flags the thing under test.
CControlUI* Identity(CControlUI* control, void*)
{
    return control;
}

// The point travels as untyped data and is only needed during the call, so a local is enough.
// FindTopFirst makes the search begin with the later children, the ones painted on top.
CControlUI* HitAt(CControlUI& root, int x, int y)
{
    UIPoint point { x, y };
    return root.FindControl(&Identity, &point, FindVisible | FindHitTest | FindTopFirst);
}

} // namespace

TEST(Layout, a_floating_title_bar_ignores_the_roots_inset_padding_and_flow)
{
    auto* close = Sized(new CControlUI, R"(float="true" pos="42,0,74,32")");
    auto* minimise = Sized(new CControlUI, R"(float="true" pos="0,0,32,32")");
    auto* bar = With(new CHorizontalLayoutUI, { minimise, close });
    bar->ApplyAttributeText(R"(float="true" pos="508,10,582,42" padding="7,7,7,7")");
    // The only flowing child. Neither the bar's size nor a gap for it may show up in this child's
    // rectangle.
    auto* flowing = Sized(new CControlUI, R"(height="50")");
    CVerticalLayoutUI root;
    root.ApplyAttributeText(R"(inset="13,17,19,23" childpadding="4")");
    root.Add(flowing);
    root.Add(bar);
    Attach(root);

    root.SetPos(CUIRect(0, 0, 600, 400), false);
    // The bar sits at its own pos in the root, without the inset of 13,17 and without its padding
    // of 7.
    EXPECT_EQ(bar->GetPos(), CUIRect(508, 10, 582, 42));
    EXPECT_EQ(minimise->GetPos(), CUIRect(508, 10, 540, 42));
    // Offsets count from the bar's corner: 508 + 42 = 550 on the left and 508 + 74 = 582 on the
    // right.
    EXPECT_EQ(close->GetPos(), CUIRect(550, 10, 582, 42));
    // The inset alone shapes this one: left 13, top 17, right 600 - 19 = 581, bottom 17 + 50 = 67.
    // The childpadding of 4 adds nothing, since the bar does not flow.
    EXPECT_EQ(flowing->GetPos(), CUIRect(13, 17, 581, 67));
    // Placing a floating control keeps its relative position for the next layout.
    EXPECT_EQ(bar->GetPosInParent(), CUIRect(508, 10, 582, 42));
    // Moving the root by 100,50 must move the grandchild by the same amount. 550 becomes 650 and
    // 10 becomes 60, which only works if the first layout did not overwrite the relative positions
    // with absolute ones.
    root.SetPos(CUIRect(100, 50, 700, 450), false);
    EXPECT_EQ(close->GetPos(), CUIRect(650, 60, 682, 92));
}

TEST(Layout, a_vertical_layout_takes_off_its_gaps_twice_from_the_last_adjustable_child)
{
    // With a gap of 5 the three children have two gaps, 10 in all. The last child starts at 20 + 5
    // + 30 + 5 = 60, and 40 are left below it. The gaps are then taken off once more, so it gets
    // 30 and ends at 90 instead of 100.
    for (const auto& [padding, expected] : { std::pair { "0", CUIRect(0, 50, 200, 100) },
                                             std::pair { "5", CUIRect(0, 60, 200, 90) } }) {
        auto* inner = new CVerticalLayoutUI; // no height: measures 0
        CVerticalLayoutUI layout;
        layout.Add(Sized(new CControlUI, R"(height="20")"));
        layout.Add(Sized(new CControlUI, R"(height="30")"));
        layout.Add(inner);
        layout.SetAttribute("childpadding", padding);
        layout.SetPos(CUIRect(0, 0, 200, 100), false);
        EXPECT_EQ(inner->GetPos(), expected) << "childpadding " << padding;
    }
}

TEST(Layout, a_row_shares_what_is_left_and_the_last_adjustable_child_takes_the_remainder)
{
    // Of 400 the fixed parts take 150 + 26 + 36 = 212, padding included, which leaves 188, or 94
    // for each adjustable child. With 151 there are 187 left: the first child gets 93 and the last
    // one the remaining 94.
    for (const int text : { 150, 151 }) {
        CHorizontalLayoutUI row;
        auto* caption = new CControlUI;
        caption->SetFixedWidth(text);
        auto* firstAdjustable = new CControlUI;
        auto* lastAdjustable = new CControlUI;
        row.Add(caption);
        row.Add(Sized(new CControlUI, R"(width="16" height="16" padding="10,0,0,0")"));
        row.Add(firstAdjustable);
        row.Add(Sized(new CControlUI, R"(width="16" height="16" padding="20,0,0,0")"));
        row.Add(lastAdjustable);
        row.SetPos(CUIRect(0, 0, 400, 30), false);
        EXPECT_EQ(firstAdjustable->GetWidth(), text == 150 ? 94 : 93) << text;
        EXPECT_EQ(lastAdjustable->GetWidth(), 94) << text;
        // However the division rounds, the row must end exactly at its right edge, with no stray
        // pixel.
        EXPECT_EQ(lastAdjustable->GetPos().right, 400) << text;
    }
}

TEST(Layout, child_padding_with_one_child_changes_nothing)
{
    CVerticalLayoutUI layout;
    auto* only = new CControlUI;
    layout.Add(only);
    layout.SetPos(CUIRect(0, 0, 50, 80), false);
    const CUIRect before = only->GetPos();
    // Gaps lie between children, so a single child has none and the 12 never enters the sum.
    layout.SetChildPadding(12);
    // The same rectangle is set again so that the layout runs with the new gap.
    layout.SetPos(CUIRect(0, 0, 50, 80), false);
    EXPECT_EQ(only->GetPos(), before);
}

TEST(Layout, negative_offsets_are_clipped_when_painting_and_never_hit)
{
    ManagedWindow window;
    auto* child = Sized(new CControlUI, R"(float="true" pos="-10,-10,20,20" bkcolor="#FFFF0000")");
    auto* panel = With(new CVerticalLayoutUI, { child });
    panel->ApplyAttributeText(R"(float="true" pos="40,40,140,140")");
    auto* root = With(new CVerticalLayoutUI, { panel });
    window.Attach(root);
    // The panel starts at 40, so an offset of -10 puts the child at 30, partly outside its parent.
    // The checks below mean nothing unless it really sticks out.
    ASSERT_EQ(child->GetPos(), CUIRect(30, 30, 60, 60));

    EXPECT_EQ(HitAt(*root, 45, 45), child);
    EXPECT_EQ(HitAt(*root, 35, 35), root); // outside the panel: not the child
    TestSurface surface(600, 400);
    root->Paint(surface.dc(), CUIRect(0, 0, 600, 400));
    // Only the child has a colour. It spans 30 to 60, and the panel cuts it off at 40, so 20 by 20
    // pixels remain.
    EXPECT_EQ(surface.Painted(0, 0, 600, 400), 20 * 20);
    EXPECT_EQ(surface.At(40, 40), (testutil::Colour { 255, 0, 0 }));
}

TEST(Layout, flowing_children_are_clipped_to_the_child_area_floating_ones_to_the_container)
{
    auto* flowing = Sized(new CControlUI, R"(bkcolor="#FFFF0000" minwidth="300")"); // overflows the row
    auto* floating = Sized(new CControlUI, R"(float="true" pos="0,0,100,100" bkcolor="#FF0000FF")");
    CHorizontalLayoutUI row;
    row.SetAttribute("inset", "10,10,10,10");
    row.Add(flowing);
    row.Add(floating);
    Attach(row);
    // The row is 60 high while the floating child asks for 100. The surface is larger than both,
    // so any paint beyond the row would be counted.
    row.SetPos(CUIRect(0, 0, 100, 60), false);
    TestSurface surface(400, 200);
    row.Paint(surface.dc(), CUIRect(0, 0, 400, 200));
    // The floating child covers the whole container and paints over the flowing one.
    EXPECT_EQ(surface.Painted(0, 0, 400, 200), 100 * 60);
    EXPECT_EQ(surface.At(50, 30), (testutil::Colour { 0, 0, 255 }));

    // The same row without the floating child, because that one hides how far the flowing child
    // was painted.
    CHorizontalLayoutUI alone;
    alone.SetAttribute("inset", "10,10,10,10");
    alone.Add(Sized(new CControlUI, R"(bkcolor="#FFFF0000" minwidth="300")"));
    alone.SetPos(CUIRect(0, 0, 100, 60), false);
    TestSurface second(400, 200);
    alone.Paint(second.dc(), CUIRect(0, 0, 400, 200));
    // The inset of 10 on each side leaves 80 by 40 of the 100 by 60 row, although the child is at
    // least 300 wide.
    EXPECT_EQ(second.Painted(0, 0, 400, 200), 80 * 40);
    // Column 9 is the last one of the inset and column 10 the first one of the child area, so the
    // cut is exact to the pixel.
    EXPECT_EQ(second.At(9, 30), testutil::kWhite);
    EXPECT_EQ(second.At(10, 10), (testutil::Colour { 255, 0, 0 }));
}

TEST(Layout, a_floating_sibling_painted_first_leaves_the_ancestors_clip_in_force)
{
    // The row overflows its panel; inside the row a floating child is painted before the flowing
    // one, which must still be cut to the panel.
    auto* marker = Sized(new CControlUI, R"(float="true" pos="0,0,10,10" bkcolor="#FF0000FF")");
    auto* wide = Sized(new CControlUI, R"(bkcolor="#FFFF0000")");
    // The marker comes first in the list and is therefore painted first. Swapping the two would no
    // longer test whether its clip is undone properly.
    auto* row = With(new CHorizontalLayoutUI, { marker, wide });
    row->ApplyAttributeText(R"(minwidth="300" height="30")");
    auto* panel = With(new CVerticalLayoutUI, { row });
    panel->ApplyAttributeText(R"(float="true" pos="40,40,140,140")");
    CVerticalLayoutUI root;
    root.Add(panel);
    Attach(root);
    root.SetPos(CUIRect(0, 0, 600, 400), false);
    // The child has to run past the panel, to 340 instead of 140. Otherwise nothing would need
    // cutting and the checks below would pass for no reason.
    ASSERT_EQ(wide->GetPos(), CUIRect(40, 40, 340, 70));

    TestSurface surface(600, 400);
    root.Paint(surface.dc(), CUIRect(0, 0, 600, 400));
    EXPECT_EQ(surface.Painted(140, 0, 600, 400), 0);
    // 100 columns of the panel times 30 rows of the row. The marker lies inside this area and does
    // not change the count.
    EXPECT_EQ(surface.Painted(0, 0, 600, 400), 100 * 30);
    EXPECT_EQ(surface.At(139, 50), (testutil::Colour { 255, 0, 0 }));
}

TEST(Container, hit_tests_find_the_later_of_overlapping_floating_children)
{
    auto* below = Sized(new CControlUI, R"(float="true" pos="0,0,50,50")");
    auto* above = Sized(new CControlUI, R"(float="true" pos="25,25,75,75")");
    auto* root = With(new CContainerUI, { below, above });
    Attach(*root);
    root->SetPos(CUIRect(0, 0, 100, 100), false);
    // (30,30) is inside both children, and the later one wins. (10,10) lies only in the earlier
    // one.
    EXPECT_EQ(HitAt(*root, 30, 30), above);
    EXPECT_EQ(HitAt(*root, 10, 10), below);
    UIPoint point { 30, 30 };
    // With FindMeFirst the container answers for itself before its children are asked, even though
    // two of them contain the point.
    EXPECT_EQ(root->FindControl(&Identity, &point, FindHitTest | FindMeFirst), root);
    // A child without the mouse is passed over rather than blocking the search, so the one under
    // it is found at the same point.
    above->SetMouseEnabled(false);
    EXPECT_EQ(HitAt(*root, 30, 30), below);
    root->SetChildrenReceiveMouse(false);
    EXPECT_EQ(HitAt(*root, 30, 30), root);
    // The tree was never given to a window, so the test has to free it. The children belong to the
    // container.
    delete root;
}

TEST(Container, hiding_a_container_hides_its_descendants_without_touching_their_flags)
{
    ManagedWindow window;
    auto* leaf = Sized(new CControlUI, R"(height="10")");
    auto* hiddenLeaf = Sized(new CControlUI, R"(visible="false")");
    auto* inner = With(new CVerticalLayoutUI, { leaf, hiddenLeaf });
    auto* panel = With(new CVerticalLayoutUI, { inner });
    auto* root = With(new CVerticalLayoutUI, { panel });
    window.Attach(root);
    leaf->SetFocus();
    ASSERT_EQ(window.Manager().GetFocus(), leaf);

    // The leaf is two levels below the panel, yet it must lose both its visibility and the focus,
    // or keys would still go to a control nobody sees.
    panel->SetVisible(false);
    EXPECT_FALSE(inner->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
    EXPECT_EQ(window.Manager().GetFocus(), nullptr);
    // A control added to a hidden container starts hidden too.
    auto* late = new CControlUI;
    inner->Add(late);
    EXPECT_FALSE(late->IsVisible());

    // Only the panel is shown again. The others come back because the hidden state they inherited
    // was kept apart from their own flags, also for the one added in between.
    panel->SetVisible(true);
    EXPECT_TRUE(leaf->IsVisible());
    EXPECT_TRUE(late->IsVisible());
    EXPECT_FALSE(hiddenLeaf->IsVisible()); // its own flag still says hidden
}

namespace {

// Lives outside the control and is cleared by its OnDestroy delegate. That way a test can ask
// whether the control is gone without touching memory that may be freed. It has to outlive the
// control it watches.
struct Alive {
    bool alive = true;
    static bool Dead(Alive* self, void*)
    {
        self->alive = false;
        return true;
    }
};

} // namespace

TEST(Container, removed_children_are_deleted_later_with_a_manager_and_at_once_without)
{
    ManagedWindow window;
    auto* root = new CVerticalLayoutUI;
    auto* child = new CControlUI;
    child->SetName("late");
    root->Add(child);
    window.Attach(root);
    Alive withManager;
    child->OnDestroy += MakeDelegate(&withManager, &Alive::Dead);
    // Removal has two steps when there is a manager: the child leaves the list at once, but the
    // object itself stays alive until messages are pumped. Code that is still running inside the
    // child can therefore finish.
    EXPECT_TRUE(root->Remove(child));
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_TRUE(withManager.alive);
    window.Pump(); // the posted queue runs the deletion
    EXPECT_FALSE(withManager.alive);

    // Never attached, so there is no queue that could delete the child later and RemoveAt has to
    // do it before it returns.
    CVerticalLayoutUI detached;
    auto* orphan = new CControlUI;
    detached.Add(orphan);
    Alive withoutManager;
    orphan->OnDestroy += MakeDelegate(&withoutManager, &Alive::Dead);
    EXPECT_TRUE(detached.RemoveAt(0));
    EXPECT_FALSE(withoutManager.alive);
    EXPECT_FALSE(detached.Remove(orphan));
    EXPECT_FALSE(detached.RemoveAt(0));
}

TEST(Container, the_child_list_refuses_missing_controls_and_bad_indexes)
{
    CContainerUI container;
    auto* a = new CControlUI;
    auto* b = new CControlUI;
    EXPECT_FALSE(container.Add(nullptr));
    EXPECT_TRUE(container.Add(a));
    // Index 0 puts b in front, so the order is now b, a and the valid indexes are 0 and 1.
    EXPECT_TRUE(container.AddAt(b, 0));
    EXPECT_FALSE(container.AddAt(a, 5));
    EXPECT_EQ(container.GetChildAt(0), b);
    EXPECT_EQ(container.GetChildAt(2), nullptr);
    EXPECT_EQ(container.GetChildAt(-1), nullptr);
    EXPECT_EQ(container.IndexOfChild(a), 1);
    // Moves a child that is already in the list: the order becomes a, b and the count stays 2.
    EXPECT_TRUE(container.SetChildIndex(a, 0));
    EXPECT_EQ(container.GetChildAt(0), a);
    EXPECT_FALSE(container.SetChildIndex(a, 7)); // refused: the child stays in the list
    EXPECT_EQ(container.GetChildCount(), 2);
    // This control lives on the stack. The container deletes its children, so a control it does
    // not know must be refused and never taken in.
    CControlUI stranger;
    EXPECT_FALSE(container.SetChildIndex(&stranger, 0));
    EXPECT_EQ(container.IndexOfChild(&stranger), -1);
    // The result is compared as a pointer to the base that was asked for, because a base may sit
    // at a different address than the whole object.
    EXPECT_EQ(static_cast<IContainerUI*>(container.FindInterface("IContainer")), &container);
    EXPECT_EQ(container.FindInterface("Container"), &container);
    EXPECT_EQ(container.FindInterface("Control"), static_cast<CControlUI*>(&container));
}

TEST(Scrolling, a_container_without_children_hides_its_vertical_bar)
{
    CVerticalLayoutUI layout;
    layout.SetAttribute("vscrollbar", "true");
    // The attribute creates the bar, and the rest of the test needs one. Having a bar and showing
    // it are separate matters.
    ASSERT_NE(layout.GetVerticalScrollBar(), nullptr);
    layout.SetPos(CUIRect(0, 0, 100, 100), false);
    EXPECT_FALSE(layout.GetVerticalScrollBar()->IsVisible());
}

TEST(Scrolling, content_taller_than_the_layout_shows_the_bar_and_scrolls_the_children)
{
    ManagedWindow window;
    auto* root = new CVerticalLayoutUI;
    auto* list = new CVerticalLayoutUI;
    list->ApplyAttributeText(R"(float="true" pos="0,0,200,100" vscrollbar="true" name="list")");
    std::vector<CControlUI*> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(Sized(new CControlUI, R"(height="40")"));
        list->Add(rows.back());
    }
    root->Add(list);
    window.Attach(root);
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    // Six rows of 40 make 240, and the layout shows 100 of them, so 140 is the furthest it can
    // scroll.
    EXPECT_EQ(bar->GetScrollRange(), 240 - 100);
    EXPECT_EQ(bar->GetPos(), CUIRect(200 - 16, 0, 200, 100));
    // The visible bar takes 16 pixels from the width of the rows, 200 - 16 = 184.
    EXPECT_EQ(rows[0]->GetPos(), CUIRect(0, 0, 184, 40));

    // The log is emptied so that it holds only what the key press causes.
    window.ClearReceived();
    UIEvent key;
    key.type = EventKeyDown;
    key.key = VK_NEXT;
    list->DispatchEvent(key);
    EXPECT_EQ(list->GetScrollPos().cy, 100); // a page is the height, limited to the range
    EXPECT_EQ(rows[0]->GetPos().top, -100);
    // The scroll notification is only looked for after pumping, unlike the position, which has
    // changed as soon as the key is handled.
    window.Pump();
    EXPECT_EQ(window.Transcript(), std::vector<std::string> { "scroll:" });

    list->ScrollToTop();
    EXPECT_EQ(rows[0]->GetPos().top, 0);
    // Removing rows until everything fits hides the bar again.
    list->SetDefersDestroy(false);
    for (int i = 0; i < 4; ++i)
        list->RemoveAt(0);
    window.Pump();
    EXPECT_FALSE(bar->IsVisible());
    // Two rows of 40 fit into 100. Without the bar they get the full width of 200 back, and the
    // fifth row has moved to the top.
    EXPECT_EQ(rows[4]->GetPos(), CUIRect(0, 0, 200, 40));
}

TEST(Separator, dragging_the_band_resizes_the_layout_in_its_parent)
{
    for (const bool immediate : { true, false }) {
        // Each mode gets its own window, since the drag leaves the layout with another height.
        // Both modes must end with the same result.
        ManagedWindow window;
        auto* top = new CVerticalLayoutUI;
        top->ApplyAttributeText(R"(height="100" sepheight="4" minheight="30")");
        top->SetSeparatorImmediate(immediate);
        auto* rest = new CControlUI;
        auto* root = With(new CVerticalLayoutUI, { top, rest });
        window.Attach(root);
        ASSERT_EQ(top->GetPos(), CUIRect(0, 0, 600, 100));
        EXPECT_EQ(top->BehaviourFlags() & BehaviourSetCursor, BehaviourSetCursor);

        // The band is the last 4 rows of the layout, 96 to 99, so a press at 98 grabs it.
        window.SendMouse(WM_LBUTTONDOWN, 300, 98, MK_LBUTTON);
        EXPECT_TRUE(top->IsDragging());
        window.SendMouse(WM_MOUSEMOVE, 300, 130, MK_LBUTTON);
        // From 98 to 20 is a move of -78, which would leave a height of 22. The minheight of 30
        // stops it there.
        window.SendMouse(WM_MOUSEMOVE, 300, 20, MK_LBUTTON); // below the minimum: stops at 30
        window.SendMouse(WM_LBUTTONUP, 300, 20);
        window.Pump();
        EXPECT_FALSE(top->IsDragging());
        EXPECT_EQ(top->GetFixedHeight(), 30) << immediate;
        // The neighbour follows the new edge and takes everything from 30 down to 400.
        EXPECT_EQ(rest->GetPos(), CUIRect(0, 30, 600, 400)) << immediate;
    }
}

TEST(Separator, a_preview_drag_paints_a_dark_band_over_the_window)
{
    ManagedWindow window;
    auto* top = new CVerticalLayoutUI;
    top->ApplyAttributeText(R"(height="100" sepheight="4")");
    auto* root = With(new CVerticalLayoutUI, { top, new CControlUI });
    window.Attach(root);
    window.SendMouse(WM_LBUTTONDOWN, 300, 98, MK_LBUTTON);
    // The pointer moves by 52. This layout was not switched to immediate, so only the band shows
    // the new place for now.
    window.SendMouse(WM_MOUSEMOVE, 300, 150, MK_LBUTTON);
    TestSurface surface(600, 400);
    // The overlay is painted on its own, so the surface holds nothing but the band and its pixels
    // can be counted.
    top->PaintOverlay(surface.dc(), CUIRect(0, 0, 600, 400));
    // The band follows the pointer; the layout itself waits for the release.
    EXPECT_EQ(surface.Painted(0, 0, 600, 400), 600 * 4);
    EXPECT_LT(surface.At(300, 150)[0], 128);
    EXPECT_EQ(top->GetPos(), CUIRect(0, 0, 600, 100));
    window.SendMouse(WM_LBUTTONUP, 300, 150);
    window.Pump();
    // The release applies the whole move at once: 100 + 52 = 152.
    EXPECT_EQ(top->GetPos(), CUIRect(0, 0, 600, 152));
}

namespace {

// Notes each event before passing it on, so the list is in order of arrival. Calling the base is
// essential: it does the forwarding from child to parent that the test observes.
class RecordingLayout : public CVerticalLayoutUI {
public:
    void HandleEvent(UIEvent& event) override
    {
        handled.push_back(event.type);
        CVerticalLayoutUI::HandleEvent(event);
    }
    std::vector<uint32_t> handled;
};

} // namespace

TEST(Container, a_mouseless_container_hands_mouse_events_to_its_parent_and_keeps_the_others)
{
    RecordingLayout parent;
    auto* inner = new RecordingLayout;
    inner->SetAttribute("mouse", "false");
    parent.Add(inner);
    // Sets the parent pointers. Without them the inner layout would have nobody to hand its events
    // to.
    Attach(parent);
    for (const uint32_t type : { uint32_t(EventButtonDown), uint32_t(EventScrollWheel), uint32_t(EventKeyDown) }) {
        UIEvent event;
        event.type = type;
        // HandleEvent is called directly, so no hit test or focus decides who gets the event and
        // only the container's own choice counts.
        inner->HandleEvent(event);
    }
    // The key travels up too, but only after the container has looked at it itself.
    EXPECT_EQ(parent.handled, (std::vector<uint32_t> { EventButtonDown, EventScrollWheel, EventKeyDown }));
    UIEvent focus;
    focus.type = EventSetFocus;
    inner->HandleEvent(focus);
    EXPECT_TRUE(inner->IsFocused());
    EXPECT_EQ(parent.handled.size(), 3u); // focus events stop at the container
}

TEST(Scrolling, the_wheel_scrolls_by_a_line_of_the_default_font)
{
    ManagedWindow window;
    auto* list = new CVerticalLayoutUI;
    list->SetAttribute("vscrollbar", "true");
    auto* row = Sized(new CControlUI, R"(height="1000")");
    list->Add(row);
    // The list is the root here, so it fills the whole 600 by 400 window and its row of 1000 is
    // too tall for it.
    window.Attach(list);
    ASSERT_TRUE(list->GetVerticalScrollBar()->IsVisible());
    // One notch moves by the height of the default font plus 8, so the step depends on the font
    // and is worked out instead of being written as a number.
    const int line = window.Manager().GetDefaultFontInfo()->metrics.tmHeight + 8;
    UIEvent wheel;
    wheel.type = EventScrollWheel;
    wheel.wParam = 1; // toward the user
    list->DispatchEvent(wheel);
    EXPECT_EQ(row->GetPos().top, -line);
    // The first of the two turns back already reaches 0. The second one would go above the top and
    // has to be stopped.
    wheel.wParam = 0;
    list->DispatchEvent(wheel);
    list->DispatchEvent(wheel);
    EXPECT_EQ(row->GetPos().top, 0); // never above the top
    // The width loses the 16 of the bar. The height is what is visible plus what can be scrolled,
    // 400 + 600 = 1000, the full height of the row.
    EXPECT_EQ(list->GetContentRect(), CUIRect(0, 0, 600 - 16, 400 + list->GetScrollRange().cy));
}
