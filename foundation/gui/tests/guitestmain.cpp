// Test program entry for GUI code: a toolkit application (without a main
// window) so that controls and menus can be made, and a temporary home
// folder. Needs a display; the test script provides a virtual one.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/log.h>
#include <wx/app.h>
#include <wx/init.h>

#include "foundation/tests/support/testhome.h"

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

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
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (is there a display?)\n");
        return 1;
    }
    // Errors go to standard error: the toolkit's default target would show
    // them in a modal box at the next flush, which nobody answers here.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
