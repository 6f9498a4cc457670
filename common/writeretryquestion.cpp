/*
 * Passes one yes-or-no answer between threads through two flags under a mutex and a condition
 * variable.
 */
#include "common/writeretryquestion.h"

#include <chrono>

void WriteRetryQuestion::Answer(bool retry)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bAnswered)
            return;
        m_bAnswered = true;
        m_bRetry = retry;
    }
    // Notified after the lock is released, so a woken waiter need not block on it.
    m_changed.notify_all();
}

bool WriteRetryQuestion::IsAnswered() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bAnswered;
}

bool WriteRetryQuestion::Wait()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate covers spurious wake-ups and an answer given before the wait began.
    m_changed.wait(lock, [this] { return m_bAnswered; });
    return m_bRetry;
}

bool WriteRetryQuestion::WaitFor(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // True means answered, even with "No"; GetAnswer tells which.
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bAnswered; });
}

bool WriteRetryQuestion::GetAnswer() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bAnswered && m_bRetry;
}
