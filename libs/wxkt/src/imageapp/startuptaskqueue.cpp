/*
 * Holds the start-up tasks and hands them one by one to the runner given at construction. The
 * queue owns each task from Add until it has run or was removed. m_running and m_finished lead it
 * from collecting through running to finished, after which Add no longer queues.
 */
#include "libs/wxkt/src/imageapp/startuptaskqueue.h"

#include <algorithm>

DoAtStartupTask::~DoAtStartupTask() = default;

StartupTaskQueue::StartupTaskQueue(Runner runner) : m_runner(std::move(runner)) {}

StartupTaskQueue::~StartupTaskQueue() = default;

DoAtStartupTask* StartupTaskQueue::Add(std::unique_ptr<DoAtStartupTask> task)
{
    if (!task)
        return nullptr;
    if (m_finished) {
        RunOne(std::move(task));
        return nullptr;
    }
    m_tasks.push_back(std::move(task));
    return m_tasks.back().get();
}

bool StartupTaskQueue::Remove(const DoAtStartupTask* task)
{
    const auto found = std::find_if(m_tasks.begin(), m_tasks.end(),
                                    [task](const std::unique_ptr<DoAtStartupTask>& queued) { return queued.get() == task; });
    if (found == m_tasks.end())
        return false;
    // Out of the list before it goes, in case its destructor asks the queue.
    std::unique_ptr<DoAtStartupTask> removed = std::move(*found);
    m_tasks.erase(found);
    return true;
}

bool StartupTaskQueue::Contains(const DoAtStartupTask* task) const
{
    return task && std::any_of(m_tasks.begin(), m_tasks.end(),
                               [task](const std::unique_ptr<DoAtStartupTask>& queued) { return queued.get() == task; });
}

size_t StartupTaskQueue::PickNext(const std::vector<std::unique_ptr<DoAtStartupTask>>& tasks)
{
    size_t best = 0;
    // The strict comparison keeps the earliest of equals: priorities 5, 9, 9 give position 1.
    for (size_t i = 1; i < tasks.size(); ++i)
        if (tasks[i]->GetPriority() > tasks[best]->GetPriority())
            best = i;
    return best;
}

void StartupTaskQueue::RunAll()
{
    // Stops a task that calls RunAll from starting a second loop inside the first.
    if (m_running || m_finished)
        return;
    m_running = true;
    while (!m_tasks.empty()) {
        const size_t next = PickNext(m_tasks);
        // Moved into a local first, since a running task may call Add, which can reallocate
        // m_tasks.
        std::unique_ptr<DoAtStartupTask> task = std::move(m_tasks[next]);
        m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(next));
        RunOne(std::move(task));
    }
    m_running = false;
    // Set only after the loop, so that tasks added during a run are queued and picked by priority.
    m_finished = true;
}

void StartupTaskQueue::RunOne(std::unique_ptr<DoAtStartupTask> task)
{
    // The task is deleted when its owner goes out of scope, also when there is no runner to run
    // it.
    if (m_runner)
        m_runner(*task);
}
