#include "foundation/qelthread.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "foundation/clock.h"
#include "foundation/memory.h"

namespace {

// Plain pointers and an atomic flag: constant-initialised, so locks that are
// static objects of other files can link themselves in during start-up.
std::atomic<bool> g_locksEnabled{false};
QelThreadLock* g_lockHead = nullptr;
QelThreadLock* g_lockTail = nullptr;
QelThreadLock* g_listGuard = nullptr;

constexpr int kPollMilliseconds = 30;
constexpr int kDefaultPriority = 50;
constexpr int kLargestNice = 19;

}  // namespace

// ---------------------------------------------------------------------------
// Locks

QelThreadLock::QelThreadLock()
{
    Init();
}

QelThreadLock::QelThreadLock(const char* /*name*/)
{
    Init();
}

void QelThreadLock::Init()
{
    if (g_locksEnabled.load()) {
        m_mutex = new std::recursive_mutex;
        return;
    }
    // Single-threaded until the system is switched on: no guard needed.
    m_previous = g_lockTail;
    if (g_lockTail)
        g_lockTail->m_next = this;
    else
        g_lockHead = this;
    g_lockTail = this;
    m_listed = 1;
}

QelThreadLock::~QelThreadLock()
{
    if (m_listed) {
        QelThreadLock* guard = g_listGuard;
        bool guarded = guard && guard->m_mutex;
        if (guarded)
            guard->Lock();
        if (m_previous)
            m_previous->m_next = m_next;
        else
            g_lockHead = m_next;
        if (m_next)
            m_next->m_previous = m_previous;
        else
            g_lockTail = m_previous;
        m_listed = 0;
        if (guarded)
            guard->Unlock();
    }
    delete m_mutex;
    m_mutex = nullptr;
}

bool QelThreadLock::Lock(int /*line*/, const char* /*file*/)
{
    if (m_mutex)
        m_mutex->lock();
    ++m_depth;
    return true;
}

void QelThreadLock::Unlock()
{
    --m_depth;
    if (m_mutex)
        m_mutex->unlock();
}

void EnableThreadLocks()
{
    if (g_locksEnabled.load())
        return;
    g_locksEnabled.store(true);
    g_listGuard = new QelThreadLock("QelThreadLock::listProtection");
    g_listGuard->Lock();
    for (QelThreadLock* lock = g_lockHead; lock; lock = lock->m_next) {
        if (lock->m_mutex)
            continue;
        lock->m_mutex = new std::recursive_mutex;
        // This runs on the only thread there is, so a lock that is held is
        // held by this thread: take the new mutex as often.
        for (int i = 0; i < lock->m_depth; ++i)
            lock->m_mutex->lock();
    }
    g_listGuard->Unlock();
}

void DisableThreadLocks()
{
    if (!g_locksEnabled.load())
        return;
    g_locksEnabled.store(false);
    g_listGuard->Lock();
    for (QelThreadLock* lock = g_lockHead; lock; lock = lock->m_next) {
        if (!lock->m_mutex)
            continue;
        // Called when the calling thread is the only one left: a held lock is
        // held by it, and its mutex must be released before deletion.
        for (int i = 0; i < lock->m_depth; ++i)
            lock->m_mutex->unlock();
        delete lock->m_mutex;
        lock->m_mutex = nullptr;
    }
    g_listGuard->Unlock();
    QelThreadLock* guard = g_listGuard;
    g_listGuard = nullptr;
    delete guard;
}

bool ThreadLocksEnabled()
{
    return g_locksEnabled.load();
}

int32_t AtomicIncrement(std::atomic<int32_t>* counter)
{
    return counter->fetch_add(1) + 1;
}

// ---------------------------------------------------------------------------
// Threads

// The system thread behind a QelThread, linked into the list of all threads.
class ThreadImpl {
public:
    explicit ThreadImpl(QelThread* owner);
    ~ThreadImpl();

    int Launch();
    void Join();
    bool IsAlive() const { return m_launched && !m_finished.load(); }
    // Set on the system thread itself, so no other thread races with it.
    bool IsOnThisThread() const { return t_current == this; }

    static QelThreadLock m_registerLock;

    QelThread* m_owner;
    ThreadImpl* m_next = nullptr;
    ThreadImpl* m_previous = nullptr;
    int m_priority = kDefaultPriority;
    bool m_launched = false;
    std::atomic<bool> m_finished{false};

    std::mutex m_pauseMutex;
    std::condition_variable m_pauseChanged;
    bool m_paused = false;

private:
    void Entry();
    void ApplyPriority();

    std::thread m_thread;
    static ThreadImpl* s_head;
    static thread_local ThreadImpl* t_current;
};

QelThreadLock ThreadImpl::m_registerLock("ThreadImpl::m_registerLock");
ThreadImpl* ThreadImpl::s_head = nullptr;
thread_local ThreadImpl* ThreadImpl::t_current = nullptr;

ThreadImpl::ThreadImpl(QelThread* owner) : m_owner(owner)
{
    m_registerLock.Lock(__LINE__, __FILE__);
    m_next = s_head;
    if (s_head)
        s_head->m_previous = this;
    s_head = this;
    m_registerLock.Unlock();
}

ThreadImpl::~ThreadImpl()
{
    Join();
    m_registerLock.Lock(__LINE__, __FILE__);
    if (m_previous)
        m_previous->m_next = m_next;
    else
        s_head = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    m_registerLock.Unlock();
}

int ThreadImpl::Launch()
{
    try {
        m_thread = std::thread(&ThreadImpl::Entry, this);
    } catch (const std::system_error&) {
        return QelThreadNoResource;
    }
    m_launched = true;
    return QelThreadNoError;
}

void ThreadImpl::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// The scheduler of ordinary threads knows no priorities, only nice values,
// and each thread has its own. A thread below the default priority is
// niced by its distance from the default (priority 0 the most, up to the
// largest nice value); a priority above the default would need privileges
// and is left alone.
void ThreadImpl::ApplyPriority()
{
#if defined(__linux__)
    const int increment = QelThread::NiceIncrementForPriority(m_priority);
    if (increment <= 0)
        return;
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (current == -1 && errno != 0)
        return;
    const int target = current + increment < kLargestNice ? current + increment : kLargestNice;
    if (target > current)
        setpriority(PRIO_PROCESS, self, target);
#endif
}

void ThreadImpl::Entry()
{
    t_current = this;
    ApplyPriority();
    m_owner->Execute();
    m_finished.store(true);
}

QelThread::QelThread(const char* name)
{
    if (name) {
        size_t length = std::strlen(name);
        m_name = static_cast<char*>(QelAlloc(length + 1));
        if (m_name)
            QelMemCopy(m_name, name, length + 1);
    }
}

QelThread::~QelThread()
{
    m_stopRequests.fetch_add(1);
    if (m_impl) {
        m_stopRequests.fetch_add(1);
        {
            // A paused thread must see the stop to get out of its wait.
            std::lock_guard<std::mutex> guard(m_impl->m_pauseMutex);
            m_impl->m_paused = false;
        }
        m_impl->m_pauseChanged.notify_all();
        while (!m_entered.load())
            std::this_thread::yield();
        ReleaseImpl();
    }
    QelFree(m_name);
    m_name = nullptr;
    m_refCount.fetch_sub(1);
}

void QelThread::ReleaseImpl()
{
    // Join before the pointer goes: the thread may still read it.
    m_impl->Join();
    ThreadImpl* impl = m_impl;
    m_impl = nullptr;
    delete impl;
}

int QelThread::PriorityForKind(int kind)
{
    static const int priorities[6] = {0, 10, 25, 50, 75, 100};
    return kind >= 0 && kind <= 5 ? priorities[kind] : -1;
}

int QelThread::NiceIncrementForPriority(int priority)
{
    if (priority < 0 || priority >= kDefaultPriority)
        return 0;
    return (kDefaultPriority - priority) * kLargestNice / kDefaultPriority;
}

void QelThread::SetPriority(int kind)
{
    if (!m_impl || m_impl->m_launched)
        return;
    int priority = PriorityForKind(kind);
    if (priority >= 0)
        m_impl->m_priority = priority;
}

int QelThread::Start(int priorityKind)
{
    if (m_impl)
        return QelThreadRunning;
    m_priorityKind = priorityKind;
    EnableThreadLocks();
    m_impl = new ThreadImpl(this);
    // Applied by the new thread itself as it begins (ApplyPriority).
    SetPriority(priorityKind);
    int result = m_impl->Launch();
    if (result != QelThreadNoError) {
        // Nothing runs: drop the thread so that waiting and destruction do
        // not wait for an entry that will never come.
        ReleaseImpl();
    }
    return result;
}

void QelThread::Execute()
{
    m_entered.fetch_add(1);
    if (m_stopRequests.load() != 0)
        return;
    Run();
}

bool QelThread::TestDestroy()
{
    if (m_impl && m_impl->IsOnThisThread()) {
        std::unique_lock<std::mutex> lock(m_impl->m_pauseMutex);
        while (m_impl->m_paused && m_stopRequests.load() == 0)
            m_impl->m_pauseChanged.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds));
    }
    return m_stopRequests.load() != 0;
}

bool QelThread::RequestStop(bool wait)
{
    m_stopRequests.fetch_add(1);
    if (m_impl)
        m_impl->m_pauseChanged.notify_all();
    if (wait)
        return WaitForEnd(0);
    return true;
}

bool QelThread::WaitForEnd(int timeoutMs)
{
    if (!m_impl)
        return true;
    int64_t begin = GetMilliseconds();
    while (!m_entered.load() && m_stopRequests.load() == 0)
        std::this_thread::yield();
    while (m_impl->IsAlive()) {
        Sleep(kPollMilliseconds);
        if (timeoutMs > 0 && GetMilliseconds() - begin > timeoutMs)
            return false;
    }
    ReleaseImpl();
    return true;
}

int QelThread::Pause()
{
    if (!m_impl || !m_impl->IsAlive())
        return QelThreadNotRunning;
    std::lock_guard<std::mutex> guard(m_impl->m_pauseMutex);
    m_impl->m_paused = true;
    return QelThreadNoError;
}

int QelThread::Resume()
{
    if (!m_impl || !m_impl->IsAlive())
        return QelThreadNotRunning;
    {
        std::lock_guard<std::mutex> guard(m_impl->m_pauseMutex);
        m_impl->m_paused = false;
    }
    m_impl->m_pauseChanged.notify_all();
    return QelThreadNoError;
}

bool QelThread::IsPaused() const
{
    if (!m_impl)
        return false;
    std::lock_guard<std::mutex> guard(m_impl->m_pauseMutex);
    return m_impl->m_paused;
}

bool QelThread::IsRunning() const
{
    return m_impl && m_impl->IsAlive() && !IsPaused();
}

void QelThread::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
