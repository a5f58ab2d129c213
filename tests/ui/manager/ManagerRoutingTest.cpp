// The manager's message routing on a real window under Wine: real messages are sent or posted to
// the window and pumped through the managers, as the program's loop does.
#include "tests/ui/manager/ManagerProbes.h"

#include "ui/controls/CButtonUI.h"
#include "ui/manager/IMessageFilterUI.h"
#include "ui/manager/ITranslateAccelerator.h"

#include <gtest/gtest.h>

using namespace SkinUI;
using namespace managertest;

namespace {

// Holds Shift down for this thread's key state while it lives.
class ShiftDown {
public:
    // Saves the thread's whole key table and changes only the Shift entry in a copy. This is the
    // table GetKeyState reads, so it works for messages handled on this same thread while the
    // object lives.
    ShiftDown()
    {
        ::GetKeyboardState(m_saved);
        BYTE state[256];
        ::memcpy(state, m_saved, sizeof state);
        // The high bit of a key's byte means that the key is down.
        state[VK_SHIFT] = 0x80;
        ::SetKeyboardState(state);
    }
    // Puts back all 256 entries, also when a failed assertion leaves the scope early.
    ~ShiftDown() { ::SetKeyboardState(m_saved); }

private:
    BYTE m_saved[256];
};

} // namespace

TEST(ManagerMouse, press_and_release_inside_a_button_clicks_it_and_a_release_outside_does_not)
{
    struct Case {
        POINT release;
        int clicks;
    };
    const Case cases[] = {
        { { 30, 20 }, 1 },  // still inside
        { { 150, 100 }, 0 }, // inside the window, outside the button
        { { -40, -30 }, 0 }, // outside the window: the capture still brings the release here
    };
    // Each case gets its own window, button and receiver, so capture, focus and click counts start
    // from nothing.
    for (const Case& c : cases) {
        TestWindow test;
        Transcript log;
        Receiver receiver(&log);
        auto* button = new CButtonUI;
        button->SetName("ok");
        button->SetAttribute("float", "true");
        // The button spans 10 to 60 across and 10 to 40 down: the release at 30,20 falls inside
        // and the one at 150,100 outside.
        button->SetAttribute("pos", "10,10,60,40");
        test.Attach({ button });
        test.manager.AddNotifyReceiver(&receiver);

        // One press does four things: it records the pressed control, moves the focus, sets the
        // manager's capture flag and takes the platform's capture.
        test.Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
        EXPECT_EQ(test.manager.GetClick(), button);
        EXPECT_EQ(test.manager.GetFocus(), button);
        EXPECT_TRUE(test.manager.IsCaptured());
        EXPECT_EQ(::GetCapture(), test.window);

        // The message goes straight to the window, as the capture would deliver it. The point
        // -40,-30 travels as two signed 16-bit halves.
        test.Mouse(WM_LBUTTONUP, c.release.x, c.release.y);
        EXPECT_EQ(receiver.Count("click"), c.clicks) << c.release.x;
        // Capture and pressed control are dropped on every release, whether it clicked or not;
        // otherwise the next move would still go to the old button.
        EXPECT_FALSE(test.manager.IsCaptured());
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_EQ(test.manager.GetClick(), nullptr);
    }
}

TEST(ManagerMouse, events_carry_the_point_and_the_button_up_goes_to_the_pressed_control)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a"))->At("10,10,60,40");
    auto* b = (new Probe(nullptr, "b"))->At("100,10,150,40");
    test.Attach({ a, b });

    test.Mouse(WM_LBUTTONDOWN, 20, 25, MK_LBUTTON);
    ASSERT_NE(a->Last(EventButtonDown), nullptr);
    // Events carry window coordinates, not ones relative to the control: 20 stays 20 although the
    // control starts at 10.
    EXPECT_EQ(a->Last(EventButtonDown)->mousePoint.x, 20);
    EXPECT_EQ(a->Last(EventButtonDown)->mousePoint.y, 25);
    EXPECT_EQ(a->Last(EventButtonDown)->keyState, MK_LBUTTON);
    // While pressed, moves go to the pressed control even over another one, and hot stays put.
    test.Mouse(WM_MOUSEMOVE, 120, 20, MK_LBUTTON);
    // The point 120,20 lies inside b, so only the press on a keeps the move away from it.
    EXPECT_EQ(b->Count(EventMouseMove), 0);
    EXPECT_EQ(a->Last(EventMouseMove)->mousePoint.x, 120);
    test.Mouse(WM_LBUTTONUP, 120, 20);
    EXPECT_EQ(a->Count(EventButtonUp), 1);
    EXPECT_EQ(b->Count(EventButtonUp), 0);
    // The release updates the remembered pointer position even though the event goes to a control
    // elsewhere.
    EXPECT_EQ(test.manager.GetMousePos().x, 120);
}

TEST(ManagerMouse, hot_control_follows_the_pointer_and_gets_leave_when_the_mouse_leaves_the_window)
{
    TestWindow test;
    Transcript log;
    auto* a = (new Probe(&log, "a"))->At("10,10,60,40");
    auto* b = (new Probe(&log, "b"))->At("100,10,150,40");
    test.Attach({ a, b });
    // The real pointer far away from the window, so the leave report is not taken back.
    ::SetCursorPos(900, 900);

    test.Mouse(WM_MOUSEMOVE, 20, 20);
    test.Mouse(WM_MOUSEMOVE, 120, 20);
    EXPECT_EQ(test.manager.GetHot(), b);
    // The leave message carries no point; the manager knows by its hot control whom to tell.
    test.Send(WM_MOUSELEAVE);
    EXPECT_EQ(test.manager.GetHot(), nullptr);
    // On the way from a to b, the old control is left before the new one is entered, and the move
    // itself comes last. Both probes write to one transcript, so the order across controls is
    // checked as well.
    const Transcript expected { "a:enter", "a:move", "a:leave", "b:enter", "b:move", "b:leave" };
    EXPECT_EQ(log, expected);
}

TEST(ManagerMouse, wheel_event_carries_point_zero_and_the_direction_then_hover_follows)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a"))->At("10,10,60,40");
    test.Attach({ a });
    // Wheel messages carry screen coordinates, unlike button and move messages, so the point is
    // converted before it is sent.
    POINT screen { 20, 20 };
    ::ClientToScreen(test.window, &screen);
    struct Case {
        short delta;
        uint32_t towardUser;
    };
    // A negative delta means the wheel turned toward the user: -120 must give 1 and 120 must give
    // 0.
    for (const Case& c : { Case { -120, 1 }, Case { 120, 0 } }) {
        // The delta is a signed value in the upper half of the WPARAM. The cast to WORD keeps its
        // bits, so that -120 does not spill over.
        test.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), MAKELPARAM(screen.x, screen.y));
        // The pointer leads into the probe's event list, which may move when another event is
        // added, so it is fetched again after each message.
        const UIEvent* wheel = a->Last(EventScrollWheel);
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->mousePoint.x, 0);
        EXPECT_EQ(wheel->mousePoint.y, 0);
        EXPECT_EQ(wheel->wParam, c.towardUser);
    }
    // The manager has turned the screen point back into window coordinates, although the wheel
    // event itself reports zero.
    EXPECT_EQ(test.manager.GetMousePos().x, 20);
    EXPECT_EQ(test.manager.GetHot(), a); // the mouse-move the wheel sends afterwards
}

TEST(ManagerMouse, messages_before_a_root_or_a_window_are_not_handled)
{
    // This manager was never given a window, so even a paint message is passed over.
    CUIManager detached;
    LRESULT result = 0;
    EXPECT_FALSE(detached.HandleWindowMessage(WM_PAINT, 0, 0, result));
    TestWindow test;
    // Here there is a window but no root, so a press finds no control and must leave no pressed
    // one behind.
    EXPECT_FALSE(test.manager.HandleWindowMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5), result));
    EXPECT_EQ(test.manager.GetClick(), nullptr);
    // The answer 1 tells the platform that the background is done, so it does not erase before a
    // paint. It holds without a root too.
    EXPECT_EQ(test.Send(WM_ERASEBKGND), 1);
}

TEST(ManagerFocus, tab_and_shift_tab_walk_the_tab_stops_and_wrap)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a", BehaviourTabStop))->At("0,0,20,20");
    auto* plain = (new Probe(nullptr, "plain"))->At("0,30,20,50");
    auto* b = (new Probe(nullptr, "b", BehaviourTabStop))->At("0,60,20,80");
    auto* c = (new Probe(nullptr, "c", BehaviourTabStop))->At("0,90,20,110");
    test.Attach({ a, plain, b, c });
    test.manager.SetFocus(nullptr, CUIManager::FocusWindow::No); // the first paint focused a

    // The key is posted and not sent because Tab is taken on the way from the queue to the window;
    // a sent message would skip that step.
    auto tab = [&test] {
        ::PostMessageA(test.window, WM_KEYDOWN, VK_TAB, 0);
        test.Pump();
        return test.manager.GetFocus();
    };
    EXPECT_EQ(tab(), a); // no focus: the first tab stop
    EXPECT_EQ(tab(), b); // the plain control is no tab stop
    EXPECT_EQ(tab(), c);
    EXPECT_EQ(tab(), a); // wrapped
    {
        // Shift has to be down while the queue runs, not just when the key is posted, so the
        // object spans both calls.
        ShiftDown shift;
        EXPECT_EQ(tab(), c); // from the first back to the last
        EXPECT_EQ(tab(), b);
    }
}

TEST(ManagerFocus, first_paint_focuses_the_first_tab_stop)
{
    TestWindow test;
    auto* plain = (new Probe(nullptr, "plain"))->At("0,0,20,20");
    auto* a = (new Probe(nullptr, "a", BehaviourTabStop))->At("0,30,20,50");
    // Attach ends with a paint, so the focus is already placed when it returns. The plain control
    // comes first in the tree but is passed over because it has no tab-stop flag.
    test.Attach({ plain, a });
    EXPECT_EQ(test.manager.GetFocus(), a);
}

TEST(ManagerFocus, focus_change_sends_killfocus_before_setfocus_with_events_and_notifications)
{
    TestWindow test;
    Transcript log;
    Receiver receiver(&log);
    auto* a = (new Probe(&log, "a"))->At("0,0,20,20");
    auto* b = (new Probe(&log, "b"))->At("0,30,20,50");
    auto* hidden = (new Probe(&log, "hidden"))->At("0,60,20,80");
    // Hidden before it is attached, so the last step below asks for the focus on a control that
    // cannot take it.
    hidden->SetVisible(false);
    test.Attach({ a, b, hidden });
    test.manager.AddNotifyReceiver(&receiver);

    // Only sets the starting point. None of these probes is a tab stop, so the first paint gave
    // the focus to nobody; the log is cleared to leave just the change from a to b.
    test.manager.SetFocus(a, CUIManager::FocusWindow::No);
    log.clear();
    test.manager.SetFocus(b, CUIManager::FocusWindow::No);
    // The loser is finished before the winner starts, and for each the control's own event comes
    // before the notification to receivers. The suffix "-event" tells the two apart in the
    // transcript.
    const Transcript expected { "a:killfocus-event", "a:killfocus", "b:setfocus-event", "b:setfocus" };
    EXPECT_EQ(log, expected);
    // The kill-focus event names the control that gains the focus, so the loser can see where it
    // goes.
    EXPECT_EQ(a->Last(EventKillFocus)->sender, b);
    EXPECT_TRUE(b->IsFocused());
    EXPECT_FALSE(a->IsFocused());

    // The same control again changes nothing; a hidden one only takes the focus away.
    log.clear();
    test.manager.SetFocus(b, CUIManager::FocusWindow::No);
    EXPECT_TRUE(log.empty());
    // Control b loses the focus with its usual event and notification, but nothing is sent to the
    // hidden control and nobody holds the focus afterwards.
    test.manager.SetFocus(hidden, CUIManager::FocusWindow::No);
    EXPECT_EQ(test.manager.GetFocus(), nullptr);
    const Transcript away { "b:killfocus-event", "b:killfocus" };
    EXPECT_EQ(log, away);
}

TEST(ManagerFocus, set_focus_later_focuses_the_control_at_the_next_paint)
{
    TestWindow test;
    Transcript log;
    Receiver receiver(&log);
    auto* a = (new Probe(&log, "a", BehaviourTabStop))->At("0,0,20,20");
    auto* b = (new Probe(&log, "b", BehaviourTabStop))->At("0,30,20,50");
    test.Attach({ a, b });
    test.manager.AddNotifyReceiver(&receiver);
    ASSERT_EQ(test.manager.GetFocus(), a);

    log.clear();
    test.manager.SetFocusLater(b);
    // Until the paint, the tab stop before b (a) holds the focus without its events.
    EXPECT_EQ(test.manager.GetFocus(), a);
    // Only a's loss is reported so far. It keeps the place just before b, from where the next
    // paint moves on.
    const Transcript before { "a:killfocus-event", "a:killfocus" };
    EXPECT_EQ(log, before);
    // UpdateWindow paints only when part of the window is invalid, so this step also depends on
    // SetFocusLater having asked for a repaint.
    test.Paint();
    EXPECT_EQ(test.manager.GetFocus(), b);
    EXPECT_EQ(log.back(), "b:setfocus");
}

TEST(ManagerKeys, shortcut_of_a_label_focuses_and_activates_the_control_visited_after_it)
{
    TestWindow test;
    // The search visits the topmost (last) child first: the label comes before the field.
    auto* other = (new Probe(nullptr, "other"))->At("0,60,20,80");
    other->SetShortcut('X');
    auto* field = (new Probe(nullptr, "field"))->At("0,30,20,50");
    // The class name is what makes the search treat this probe as a label; it is otherwise the
    // same kind of control as the field.
    auto* label = (new Probe(nullptr, "label", 0, "LabelUI"))->At("0,0,20,20");
    label->SetShortcut('n');
    test.Attach({ other, field, label });

    // The label holds 'n' and the key is 'N', so letter case does not matter. The search meets the
    // label first, remembers the match and gives it to the next control visited, the field.
    EXPECT_TRUE(test.manager.PreHandleMessage(WM_SYSCHAR, 'N', 0));
    EXPECT_EQ(test.manager.GetFocus(), field);
    EXPECT_EQ(field->activations, 1);
    EXPECT_EQ(label->activations, 0);
    // This shortcut belongs to a control that is no label, so it focuses its own control directly.
    EXPECT_TRUE(test.manager.PreHandleMessage(WM_SYSCHAR, 'x', 0));
    EXPECT_EQ(test.manager.GetFocus(), other);
    // No control has this shortcut; the false answer lets the message go on to its normal
    // handling.
    EXPECT_FALSE(test.manager.PreHandleMessage(WM_SYSCHAR, 'q', 0));
}

TEST(ManagerKeys, key_down_goes_to_the_focus_and_key_up_to_the_control_that_got_the_key_down)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a"))->At("0,0,20,20");
    auto* b = (new Probe(nullptr, "b"))->At("0,30,20,50");
    test.Attach({ a, b });
    test.manager.SetFocus(a, CUIManager::FocusWindow::No);
    test.Send(WM_KEYDOWN, 'A');
    // Sent by hand, since a key message that is sent does not pass the translation that would
    // produce a character.
    test.Send(WM_CHAR, 'a');
    // The focus moves while the key is still down. The release must go to a all the same, or a
    // would see a key that never comes up and b a release without a press.
    test.manager.SetFocus(b, CUIManager::FocusWindow::No);
    test.Send(WM_KEYUP, 'A');
    EXPECT_EQ(a->Last(EventKeyDown)->key, 'A');
    EXPECT_EQ(a->Last(EventChar)->key, 'a');
    EXPECT_EQ(a->Count(EventKeyUp), 1);
    EXPECT_EQ(b->Count(EventKeyUp), 0);
}

TEST(ManagerTimers, a_running_timer_is_not_started_twice_and_a_killed_one_restarts_on_its_native_id)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a"))->At("0,0,20,20");
    test.Attach({ a });
    // The first timer of a manager runs on native id (0x1000 + 1) modulo 255.
    constexpr UINT kFirstNativeId = 17;

    EXPECT_TRUE(test.manager.SetTimer(a, 7, 5));
    // A control's own timer id can run only once at a time; the second start is refused and leaves
    // the first running.
    EXPECT_FALSE(test.manager.SetTimer(a, 7, 5));
    EXPECT_TRUE(test.manager.KillTimer(a, 7));
    EXPECT_FALSE(test.manager.KillTimer(a, 7));
    // Asks the platform itself: a failing KillTimer shows that the native timer is gone and not
    // just the manager's record of it.
    EXPECT_FALSE(::KillTimer(test.window, kFirstNativeId)); // stopped by KillTimer
    EXPECT_TRUE(test.manager.SetTimer(a, 7, 5));
    EXPECT_TRUE(test.manager.SetTimer(a, 8, 5)); // a second id gets the next native id
    // Stops the second timer, native id 18, behind the manager's back, so that only the control's
    // timer 7 is left to fire below.
    EXPECT_TRUE(::KillTimer(test.window, kFirstNativeId + 1));

    // The running one fires as the control's own id.
    const DWORD until = ::GetTickCount() + 2000;
    // Waits at most two seconds in steps of up to 20 ms, pumping after each, so a slow machine
    // gets time and a lost timer cannot hang the test.
    while (a->Count(EventTimer) == 0 && ::GetTickCount() < until) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        test.Pump();
    }
    ASSERT_GE(a->Count(EventTimer), 1);
    // The control sees the id it chose, 7, and not the native id 17 that the window's message
    // carries.
    EXPECT_EQ(a->Last(EventTimer)->wParam, 7u);
    EXPECT_TRUE(::KillTimer(test.window, kFirstNativeId)); // it ran on the same native id again
}

TEST(ManagerTimers, a_new_timer_never_takes_over_a_native_id_still_held)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a"))->At("0,0,20,20");
    auto* b = (new Probe(nullptr, "b"))->At("20,0,40,20");
    test.Attach({ a, b });
    constexpr uint32_t kLong = 600000; // none of them fires during the test
    // a holds the first native id (17), b the second, a all the other 253.
    ASSERT_TRUE(test.manager.SetTimer(a, 1000, kLong));
    ASSERT_TRUE(test.manager.SetTimer(b, 2000, kLong));
    // Together with the two above this makes 255 timers, as many as there are different values
    // modulo 255, so each native id is taken.
    for (uint32_t id = 0; id < 253; ++id)
        ASSERT_TRUE(test.manager.SetTimer(a, id, kLong)) << id;
    // With nothing free the start fails. Reusing an id would silently replace the platform timer
    // of another control.
    EXPECT_FALSE(test.manager.SetTimer(a, 3000, kLong)); // every native id is held

    test.manager.KillTimers(b); // gives native id 18 back
    // Just one id is free now, so the search has to go past all the held ones to find it.
    ASSERT_TRUE(test.manager.SetTimer(a, 3000, kLong));
    // The timers run for ten minutes, so the tick is sent by hand. Id 18 belonged to b's timer
    // 2000 before and must now reach a as 3000.
    test.Send(WM_TIMER, 18);
    ASSERT_NE(a->Last(EventTimer), nullptr);
    EXPECT_EQ(a->Last(EventTimer)->wParam, 3000u);
    // The oldest timer still answers on its first id, so the long search disturbed none of the
    // held ones.
    test.Send(WM_TIMER, 17);
    EXPECT_EQ(a->Last(EventTimer)->wParam, 1000u);
    EXPECT_EQ(b->Count(EventTimer), 0);
    test.manager.KillTimers(a);
}

TEST(ManagerTimers, forgetting_a_control_stops_its_timers)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a"))->At("0,0,20,20");
    test.Attach({ a });
    ASSERT_TRUE(test.manager.SetTimer(a, 1, 5));
    // The control is still in the tree here; only the manager's references to it are dropped. Both
    // the native timer and the record must go, or a later tick would reach a control that may no
    // longer exist.
    test.manager.ForgetControl(a);
    EXPECT_FALSE(::KillTimer(test.window, 17));
    EXPECT_FALSE(test.manager.KillTimer(a, 1));
}

TEST(ManagerNotifications, synchronous_ones_reach_the_sender_delegates_then_every_receiver)
{
    TestWindow test;
    Transcript log;
    Receiver first(&log);
    Receiver second(&log);
    auto* a = (new Probe(nullptr, "a"))->At("0,0,20,20");
    test.Attach({ a });
    test.manager.AddNotifyReceiver(&first);
    test.manager.AddNotifyReceiver(&second);
    struct Stopper {
        Transcript* log;
        // The delegate hands over its target object as the first argument, which is how a static
        // function reaches the transcript.
        static bool Handle(Stopper* self, void*)
        {
            self->log->push_back("delegate");
            return false; // receivers are called all the same
        }
    } stopper { &log };
    a->OnNotify += MakeDelegate(&stopper, &Stopper::Handle);
    // Notifications carry the manager's current pointer position, so a known point is set before
    // sending.
    test.manager.SetMousePos(POINT { 5, 6 });

    test.manager.SendNotification(a, "custom", 3, 4);
    // The same line appears twice because both receivers write to one transcript, and the sender's
    // delegate comes before either.
    const Transcript expected { "delegate", "a:custom", "a:custom" };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(first.got.back().wParam, 3u);
    EXPECT_EQ(first.got.back().mousePoint.y, 6);
    EXPECT_TRUE(test.manager.RemoveNotifyReceiver(&first));
    // The receiver is no longer in the list, and the answer says so instead of pretending to
    // remove it again.
    EXPECT_FALSE(test.manager.RemoveNotifyReceiver(&first));
}

TEST(ManagerNotifications, posted_ones_are_merged_without_repeats_and_survive_their_sender)
{
    TestWindow test;
    Receiver receiver;
    auto* a = (new Probe(nullptr, "a"))->At("0,0,20,20");
    auto* b = (new Probe(nullptr, "b"))->At("0,30,20,50");
    auto* root = test.Attach({ a, b });
    test.manager.AddNotifyReceiver(&receiver);
    receiver.got.clear();

    UINotifyMsg message;
    message.type = "scroll";
    message.sender = a;
    message.wParam = 1;
    // Type and sender decide what counts as a repeat. The second posting, with other parameters,
    // updates the waiting notification: one "scroll" arrives with 2 and 9, and the 1 is never
    // seen.
    test.manager.SendNotification(message, CUIManager::Delivery::Posted, CUIManager::Repeats::Merged);
    message.wParam = 2;
    message.lParam = 9;
    test.manager.SendNotification(message, CUIManager::Delivery::Posted, CUIManager::Repeats::Merged);
    test.manager.SendNotification(b, "gone", 0, 0, CUIManager::Delivery::Posted);
    EXPECT_TRUE(receiver.got.empty()); // nothing before the queue runs
    // Makes Remove delete the child immediately instead of through the queue, which is what leaves
    // the posted notification without its sender.
    root->SetDefersDestroy(false);
    root->Remove(b); // deleted at once, while a notification about it waits in the queue
    test.Pump();

    // An assertion and not an expectation, because the lines below index both entries.
    ASSERT_EQ(receiver.got.size(), 2u);
    EXPECT_EQ(receiver.got[0].type, "scroll");
    EXPECT_EQ(receiver.got[0].sender, a);
    EXPECT_EQ(receiver.got[0].wParam, 2u);
    EXPECT_EQ(receiver.got[0].lParam, 9u);
    EXPECT_EQ(receiver.got[1].type, "gone");
    // The notification still arrives, but with a null sender in place of a freed pointer, so
    // receivers of posted notifications have to allow for null.
    EXPECT_EQ(receiver.got[1].sender, nullptr);
}

TEST(ManagerTree, names_are_found_deleted_controls_forgotten_and_later_deletions_wait_for_the_queue)
{
    TestWindow test;
    bool destroyed = false;
    auto* a = (new Probe(nullptr, "a"))->At("0,0,20,20");
    auto* twin = (new Probe(nullptr, "a"))->At("0,30,20,50");
    auto* later = (new Probe(nullptr, "later"))->At("0,60,20,80");
    struct Flag {
        static bool Set(bool* flag, void*)
        {
            *flag = true;
            return true;
        }
    };
    // The delegate's target is a local flag and not the control, so it can still be read after the
    // control is deleted.
    later->OnDestroy += MakeDelegate(&destroyed, &Flag::Set);
    auto* root = test.Attach({ a, twin, later });

    EXPECT_EQ(test.manager.FindControl("a"), twin); // the one visited last wins
    EXPECT_EQ(test.manager.FindControl("root"), root);
    // The point 5,35 lies inside the twin, which covers 30 to 50 down.
    EXPECT_EQ(test.manager.FindControlAt(POINT { 5, 35 }), twin);
    EXPECT_EQ(test.manager.FindControlAt(POINT { 20, 5 }), root); // the right edge is outside a

    root->SetDefersDestroy(true);
    // With deferred deletion the control only waits for the queue, so it is neither destroyed nor
    // forgotten until the pump below.
    root->Remove(later);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(test.manager.FindControl("later"), later);
    test.Pump();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(test.manager.FindControl("later"), nullptr);
}

TEST(ManagerMessages, filters_take_messages_first_and_reflection_reaches_the_child)
{
    TestWindow test;
    test.Attach({});
    struct Swallow : IMessageFilterUI {
        LRESULT FilterMessage(UINT message, WPARAM, LPARAM, bool& handled) override
        {
            // The return value counts only when this flag is set, so 42 is ignored for all other
            // messages.
            handled = message == WM_LBUTTONDOWN;
            return 42;
        }
    } swallow;
    test.manager.AddFilter(&swallow);
    LRESULT result = 0;
    EXPECT_TRUE(test.manager.HandleWindowMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(7, 8), result));
    EXPECT_EQ(result, 42);
    // The position is recorded even though the filter takes the message, while the press itself
    // never reaches a control.
    EXPECT_EQ(test.manager.GetMousePos().x, 7);
    EXPECT_EQ(test.manager.GetClick(), nullptr);
    EXPECT_TRUE(test.manager.RemoveFilter(&swallow));

    // A command from a child window comes back to it as the reflected command.
    static UINT seen = 0;
    HWND child = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, test.window, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    // Puts in a window procedure that notes each message and answers 5. The plus sign turns the
    // lambda into a plain function pointer; such a lambda cannot capture, which is why the
    // variable it writes to is static.
    auto previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
        child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
            seen = message;
            return 5;
        })));
    // The child's handle in the LPARAM marks this as a command from a control. The child's answer
    // must come back as the window's own result.
    EXPECT_EQ(test.Send(WM_COMMAND, 1, reinterpret_cast<LPARAM>(child)), 5);
    // The reflected number is WM_COMMAND, 0x0111, plus 0x2000, so the child can tell it from a
    // command sent to itself.
    EXPECT_EQ(seen, 0x2111u);
    ::SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    ::DestroyWindow(child);
}

TEST(ManagerMessages, hover_over_a_control_with_a_tooltip_shows_a_tooltip_window)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a"))->At("10,10,60,40");
    a->SetToolTip("hint");
    test.Attach({ a });
    test.Mouse(WM_MOUSEMOVE, 20, 20);
    // The hover message is sent by hand and does not wait for the platform's hover time.
    EXPECT_EQ(test.Send(WM_MOUSEHOVER, 0, MAKELPARAM(20, 20)), 0); // handled, answer 0
    EXPECT_EQ(a->Count(EventMouseHover), 1);
    // The tooltip is a pop-up of the tooltip class owned by the window.
    struct Search {
        HWND owner;
        HWND found = nullptr;
    } search { test.window };
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char name[64] = {};
            ::GetClassNameA(window, name, sizeof name);
            // Checking the owner keeps out tooltips that belong to other windows of this thread.
            // Hidden windows are listed too, so the test shows that the tooltip window exists, not
            // that it is on the screen.
            if (::lstrcmpiA(name, "tooltips_class32") == 0 && ::GetWindow(window, GW_OWNER) == s->owner)
                s->found = window;
            // TRUE keeps the enumeration going through the remaining windows.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    EXPECT_NE(search.found, nullptr);
}

TEST(ManagerMouse, right_press_double_click_and_context_menu_reach_the_control_under_the_pointer)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a"))->At("10,10,60,40");
    test.Attach({ a });

    test.Mouse(WM_RBUTTONDOWN, 20, 20, MK_RBUTTON);
    EXPECT_EQ(a->Count(EventRightButtonDown), 1);
    // A right press records the pressed control and moves the focus like a left one, but leaves
    // the capture alone.
    EXPECT_EQ(test.manager.GetClick(), a);
    EXPECT_EQ(test.manager.GetFocus(), a);
    EXPECT_FALSE(test.manager.IsCaptured()); // a right press does not capture
    POINT screen { 30, 25 };
    ::ClientToScreen(test.window, &screen);
    // Like the wheel, this message carries screen coordinates; the event below must show the
    // window point 30,25 again.
    test.Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(test.window), MAKELPARAM(screen.x, screen.y));
    ASSERT_EQ(a->Count(EventContextMenu), 1);
    EXPECT_EQ(a->Last(EventContextMenu)->mousePoint.x, 30);
    EXPECT_EQ(a->Last(EventContextMenu)->wParam, 0u);
    // The context menu ends the right press, so no pressed control is left although no button
    // release was sent.
    EXPECT_EQ(test.manager.GetClick(), nullptr);

    // A double-click captures as a normal press does, and the following release has to undo it.
    test.Mouse(WM_LBUTTONDBLCLK, 20, 20, MK_LBUTTON);
    ASSERT_EQ(a->Count(EventDoubleClick), 1);
    EXPECT_EQ(a->Last(EventDoubleClick)->lParam, 0u);
    EXPECT_TRUE(test.manager.IsCaptured());
    test.Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_FALSE(test.manager.IsCaptured());
}

TEST(ManagerMouse, set_cursor_goes_only_to_a_control_that_asks_for_it)
{
    TestWindow test;
    // The two controls split the window at x 100, so the cursor points 50 and 150 each hit one of
    // them.
    auto* asks = (new Probe(nullptr, "asks", BehaviourSetCursor))->At("0,0,100,150");
    auto* plain = (new Probe(nullptr, "plain"))->At("100,0,200,150");
    test.Attach({ asks, plain });
    struct Case {
        POINT cursor;
        LRESULT handled;
    };
    for (const Case& c : { Case { { 50, 50 }, TRUE }, Case { { 150, 50 }, FALSE } }) {
        // The cursor message has no room for a position, so the real pointer has to be moved to
        // the place under test.
        POINT screen = c.cursor;
        ::ClientToScreen(test.window, &screen);
        // The pointer is shared with other test programs on the screen: try again when it moved.
        for (int attempt = 0; attempt < 5; ++attempt) {
            ::SetCursorPos(screen.x, screen.y);
            LRESULT result = 0;
            // Calls the manager directly because the test needs its handled answer, which sending
            // the message through the window would hide.
            const bool handled = test.manager.HandleWindowMessage(
                WM_SETCURSOR, reinterpret_cast<WPARAM>(test.window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), result);
            // Read after the call, so a pointer that moved in the meantime is noticed and the
            // attempt repeated.
            POINT now {};
            ::GetCursorPos(&now);
            if (now.x != screen.x || now.y != screen.y)
                continue;
            EXPECT_EQ(handled, c.handled != FALSE);
            break;
        }
    }
    // Repeated attempts may add further events, so the count is a lower bound.
    EXPECT_GE(asks->Count(EventSetCursor), 1);
    EXPECT_EQ(plain->Count(EventSetCursor), 0);
    ::SetCursorPos(900, 900);
}

TEST(ManagerFocus, a_native_child_with_the_platform_focus_keeps_the_framework_focus_on_its_control)
{
    TestWindow test;
    auto* field = (new Probe(nullptr, "field", BehaviourTabStop))->At("0,0,100,30");
    auto* other = (new Probe(nullptr, "other", BehaviourTabStop))->At("0,40,100,70");
    test.Attach({ field, other });
    HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 30, test.window, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(test.manager.AddNativeWindow(field, edit));
    // A native window can be registered only once; the second call is refused.
    EXPECT_FALSE(test.manager.AddNativeWindow(field, edit));
    // Gives the platform focus to the window first. Only then does focusing the edit box take it
    // away again and send the window the kill-focus message this test is about.
    test.manager.SetFocus(other, CUIManager::FocusWindow::Yes);
    ASSERT_EQ(::GetFocus(), test.window);

    ::SetFocus(edit); // the window's kill-focus names the edit box
    EXPECT_EQ(test.manager.GetFocus(), field);

    // A tab key pressed in the edit box reaches the managers of its ancestors and still goes on to
    // the edit box.
    MSG tab { edit, WM_KEYDOWN, VK_TAB, 0, 0, {} };
    // False means that the message was not used up: the edit box still gets its Tab while the
    // framework focus has already moved on.
    EXPECT_FALSE(CUIManager::PreTranslateMessage(&tab));
    EXPECT_EQ(test.manager.GetFocus(), other);
    // The handle is unregistered before its window is destroyed, so the manager does not keep a
    // dead one.
    test.manager.RemoveNativeWindow(edit);
    EXPECT_EQ(test.manager.GetNativeWindowCount(), 0);
    ::DestroyWindow(edit);
}

TEST(ManagerMessages, accelerator_translators_and_pre_filters_take_queued_messages_first)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a", BehaviourTabStop))->At("0,0,20,20");
    auto* b = (new Probe(nullptr, "b", BehaviourTabStop))->At("0,30,20,50");
    test.Attach({ a, b });
    ASSERT_EQ(test.manager.GetFocus(), a);
    struct Translator : ITranslateAccelerator {
        // A translator says 0 when it took the message and anything else when it did not, the
        // reverse of a boolean. The filter below reports through its flag instead.
        LRESULT TranslateAccelerator(MSG* message) override { return message->wParam == VK_F5 ? 0 : 1; }
    } translator;
    struct Filter : IMessageFilterUI {
        LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM, bool& handled) override
        {
            handled = message == WM_KEYDOWN && wParam == VK_ESCAPE;
            return 0;
        }
    } filter;
    test.manager.AddAcceleratorTranslator(&translator);
    test.manager.AddPreFilter(&filter);
    // Hands a finished message straight to the managers without using the queue, so the answer for
    // each key can be read directly.
    auto queued = [&test](WPARAM key) {
        MSG message { test.window, WM_KEYDOWN, key, 0, 0, {} };
        return CUIManager::PreTranslateMessage(&message);
    };
    EXPECT_TRUE(queued(VK_F5));
    EXPECT_TRUE(queued(VK_ESCAPE));
    EXPECT_FALSE(queued('A'));
    EXPECT_EQ(test.manager.GetFocus(), a); // none of them moved the focus
    // Neither the translator nor the filter wants Tab, so it gets through to the manager's own
    // focus handling.
    EXPECT_TRUE(queued(VK_TAB));
    EXPECT_EQ(test.manager.GetFocus(), b);
    EXPECT_TRUE(test.manager.RemoveAcceleratorTranslator(&translator));
    EXPECT_TRUE(test.manager.RemovePreFilter(&filter));
    EXPECT_FALSE(test.manager.RemovePreFilter(&filter));
}

TEST(ManagerLoop, the_loop_offers_queued_messages_to_the_manager_and_typed_chinese_arrives_as_code_page_bytes)
{
    // The expected bytes are valid in code page 936 only, so the test stops here under another
    // one.
    ASSERT_EQ(::GetACP(), 936u) << "the tests run with the Chinese ANSI code page";
    TestWindow test;
    auto* a = (new Probe(nullptr, "a", BehaviourTabStop))->At("0,0,20,20");
    auto* b = (new Probe(nullptr, "b", BehaviourTabStop))->At("0,30,20,50");
    test.Attach({ a, b });
    ASSERT_EQ(test.manager.GetFocus(), a);

    ::PostMessageA(test.window, WM_KEYDOWN, VK_TAB, 0); // taken by the manager before dispatch
    // Typed as a Unicode character, the way an input method hands it over: a packet key whose
    // character (U+4E2D, GBK D6 D0) the loop's translation turns into a character message.
    ::PostMessageW(test.window, WM_KEYDOWN, VK_PACKET, MAKELPARAM(1, 0x4E2D));
    ::PostQuitMessage(0);
    // The quit message is delivered only when no posted messages are left, so both keys are
    // handled before the loop returns.
    CUIManager::RunMessageLoop();

    // Tab was handled first and moved the focus, so the typed character goes to b and not to a.
    EXPECT_EQ(test.manager.GetFocus(), b);
    std::string characters;
    for (const UIEvent& event : b->events)
        if (event.type == EventChar)
            characters += event.key;
    // One typed character arrives as two character events, one for each byte, and is whole only
    // when they are joined in order.
    EXPECT_EQ(characters, "\xD6\xD0");
}

TEST(ManagerMessages, close_ends_hover_press_and_focus_and_size_limits_reach_the_tracking_sizes)
{
    TestWindow test;
    auto* a = (new Probe(nullptr, "a", BehaviourTabStop))->At("10,10,60,40");
    test.Attach({ a });
    // This move makes the control hot and the next line makes it pressed and focused, so closing
    // has all three states to end.
    test.Mouse(WM_MOUSEMOVE, 20, 20);
    test.Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    ASSERT_EQ(test.manager.GetFocus(), a);
    LRESULT result = 0;
    // The manager is asked directly, so the window itself stays open for the second half of the
    // test.
    EXPECT_FALSE(test.manager.HandleWindowMessage(WM_CLOSE, 0, 0, result)); // the window still closes
    EXPECT_EQ(a->Count(EventMouseLeave), 1);
    // No release was ever sent: closing makes one up, so the control is not left pressed.
    EXPECT_EQ(a->Count(EventButtonUp), 1);
    EXPECT_EQ(test.manager.GetFocus(), nullptr);

    test.manager.SetMinInfo(300, 0);
    test.manager.SetMaxInfo(0, 500);
    MINMAXINFO info {};
    // Four different start values show which ones were overwritten: 1,2 becomes 300,2 and 3,4
    // becomes 3,500.
    info.ptMinTrackSize = POINT { 1, 2 };
    info.ptMaxTrackSize = POINT { 3, 4 };
    EXPECT_FALSE(test.manager.HandleWindowMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), result));
    EXPECT_EQ(info.ptMinTrackSize.x, 300);
    EXPECT_EQ(info.ptMinTrackSize.y, 2); // 0 leaves the platform's value
    EXPECT_EQ(info.ptMaxTrackSize.x, 3);
    EXPECT_EQ(info.ptMaxTrackSize.y, 500);
}

TEST(ManagerTree, a_new_root_replaces_the_old_tree_which_is_deleted_through_the_queue)
{
    TestWindow test;
    bool destroyed = false;
    struct Flag {
        static bool Set(bool* flag, void*)
        {
            *flag = true;
            return true;
        }
    };
    auto* old = test.Attach({ new Probe(nullptr, "old") });
    // Attached to the old root itself, so the flag reports the deletion of the tree and not just
    // its replacement.
    old->OnDestroy += MakeDelegate(&destroyed, &Flag::Set);
    auto* fresh = new CContainerUI;
    EXPECT_TRUE(test.manager.AttachRoot(fresh));
    EXPECT_EQ(test.manager.GetRoot(), fresh);
    // The new root is in place at once, but the old tree is deleted only when the queue runs, so
    // code still working inside it can return first.
    EXPECT_FALSE(destroyed);
    test.Pump();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(test.manager.FindControl("old"), nullptr);
    // Attaching the same tree again keeps it.
    EXPECT_TRUE(test.manager.AttachRoot(fresh));
    test.Pump();
    // Attaching the current root again must not queue it for deletion; the pump before this line
    // would have carried that out.
    EXPECT_EQ(test.manager.GetRoot(), fresh);
    EXPECT_FALSE(test.manager.AttachRoot(nullptr));
}

TEST(ManagerTree, a_deleted_overlay_painter_or_native_window_owner_is_dropped_from_the_lists)
{
    TestWindow test;
    auto* painter = (new Probe(nullptr, "painter"))->At("0,0,20,20");
    auto* owner = (new Probe(nullptr, "owner"))->At("0,30,20,50");
    auto* root = test.Attach({ painter, owner });
    HWND child = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 30, 20, 20, test.window, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    test.manager.AddOverlayPainter(painter);
    test.manager.AddNativeWindow(owner, child);
    // Deletes the children inside Remove, so the manager has to have dropped them by the time it
    // returns.
    root->SetDefersDestroy(false);
    root->Remove(painter);
    root->Remove(owner);
    // False means that the painter was already out of the list before this call; deleting the
    // control removed it.
    EXPECT_FALSE(test.manager.RemoveOverlayPainter(painter));
    // Only the record goes with its owner. The native window still exists, and the test destroys
    // it at the end.
    EXPECT_EQ(test.manager.GetNativeWindowCount(), 0);
    ::InvalidateRect(test.window, nullptr, FALSE);
    test.Paint(); // nothing is called on the freed controls
    ::DestroyWindow(child);
}
