/*
 * The timer ticks for as long as the object lives; Activate and Deactivate only switch what a tick
 * finds, and m_owner keeps the job for a later Activate.
 */
#include "common/filtertimer.h"

#include "common/resizebase.h"

FilterTimer::FilterTimer(ResizeBase* job) : m_owner(job), m_job(job)
{
    Start(kIntervalMilliseconds, wxTIMER_CONTINUOUS);
}

FilterTimer::~FilterTimer()
{
    if (IsRunning())
        Stop();
}

void FilterTimer::Notify()
{
    // Held through the whole pull, so a Deactivate from another thread returns only once the pull
    // has ended.
    QelThreadLocker locker(m_lock, __LINE__, __FILE__);
    if (!m_bActive || !m_job || m_job->IsPaused())
        return;
    m_bActive = false;
    m_job->UpdateProgress();
    m_bActive = true;
}

void FilterTimer::Activate()
{
    QelThreadLocker locker(m_lock, __LINE__, __FILE__);
    m_job = m_owner;
    m_bActive = true;
}

void FilterTimer::Deactivate()
{
    QelThreadLocker locker(m_lock, __LINE__, __FILE__);
    m_job = nullptr;
    m_bActive = false;
}

bool FilterTimer::IsActive() const
{
    QelThreadLocker locker(m_lock, __LINE__, __FILE__);
    return m_bActive;
}
