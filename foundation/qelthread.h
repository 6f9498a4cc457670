// Named worker threads with cooperative stop requests, and named recursive
// locks.
//
// The lock system is inert while the process is single-threaded: a lock has
// no mutex and locking does nothing until the first QelThread starts. At
// that moment every existing lock gets its mutex (a lock held at that moment
// stays held by its holder), and locks made later get one at construction.
// DisableThreadLocks switches the system off again at exit.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class QelThreadLock {
public:
    // The name documents the lock; it is not stored.
    QelThreadLock();
    explicit QelThreadLock(const char* name);
    virtual ~QelThreadLock();
    QelThreadLock(const QelThreadLock&) = delete;
    QelThreadLock& operator=(const QelThreadLock&) = delete;

    // The line and file of the caller document the call; they are not used.
    bool Lock(int line = 0, const char* file = nullptr);
    void Unlock();

private:
    friend void EnableThreadLocks();
    friend void DisableThreadLocks();
    void Init();

    std::recursive_mutex* m_mutex = nullptr;
    QelThreadLock* m_next = nullptr;
    QelThreadLock* m_previous = nullptr;
    int m_listed = 0;
    // How often the present holder has taken the lock; changed only by the
    // holder, so that a mutex created or removed while the lock is held can
    // be brought to the same state.
    std::atomic<int> m_depth{0};
};

// Holds a lock for the lifetime of a scope, so that no return path can leave
// it taken.
class QelThreadLocker {
public:
    QelThreadLocker(QelThreadLock& lock, int line, const char* file) : m_lock(lock)
    {
        m_lock.Lock(line, file);
    }
    ~QelThreadLocker() { m_lock.Unlock(); }
    QelThreadLocker(const QelThreadLocker&) = delete;
    QelThreadLocker& operator=(const QelThreadLocker&) = delete;

private:
    QelThreadLock& m_lock;
};

// Switches the lock system on (QelThread::Start does this) and off (the
// application does this at exit, when no other thread runs any more).
void EnableThreadLocks();
void DisableThreadLocks();
bool ThreadLocksEnabled();

// Locked increment of a counter shared between threads; gives the new value.
int32_t AtomicIncrement(std::atomic<int32_t>* counter);

// Results of QelThread::Start, Pause and Resume.
enum QelThreadError : int {
    QelThreadNoError = 0,
    QelThreadNoResource = 1,
    QelThreadRunning = 2,
    QelThreadNotRunning = 3,
    QelThreadKilled = 4,
    QelThreadMiscError = 5,
};

class ThreadImpl;

// A worker thread. Subclasses supply Run, which should call TestDestroy
// regularly and return when it answers true. The owner must see the thread
// end (RequestStop with waiting, or WaitForEnd) before the subclass is
// destroyed: the base destructor can only wait for the end after the
// subclass's own members are gone.
class QelThread {
public:
    explicit QelThread(const char* name = nullptr);
    virtual ~QelThread();
    QelThread(const QelThread&) = delete;
    QelThread& operator=(const QelThread&) = delete;

    // Priority kinds 0-5 give toolkit priorities 0, 10, 25, 50, 75, 100; any
    // other kind keeps the default (50). A priority below the default is
    // applied as a higher nice value of the thread (NiceIncrementForPriority)
    // when it begins; higher priorities need privileges and stay at the
    // default. Switches the lock system on, then starts the thread; gives
    // QelThreadNoError or the reason of failure.
    int Start(int priorityKind = 3);

    // Called on the new thread: counts the entry, then runs the work unless a
    // stop was requested before.
    void Execute();

    // True when a stop was requested. On the thread itself it also waits
    // here while the thread is paused.
    bool TestDestroy();

    // Raises the stop-request counter; with wait, then waits for the end.
    bool RequestStop(bool wait);

    // Waits for the thread to end, polling every 30 ms; with a time-out
    // (ms, 0 = none) gives false once more than that has passed, leaving the
    // thread running. Gives true at once for a thread that is not started.
    bool WaitForEnd(int timeoutMs = 0);

    // Pausing is cooperative: the thread stops at its next TestDestroy until
    // it is resumed or asked to stop.
    int Pause();
    int Resume();
    bool IsPaused() const;
    bool IsRunning() const;

    // The toolkit priority that a priority kind gives, or -1 for "default".
    static int PriorityForKind(int kind);
    // How much a thread of this toolkit priority raises its nice value over
    // the thread that started it: 0 from the default (50) up, 19 for
    // priority 0, proportionally between.
    static int NiceIncrementForPriority(int priority);
    // Sets the priority of a thread that is started but not yet running.
    void SetPriority(int kind);

    static void Sleep(int milliseconds);

    const char* GetName() const { return m_name ? m_name : ""; }
    int32_t GetStopRequests() const { return m_stopRequests.load(); }
    bool HasEntered() const { return m_entered.load() != 0; }

protected:
    virtual void Run() = 0;

private:
    void ReleaseImpl();

    int m_priorityKind = 3;
    std::atomic<int32_t> m_refCount{1};
    std::atomic<int32_t> m_stopRequests{0};
    std::atomic<int32_t> m_entered{0};
    char* m_name = nullptr;
    ThreadImpl* m_impl = nullptr;
};
