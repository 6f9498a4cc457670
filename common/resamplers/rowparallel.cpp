#include "common/resamplers/rowparallel.h"

#include <system_error>

RowParallel::RowParallel(int workers)
{
    for (int i = 0; i < workers; ++i) {
        try {
            m_threads.emplace_back([this, i] { WorkerLoop(i); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

RowParallel::~RowParallel()
{
    Wait();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void RowParallel::Start(int64_t count, Task task)
{
    Wait();
    m_cancelled.store(false);
    if (m_threads.empty()) {
        for (int64_t i = 0; i < count && !m_cancelled.load(std::memory_order_relaxed); ++i)
            task(i, 0);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A worker that woke after the last batch had finished may still be
        // looking for a task of it: the new batch waits until it has left.
        m_done.wait(lock, [this] { return m_inside == 0; });
        m_task = std::move(task);
        m_count = count;
        m_finished = 0;
        m_next.store(0);
        ++m_generation;
    }
    m_wake.notify_all();
}

void RowParallel::Wait()
{
    if (m_threads.empty())
        return;
    RunTasks(static_cast<int>(m_threads.size()));
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished >= m_count; });
}

void RowParallel::Cancel()
{
    m_cancelled.store(true);
}

void RowParallel::RunTasks(int slot)
{
    int64_t finished = 0;
    for (;;) {
        const int64_t index = m_next.fetch_add(1);
        if (index >= m_count)
            break;
        // A cancelled batch still counts its tasks off, unrun.
        if (!m_cancelled.load(std::memory_order_relaxed))
            m_task(index, slot);
        ++finished;
    }
    if (finished == 0)
        return;
    bool all = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished += finished;
        all = m_finished >= m_count;
    }
    if (all)
        m_done.notify_all();
}

void RowParallel::WorkerLoop(int worker)
{
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
            if (m_quit)
                return;
            seen = m_generation;
            ++m_inside;
        }
        RunTasks(worker);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_inside;
        }
        m_done.notify_all();
    }
}
