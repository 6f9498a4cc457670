// The slider of a setting stands for 0..maximum on 100 positions: value to
// position and back at the ends and in between (the two directions round
// differently on purpose), and the tick spacing.
#include <gtest/gtest.h>

#include "app/methodwidgets.h"

namespace {

TEST(SliderMapping, ValueToPosition)
{
    struct Case {
        float value, maximum;
        int position;
    };
    const Case cases[] = {
        {2.5f, 5, 50},  {0, 5, 0},     {5, 5, 100},   {100, 100, 100}, {0, 100, 0},
        // The integer part, not the nearest position.
        {0.99f, 10, 9}, {3.7f, 10, 37}, {2.5f, 2.5f, 100},
        // No maximum: the slider stays at its start.
        {3, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SliderPositionFromValue(c.value, c.maximum), c.position) << c.value << " of " << c.maximum;
}

TEST(SliderMapping, PositionToValue)
{
    struct Case {
        int position;
        float maximum, value;
    };
    const Case cases[] = {
        {37, 10, 3.7f}, {0, 10, 0}, {100, 10, 10}, {100, 100, 100}, {50, 5, 2.5f}, {1, 100, 1},
        // The maximum counts by its integer part: the far end of a slider
        // over 0..2.5 is 2, although 2.5 puts it there.
        {100, 2.5f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SliderValueFromPosition(c.position, c.maximum), c.value) << c.position << " of " << c.maximum;
}

TEST(SliderMapping, TicksEveryHundredthOfTheMaximumButNoCloserThanFive)
{
    struct Case {
        float maximum;
        int frequency;
    };
    const Case cases[] = {{100, 5}, {10, 10}, {5, 20}, {1, 100}, {30, 5}, {15, 6}, {0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(SliderTickFrequency(c.maximum), c.frequency) << c.maximum;
}

} // namespace
