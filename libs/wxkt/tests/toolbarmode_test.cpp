/*
 * Pins down two conversions: stored number to mode to style value, and menu tick to mode to stored
 * number.
 */
#include <climits>

#include <gtest/gtest.h>

#include "libs/wxkt/src/imageapp/toolbarmode.h"

namespace {

TEST(ToolbarMode, StoredValuesGiveModesAndStyles)
{
    struct Case {
        int stored;
        int mode;
        long style;
    };
    // Modes are stored negated, so -1 gives mode 1 while a stored 1 falls back to mode 2. A stored
    // 3 still means mode 3. INT_MIN has no positive counterpart in an int, so negating it before a
    // range test would overflow.
    const Case cases[] = {
        {0, 0, 0},    {-1, 1, 16}, {-2, 2, 32}, {-3, 3, 64}, {1, 2, 32},
        {2, 2, 32},   {3, 3, 64},  {7, 2, 32},  {-7, 2, 32}, {-4, 2, 32},
        {4, 2, 32},   {INT_MIN, 2, 32}, {INT_MAX, 2, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToolbarModeFromStored(c.stored), c.mode) << c.stored;
        EXPECT_EQ(ToolbarStyleForMode(ToolbarModeFromStored(c.stored)), c.style) << c.stored;
    }
}

TEST(ToolbarMode, MenuItemStoresNegatedModes)
{
    EXPECT_EQ(ToolbarModeFromMenuCheck(true), 3);
    EXPECT_EQ(ToolbarModeFromMenuCheck(false), 0);
    for (int mode = 0; mode <= 3; ++mode) {
        EXPECT_TRUE(IsStorableToolbarMode(mode));
        EXPECT_EQ(ToolbarModeFromStored(StoredFromToolbarMode(mode)), mode);
    }
    EXPECT_FALSE(IsStorableToolbarMode(4));
    EXPECT_FALSE(IsStorableToolbarMode(-1));
}

} // namespace
