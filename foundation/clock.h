// Millisecond clock and the process-wide event-block hook.
#pragma once

#include <cstdint>

// Milliseconds from a monotonic clock. Only differences are meaningful: the
// value is used for time-outs and waits, so it must not jump when the wall
// clock is changed.
int64_t GetMilliseconds();

// Hook through which the base library could ask the application to block
// (non-zero argument) or unblock user events. The application shell installs
// it at start-up; nothing in the base library calls it.
using EventBlockCallback = long (*)(int);
void SetEventBlockCallback(EventBlockCallback callback);
EventBlockCallback GetEventBlockCallback();
