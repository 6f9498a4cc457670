// The progress timer of a resize job: every 250 ms on the GUI thread it
// pulls the running method's progress from the job (ResizeBase::
// UpdateProgress), which hands it to the job's owner. It runs from its
// construction; the job's Reset activates it and the job deactivates it as
// soon as the method returns, so that no progress is pulled while the
// output closes. A paused job is skipped.
//
// Lock order: this timer's lock, then the job's lock, then the method's
// progress lock.
#pragma once

#include <wx/timer.h>

#include "foundation/qelthread.h"

class ResizeBase;

class FilterTimer : public wxTimer {
public:
    static constexpr int kIntervalMilliseconds = 250;

    // Starts the repeating timer, inactive, bound to the job.
    explicit FilterTimer(ResizeBase* job);
    ~FilterTimer() override;

    // GUI thread: pulls the job's progress while active, bound and not
    // paused. Not active during the pull, so that a pull that lets the
    // toolkit run events does not start another.
    void Notify() override;
    // Binds the timer to its job again and lets it pull.
    void Activate();
    // Forgets the job and stops pulling; any thread.
    void Deactivate();
    bool IsActive() const;

private:
    ResizeBase* const m_owner;
    ResizeBase* m_job;
    bool m_bActive = false;
    mutable QelThreadLock m_lock{"FilterTimer::m_lock"};
};
