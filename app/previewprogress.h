// How much of a preview job's progress reaches the screen. The job's timer
// reports every 250 ms the method's progress p and the share q of the
// region's rows already written; the gauge shows the progress over all
// panes (pane i of n at p counts as (i + p) / n), and finished rows are
// handed to the navigator to show.
//
// A report is shown when the step is large enough, and at least every
// second report: a step is large enough while nothing has been shown yet,
// and afterwards when it exceeds 24 rows of the region. So a region of 24
// rows or fewer hands over rows only once (the navigator shows the whole
// region when the pass ends).
#pragma once

#include <cstdint>

// The rows a step must exceed once something has been shown.
constexpr float kPreviewStepRows = 24.0f;

class PreviewProgressThrottle {
public:
    struct Report {
        // Move the gauge to gauge; rowsDone >= 0: hand over that many rows.
        bool show = false;
        float gauge = 0;
        int rowsDone = -1;
    };

    // The region's height in rows.
    void SetRows(uint32_t rows) { m_rows = rows; }
    uint32_t GetRows() const { return m_rows; }

    bool IsStepLargeEnough(float delta) const;
    Report Step(float progress, float rowsProgress, int64_t pane, int64_t paneCount);

    float GetLastProgress() const { return m_lastProgress; }
    float GetLastRows() const { return m_lastRows; }
    uint64_t GetSkipCount() const { return m_skipCount; }

private:
    uint32_t m_rows = 0;
    float m_lastProgress = 0;
    float m_lastRows = 0;
    uint64_t m_skipCount = 0;
};
