/*
 * Checks how the reminder frequency is read, limited and remembered. The first read takes the
 * stored number, or 30 when there is none, and later reads return the remembered value until it is
 * set or forgotten.
 */
#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "privlibs/update/update.h"

namespace {

class ReminderFrequency : public ::testing::Test {
protected:
    void SetUp() override { ForgetReminderFrequency(); }
    void TearDown() override
    {
        ForgetReminderFrequency();
        ClearTestConfigDir();
    }
};

TEST_F(ReminderFrequency, DefaultWhenNothingIsStored)
{
    EXPECT_EQ(GetReminderFrequency(), 30);
}

TEST_F(ReminderFrequency, StoredValuesAreClamped)
{
    const struct {
        int stored;
        int read;
    } cases[] = {{0, 0}, {1, 1}, {45, 45}, {99, 99}, {100, 99}, {-3, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSettingInt(kReminderFrequencyKey, c.stored));
        // Without forgetting, the second case would still see the first one's value. Results stay
        // within 0 to 99: 100 is read as 99 and -3 as 0, which means no reminder.
        ForgetReminderFrequency();
        EXPECT_EQ(GetReminderFrequency(), c.read) << c.stored;
    }
}

TEST_F(ReminderFrequency, ReadOnceThenReplaced)
{
    ASSERT_TRUE(WriteSettingInt(kReminderFrequencyKey, 12));
    EXPECT_EQ(GetReminderFrequency(), 12);
    // A later change of the file is not seen: the value is kept.
    ASSERT_TRUE(WriteSettingInt(kReminderFrequencyKey, 40));
    EXPECT_EQ(GetReminderFrequency(), 12);
    SetReminderFrequency(7);
    EXPECT_EQ(GetReminderFrequency(), 7);
    // Setting limits the value just as reading does, so 500 becomes 99.
    SetReminderFrequency(500);
    EXPECT_EQ(GetReminderFrequency(), 99);
}

} // namespace
