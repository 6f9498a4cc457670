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
        std::lock_guard<std::mutex> lock(m_mutex);
        m_task = std::move(task);
        m_count = count;
        m_next.store(0);
        m_busy = static_cast<int>(m_threads.size());
        m_running = true;
        ++m_generation;
    }
    m_wake.notify_all();
}

void RowParallel::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return !m_running; });
    m_task = nullptr;
}

void RowParallel::Cancel()
{
    m_cancelled.store(true);
}

void RowParallel::RunTasks(int worker)
{
    for (;;) {
        if (m_cancelled.load(std::memory_order_relaxed))
            return;
        const int64_t index = m_next.fetch_add(1);
        if (index >= m_count)
            return;
        m_task(index, worker);
    }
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
        }
        RunTasks(worker);
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            last = --m_busy == 0;
            if (last)
                m_running = false;
        }
        if (last)
            m_done.notify_all();
    }
}
