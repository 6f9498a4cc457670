// Test program entry of the control tests: a ControlsTestApp as the
// toolkit's application object (needs a display; the test script provides a
// virtual one), a temporary home folder, the toolkit's assertions and any
// dialog that no test answers reported as test failures.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/log.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/modalhook.h>

#include "controlstestapp.h"
#include "controlstestsupport.h"
#include "foundation/tests/support/testhome.h"

namespace {

void AssertToTest(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << function << ": " << condition << " " << message;
}

// An unanswered dialog would block the run.
class FailOnUnexpectedDialog : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        if (IsAnsweringDialogs())
            return wxID_NONE;
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

bool ControlsTestApp::OnInit()
{
    wxInitAllImageHandlers();
    return true;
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
    wxApp::SetInstance(new ControlsTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (is there a display?)\n");
        return 1;
    }
    wxSetAssertHandler(AssertToTest);
    // Errors go to standard error: the toolkit's default target would show
    // them in a modal box at the next flush, which nobody answers here.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    FailOnUnexpectedDialog guard;
    guard.Register();
    ParkPointer();
    const int result = RUN_ALL_TESTS();
    guard.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
