#include "common/resamplers/kernelresampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "common/imageaccessor.h"
#include "common/resamplers/bicubic.h"
#include "common/resamplers/kernelrow.h"
#include "common/resamplers/kernelsourcerows.h"
#include "common/resamplers/kernelweights.h"
#include "common/resamplers/rowparallel.h"
#include "common/resizejob.h"

namespace {

using namespace kernel;

// Bits of a sample of the working format.
constexpr int kSampleBits = 16;
constexpr int kBytesPerSample = 2;
// Row threads beyond this many bring nothing on any machine this runs on.
constexpr int kMaxRowThreads = 64;
// A task computes at least this many multiply-adds (or kMaxRowsPerTask
// rows), so that handing it out costs little against the work.
constexpr int64_t kTaskWork = 200000;
constexpr int64_t kMaxRowsPerTask = 64;
// A worker keeps the source rows under its taps rearranged and adds each
// new row as the taps move down: a task takes the output rows of several
// source rows in a row, so that an enlargement rearranges each about once.
constexpr double kTopsPerTask = 4;
// Tasks per thread in a batch: enough to even out uneven threads.
constexpr int64_t kTasksPerThread = 2;
// Memory a batch may take for its output rows and for its source rows. Two
// batches are in flight; the writer is rarely faster than the threads, so
// small batches keep the peak memory low at little cost.
constexpr size_t kBatchOutputBytes = size_t{4} << 20;
constexpr size_t kBatchSourceBytes = size_t{16} << 20;
// Weight tables a worker keeps for recent row fractions: exact ratios come
// back to a few fractions again and again.
constexpr size_t kWeightCacheBytes = size_t{1} << 20;
constexpr int kMaxCachedTables = 64;
constexpr int64_t kNoRow = INT64_MIN;

struct Batch {
    int64_t index = -1;
    int64_t first = 0;
    int64_t end = 0;
    // taps source rows per output row.
    std::vector<const uint16_t*> rows;
    std::unique_ptr<uint16_t[]> out;
};

struct WorkerScratch {
    std::unique_ptr<int16_t[]> planes;
    // The source row in each ring slot of the planes.
    int64_t planeRow[kMaxTaps] = {kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow};
    std::unique_ptr<int16_t[]> tables;
    // The row fraction and ring rotation of each table (-1: none).
    std::vector<int> tableKey;
    int nextTable = 0;
    bool failed = false;
};

template <class T>
std::unique_ptr<T[]> Allocate(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

bool FitsInt(int64_t value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

} // namespace

KernelResampler::KernelResampler(const FilterGeneralInterpolation& kernel, ResizeJob& job)
    : m_kernel(kernel), m_job(job)
{
}

bool KernelResampler::Run(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                          const IntRect& destinationRect, int64_t firstRow, const void* writeKey,
                          const RowsDone& rowsDone)
{
    m_stopped = false;
    m_sourceRowsRead = 0;
    m_threadsUsed = 0;
    firstRow = std::max<int64_t>(firstRow, 0);
    m_rowsDone = firstRow;
    auto fail = [this] {
        m_job.StopWithFailure();
        return false;
    };

    // Arguments first: nothing is read or written before they all hold.
    const int taps = m_kernel.GetTapCount();
    if (taps < 1 || taps > kMaxTaps)
        return fail();
    const int64_t width = destinationRect.width;
    const int64_t height = destinationRect.height;
    if (width <= 0 || height <= 0 || firstRow >= height)
        return true;
    if (!FitsInt(destinationRect.y + height) || !FitsInt(destinationRect.x + width))
        return fail();
    const PixelFormat& format = source.GetPixelFormat();
    const int bytesPerPixel = source.GetBytesPerPixel();
    if (format.GetBitsPerChannel() != kSampleBits || bytesPerPixel < kBytesPerSample ||
        bytesPerPixel % kBytesPerSample != 0 || destination.GetBytesPerPixel() != bytesPerPixel)
        return fail();
    const int slots = bytesPerPixel / kBytesPerSample;

    const Axis columns(sourceRect.x, sourceRect.width, width, taps);
    const Axis rows(sourceRect.y, sourceRect.height, height, taps);
    if (!columns.IsValid() || !rows.IsValid())
        return fail();
    const int64_t windowStart = columns.WindowStart();
    const int64_t windowWidth64 = columns.WindowEnd() - windowStart;
    if (!FitsInt(windowStart) || !FitsInt(columns.WindowEnd()) || !FitsInt(rows.WindowStart()) ||
        !FitsInt(rows.WindowEnd()))
        return fail();
    const int windowWidth = static_cast<int>(windowWidth64);

    AxisTable columnTable;
    if (!BuildAxisTable(columns, m_kernel, columnTable))
        return fail();

    // Threads and batches.
    const int64_t remaining = height - firstRow;
    int threads = m_threads > 0 ? m_threads : m_job.GetRowThreadCount();
    threads = static_cast<int>(std::clamp<int64_t>(threads, 1, std::min<int64_t>(kMaxRowThreads, remaining)));
    const size_t rowSamples = static_cast<size_t>(width) * slots;
    const size_t sourceRowBytes = static_cast<size_t>(windowWidth) * slots * kBytesPerSample;
    const int64_t rowWork = width * slots * taps * taps;
    int64_t rowsPerTask = 1;
    int64_t batchRows = 1;
    if (threads > 1) {
        const double rowsPerTop = static_cast<double>(height) / std::max(1.0, static_cast<double>(sourceRect.height));
        rowsPerTask = std::clamp<int64_t>(std::max<int64_t>((kTaskWork + rowWork - 1) / rowWork,
                                                            static_cast<int64_t>(std::ceil(kTopsPerTask * rowsPerTop))),
                                          1, kMaxRowsPerTask);
        batchRows = rowsPerTask * threads * kTasksPerThread;
    }
    const double sourceRowsPerRow = sourceRect.height / static_cast<double>(height);
    auto batchFits = [&](int64_t n) {
        const double sourceRows = std::min(static_cast<double>(n * taps), n * sourceRowsPerRow + taps + 1);
        return static_cast<double>(n) * static_cast<double>(rowSamples) * kBytesPerSample <= kBatchOutputBytes &&
               sourceRows * static_cast<double>(sourceRowBytes) <= kBatchSourceBytes;
    };
    while (batchRows > 1 && !batchFits(batchRows))
        batchRows = std::max<int64_t>(batchRows / 2, 1);
    batchRows = std::min(batchRows, remaining);
    rowsPerTask = std::clamp<int64_t>((batchRows + threads - 1) / threads, 1, rowsPerTask);

    // Every buffer of the run, before any pixel is read. The pool comes
    // last so that its threads end before the buffers go.
    const size_t phases = columnTable.phaseFraction.size();
    const size_t tableValues = phases * WeightStride(taps);
    const int tablesPerWorker = static_cast<int>(std::clamp<size_t>(
        kWeightCacheBytes / std::max<size_t>(tableValues * sizeof(int16_t), 1), 1, kMaxCachedTables));
    const size_t planeValues = PlaneStride(windowWidth, taps) * slots;

    Batch batches[2];
    std::vector<WorkerScratch> scratch;
    KernelSourceRows sourceRows(source, static_cast<int>(windowStart), windowWidth, slots);
    try {
        for (Batch& batch : batches) {
            batch.rows.resize(static_cast<size_t>(batchRows) * taps);
            batch.out = Allocate<uint16_t>(static_cast<size_t>(batchRows) * rowSamples);
            if (!batch.out)
                return fail();
        }
    } catch (const std::bad_alloc&) {
        return fail();
    }
    // The run's own thread computes beside the workers while it waits.
    RowParallel pool(threads > 1 ? threads - 1 : 0);
    m_threadsUsed = pool.GetSlotCount();
    try {
        scratch.resize(static_cast<size_t>(pool.GetSlotCount()));
        for (WorkerScratch& s : scratch) {
            s.planes = Allocate<int16_t>(planeValues);
            s.tables = Allocate<int16_t>(tableValues * tablesPerWorker);
            s.tableKey.assign(static_cast<size_t>(tablesPerWorker), -1);
            if (!s.planes || !s.tables)
                return fail();
            ClearTapPlanes(taps, windowWidth, slots, s.planes.get());
        }
    } catch (const std::bad_alloc&) {
        return fail();
    }

    // One task: rowsPerTask output rows of the batch.
    auto task = [&](const Batch& batch, int64_t index, int worker) {
        WorkerScratch& s = scratch[static_cast<size_t>(worker)];
        const int64_t begin = batch.first + index * rowsPerTask;
        const int64_t end = std::min(begin + rowsPerTask, batch.end);
        for (int64_t i = begin; i < end && !s.failed; ++i) {
            const int64_t top = rows.FirstTap(i);
            const uint16_t* const* tapRows = batch.rows.data() + (i - batch.first) * taps;
            for (int k = 0; k < taps; ++k) {
                const int slot = RingSlot(top + k, taps);
                if (s.planeRow[slot] != top + k) {
                    PutTapRow(tapRows[k], slot, taps, windowWidth, slots, s.planes.get());
                    s.planeRow[slot] = top + k;
                }
            }
            const int rotation = RingSlot(top, taps);
            const int fraction = rows.Fraction(i);
            const int key = fraction * kMaxTaps + rotation;
            const int16_t* table = nullptr;
            for (int t = 0; t < tablesPerWorker && !table; ++t) {
                if (s.tableKey[t] == key)
                    table = s.tables.get() + t * tableValues;
            }
            if (!table) {
                const int t = s.nextTable;
                s.nextTable = (s.nextTable + 1) % tablesPerWorker;
                int16_t* target = s.tables.get() + t * tableValues;
                double rowWeights[kMaxTaps];
                AxisWeights(m_kernel, fraction, rowWeights);
                s.tableKey[t] = -1;
                if (!BuildPhaseWeights(rowWeights, columnTable, taps, rotation, target)) {
                    s.failed = true;
                    return;
                }
                s.tableKey[t] = key;
                table = target;
            }
            ComputeRow(s.planes.get(), windowWidth, slots, table, columnTable, taps, width,
                       batch.out.get() + static_cast<size_t>(i - batch.first) * rowSamples);
        }
    };

    // Reads the source rows of a batch and points its output rows at them.
    auto plan = [&](Batch& batch, int64_t index, int64_t first) {
        batch.index = index;
        batch.first = first;
        batch.end = std::min(first + batchRows, height);
        for (int64_t i = batch.first; i < batch.end; ++i) {
            const int top = static_cast<int>(rows.FirstTap(i));
            for (int k = 0; k < taps; ++k) {
                const uint16_t* row = sourceRows.Need(top + k, index);
                if (!row)
                    return false;
                batch.rows[static_cast<size_t>((i - batch.first) * taps + k)] = row;
            }
        }
        return true;
    };

    auto finish = [&](bool result) {
        pool.Cancel();
        pool.Wait();
        m_sourceRowsRead = sourceRows.GetRowsRead();
        return result;
    };
    auto workersFailed = [&] {
        return std::any_of(scratch.begin(), scratch.end(), [](const WorkerScratch& s) { return s.failed; });
    };

    // Writes a computed batch in order.
    auto write = [&](const Batch& batch) {
        for (int64_t i = batch.first; i < batch.end; ++i) {
            if (m_job.CheckAbort()) {
                m_stopped = true;
                return false;
            }
            const uint16_t* row = batch.out.get() + static_cast<size_t>(i - batch.first) * rowSamples;
            if (!destination.WriteRow(destinationRect.x, static_cast<int>(destinationRect.y + i),
                                      static_cast<int>(width), row, writeKey))
                return false;
            m_rowsDone = i + 1;
            if (rowsDone)
                rowsDone(m_rowsDone);
        }
        return true;
    };

    Batch* computing = nullptr;
    int64_t next = firstRow;
    int64_t batchIndex = 0;
    while (next < height || computing) {
        Batch* planned = nullptr;
        if (next < height) {
            if (m_job.CheckAbort()) {
                m_stopped = true;
                return finish(true);
            }
            planned = &batches[batchIndex % 2];
            if (!plan(*planned, batchIndex, next)) {
                finish(false);
                return fail();
            }
            next = planned->end;
            ++batchIndex;
        }
        const Batch* written = computing;
        if (written) {
            pool.Wait();
            if (workersFailed()) {
                finish(false);
                return fail();
            }
            sourceRows.Release(written->index);
        }
        computing = planned;
        if (computing) {
            const Batch& batch = *computing;
            pool.Start((batch.end - batch.first + rowsPerTask - 1) / rowsPerTask,
                       [&task, &batch](int64_t index, int worker) { task(batch, index, worker); });
        }
        if (written && !write(*written)) {
            finish(false);
            return m_stopped ? true : fail();
        }
        if (!written && !computing)
            break;
    }
    if (workersFailed()) {
        finish(false);
        return fail();
    }
    return finish(true);
}
