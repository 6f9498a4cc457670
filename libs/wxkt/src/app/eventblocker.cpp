#include "libs/wxkt/src/app/eventblocker.h"

namespace {

std::atomic<EventBlockState*> g_activeState{nullptr};

std::unique_ptr<EventBlocker>& HookBlocker()
{
    static std::unique_ptr<EventBlocker> blocker;
    return blocker;
}

} // namespace

EventBlockState::EventBlockState() : m_eventLock("knApp::m_eventLock") {}

void EventBlockState::Count(bool commandsOnly, int delta)
{
    // The lock system stays inert until the first worker thread of the
    // base library starts, and a blocker may be made on a thread of another
    // kind before that: the change itself is atomic.
    QelThreadLocker hold(m_eventLock, __LINE__, __FILE__);
    std::atomic<int32_t>& counter = commandsOnly ? m_commandBlockers : m_fullBlockers;
    counter.fetch_add(delta, std::memory_order_relaxed);
}

bool EventBlockState::Blocks(bool isCommandEvent) const
{
    if (GetFullBlockers() != 0)
        return true;
    return GetCommandBlockers() != 0 && isCommandEvent;
}

void SetActiveEventBlockState(EventBlockState* state)
{
    g_activeState.store(state);
}

EventBlockState* GetActiveEventBlockState()
{
    return g_activeState.load();
}

EventEaterHelper::EventEaterHelper(bool commandsOnly)
    : m_commandsOnly(commandsOnly), m_state(GetActiveEventBlockState())
{
    if (m_state)
        m_state->Count(m_commandsOnly, +1);
}

EventEaterHelper::~EventEaterHelper()
{
    if (m_state)
        m_state->Count(m_commandsOnly, -1);
}

long EventBlockHook(int block)
{
    std::unique_ptr<EventBlocker>& kept = HookBlocker();
    if (block) {
        // The new blocker counts before the old one goes, so that events
        // stay blocked throughout.
        std::unique_ptr<EventBlocker> blocker = std::make_unique<EventBlocker>(true);
        kept = std::move(blocker);
    } else {
        kept.reset();
    }
    return 1;
}
