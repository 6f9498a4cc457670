#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/clock.h"
#include "foundation/qelthread.h"

namespace {

// A thread whose work is a function given by the test.
class FunctionThread : public QelThread {
public:
    explicit FunctionThread(std::function<void(FunctionThread&)> work) : QelThread("test"), m_work(std::move(work)) {}
    ~FunctionThread() override { RequestStop(true); }

    std::atomic<bool> ran{false};

protected:
    void Run() override
    {
        ran = true;
        m_work(*this);
    }

private:
    std::function<void(FunctionThread&)> m_work;
};

// Waits until the flag is set, at most about five seconds.
bool WaitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 500 && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return flag.load();
}

// Takes the lock on a plain system thread, outside the lock system, and
// reports whether that succeeded within the given time.
class LockProbe {
public:
    explicit LockProbe(QelThreadLock& lock)
        : m_thread([this, &lock] {
              lock.Lock(__LINE__, __FILE__);
              m_locked = true;
              lock.Unlock();
          })
    {
    }
    ~LockProbe() { m_thread.join(); }
    bool LockedWithin(int milliseconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return m_locked.load();
    }
    bool EventuallyLocked() { return WaitFor(m_locked); }

private:
    std::atomic<bool> m_locked{false};
    std::thread m_thread;
};

}  // namespace

TEST(QelThreadLock, InertUntilTheFirstThreadStarts)
{
    DisableThreadLocks();
    ASSERT_FALSE(ThreadLocksEnabled());
    QelThreadLock lock("test lock");

    // Off: holding the lock blocks nobody, and it can be taken again.
    EXPECT_TRUE(lock.Lock(__LINE__, __FILE__));
    EXPECT_TRUE(lock.Lock(__LINE__, __FILE__));
    {
        LockProbe probe(lock);
        EXPECT_TRUE(probe.EventuallyLocked());
    }
    lock.Unlock();

    // Starting a thread switches the system on while the lock is still held
    // once: the holder keeps it, others now wait.
    std::atomic<bool> workerGotIt{false};
    FunctionThread worker([&](FunctionThread&) {
        lock.Lock(__LINE__, __FILE__);
        workerGotIt = true;
        lock.Unlock();
    });
    ASSERT_EQ(worker.Start(3), QelThreadNoError);
    EXPECT_TRUE(ThreadLocksEnabled());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(workerGotIt.load());
    lock.Unlock();
    EXPECT_TRUE(worker.WaitForEnd());
    EXPECT_TRUE(workerGotIt.load());

    // Recursive for the holder.
    lock.Lock(__LINE__, __FILE__);
    lock.Lock(__LINE__, __FILE__);
    lock.Unlock();
    {
        LockProbe probe(lock);
        EXPECT_FALSE(probe.LockedWithin(100));
        lock.Unlock();
        EXPECT_TRUE(probe.EventuallyLocked());
    }
    DisableThreadLocks();
}

TEST(QelThreadLock, LocksMadeWhileOnKeepTheirMutexWhenSwitchedOff)
{
    DisableThreadLocks();
    QelThreadLock early("made while off");
    EnableThreadLocks();
    QelThreadLock late("made while on");
    DisableThreadLocks();

    early.Lock(__LINE__, __FILE__);
    {
        LockProbe probe(early);
        EXPECT_TRUE(probe.EventuallyLocked());
    }
    early.Unlock();

    late.Lock(__LINE__, __FILE__);
    {
        LockProbe probe(late);
        EXPECT_FALSE(probe.LockedWithin(100));
        late.Unlock();
        EXPECT_TRUE(probe.EventuallyLocked());
    }
}

TEST(QelThreadLock, ProtectsACounterBetweenTwoThreads)
{
    QelThreadLock lock("counter");
    long counter = 0;
    constexpr int kRounds = 200000;
    auto work = [&](FunctionThread&) {
        for (int i = 0; i < kRounds; ++i) {
            lock.Lock(__LINE__, __FILE__);
            long v = counter;
            counter = v + 1;
            lock.Unlock();
        }
    };
    FunctionThread a(work), b(work);
    ASSERT_EQ(a.Start(), QelThreadNoError);
    ASSERT_EQ(b.Start(), QelThreadNoError);
    EXPECT_TRUE(a.WaitForEnd());
    EXPECT_TRUE(b.WaitForEnd());
    EXPECT_EQ(counter, 2L * kRounds);

    std::atomic<int32_t> shared{0};
    EXPECT_EQ(AtomicIncrement(&shared), 1);
    EXPECT_EQ(AtomicIncrement(&shared), 2);
}

TEST(QelThread, StopRequestedBeforeEntrySkipsTheWork)
{
    FunctionThread thread([](FunctionThread&) {});
    EXPECT_TRUE(thread.RequestStop(false));
    ASSERT_EQ(thread.Start(), QelThreadNoError);
    EXPECT_TRUE(thread.WaitForEnd());
    EXPECT_TRUE(thread.HasEntered());
    EXPECT_FALSE(thread.ran.load());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(QelThread, WaitForEndTimesOutAndRequestStopEndsTheWork)
{
    std::atomic<bool> started{false};
    FunctionThread thread([&](FunctionThread& self) {
        started = true;
        while (!self.TestDestroy())
            QelThread::Sleep(5);
    });
    EXPECT_STREQ(thread.GetName(), "test");
    ASSERT_EQ(thread.Start(1), QelThreadNoError);
    ASSERT_TRUE(WaitFor(started));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.Start(), QelThreadRunning);

    int64_t begin = GetMilliseconds();
    EXPECT_FALSE(thread.WaitForEnd(100));
    int64_t waited = GetMilliseconds() - begin;
    EXPECT_GE(waited, 100);
    EXPECT_LT(waited, 2000);  // a loose bound: only "it came back"
    EXPECT_TRUE(thread.IsRunning());

    EXPECT_TRUE(thread.RequestStop(true));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_GE(thread.GetStopRequests(), 1);
}

TEST(QelThread, PauseHoldsTheWorkAtTestDestroy)
{
    std::atomic<int> rounds{0};
    std::atomic<bool> started{false};
    FunctionThread thread([&](FunctionThread& self) {
        started = true;
        while (!self.TestDestroy()) {
            ++rounds;
            QelThread::Sleep(1);
        }
    });
    ASSERT_EQ(thread.Start(), QelThreadNoError);
    ASSERT_TRUE(WaitFor(started));
    EXPECT_EQ(thread.Pause(), QelThreadNoError);
    EXPECT_TRUE(thread.IsPaused());
    EXPECT_FALSE(thread.IsRunning());
    QelThread::Sleep(60);  // let a round in progress finish
    int held = rounds.load();
    QelThread::Sleep(100);
    EXPECT_EQ(rounds.load(), held);

    EXPECT_EQ(thread.Resume(), QelThreadNoError);
    EXPECT_FALSE(thread.IsPaused());
    for (int i = 0; i < 500 && rounds.load() == held; ++i)
        QelThread::Sleep(10);
    EXPECT_GT(rounds.load(), held);

    // A paused thread still ends on request.
    thread.Pause();
    EXPECT_TRUE(thread.RequestStop(true));
}

TEST(QelThread, NeverStartedThreadsNeitherWaitNorHang)
{
    FunctionThread idle([](FunctionThread&) {});
    int64_t begin = GetMilliseconds();
    EXPECT_TRUE(idle.WaitForEnd());
    EXPECT_TRUE(idle.WaitForEnd(50));
    EXPECT_LT(GetMilliseconds() - begin, 1000);
    EXPECT_FALSE(idle.IsRunning());
    EXPECT_FALSE(idle.IsPaused());
    EXPECT_EQ(idle.Pause(), QelThreadNotRunning);
    EXPECT_EQ(idle.Resume(), QelThreadNotRunning);
    EXPECT_FALSE(idle.HasEntered());
    // Its destructor (which asks for the end and waits) returns at once too.
}

TEST(QelThread, PriorityKinds)
{
    const int expected[] = {0, 10, 25, 50, 75, 100};
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ(QelThread::PriorityForKind(kind), expected[kind]);
    EXPECT_EQ(QelThread::PriorityForKind(9), -1);
    EXPECT_EQ(QelThread::PriorityForKind(-1), -1);

    std::atomic<bool> ran{false};
    FunctionThread thread([&](FunctionThread&) { ran = true; });
    ASSERT_EQ(thread.Start(9), QelThreadNoError);
    EXPECT_TRUE(thread.WaitForEnd());
    EXPECT_TRUE(ran.load());
}

namespace {

int OwnNiceValue()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

} // namespace

// Below the default priority a worker runs at a higher nice value than the
// thread that started it, as the system sees it; the default and above
// (which would need privileges) leave it as it was.
TEST(QelThread, LowPriorityKindsRaiseTheWorkersNiceValue)
{
    const int starter = OwnNiceValue();
    const int increments[] = {19, 15, 9, 0, 0, 0};
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(QelThread::NiceIncrementForPriority(QelThread::PriorityForKind(kind)), increments[kind]);
        std::atomic<int> seen{-100};
        FunctionThread worker([&](FunctionThread&) { seen = OwnNiceValue(); });
        ASSERT_EQ(worker.Start(kind), QelThreadNoError);
        ASSERT_TRUE(worker.WaitForEnd());
        EXPECT_EQ(seen.load(), std::min(19, starter + increments[kind]));
        if (kind == 0 && starter < 19) {
            EXPECT_GT(seen.load(), starter);
        }
    }
    // The starting thread keeps its own value.
    EXPECT_EQ(OwnNiceValue(), starter);
}
