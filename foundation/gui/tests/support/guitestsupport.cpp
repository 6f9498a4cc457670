#include "foundation/gui/tests/support/guitestsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filename.h>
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

bool SaveScreenshot(wxWindow* window, const wxString& name, wxString* pathOut)
{
    if (!window)
        return false;
    wxFileName path(wxFileName::GetCwd(), name + ".png");
    path.AppendDir("screenshots");
    if (!path.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;
    wxRemoveFile(path.GetFullPath());
    const wxRect rect = window->GetScreenRect();
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage 'png:%s'", rect.width,
                                              rect.height, rect.x, rect.y, path.GetFullPath());
    // Blocking, without the toolkit's events meanwhile: the window must
    // stay as it is.
    if (std::system(command.utf8_str().data()) != 0)
        return false;
    if (pathOut)
        *pathOut = path.GetFullPath();
    return wxFileName::FileExists(path.GetFullPath());
}
