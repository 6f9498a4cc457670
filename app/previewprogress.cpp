/*
 * Folds a pane's progress into an overall fraction and lets it through only if IsStepLargeEnough
 * or the skip count agrees, measured from what was last shown.
 */
#include "app/previewprogress.h"

namespace {

// Every report after this many skipped ones is shown.
constexpr uint64_t kMaxSkippedReports = 1;

} // namespace

bool PreviewProgressThrottle::IsStepLargeEnough(float delta) const
{
    if (m_lastProgress == 0)
        return true;
    // With 240 rows the step must exceed 24 / 240 = 0.1; with no rows set, later reports pass by
    // the skip count alone.
    return m_rows > 0 && delta > kPreviewStepRows / static_cast<float>(m_rows);
}

PreviewProgressThrottle::Report PreviewProgressThrottle::Step(float progress, float rowsProgress, int64_t pane,
                                                              int64_t paneCount)
{
    Report report;
    const float panes = static_cast<float>(paneCount > 0 ? paneCount : 1);
    const float overall = progress / panes + static_cast<float>(pane) / panes;
    if (!IsStepLargeEnough(overall - m_lastProgress)) {
        ++m_skipCount;
        if (m_skipCount <= kMaxSkippedReports)
            return report;
    }
    m_skipCount = 0;
    // Must come before m_lastProgress is updated: while that is 0, this test passes whatever the
    // row delta.
    if (IsStepLargeEnough(rowsProgress - m_lastRows)) {
        report.rowsDone = static_cast<int>(static_cast<float>(m_rows) * rowsProgress);
        m_lastRows = rowsProgress;
    }
    report.show = true;
    report.gauge = overall;
    m_lastProgress = overall;
    return report;
}
