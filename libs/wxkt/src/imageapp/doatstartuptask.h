// A piece of work that the image application runs once its event loop has
// started: the file to open, a menu command, the update reminder. Queued
// tasks run highest priority first, earlier-queued first among equal
// priorities; the queue owns them.
#pragma once

#include <cstdint>

class knImageApp;

// The priorities of the framework's kinds of task.
constexpr int32_t kOpenAtStartupPriority = 50;
constexpr int32_t kMenuCommandPriority = 10;
constexpr int32_t kUpdateReminderPriority = 0;

class DoAtStartupTask {
public:
    explicit DoAtStartupTask(int32_t priority) : m_priority(priority) {}
    virtual ~DoAtStartupTask();
    DoAtStartupTask(const DoAtStartupTask&) = delete;
    DoAtStartupTask& operator=(const DoAtStartupTask&) = delete;

    virtual void Run(knImageApp& app) = 0;
    int32_t GetPriority() const { return m_priority; }

private:
    int32_t m_priority;
};
