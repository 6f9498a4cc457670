/*
 * Keeps one process-wide row count in an atomic and resolves it on each read, so jobs without a
 * count of their own follow later changes.
 */
#include "common/resizejob.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<int> g_defaultRowThreads{0};

} // namespace

void SetDefaultRowThreadCount(int count)
{
    g_defaultRowThreads.store(count > 0 ? count : 0);
}

int GetDefaultRowThreadCount()
{
    const int count = g_defaultRowThreads.load();
    if (count > 0)
        return count;
    // The standard library returns 0 here when the core count is unknown.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

ResizeJob::~ResizeJob() = default;

int ResizeJob::GetRowThreadCount() const
{
    return GetDefaultRowThreadCount();
}
