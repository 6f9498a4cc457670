/*
 * Checks the texts and the gauge position shown while saving. Update takes the elapsed and
 * remaining milliseconds and the finished fraction and tells which shown values changed, so that a
 * caller can redraw just those. The display remembers its last values, so each step here builds on
 * the one before.
 */
#include <gtest/gtest.h>

#include "app/saveprogress.h"

namespace {

TEST(SaveProgress, DurationsAsHoursMinutesSeconds)
{
    // Part seconds are cut off: 61500 ms give 1:01. Hours run on past 24.
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    EXPECT_EQ(FormatDuration(61500), "00:01:01");
    EXPECT_EQ(FormatDuration(3600000LL * 27 + 5000), "27:00:05");
}

TEST(SaveProgress, OnlyChangedValuesAreReported)
{
    SaveProgressDisplay display;
    EXPECT_EQ(display.GetElapsedText(), "00:00:00");
    EXPECT_EQ(display.GetTimeLeftText(), "");

    // No estimate yet: the time left stays empty.
    SaveProgressDisplay::Changes changes = display.Update(400, 0, 0.0001);
    EXPECT_FALSE(changes.elapsed);
    EXPECT_FALSE(changes.timeLeft);
    EXPECT_FALSE(changes.gauge);

    // The gauge counts in thousandths: 0.25 gives 250, and so does 0.2504 below.
    changes = display.Update(1200, 11000, 0.25);
    EXPECT_TRUE(changes.elapsed);
    EXPECT_TRUE(changes.timeLeft);
    EXPECT_TRUE(changes.gauge);
    EXPECT_EQ(display.GetElapsedText(), "00:00:01");
    EXPECT_EQ(display.GetTimeLeftText(), "00:00:11");
    EXPECT_EQ(display.GetGaugeValue(), 250);

    // Same second, same gauge step: nothing to redraw.
    changes = display.Update(1900, 11400, 0.2504);
    EXPECT_FALSE(changes.elapsed);
    EXPECT_FALSE(changes.timeLeft);
    EXPECT_FALSE(changes.gauge);

    // An estimate that is momentarily unknown keeps the last text.
    changes = display.Update(2100, 0, 0.3);
    EXPECT_FALSE(changes.timeLeft);
    EXPECT_EQ(display.GetTimeLeftText(), "00:00:11");

    // Finish reports a change only while the text still differs from zero.
    EXPECT_TRUE(display.Finish());
    EXPECT_EQ(display.GetTimeLeftText(), "00:00:00");
    EXPECT_FALSE(display.Finish());
}

} // namespace
