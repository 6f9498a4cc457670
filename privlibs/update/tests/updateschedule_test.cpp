/*
 * Pins the rules that decide when the start-up reminder asks and when upgrade information is
 * shown. Both clocks are fixed constants passed in as arguments, so the results never depend on
 * the day the tests run. Rows sit on both sides of each limit, because a changed comparison would
 * shift the outcome by just one second. The same rules are repeated with a late clock to show that
 * the arithmetic holds in 64 bits.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "privlibs/update/updateschedule.h"

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
// 2024-03-05 12:00 UTC, and a moment past the 32-bit end of 2038.
constexpr int64_t kNow = 1709640000;
// Above 2147483647, the largest signed 32-bit value, so a time narrowed to 32 bits on the way
// would fail the rows that use it.
constexpr int64_t kLate = 4102444800; // 2100-01-01

TEST(ReminderDue, AskedAndCheckedTimes)
{
    struct Case {
        const char* what;
        int64_t now;
        int64_t lastAsked;
        int64_t lastCheck;
        int days;
        bool due;
    };
    // Zero in a time column means never. The asked rule is tested first, so a row meant to
    // exercise the check interval needs an asked time of 0 or at least a day back.
    const Case cases[] = {
        {"asked 25 h ago, checked 31 days ago", kNow, kNow - 25 * kHour, kNow - 31 * kDay, 30, true},
        {"asked 23 h ago", kNow, kNow - 23 * kHour, kNow - 31 * kDay, 30, false},
        {"asked just under a day ago", kNow, kNow - kDay + 1, 0, 30, false},
        {"asked exactly a day ago", kNow, kNow - kDay, 0, 30, true},
        {"asked this very second", kNow, kNow, 0, 30, true},
        {"checked 10 days ago", kNow, 0, kNow - 10 * kDay, 30, false},
        // 30 days do not fit 32-bit milliseconds: a 32-bit interval would
        // be negative and every check would look old.
        {"checked 25 days ago", kNow, 0, kNow - 25 * kDay, 30, false},
        {"checked 98 days ago, every 99 days", kNow, 0, kNow - 98 * kDay, 99, false},
        {"checked just inside the interval", kNow, 0, kNow - 30 * kDay + 1, 30, false},
        {"checked exactly one interval ago", kNow, 0, kNow - 30 * kDay, 30, true},
        {"checked 2 days ago, every day", kNow, 0, kNow - 2 * kDay, 1, true},
        {"never asked or checked", kNow, 0, 0, 30, true},
        {"clock set back: asked in the future", kNow, kNow + kHour, 0, 30, true},
        {"clock set back: checked in the future", kNow, 0, kNow + kDay, 30, true},
        {"after 2038", kLate, kLate - 23 * kHour, 0, 30, false},
        {"after 2038, checked 10 days ago", kLate, kLate - 2 * kDay, kLate - 10 * kDay, 30, false},
        {"after 2038, checked 40 days ago", kLate, kLate - 2 * kDay, kLate - 40 * kDay, 30, true},
        // The reminder switched off never asks.
        {"reminder off", kNow, 0, 0, 0, false},
        {"reminder off, checked long ago", kNow, kNow - 30 * kDay, kNow - 400 * kDay, 0, false},
    };
    // The row's text is added to a failure, since the bare true and false values would not tell
    // which row broke.
    for (const Case& c : cases)
        EXPECT_EQ(IsReminderDue(c.now, c.lastAsked, c.lastCheck, c.days), c.due) << c.what;
}

TEST(ReminderDue, FrequencyClampAndInterval)
{
    EXPECT_EQ(ClampReminderFrequency(-5), 0);
    EXPECT_EQ(ClampReminderFrequency(0), 0);
    EXPECT_EQ(ClampReminderFrequency(30), 30);
    EXPECT_EQ(ClampReminderFrequency(99), 99);
    EXPECT_EQ(ClampReminderFrequency(100), 99);
    // 30 * 86400000 is already more than a signed 32-bit integer holds, so this also guards the
    // width of the result.
    EXPECT_EQ(ReminderIntervalMs(30), INT64_C(2592000000));
    EXPECT_EQ(ReminderIntervalMs(99), INT64_C(8553600000));
}

TEST(UpgradeInfoDue, FirstStartStoresElevenDaysAhead)
{
    // A stored 0 is the first start: nothing is due yet, and the caller is handed the moment to
    // store, 11 * 86400 = 950400 seconds ahead.
    const UpgradeInfoDue first = CheckUpgradeInfoDue(kNow, 0);
    EXPECT_FALSE(first.due);
    EXPECT_TRUE(first.storeFirstMoment);
    EXPECT_EQ(first.firstMomentSeconds, kNow + 950400);
    EXPECT_EQ(CheckUpgradeInfoDue(kLate, 0).firstMomentSeconds, kLate + 11 * kDay);
}

TEST(UpgradeInfoDue, StoredMoments)
{
    struct Case {
        const char* what;
        int64_t now;
        int64_t stored;
        bool due;
    };
    // No row stores 0, so storeFirstMoment must stay false throughout. The moment itself is not
    // yet due, and exactly 150 days ahead still counts as a plausible date.
    const Case cases[] = {
        {"a moment long past (-1)", kNow, -1, true},
        {"yesterday", kNow, kNow - kDay, true},
        {"one second ago", kNow, kNow - 1, true},
        {"now", kNow, kNow, false},
        {"in 11 days", kNow, kNow + 11 * kDay, false},
        {"in exactly 150 days", kNow, kNow + 150 * kDay, false},
        {"more than 150 days ahead: a wrong clock", kNow, kNow + 150 * kDay + 1, true},
        {"after 2038, in 109 days", kLate, kLate + 109 * kDay, false},
        {"after 2038, passed", kLate, kLate - 1, true},
    };
    for (const Case& c : cases) {
        const UpgradeInfoDue result = CheckUpgradeInfoDue(c.now, c.stored);
        EXPECT_EQ(result.due, c.due) << c.what;
        EXPECT_FALSE(result.storeFirstMoment) << c.what;
    }
}

TEST(UpgradeInfoDue, NextMomentIs109DaysAhead)
{
    EXPECT_EQ(NextUpgradeMoment(kNow), kNow + 9417600);
    EXPECT_EQ(NextUpgradeMoment(kLate), kLate + 109 * kDay);
    // The repeat delay has to stay within the 150-day horizon. Were it longer, a freshly stored
    // moment would be taken for a wrong clock and be due again at once.
    EXPECT_FALSE(CheckUpgradeInfoDue(kNow, NextUpgradeMoment(kNow)).due);
}

} // namespace
