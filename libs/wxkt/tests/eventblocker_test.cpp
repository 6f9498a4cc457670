#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "libs/wxkt/src/app/eventblocker.h"

namespace {

class EventBlocking : public ::testing::Test {
protected:
    void SetUp() override { SetActiveEventBlockState(&m_state); }
    void TearDown() override
    {
        EventBlockHook(0);
        SetActiveEventBlockState(nullptr);
    }
    EventBlockState m_state;
};

TEST_F(EventBlocking, CountsNotFlagsDecide)
{
    EXPECT_FALSE(m_state.Blocks(true));
    EXPECT_FALSE(m_state.Blocks(false));
    {
        EventBlocker commands(true);
        EXPECT_TRUE(m_state.Blocks(true));
        EXPECT_FALSE(m_state.Blocks(false));
        {
            EventBlocker all;
            EXPECT_TRUE(m_state.Blocks(true));
            EXPECT_TRUE(m_state.Blocks(false));
            {
                EventBlocker nested;
                EXPECT_EQ(m_state.GetFullBlockers(), 2);
            }
            EXPECT_TRUE(m_state.Blocks(false));
        }
        EXPECT_FALSE(m_state.Blocks(false));
        EventBlocker secondCommands(true);
        EXPECT_EQ(m_state.GetCommandBlockers(), 2);
    }
    EXPECT_FALSE(m_state.Blocks(true));
    EXPECT_EQ(m_state.GetCommandBlockers(), 0);
    EXPECT_EQ(m_state.GetFullBlockers(), 0);
}

TEST_F(EventBlocking, BlockersOnManyThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                EventBlocker blocker(t % 2 == 0);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(m_state.GetCommandBlockers(), 0);
    EXPECT_EQ(m_state.GetFullBlockers(), 0);
}

TEST_F(EventBlocking, BlockerCountsIntoTheStateItStartedWith)
{
    auto blocker = std::make_unique<EventBlocker>();
    EventBlockState other;
    SetActiveEventBlockState(&other);
    blocker.reset();
    EXPECT_EQ(m_state.GetFullBlockers(), 0);
    EXPECT_EQ(other.GetFullBlockers(), 0);
    SetActiveEventBlockState(nullptr);
    // Without an application shell a blocker does nothing.
    EventBlocker inert;
    EXPECT_EQ(other.GetFullBlockers(), 0);
}

TEST_F(EventBlocking, BaseLibraryHookKeepsOneCommandBlocker)
{
    SetEventBlockCallback(&EventBlockHook);
    EventBlockCallback hook = GetEventBlockCallback();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook(1), 1);
    EXPECT_TRUE(m_state.Blocks(true));
    EXPECT_FALSE(m_state.Blocks(false));
    // A second call replaces the kept blocker: one call with 0 ends it.
    hook(1);
    EXPECT_EQ(m_state.GetCommandBlockers(), 1);
    EXPECT_EQ(hook(0), 1);
    EXPECT_FALSE(m_state.Blocks(true));
    hook(0);
    EXPECT_EQ(m_state.GetCommandBlockers(), 0);
    SetEventBlockCallback(nullptr);
}

} // namespace
