// What the saving dialog shows while a save runs, kept apart from the
// window: the elapsed and remaining times as "H:MM:SS" texts and the
// gauge value. A long save redraws the dialog only when a shown value
// changes, so each update says which of the three changed.
#pragma once

#include <cstdint>

#include <wx/string.h>

// The gauge's range.
constexpr int kSaveGaugeRange = 1000;
// The widest time text the two value labels are sized for.
constexpr const char* kWidestDurationText = "5555:55:55";

// The toolkit's time span of the milliseconds, as "%H:%M:%S".
wxString FormatDuration(int64_t milliseconds);

class SaveProgressDisplay {
public:
    struct Changes {
        bool elapsed = false;
        bool timeLeft = false;
        bool gauge = false;
    };

    SaveProgressDisplay();

    // One progress report: the job's elapsed time, its estimate of the time
    // left (0: unknown) and the fraction done. An unknown estimate keeps
    // the last text.
    Changes Update(int64_t elapsedMs, int64_t timeLeftMs, double fraction);
    // The end of the job: the time left shows 0.
    bool Finish();

    const wxString& GetElapsedText() const { return m_elapsed; }
    const wxString& GetTimeLeftText() const { return m_timeLeft; }
    int GetGaugeValue() const { return m_gauge; }

private:
    wxString m_elapsed;
    wxString m_timeLeft;
    int m_gauge = 0;
};
