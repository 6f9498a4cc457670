/*
 * Turns raw progress numbers into the texts and gauge value of the saving dialog and reports which
 * of them changed, so that the caller touches only those controls.
 */
#include "app/saveprogress.h"

#include <wx/longlong.h>
#include <wx/datetime.h>

wxString FormatDuration(int64_t milliseconds)
{
    // Hours are not split into days and milliseconds are cut off: 3661999 gives "01:01:01", and
    // 100 hours give "100:00:00".
    return wxTimeSpan::Milliseconds(wxLongLong(milliseconds)).Format("%H:%M:%S");
}

SaveProgressDisplay::SaveProgressDisplay() : m_elapsed(FormatDuration(0)) {}

SaveProgressDisplay::Changes SaveProgressDisplay::Update(int64_t elapsedMs, int64_t timeLeftMs, double fraction)
{
    Changes changes;
    const wxString elapsed = FormatDuration(elapsedMs);
    if (elapsed != m_elapsed) {
        m_elapsed = elapsed;
        changes.elapsed = true;
    }
    const wxString left = timeLeftMs != 0 ? FormatDuration(timeLeftMs) : wxString();
    if (!left.empty() && left != m_timeLeft) {
        m_timeLeft = left;
        changes.timeLeft = true;
    }
    // Truncated to thousandths: 0.4567 gives 456, and only 1.0 reaches the full 1000.
    const int gauge = static_cast<int>(fraction * kSaveGaugeRange);
    if (gauge != m_gauge) {
        m_gauge = gauge;
        changes.gauge = true;
    }
    return changes;
}

// Returns whether the text changed. If no estimate ever came, the text is still empty, so the zero
// counts as a change.
bool SaveProgressDisplay::Finish()
{
    const wxString zero = FormatDuration(0);
    if (zero == m_timeLeft)
        return false;
    m_timeLeft = zero;
    return true;
}
