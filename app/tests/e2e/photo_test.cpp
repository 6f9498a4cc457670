// A photograph from the command line, enlarged and saved as PNG and as
// JPEG, the way a person does it.
#include <gtest/gtest.h>

#include <wx/button.h>

#include "app/app.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/savedialog.h"
#include "app/tests/e2e/e2esupport.h"
#include "app/tests/e2e/programrun.h"
#include "common/filterdoc.h"
#include "foundation/tests/tempfolder.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

wxWindow* TheFrame()
{
    return Script::Frame();
}

TEST(Photo, OpensFromTheCommandLine)
{
    TempFolder folder;
    ASSERT_TRUE(MakeTestPhoto(folder.File("photo.jpg")));
    RunSetup setup;
    setup.folder = folder.Path();
    setup.arguments = {"photo.jpg"};
    const int exitCode = RunProgram(setup, [&](Script& script) {
        ASSERT_TRUE(script.WaitUntil(
            [] {
                LattixApp* app = GetLattixApp();
                return app && app->IsStartupFinished() && app->GetDocumentCount() == 1;
            },
            "the photograph to open"));
        script.ParkPointer();
        EXPECT_EQ(script.Gui([] { return Utf8(Script::Frame()->GetTitle()); }), "photo.jpg");
        script.Gui([] { Script::Frame()->SetSize(0, 0, 1100, 760); });
        script.Pause(300);
        script.Screenshot(TheFrame, "main-window");
        EXPECT_TRUE(script.Quit());
    });
    EXPECT_EQ(exitCode, 0);
}

} // namespace
