/*
 * Holds the timing rules as plain functions of the times passed in; nothing is read or stored
 * here, so callers keep the moments themselves.
 */
#include "privlibs/update/updateschedule.h"

int ClampReminderFrequency(int days)
{
    if (days < kMinReminderDays)
        return kMinReminderDays;
    if (days > kMaxReminderDays)
        return kMaxReminderDays;
    return days;
}

int64_t ReminderIntervalMs(int days)
{
    return static_cast<int64_t>(days) * kMillisecondsPerDay;
}

bool IsReminderDue(int64_t nowSeconds, int64_t lastAskedSeconds, int64_t lastCheckSeconds, int frequencyDays)
{
    if (frequencyDays <= 0)
        return false;

    const int64_t sinceAsked = nowSeconds - lastAskedSeconds;
    // A time in the future gives a negative difference and does not block the question.
    if (sinceAsked > 0 && sinceAsked < kAskAgainAfterSeconds)
        return false;

    if (lastCheckSeconds != 0) {
        const int64_t sinceCheckMs = nowSeconds * kMillisecondsPerSecond - lastCheckSeconds * kMillisecondsPerSecond;
        if (sinceCheckMs > 0 && sinceCheckMs < ReminderIntervalMs(frequencyDays))
            return false;
    }
    return true;
}

UpgradeInfoDue CheckUpgradeInfoDue(int64_t nowSeconds, int64_t storedSeconds)
{
    UpgradeInfoDue result;
    const int64_t nowMs = nowSeconds * kMillisecondsPerSecond;
    // Zero must be caught first, since the comparison below would take it for a moment long past.
    if (storedSeconds == 0) {
        result.storeFirstMoment = true;
        result.firstMomentSeconds = (nowMs + kFirstUpgradeDelayMs) / kMillisecondsPerSecond;
        return result;
    }
    const int64_t storedMs = storedSeconds * kMillisecondsPerSecond;
    // A moment 109 days ahead waits; one 151 days ahead is due now, which keeps a wrong clock from
    // hiding the information for years.
    result.due = storedMs < nowMs || storedMs - nowMs > kUpgradeHorizonMs;
    return result;
}

int64_t NextUpgradeMoment(int64_t nowSeconds)
{
    return (nowSeconds * kMillisecondsPerSecond + kUpgradeRepeatMs) / kMillisecondsPerSecond;
}
