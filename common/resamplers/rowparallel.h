// A small pool of threads for computing output rows in parallel inside one
// resize run, while the run's own thread reads the source and writes the
// results in order.
//
// One batch at a time: Start hands out the task indices 0..count-1, each
// to whichever worker asks next; Wait returns when all have run. A task
// must write only its own results and the scratch of the worker index it is
// given, so the results are the same whatever thread runs which task. With
// no workers the tasks run on the calling thread inside Start, in order.
//
// The pool belongs to one run: nothing in it is shared with another run.
// Its own synchronisation is the standard library's (the application's
// named locks stay inert until a worker thread of their own starts).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RowParallel {
public:
    using Task = std::function<void(int64_t index, int worker)>;

    // Starts up to workers threads (fewer when the system refuses more).
    explicit RowParallel(int workers);
    RowParallel(const RowParallel&) = delete;
    RowParallel& operator=(const RowParallel&) = delete;
    // Waits for a started batch, then ends the threads.
    ~RowParallel();

    // The threads that run tasks (0: the caller runs them).
    int GetWorkerCount() const { return static_cast<int>(m_threads.size()); }
    // The number of distinct worker indices a task can be given (1 or more).
    int GetSlotCount() const { return m_threads.empty() ? 1 : static_cast<int>(m_threads.size()); }

    // Runs task for every index of 0..count-1. Call Wait before the next
    // Start.
    void Start(int64_t count, Task task);
    void Wait();
    // Tasks that have not begun are skipped; Wait is still needed.
    void Cancel();

private:
    void WorkerLoop(int worker);
    void RunTasks(int worker);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    Task m_task;
    int64_t m_count = 0;
    std::atomic<int64_t> m_next{0};
    std::atomic<bool> m_cancelled{false};
    uint64_t m_generation = 0;
    int m_busy = 0;
    bool m_running = false;
    bool m_quit = false;
};
