/*
 * Checks an array of untyped pointers by filling it with small numbers cast to pointers, which are
 * compared but never dereferenced. One test follows the capacity as elements are added, the other
 * takes a single array through insertion, removal, lookup, copying and resizing, each step relying
 * on the contents left by the one before.
 */
#include "ui/core/CUIPtrArray.h"

#include <gtest/gtest.h>

using SkinUI::CUIPtrArray;

namespace {
void* P(intptr_t n) { return reinterpret_cast<void*>(n); }
} // namespace

TEST(CUIPtrArray, growth_keeps_one_slot_free)
{
    CUIPtrArray empty;
    EXPECT_TRUE(empty.Add(P(1)));
    EXPECT_EQ(empty.GetCapacity(), 11);
    for (int i = 2; i <= 10; ++i)
        empty.Add(P(i));
    EXPECT_EQ(empty.GetCapacity(), 11);
    // The eleventh element would fill all 11 slots, so the capacity doubles to 22. An array made
    // with 6 slots likewise goes to 12 on its sixth Add.
    empty.Add(P(11));
    EXPECT_EQ(empty.GetCapacity(), 22);

    CUIPtrArray six(6);
    EXPECT_EQ(six.GetCapacity(), 6);
    for (int i = 1; i <= 6; ++i)
        six.Add(P(i));
    EXPECT_EQ(six.GetCapacity(), 12);
    EXPECT_EQ(six.GetSize(), 6);
}

TEST(CUIPtrArray, insert_remove_and_bounds)
{
    CUIPtrArray a;
    a.Add(P(1));
    a.Add(P(3));
    EXPECT_TRUE(a.InsertAt(1, P(2)));
    EXPECT_TRUE(a.InsertAt(3, P(4))); // at the count: appends
    EXPECT_FALSE(a.InsertAt(5, P(9)));
    EXPECT_FALSE(a.InsertAt(-1, P(9)));
    EXPECT_FALSE(a.Remove(4));
    EXPECT_FALSE(a.Remove(-1));
    ASSERT_EQ(a.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], P(i + 1));
    EXPECT_TRUE(a.Remove(0));
    EXPECT_EQ(a.GetAt(0), P(2));
    // After the removal the elements 2, 3 and 4 occupy indexes 0 to 2, so index 3 is now past the
    // end.
    EXPECT_EQ(a.GetAt(3), nullptr);
    EXPECT_EQ(a.GetAt(-1), nullptr);
    EXPECT_EQ(a.Find(P(4)), 2);
    EXPECT_EQ(a.Find(P(9)), -1);

    CUIPtrArray copy(a);
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy[2], P(4));
    a.Resize(5);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a.GetCapacity(), 5);
    EXPECT_EQ(a[4], nullptr);
    a.Empty();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetCapacity(), 0);
}
