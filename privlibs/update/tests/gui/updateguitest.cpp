// Test program entry: an UpdateTestApp as the toolkit's application object,
// a temporary home folder, assertions and unexpected dialogs reported as
// test failures.
#include "privlibs/update/tests/gui/updateguitest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "privlibs/update/tests/support/loopbackserver.h"

namespace {

void AssertToTest(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << function << ": " << condition << " " << message;
}

int g_realDialogsAllowed = 0;

// A dialog that no test answers would block the run.
class FailOnAnyDialog : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        if (g_realDialogsAllowed > 0)
            return wxID_NONE;
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

bool PumpUntil(const std::function<bool()>& done, int milliseconds)
{
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > milliseconds)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

DialogAnswerer::DialogAnswerer(std::function<int(wxDialog*)> answer) : m_answer(std::move(answer))
{
    Register();
}

DialogAnswerer::~DialogAnswerer()
{
    Unregister();
}

int DialogAnswerer::Enter(wxDialog* dialog)
{
    ++m_count;
    return m_answer(dialog);
}

AllowRealDialogs::AllowRealDialogs()
{
    ++g_realDialogsAllowed;
}

AllowRealDialogs::~AllowRealDialogs()
{
    --g_realDialogsAllowed;
}

void PressButton(wxWindow* window, int id)
{
    wxWindow* button = window->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

LogCapture::LogCapture()
{
    m_previous = wxLog::SetActiveTarget(this);
}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(m_previous);
}

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    records.push_back({level, message, wxString(info.func), wxString(info.filename)});
}

bool RecordingLauncher::Launch(const LaunchArguments& arguments, LaunchFinished)
{
    calls.push_back(arguments);
    return true;
}

LauncherScope::LauncherScope()
{
    auto launcher = std::make_unique<RecordingLauncher>();
    m_launcher = launcher.get();
    m_previous = SetLauncher(std::move(launcher));
}

LauncherScope::~LauncherScope()
{
    SetLauncher(std::move(m_previous));
}

void StoreUpdateTime(const char* key, int64_t seconds)
{
    WriteSettingString(key, FormatSettingNumber(seconds));
}

int64_t NowSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TestHome home;
    if (!home.IsOk()) {
        std::fprintf(stderr, "cannot make a temporary home folder\n");
        return 1;
    }
    ClearProxyEnvironment();
    wxApp::SetInstance(new UpdateTestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (is there a display?)\n");
        return 1;
    }
    wxTheApp->SetAppName("Ampliora");
    wxTheApp->SetVendorName("Kanovel");
    wxSetAssertHandler(&AssertToTest);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    int result;
    {
        FailOnAnyDialog guard;
        guard.Register();
        result = RUN_ALL_TESTS();
        guard.Unregister();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
