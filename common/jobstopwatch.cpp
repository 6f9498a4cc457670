/*
 * Measures elapsed time as the difference of two clock readings, moving the start forward by each
 * finished pause instead of summing the running stretches.
 */
#include "common/jobstopwatch.h"

#include "foundation/clock.h"

JobStopWatch::JobStopWatch() : m_clock(&GetMilliseconds)
{
    m_start = Now();
}

int64_t JobStopWatch::Now() const
{
    return m_clock();
}

void JobStopWatch::SetClock(MillisecondClock clock)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_clock = clock ? std::move(clock) : MillisecondClock(&GetMilliseconds);
    }
    // Start takes the same non-recursive mutex, so the guard's scope has to end first.
    Start();
}

void JobStopWatch::Start()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_start = Now();
    m_pauseCount = 0;
    m_pauseStart = 0;
}

void JobStopWatch::Pause()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pauseCount++ == 0)
        m_pauseStart = Now();
}

void JobStopWatch::Resume()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pauseCount == 0)
        return;
    // With start 100, a pause at 400 and its end at 600, the start becomes 300; at 700 Time gives
    // 400.
    if (--m_pauseCount == 0)
        m_start += Now() - m_pauseStart;
}

bool JobStopWatch::IsPaused() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pauseCount > 0;
}

int64_t JobStopWatch::Time() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return (m_pauseCount > 0 ? m_pauseStart : Now()) - m_start;
}
