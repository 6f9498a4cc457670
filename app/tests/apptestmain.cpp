// Test program entry: the program's own application class as the
// toolkit's application object, a temporary home folder, toolkit
// assertions and unexpected dialogs reported as test failures. Each test
// starts the application itself; at the end whatever it left open is
// closed as the user would close it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/mainframe.h"
#include "app/tests/appdriver.h"
#include "foundation/tests/support/testhome.h"

namespace {

void AssertToTest(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << function << ": " << condition << " " << message;
}

class FailOnAnyDialog : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        if (IsAnsweringDialogs())
            return wxID_NONE;
        wxString text = wxString(typeid(*dialog).name()) + " " + dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            text << ": " << box->GetMessage();
        ADD_FAILURE() << "unexpected dialog: " << text;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

int RunRestartPhase(int phase);

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // A restart phase runs in the home folder of the test that started it.
    const char* phase = std::getenv("AMP_RESTART_PHASE");
    std::unique_ptr<TestHome> home;
    if (!phase)
        home = std::make_unique<TestHome>();
    if (home && !home->IsOk()) {
        std::fprintf(stderr, "cannot make a temporary home folder\n");
        return 1;
    }
    wxApp::SetInstance(new TestAmApp);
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
        result = phase ? RunRestartPhase(std::atoi(phase)) : RUN_ALL_TESTS();
        if (WasApplicationStarted()) {
            if (MainFrame* frame = TheApp().GetFrame())
                frame->Close(true);
            PumpFor(50);
        }
        guard.Unregister();
    }
    if (WasApplicationStarted())
        wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
