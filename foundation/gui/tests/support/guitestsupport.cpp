#include "foundation/gui/tests/support/guitestsupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace {

// Between two rounds of events, so that a wait does not spin.
constexpr int kPumpPauseMs = 2;

int g_answering = 0;

class DialogWatchdog : public wxTimer {
public:
    explicit DialogWatchdog(wxDialog* dialog) : m_dialog(dialog) {}
    void Notify() override
    {
        if (!m_dialog->IsModal())
            return;
        ADD_FAILURE() << "a dialog was still open; ended by the watchdog";
        m_dialog->EndModal(wxID_ABORT);
    }

private:
    wxDialog* m_dialog;
};

} // namespace

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > ms)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(kPumpPauseMs);
    }
    return true;
}

void PumpFor(int ms)
{
    wxStopWatch watch;
    while (watch.Time() < ms) {
        wxTheApp->Yield(true);
        wxMilliSleep(kPumpPauseMs);
    }
}

void PumpPending()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
}

bool IsAnsweringDialogs()
{
    return g_answering > 0;
}

DialogAnswer::DialogAnswer(std::function<int(wxDialog*)> answer) : m_answer(std::move(answer))
{
    Register();
    ++g_answering;
}

DialogAnswer::~DialogAnswer()
{
    --g_answering;
    Unregister();
}

int DialogAnswer::Enter(wxDialog* dialog)
{
    ++m_shown;
    return m_answer(dialog);
}

void ArmDialogWatchdog(wxDialog* dialog, int ms)
{
    DialogWatchdog* watchdog = new DialogWatchdog(dialog);
    watchdog->StartOnce(ms);
    // The dialog's destruction ends the watchdog too.
    dialog->Bind(wxEVT_DESTROY, [watchdog, dialog](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == dialog)
            delete watchdog;
        event.Skip();
    });
}
