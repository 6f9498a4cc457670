// The start-up task queue of the image application, without the
// application: it collects tasks until RunAll, then runs each new task at
// once. A task is out of the queue while it runs, so that nothing it does
// (an open-file request that cancels queued tasks, say) can remove it under
// its own feet; tasks that it adds join the following rounds.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "libs/wxkt/src/imageapp/doatstartuptask.h"

class StartupTaskQueue {
public:
    // Runs one task; the queue deletes it afterwards.
    using Runner = std::function<void(DoAtStartupTask&)>;

    explicit StartupTaskQueue(Runner runner);
    ~StartupTaskQueue();
    StartupTaskQueue(const StartupTaskQueue&) = delete;
    StartupTaskQueue& operator=(const StartupTaskQueue&) = delete;

    // Before RunAll has finished: queues the task and returns it. Afterwards:
    // runs and deletes it, and returns null.
    DoAtStartupTask* Add(std::unique_ptr<DoAtStartupTask> task);
    // Deletes a queued task; false (and nothing happens) when the task is not
    // in the queue, also while it runs.
    bool Remove(const DoAtStartupTask* task);
    bool Contains(const DoAtStartupTask* task) const;

    // Runs rounds until the queue is empty, then counts as finished. A call
    // while it runs does nothing.
    void RunAll();
    bool IsFinished() const { return m_finished; }
    size_t Count() const { return m_tasks.size(); }

    // The position of the next task: the greatest priority, the earliest of
    // equal ones. The list must not be empty.
    static size_t PickNext(const std::vector<std::unique_ptr<DoAtStartupTask>>& tasks);

private:
    void RunOne(std::unique_ptr<DoAtStartupTask> task);

    Runner m_runner;
    std::vector<std::unique_ptr<DoAtStartupTask>> m_tasks;
    bool m_running = false;
    bool m_finished = false;
};
