#include "foundation/gui/tests/support/guitestprogram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <typeinfo>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "foundation/gui/tests/support/guitestsupport.h"
#include "foundation/tests/support/testprogram.h"

namespace {

void AssertToTest(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << function << ": " << condition << " " << message;
}

// Registered before any test's hook, so asked after them: a dialog that a
// DialogAnswer lets show for real passes here too.
class FailOnUnexpectedDialog : public wxModalDialogHook {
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

int RunGuiTests(int argc, char** argv, const GuiTestProgram& program)
{
    return RunInTestHome(argc, argv, [&] {
        wxApp::SetInstance(program.makeApp());
        if (!wxEntryStart(argc, argv) || (program.callOnInit && !wxTheApp->CallOnInit())) {
            std::fprintf(stderr, "cannot start the toolkit (is there a display?)\n");
            return 1;
        }
        wxSetAssertHandler(&AssertToTest);
        delete wxLog::SetActiveTarget(new wxLogStderr);
        int result;
        {
            FailOnUnexpectedDialog guard;
            guard.Register();
            if (program.beforeTests)
                program.beforeTests();
            result = program.runTests ? program.runTests() : RUN_ALL_TESTS();
            if (program.afterTests)
                program.afterTests();
            guard.Unregister();
        }
        if (!program.callOnExit || program.callOnExit())
            wxTheApp->OnExit();
        wxEntryCleanup();
        return result;
    }, program.makeTestHome);
}
