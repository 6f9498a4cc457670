#include "controlstestsupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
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

// While a test answers dialogs itself, the catch-all hook keeps out of the
// way (it would otherwise cancel the dialogs that the test lets show).
int g_answering = 0;

} // namespace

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

// Any dialog that a test does not answer fails the test instead of
// blocking the run.
class UnexpectedDialog : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        if (g_answering > 0)
            return wxID_NONE;
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void AssertToTest(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "toolkit assertion in " << func << ": " << cond << " " << msg;
}

class ControlsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        wxSetAssertHandler(AssertToTest);
        m_guard.Register();
        ParkPointer();
    }
    void TearDown() override { m_guard.Unregister(); }

private:
    UnexpectedDialog m_guard;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ControlsEnvironment);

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

wxBitmap GrabWindow(wxWindow* window)
{
    const wxSize size = window->GetSize();
    wxBitmap bitmap(size.x, size.y, 24);
    wxWindowDC source(window);
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    target.SelectObject(wxNullBitmap);
    return bitmap;
}

wxString ScreenshotPath(const wxString& name)
{
    wxFileName path(wxFileName::GetCwd(), name + ".png");
    path.AppendDir("screenshots");
    path.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return path.GetFullPath();
}
