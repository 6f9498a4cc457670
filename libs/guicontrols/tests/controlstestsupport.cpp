#include "controlstestsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > ms)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

void PumpFor(int ms)
{
    wxStopWatch watch;
    while (watch.Time() < ms) {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
}

namespace {

int g_answering = 0;

} // namespace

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

namespace {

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

void ParkPointer()
{
    // The simulator needs a window on the screen to move the pointer.
    wxFrame* helper = nullptr;
    if (wxTopLevelWindows.empty()) {
        helper = new wxFrame(nullptr, wxID_ANY, "pointer", wxPoint(100, 100), wxSize(40, 40));
        helper->Show();
    }
    wxUIActionSimulator().MouseMove(0, 0);
    wxTheApp->Yield(true);
    if (helper)
        helper->Destroy();
    wxTheApp->Yield(true);
}

void ClickAt(wxWindow* window, const wxPoint& point)
{
    wxUIActionSimulator simulator;
    simulator.MouseMove(window->ClientToScreen(point));
    wxTheApp->Yield(true);
    simulator.MouseClick();
    wxTheApp->Yield(true);
}

bool SaveScreenshot(wxWindow* window, const wxString& name)
{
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
    return wxFileName::FileExists(path.GetFullPath());
}
