// One run of a kernel filter: a source rectangle resampled onto a
// destination rectangle with one kernel of up to six taps per axis.
//
// What it computes: each output pixel from the taps x taps source pixels
// under its position, weighted by the kernel's 13-bit two-dimensional
// weights (kernelweights.h), in the accessors' 16-bit working format,
// every sample slot of a pixel alike (gray, colour, alpha and padding).
// Support: the kernel's taps; the kernel is not widened for reductions.
// Edge rule: source rows and columns outside the image are read as the
// source accessor reads them (its border extension repeats the edge pixel).
// Precision: integer throughout after the weights; results are exact
// integers, identical for any number of threads.
// Limits: positions and sizes in 64 bits; the source window (first tap of
// the first output pixel to the last tap of the last) and the rows must
// fit an int, as the accessors take them.
//
// How it runs: the run's thread reads the source rows that a batch of
// output rows needs (in order, each once), worker threads compute the
// batch's rows while the run's thread writes the previous batch's rows to
// the destination in order, polling the job before each row. Every buffer
// is the run's own, so runs on different threads never meet.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/geometry.h"

class FilterGeneralInterpolation;
class ImageAccessor;
class ResizeJob;

class KernelResampler {
public:
    // Told the number of destination rows finished (from row 0 of the
    // rectangle) after each row written.
    using RowsDone = std::function<void(int64_t rows)>;

    KernelResampler(const FilterGeneralInterpolation& kernel, ResizeJob& job);

    // Threads that compute rows: 0 (the default) asks the job.
    void SetThreadCount(int threads) { m_threads = threads; }

    // Resizes the rows firstRow.. of the destination rectangle (the rows
    // before it are already there) and writes them with writeKey. True
    // when every row was written or the job stopped the run; false when
    // the run could not go on (bad arguments or formats, no memory, a
    // failed read or write), after marking the job failed and stopping.
    bool Run(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
             const IntRect& destinationRect, int64_t firstRow, const void* writeKey, const RowsDone& rowsDone);

    // Rows of the rectangle present after Run: firstRow and the rows it
    // wrote.
    int64_t GetRowsDone() const { return m_rowsDone; }
    bool WasStopped() const { return m_stopped; }
    // Source rows read and the threads used by the last Run.
    int64_t GetSourceRowsRead() const { return m_sourceRowsRead; }
    int GetThreadsUsed() const { return m_threadsUsed; }

private:
    const FilterGeneralInterpolation& m_kernel;
    ResizeJob& m_job;
    int m_threads = 0;
    int64_t m_rowsDone = 0;
    int64_t m_sourceRowsRead = 0;
    int m_threadsUsed = 0;
    bool m_stopped = false;
};
