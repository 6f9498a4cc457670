// Blocking of user events while an EventBlocker lives. The application shell
// owns one EventBlockState and makes it the active one; blockers made on any
// thread count themselves into it under its lock, and the shell's event
// filter asks it whether an event is to be dropped. Blockers nest: counts,
// not flags, decide. Without an active state a blocker does nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/qelthread.h"

class EventBlockState {
public:
    EventBlockState();
    EventBlockState(const EventBlockState&) = delete;
    EventBlockState& operator=(const EventBlockState&) = delete;

    // Adds one blocker of the kind (delta +1) or takes one away (-1).
    void Count(bool commandsOnly, int delta);
    int32_t GetFullBlockers() const { return m_fullBlockers.load(std::memory_order_relaxed); }
    int32_t GetCommandBlockers() const { return m_commandBlockers.load(std::memory_order_relaxed); }

    // Whether an event is dropped now: every event while a full blocker
    // lives, command events while only command blockers live. Read without
    // the lock, as the event filter does for every event.
    bool Blocks(bool isCommandEvent) const;

private:
    QelThreadLock m_eventLock;
    std::atomic<int32_t> m_fullBlockers{0};
    std::atomic<int32_t> m_commandBlockers{0};
};

// The state that blockers count into; null when no application shell runs.
void SetActiveEventBlockState(EventBlockState* state);
EventBlockState* GetActiveEventBlockState();

class EventEaterHelper {
public:
    explicit EventEaterHelper(bool commandsOnly);
    ~EventEaterHelper();
    EventEaterHelper(const EventEaterHelper&) = delete;
    EventEaterHelper& operator=(const EventEaterHelper&) = delete;

    bool BlocksCommandsOnly() const { return m_commandsOnly; }

private:
    bool m_commandsOnly;
    // The state counted into at construction, so that the destructor takes
    // the blocker out of the same one.
    EventBlockState* m_state;
};

// Made on the stack by callers: while it lives, user events are ignored
// (all of them, or command events only).
class EventBlocker : public EventEaterHelper {
public:
    explicit EventBlocker(bool commandsOnly = false) : EventEaterHelper(commandsOnly) {}
};

// The base library's event-block hook: a non-zero argument makes one
// command blocker that lives until the hook is called with zero. A second
// call with a non-zero argument replaces the kept blocker, so one call with
// zero always ends the blocking. Returns 1.
long EventBlockHook(int block);
