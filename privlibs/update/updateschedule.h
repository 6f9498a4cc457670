// When the start-up reminder asks about updates, and when the stored upgrade
// information is shown. Times are stored as seconds since 1970 and compared
// in milliseconds, all in 64 bits; the current time is passed in (seconds
// since 1970), so the rules can be run with any clock.
#pragma once

#include <cstdint>

constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int64_t kMillisecondsPerDay = 86400000;

// The question is asked at most once in this many seconds.
constexpr int64_t kAskAgainAfterSeconds = 86400;
// The first upgrade information waits 11 days after the first start.
constexpr int64_t kFirstUpgradeDelayMs = 11 * kMillisecondsPerDay;
// A stored moment this far ahead of now is taken for a wrong clock.
constexpr int64_t kUpgradeHorizonMs = 150 * kMillisecondsPerDay;
// After being shown, the upgrade information rests for 109 days.
constexpr int64_t kUpgradeRepeatMs = 109 * kMillisecondsPerDay;

// The reminder frequency in days: 0 means the reminder is off.
constexpr int kDefaultReminderDays = 30;
constexpr int kMinReminderDays = 0;
constexpr int kMaxReminderDays = 99;

int ClampReminderFrequency(int days);
// The reminder's interval in milliseconds.
int64_t ReminderIntervalMs(int days);

// Whether the start-up question is due: not when it was asked less than a
// day ago, not when the last check is less than the interval ago, and never
// while the reminder is off (frequency 0). A stored time of 0 means never;
// a stored time in the future (a clock set back) does not count as recent.
bool IsReminderDue(int64_t nowSeconds, int64_t lastAskedSeconds, int64_t lastCheckSeconds, int frequencyDays);

struct UpgradeInfoDue {
    bool due = false;
    // Nothing was stored yet: store `firstMomentSeconds` as the moment from
    // which the information may be shown.
    bool storeFirstMoment = false;
    int64_t firstMomentSeconds = 0;
};

// The due test of the upgrade information for the stored moment (0: not
// set). Due when the moment has passed, or lies more than 150 days ahead.
UpgradeInfoDue CheckUpgradeInfoDue(int64_t nowSeconds, int64_t storedSeconds);

// The moment, in seconds, from which the upgrade information may be shown
// again after being shown now.
int64_t NextUpgradeMoment(int64_t nowSeconds);
