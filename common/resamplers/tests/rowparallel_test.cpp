#include "common/resamplers/rowparallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct TaskRecord {
    std::atomic<int> times{0};
    std::atomic<int> slot{-1};
    std::atomic<bool> onCaller{false};
};

TEST(RowParallel, EveryTaskRunsOnceInASlotOfItsThread)
{
    struct Case {
        int workers;
        int64_t tasks;
    };
    const Case cases[] = {{0, 7}, {1, 1}, {1, 50}, {3, 0}, {3, 2}, {3, 500}, {8, 3000}};
    for (const Case& c : cases) {
        RowParallel pool(c.workers);
        ASSERT_EQ(pool.GetWorkerCount(), c.workers);
        ASSERT_EQ(pool.GetSlotCount(), c.workers + 1);
        std::vector<TaskRecord> runs(static_cast<size_t>(c.tasks));
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<int64_t> order;
        pool.Start(c.tasks, [&](int64_t index, int slot) {
            TaskRecord& run = runs[static_cast<size_t>(index)];
            ++run.times;
            run.slot = slot;
            run.onCaller = std::this_thread::get_id() == caller;
            if (c.workers == 0)
                order.push_back(index);
        });
        pool.Wait();
        for (int64_t i = 0; i < c.tasks; ++i) {
            const TaskRecord& run = runs[static_cast<size_t>(i)];
            EXPECT_EQ(run.times, 1) << c.workers << " workers, task " << i;
            // The caller has the last slot, each worker one of its own.
            if (run.onCaller)
                EXPECT_EQ(run.slot, c.workers) << c.workers << " workers, task " << i;
            else
                EXPECT_LT(run.slot, c.workers) << c.workers << " workers, task " << i;
        }
        if (c.workers == 0) {
            // Without workers the tasks run inside Start, in order.
            ASSERT_EQ(order.size(), static_cast<size_t>(c.tasks));
            for (int64_t i = 0; i < c.tasks; ++i)
                EXPECT_EQ(order[static_cast<size_t>(i)], i);
        }
    }
}

// With one worker, two tasks that wait for each other can only both finish
// when the waiting caller runs one of them.
TEST(RowParallel, TheWaitingCallerTakesTasksToo)
{
    RowParallel pool(1);
    std::mutex mutex;
    std::condition_variable met;
    int arrived = 0;
    std::atomic<int> together{0};
    pool.Start(2, [&](int64_t, int) {
        std::unique_lock<std::mutex> lock(mutex);
        ++arrived;
        met.notify_all();
        if (met.wait_for(lock, std::chrono::seconds(10), [&] { return arrived == 2; }))
            ++together;
    });
    pool.Wait();
    EXPECT_EQ(together, 2);
}

TEST(RowParallel, CancelSkipsTheTasksNotBegunAndWaitStillReturns)
{
    RowParallel pool(3);
    constexpr int64_t kTasks = 100000;
    std::atomic<int64_t> ran{0};
    pool.Start(kTasks, [&](int64_t index, int) {
        ++ran;
        if (index == 0)
            pool.Cancel();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    pool.Wait();
    // Each thread may have begun one task before it saw the cancel.
    EXPECT_GE(ran.load(), 1);
    EXPECT_LT(ran.load(), kTasks);
    // The next batch runs whole again.
    std::atomic<int64_t> next{0};
    pool.Start(20, [&](int64_t, int) { ++next; });
    pool.Wait();
    EXPECT_EQ(next, 20);
}

// Many small batches in a row: workers that wake after a batch is over
// must neither run a task of it again nor miss one of the next.
TEST(RowParallel, BackToBackBatchesRunEachTaskOnce)
{
    RowParallel pool(4);
    std::vector<std::atomic<int>> hits(8);
    for (int batch = 0; batch < 3000; ++batch) {
        const int64_t count = 1 + batch % 8;
        for (auto& h : hits)
            h = 0;
        pool.Start(count, [&](int64_t index, int) { ++hits[static_cast<size_t>(index)]; });
        pool.Wait();
        for (int64_t i = 0; i < 8; ++i)
            ASSERT_EQ(hits[static_cast<size_t>(i)], i < count ? 1 : 0) << "batch " << batch << ", task " << i;
    }
}

} // namespace
