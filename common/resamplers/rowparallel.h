// A small pool of threads for computing output rows in parallel inside one
// resize run, while the run's own thread reads the source and writes the
// results in order.
//
// One batch at a time: Start hands out the task indices 0..count-1, each
// to whichever thread asks next; Wait returns when all have run. The
// caller takes tasks too once it waits, in a slot of its own, so a batch
// never waits for a worker the system wakes late: small batches are done by
// the caller before the workers are up. A task must write only its own
// results and the scratch of the slot it is given, so the results are the
// same whatever thread runs which task. With no workers the tasks run on
// the calling thread inside Start, in order.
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

    // Starts up to workers threads beside the caller (fewer when the
    // system refuses more).
    explicit RowParallel(int workers);
    RowParallel(const RowParallel&) = delete;
    RowParallel& operator=(const RowParallel&) = delete;
    // Waits for a started batch, then ends the threads.
    ~RowParallel();

    // The threads started beside the caller (0: the caller runs every task).
    int GetWorkerCount() const { return static_cast<int>(m_threads.size()); }
    // The number of distinct slots a task can be given (1 or more): one per
    // worker, then the caller's.
    int GetSlotCount() const { return static_cast<int>(m_threads.size()) + 1; }

    // Runs task for every index of 0..count-1. Call Wait before the next
    // Start.
    void Start(int64_t count, Task task);
    // Runs the tasks no worker has taken yet, then waits for the others.
    void Wait();
    // Tasks that have not begun are skipped; Wait is still needed.
    void Cancel();

private:
    void WorkerLoop(int worker);
    // Takes tasks of the given batch until none is left; counts every task
    // taken as finished.
    void RunTasks(uint32_t batch, int slot);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    // Replaced by Start only once every task of the batch before has
    // finished, so no thread is inside it then.
    Task m_task;
    std::atomic<int64_t> m_count{0};
    // The batch number in the high half, the next task index in the low
    // half: a task is taken only while its batch is the current one, so a
    // worker that wakes late cannot take a task of the next batch for one
    // of its own, and nothing waits for it.
    std::atomic<uint64_t> m_ticket{0};
    std::atomic<bool> m_cancelled{false};
    // Under the mutex: the current batch number and its tasks finished.
    uint32_t m_batch = 0;
    int64_t m_finished = 0;
    bool m_quit = false;
};
