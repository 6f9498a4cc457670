#include "foundation/clock.h"

#include <atomic>
#include <chrono>

int64_t GetMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
std::atomic<EventBlockCallback> g_eventBlockCallback{nullptr};
}

void SetEventBlockCallback(EventBlockCallback callback)
{
    g_eventBlockCallback.store(callback);
}

EventBlockCallback GetEventBlockCallback()
{
    return g_eventBlockCallback.load();
}
