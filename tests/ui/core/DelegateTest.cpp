/*
 * Checks an event source that calls its delegates, each a pair of object and function, in the
 * order they were added. The listeners write a digit to their log when called, so the log shows
 * which functions ran and in what order. The answer of a delegate decides whether the next one is
 * called, and the list may grow during a call.
 */
#include "ui/core/CUIEventSource.h"

#include <gtest/gtest.h>

#include <string>

using namespace SkinUI;

namespace {

struct Listener {
    std::string log;
    bool answer = true;
};

bool First(Listener* l, void* p)
{
    // The parameter is read as C text, so a source holding this function must not be invoked with
    // null.
    l->log += "1" + std::string(static_cast<const char*>(p));
    return l->answer;
}

bool Second(Listener* l, void*)
{
    l->log += "2";
    return true;
}

} // namespace

TEST(Delegate, equal_delegates_are_added_once_and_called_in_order)
{
    Listener a, b;
    CUIEventSource source;
    EXPECT_TRUE(source.Invoke(nullptr)); // empty source
    EXPECT_FALSE(source.HasDelegates());
    source += MakeDelegate(&a, First);
    source += MakeDelegate(&a, First); // same object and function
    source += MakeDelegate(&a, Second);
    source += MakeDelegate(&b, First);
    EXPECT_TRUE(source.HasDelegates());
    char parameter[] = "x";
    EXPECT_TRUE(source.Invoke(parameter));
    // The second addition of First left no trace: its digit appears once, before that of Second.
    EXPECT_EQ(a.log, "1x2");
    EXPECT_EQ(b.log, "1x");
    EXPECT_TRUE(MakeDelegate(&a, First).Equals(MakeDelegate(&a, First)));
    EXPECT_FALSE(MakeDelegate(&a, First).Equals(MakeDelegate(&b, First)));
}

TEST(Delegate, a_false_answer_stops_the_rest)
{
    Listener a;
    a.answer = false;
    CUIEventSource source;
    source += MakeDelegate(&a, First);
    source += MakeDelegate(&a, Second);
    char parameter[] = "";
    EXPECT_FALSE(source.Invoke(parameter));
    EXPECT_EQ(a.log, "1");
}

namespace {
struct Adder {
    CUIEventSource* source;
    int calls = 0;
};
bool Late(Adder* adder, void*)
{
    ++adder->calls;
    return true;
}
// Extends the list that is being walked at this moment. Invoke therefore has to check the count
// again after each call and must not hold on to storage that the addition may move.
bool AddsAnother(Adder* adder, void*)
{
    *adder->source += MakeDelegate(adder, Late);
    return true;
}
} // namespace

TEST(Delegate, a_delegate_added_while_invoking_runs_in_the_same_pass)
{
    CUIEventSource source;
    Adder adder { &source };
    source += MakeDelegate(&adder, AddsAnother);
    EXPECT_TRUE(source.Invoke(nullptr));
    EXPECT_EQ(adder.calls, 1);
}
