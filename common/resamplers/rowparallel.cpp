#include "common/resamplers/rowparallel.h"

#include <system_error>

namespace {

constexpr int kIndexBits = 32;
constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;

uint32_t TicketBatch(uint64_t ticket)
{
    return static_cast<uint32_t>(ticket >> kIndexBits);
}

} // namespace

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
    // A ticket holds 32 bits of task index; a larger batch (no run makes
    // one) runs on the caller.
    if (m_threads.empty() || static_cast<uint64_t>(count) >= kIndexMask) {
        for (int64_t i = 0; i < count && !m_cancelled.load(std::memory_order_relaxed); ++i)
            task(i, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // First closed, so that a late worker that still holds a ticket of
        // the batch before and reads the new count cannot take a task with
        // it.
        m_ticket.store(static_cast<uint64_t>(m_batch) << kIndexBits | kIndexMask);
        m_task = std::move(task);
        m_count.store(count);
        m_finished = 0;
        ++m_batch;
        // Published last: whoever takes a task of this batch sees its task
        // and count.
        m_ticket.store(static_cast<uint64_t>(m_batch) << kIndexBits);
    }
    m_wake.notify_all();
}

void RowParallel::Wait()
{
    if (m_threads.empty())
        return;
    uint32_t batch = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch = m_batch;
    }
    RunTasks(batch, static_cast<int>(m_threads.size()));
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished >= m_count.load(); });
}

void RowParallel::Cancel()
{
    m_cancelled.store(true);
}

void RowParallel::RunTasks(uint32_t batch, int slot)
{
    int64_t finished = 0;
    uint64_t ticket = m_ticket.load();
    for (;;) {
        if (TicketBatch(ticket) != batch)
            break;
        const auto index = static_cast<int64_t>(ticket & kIndexMask);
        if (index >= m_count.load())
            break;
        if (!m_ticket.compare_exchange_weak(ticket, ticket + 1))
            continue;
        // A cancelled batch still counts its tasks off, unrun.
        if (!m_cancelled.load(std::memory_order_relaxed))
            m_task(index, slot);
        ++finished;
        ticket = m_ticket.load();
    }
    if (finished == 0)
        return;
    bool all = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished += finished;
        all = m_finished >= m_count.load();
    }
    if (all)
        m_done.notify_all();
}

void RowParallel::WorkerLoop(int worker)
{
    uint32_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_quit || m_batch != seen; });
            if (m_quit)
                return;
            seen = m_batch;
        }
        RunTasks(seen, worker);
    }
}
