// Test program entry: a TestImageApp as the toolkit's application object, a
// temporary home folder, assertions and unexpected dialogs reported as test
// failures.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "foundation/tests/support/testhome.h"
#include "libs/wxkt/tests/app/testimageapp.h"

namespace {

void AssertToTest(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << function << ": " << condition << " " << message;
}

// A dialog that no test answers would block the run.
class FailOnAnyDialog : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

bool TestImageApp::InitApplication()
{
    if (onInitApplication)
        onInitApplication(*this);
    return true;
}

void TestImageApp::OpenImageDocument(const wxString& fileName, bool example)
{
    opened.push_back({fileName, example});
    if (onOpen)
        onOpen(fileName);
}

void TestImageApp::MacOpenFiles(const wxArrayString& fileNames)
{
    if (exampleTask && RemoveStartupTask(exampleTask))
        exampleTask = nullptr;
    knImageApp::MacOpenFiles(fileNames);
}

void TestImageApp::RunStartupTask(DoAtStartupTask& task)
{
    knImageApp::RunStartupTask(task);
    if (&task == exampleTask)
        exampleTask = nullptr;
}

TestImageApp& TheTestApp()
{
    return *static_cast<TestImageApp*>(wxTheApp);
}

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

void PumpPending()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
}

DialogAnswerer::DialogAnswerer(std::function<int(wxDialog*)> answer) : m_answer(std::move(answer))
{
    Register();
}

DialogAnswerer::~DialogAnswerer()
{
    Unregister();
}

bool RecordingLauncher::Launch(const LaunchArguments& arguments, LaunchFinished finished)
{
    calls.push_back(arguments);
    callbacks.push_back(std::move(finished));
    return startResult;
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
    wxApp::SetInstance(new TestImageApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (is there a display?)\n");
        return 1;
    }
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
