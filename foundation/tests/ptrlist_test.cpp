#include <gtest/gtest.h>

#include <vector>

#include "foundation/ptrlist.h"

namespace {

// Counts live instances so that deletions through the list can be checked.
struct Tracked {
    static int alive;
    int value;
    explicit Tracked(int v) : value(v) { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

std::vector<int> Values(const DynList<Tracked>& list)
{
    std::vector<int> values;
    for (uint64_t i = 0; i < list.Count(); ++i)
        values.push_back(list[i]->value);
    return values;
}

} // namespace

TEST(PtrList, GrowsInStepsOf256KeepingItems)
{
    PtrList list;
    EXPECT_EQ(list.Capacity(), 0u);
    std::vector<int> storage(600);
    list.Append(&storage[0]);
    EXPECT_EQ(list.Capacity(), 256u);
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(list.Append(&storage[i]), static_cast<uint64_t>(i + 1));
    EXPECT_EQ(list.Capacity(), 256u);
    list.Append(&storage[256]);
    EXPECT_EQ(list.Capacity(), 512u);
    for (int i = 0; i <= 256; ++i)
        ASSERT_EQ(list.Item(i), &storage[i]);

    PtrList reserved;
    reserved.Reserve(300);
    EXPECT_EQ(reserved.Capacity(), 512u);
    reserved.Reserve(10);
    EXPECT_EQ(reserved.Capacity(), 512u);
    EXPECT_EQ(reserved.Count(), 0u);

    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 512u);
}

TEST(PtrList, InsertRemoveMoveAndIndexOf)
{
    Tracked::alive = 0;
    DynList<Tracked> list;
    for (int i = 0; i < 3; ++i)
        list.Append(new Tracked(i));

    list.Move(0, 99);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 0}));
    list.Move(2, 0);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
    list.Move(0, 1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 0, 2}));

    Tracked* extra = new Tracked(7);
    list.Insert(1, extra);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 7, 0, 2}));
    EXPECT_EQ(list.IndexOf(extra), 1);
    EXPECT_EQ(list.IndexOf(extra, 2), -1);

    // Removal leaves the item alive; DeleteAt deletes it.
    list.RemoveAt(1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(Tracked::alive, 4);
    list.DeleteAt(0);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 2}));
    EXPECT_EQ(Tracked::alive, 3);

    list.DeleteAll();
    delete extra;
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(PtrList, DeleteRemovesEveryOccurrenceAndDeletesOnce)
{
    Tracked::alive = 0;
    DynList<Tracked> list;
    Tracked* twice = new Tracked(5);
    list.Append(new Tracked(0));
    list.Append(twice);
    list.Append(new Tracked(2));
    list.Append(twice);
    list.Delete(twice);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 2}));
    EXPECT_EQ(Tracked::alive, 2);

    // An item listed twice is deleted once by DeleteAll (the sanitizer
    // tree fails on a double delete).
    Tracked* again = new Tracked(9);
    list.Append(again);
    list.Insert(0, again);
    list.DeleteAll();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(Tracked::alive, 0);

    // Deleting an unlisted pointer still deletes it.
    list.Delete(new Tracked(3));
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(PtrList, DestructorFreesOnlyTheArray)
{
    Tracked::alive = 0;
    Tracked* kept = new Tracked(1);
    {
        DynList<Tracked> list;
        list.Append(kept);
    }
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(kept->value, 1);
    delete kept;

    // A plain PtrList never deletes its items.
    int value = 3;
    PtrList plain;
    plain.Append(&value);
    plain.DeleteAll();
    EXPECT_EQ(plain.Count(), 0u);
    EXPECT_EQ(value, 3);
}
