// The source rows that a kernel-filter run has in flight: each row under the
// taps of the output rows being computed or about to be, read once through
// the source accessor while it is needed, on the run's own thread and in
// ascending order.
//
// A row is a span of the window's width from its first column, borders
// extended as the accessor extends them. Rows are kept by batch: a row
// stays while some batch that needs it has not been released, so the
// rows of the batch being computed stay untouched while the rows of the
// next one are read. Rows between two batches' taps that no output row
// needs (large reductions) are never read.
//
// Each run has its own; nothing is shared between runs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ImageAccessor;

class KernelSourceRows {
public:
    // width pixels of slots 16-bit samples from column x0.
    KernelSourceRows(ImageAccessor& source, int x0, int width, int slots);
    KernelSourceRows(const KernelSourceRows&) = delete;
    KernelSourceRows& operator=(const KernelSourceRows&) = delete;

    // Row r (any integer; the accessor maps rows outside the image), kept
    // at least until batch is released. Null when the row cannot be read or
    // no memory is left.
    const uint16_t* Need(int row, int64_t batch);
    // Lets go of every row that no batch after this one needs.
    void Release(int64_t batch);

    int64_t GetRowsRead() const { return m_rowsRead; }
    int64_t GetRowsHeld() const { return static_cast<int64_t>(m_rows.size()); }

private:
    struct Row {
        std::unique_ptr<uint16_t[]> samples;
        int64_t lastBatch = 0;
    };

    ImageAccessor& m_source;
    int m_x0;
    int m_width;
    size_t m_rowSamples;
    std::map<int, Row> m_rows;
    std::vector<std::unique_ptr<uint16_t[]>> m_free;
    int64_t m_rowsRead = 0;
};
