/*
 * Lends out source rows and recycles their buffers. Need answers from the map of held rows, or
 * fills a buffer from the free list, or a new one, through the accessor; Release moves the buffers
 * of finished rows back to that list. There is no locking, so both belong to one thread. A
 * returned pointer stays valid while other rows are added, because the map owns each buffer
 * separately.
 */
#include "common/resamplers/kernelsourcerows.h"

#include <new>

#include "common/imageaccessor.h"

KernelSourceRows::KernelSourceRows(ImageAccessor& source, int x0, int width, int slots)
    : m_source(source), m_x0(x0), m_width(width), m_rowSamples(static_cast<size_t>(width) * slots)
{
}

const uint16_t* KernelSourceRows::Need(int row, int64_t batch)
{
    auto found = m_rows.find(row);
    if (found != m_rows.end()) {
        // The batch number only ever rises, so a row shared by batches 3 and 4 survives
        // Release(3).
        if (found->second.lastBatch < batch)
            found->second.lastBatch = batch;
        return found->second.samples.get();
    }
    std::unique_ptr<uint16_t[]> samples;
    if (!m_free.empty()) {
        samples = std::move(m_free.back());
        m_free.pop_back();
    } else {
        samples.reset(new (std::nothrow) uint16_t[m_rowSamples]);
        if (!samples)
            return nullptr;
    }
    // The key names this run's window to the accessor.
    if (!m_source.ReadRowExtended(m_x0, row, m_width, samples.get(), this)) {
        m_free.push_back(std::move(samples));
        return nullptr;
    }
    ++m_rowsRead;
    try {
        Row& entry = m_rows[row];
        entry.samples = std::move(samples);
        entry.lastBatch = batch;
        return entry.samples.get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void KernelSourceRows::Release(int64_t batch)
{
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it->second.lastBatch <= batch) {
            try {
                m_free.push_back(std::move(it->second.samples));
            } catch (const std::bad_alloc&) {
                // The buffer is simply freed with its entry.
            }
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
}
