// The stop-watch of a resize job: milliseconds since the last restart,
// with paused stretches left out. It reads a millisecond clock that a test
// can replace with one of its own; by default the monotonic clock of the
// base library.
//
// Pauses nest: time stands still from the first Pause to the matching last
// Resume. Every operation takes the stop-watch's own lock, so the GUI
// thread may read it while the job's thread restarts or pauses it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

using MillisecondClock = std::function<int64_t()>;

class JobStopWatch {
public:
    JobStopWatch();

    // An empty clock brings back the monotonic one. Restarts at 0.
    void SetClock(MillisecondClock clock);
    // 0 from now on; a pause in progress ends.
    void Start();
    void Pause();
    void Resume();
    bool IsPaused() const;
    // Milliseconds since Start, paused time excluded.
    int64_t Time() const;

private:
    int64_t Now() const;

    mutable std::mutex m_lock;
    MillisecondClock m_clock;
    int64_t m_start = 0;
    // When the present pause began, and how deep it is.
    int64_t m_pauseStart = 0;
    int m_pauseCount = 0;
};
