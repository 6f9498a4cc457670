/*
 * Checks the order, lifetime and removal of tasks queued for startup. The queue owns its tasks and
 * hands each to a runner, which here makes the task write its name to a log; its destructor writes
 * the name again with a "~". One log thus shows both when a task ran and when it was deleted. Add
 * queues tasks until RunAll has finished and runs them at once after that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/wxkt/src/imageapp/startuptaskqueue.h"

namespace {

// A task that notes its name when it runs and when it goes; the runner of
// these tests calls Work instead of Run, which needs an application.
class NamedTask : public DoAtStartupTask {
public:
    // The log is held by reference and is written even by the destructor, so it must outlive the
    // task. The tests therefore declare it before the queue.
    NamedTask(const char* name, int32_t priority, std::vector<std::string>& log)
        : DoAtStartupTask(priority), m_name(name), m_log(log)
    {
    }
    ~NamedTask() override { m_log.push_back("~" + m_name); }
    void Run(knImageApp&) override {}
    void Work()
    {
        m_log.push_back(m_name);
        if (onRun)
            onRun(*this);
    }
    std::function<void(NamedTask&)> onRun;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// The cast is valid only because these tests queue nothing but NamedTask objects.
StartupTaskQueue::Runner WorkRunner()
{
    return [](DoAtStartupTask& task) { static_cast<NamedTask&>(task).Work(); };
}

// Drops the deletion entries, so a task's own name must not begin with "~".
std::vector<std::string> RunsOnly(const std::vector<std::string>& log)
{
    std::vector<std::string> runs;
    for (const std::string& entry : log)
        if (entry[0] != '~')
            runs.push_back(entry);
    return runs;
}

TEST(StartupTaskQueue, HighestPriorityFirstEarliestAmongEqual)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> tasks;
        std::vector<std::string> order;
    };
    // In the third case b and c (50) go before a and d (10), and within each pair the one added
    // first runs first: b, c, a, d.
    const Case cases[] = {
        {"the application's kinds", {{"update", 0}, {"open", 50}, {"menu", 10}}, {"open", "menu", "update"}},
        {"equal priorities keep their order", {{"a", 50}, {"b", 50}, {"c", 50}}, {"a", "b", "c"}},
        {"a later greater one wins", {{"a", 10}, {"b", 50}, {"c", 50}, {"d", 10}}, {"b", "c", "a", "d"}},
        {"negative priorities", {{"low", -5}, {"zero", 0}, {"lower", -100}}, {"zero", "low", "lower"}},
        {"one task", {{"only", 7}}, {"only"}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        StartupTaskQueue queue(WorkRunner());
        for (const auto& [name, priority] : c.tasks)
            EXPECT_NE(queue.Add(std::make_unique<NamedTask>(name, priority, log)), nullptr);
        EXPECT_EQ(queue.Count(), c.tasks.size());
        // Adding alone neither runs nor deletes a task.
        EXPECT_TRUE(log.empty());
        queue.RunAll();
        EXPECT_TRUE(queue.IsFinished());
        EXPECT_EQ(queue.Count(), 0u);
        EXPECT_EQ(RunsOnly(log), c.order);
        // Each task goes right after it ran.
        ASSERT_EQ(log.size(), 2 * c.order.size());
        // Runs and deletions alternate: the task at position 0 logs its run at index 0 and its
        // deletion at index 1.
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(log[2 * i + 1], "~" + c.order[i]);
    }
}

TEST(StartupTaskQueue, AfterTheRunTasksRunAtOnce)
{
    std::vector<std::string> log;
    StartupTaskQueue queue(WorkRunner());
    queue.RunAll();
    // Null comes back because the task has already run and been deleted, so there is no object
    // left to point to.
    EXPECT_EQ(queue.Add(std::make_unique<NamedTask>("late", 0, log)), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "~late"}));
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(StartupTaskQueue, TasksAddedWhileRunningJoinLaterRounds)
{
    std::vector<std::string> log;
    StartupTaskQueue queue(WorkRunner());
    auto first = std::make_unique<NamedTask>("first", 50, log);
    first->onRun = [&](NamedTask&) {
        // Still collecting: these are queued, not run inside this task.
        EXPECT_NE(queue.Add(std::make_unique<NamedTask>("added-high", 90, log)), nullptr);
        EXPECT_NE(queue.Add(std::make_unique<NamedTask>("added-low", 1, log)), nullptr);
        EXPECT_EQ(log.back(), "first");
        EXPECT_FALSE(queue.IsFinished());
        // A second start while running does nothing.
        queue.RunAll();
    };
    queue.Add(std::move(first));
    queue.Add(std::make_unique<NamedTask>("second", 10, log));
    queue.RunAll();
    // The next task is chosen afresh each time. After "first" the queue holds "second" (10),
    // "added-high" (90) and "added-low" (1), so the new task with 90 overtakes "second".
    EXPECT_EQ(RunsOnly(log), (std::vector<std::string>{"first", "added-high", "second", "added-low"}));
}

TEST(StartupTaskQueue, RemovingDeletesQueuedTasksOnly)
{
    std::vector<std::string> log;
    StartupTaskQueue queue(WorkRunner());
    // The queue keeps ownership; the returned pointer only serves to name the task later.
    DoAtStartupTask* example = queue.Add(std::make_unique<NamedTask>("example", 50, log));
    DoAtStartupTask* update = queue.Add(std::make_unique<NamedTask>("update", 0, log));
    EXPECT_TRUE(queue.Contains(example));
    EXPECT_TRUE(queue.Remove(example));
    EXPECT_EQ(log, (std::vector<std::string>{"~example"}));
    // The task is deleted by now, so the queue may only compare this address and must not follow
    // it.
    EXPECT_FALSE(queue.Contains(example));
    EXPECT_FALSE(queue.Remove(example));
    EXPECT_FALSE(queue.Remove(nullptr));
    EXPECT_TRUE(queue.Contains(update));
    queue.RunAll();
    EXPECT_EQ(log, (std::vector<std::string>{"~example", "update", "~update"}));
}

// An open-file request can arrive while a task runs (a progress dialog of
// the task lets the toolkit handle events) and cancels the queued example
// image; the running task itself is out of the queue and survives.
TEST(StartupTaskQueue, RunningTaskCannotBeRemovedUnderItself)
{
    std::vector<std::string> log;
    StartupTaskQueue queue(WorkRunner());
    // The lambda captures this variable by reference, since the pointer is known only once Add has
    // returned. It has to be set before RunAll.
    DoAtStartupTask* running = nullptr;
    auto example = std::make_unique<NamedTask>("example", 50, log);
    example->onRun = [&](NamedTask& self) {
        EXPECT_FALSE(queue.Contains(&self));
        EXPECT_FALSE(queue.Remove(running));
        // Still alive after the attempt.
        log.push_back("still running");
    };
    running = queue.Add(std::move(example));
    DoAtStartupTask* other = queue.Add(std::make_unique<NamedTask>("other", 50, log));
    static_cast<NamedTask*>(other)->onRun = [&](NamedTask&) {
        // Removing a queued task from inside another one works.
        EXPECT_FALSE(queue.Remove(other));
    };
    queue.RunAll();
    // "~example" follows "still running": the task is deleted only after its run has returned.
    EXPECT_EQ(log, (std::vector<std::string>{"example", "still running", "~example", "other", "~other"}));
}

TEST(StartupTaskQueue, UnrunTasksGoWithTheQueue)
{
    std::vector<std::string> log;
    {
        // The inner block ends the queue's life while the log still exists to be checked.
        StartupTaskQueue queue(WorkRunner());
        queue.Add(std::make_unique<NamedTask>("never", 50, log));
    }
    // The task is deleted without having run.
    EXPECT_EQ(log, (std::vector<std::string>{"~never"}));
}

} // namespace
