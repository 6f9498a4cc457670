/*
 * Checks what closing the main window stores and takes down, and that the next run of the program
 * finds the stored state again. The close test works in this process. The restart test uses
 * RunPhase to run this same executable twice through the shell, with the phase number, the image
 * and the report's path in environment variables. RunRestartPhase is the other end: it starts the
 * application, writes a state line and the window's rectangle to the report and closes the window,
 * which stores the settings for the phase after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "app/appsettings.h"
#include "app/batch.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/previewglue.h"
#include "app/tests/appdriver.h"
#include "foundation/settings.h"
#include "foundation/tests/tempfolder.h"
#include "libs/guicontrols/toolbar.h"
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

TEST(CloseWindow, StoresTheStateAndTakesViewsAndDocumentsDown)
{
    TempFolder folder;
    ASSERT_TRUE(StartOnNewImage(folder.File("a.png"), 90, 60));
    MainFrame* frame = TheApp().GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(TheApp().HasDocManager());
    TheApp().SetSizeUnit(kUnitMillimetre);
    TheApp().SetDensityUnit(kUnitPixelsPerCm);

    // Close takes the views down at once, but the frame object itself lives until events are
    // processed. The checks through the frame pointer therefore have to come before PumpFor below.
    EXPECT_TRUE(frame->Close(false));
    EXPECT_TRUE(MainFrame::WasClosed());
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->GetTimer(), nullptr);
    EXPECT_EQ(frame->GetNavigator(), nullptr);
    EXPECT_EQ(frame->GetFrameView(), nullptr);
    EXPECT_EQ(frame->GetOriginalView(), nullptr);
    EXPECT_EQ(frame->GetSizeView(), nullptr);
    EXPECT_EQ(frame->GetMethodView(), nullptr);
    EXPECT_EQ(TheApp().GetBatchDoc(), nullptr);
    EXPECT_FALSE(TheApp().HasDocManager());
    // A second request (Quit during the close) does nothing.
    frame->Close(true);

    wxString text;
    // The units are stored under their short names, so kUnitMillimetre is read back as "mm" and
    // kUnitPixelsPerCm as "dpcm".
    EXPECT_TRUE(ReadAppString(kSettingSizeUnit, text));
    EXPECT_EQ(Utf8(text), "mm");
    EXPECT_TRUE(ReadAppString(kSettingDensityUnit, text));
    EXPECT_EQ(Utf8(text), "dpcm");
    // The fallback passed is false, the opposite of what is expected, so a setting that was never
    // stored fails the check too.
    EXPECT_TRUE(ReadAppBool(kSettingAutoPreview, false));
    // The tool bar was shown: its mode is stored, not shown again.
    int toolbar = 0;
    EXPECT_TRUE(ReadSettingInt("ViewToolbar", toolbar));
    EXPECT_EQ(toolbar, -2);
    EXPECT_TRUE(ReadSettingString("WindowSettings/Main", text));
    PumpFor(50);
    EXPECT_EQ(TheApp().GetFrame(), nullptr);
}

// The restart runs this program twice more, each time as a phase of its
// own with the same home folder.
std::string RunPhase(int phase, const std::string& image, const std::string& report)
{
    const std::string self = wxStandardPaths::Get().GetExecutablePath().utf8_str().data();
    // The variables are set in front of the program, so they hold for the child process only. The
    // single quotes keep paths with blanks together, which means that the paths must not contain a
    // single quote.
    const std::string command = "AMP_RESTART_PHASE=" + std::to_string(phase) + " AMP_RESTART_IMAGE='" + image +
                                "' AMP_RESTART_REPORT='" + report + "' '" + self + "' > '" + report +
                                ".log' 2>&1";
    // Returns only when the child has ended, so the report is complete when it is read.
    const int status = std::system(command.c_str());
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    // A failed phase is noted together with the child's output, and the function still returns
    // what it has read, possibly nothing. The ASSERT macros cannot be used here because the
    // function returns a value.
    if (status != 0) {
        std::ifstream log(report + ".log");
        std::stringstream output;
        output << log.rdbuf();
        ADD_FAILURE() << "phase " << phase << " failed: " << output.str();
    }
    return text.str();
}

TEST(Restart, AutoPreviewUnitsToolBarAndGeometryComeBack)
{
    TempFolder folder;
    ASSERT_TRUE(MakeTestImage(folder.File("restart.png"), 80, 60));
    // The order matters: phase 1 changes and stores the state, phase 2 changes nothing. What phase
    // 2 reports can thus only come from the stored settings.
    const std::string first = RunPhase(1, folder.File("restart.png"), folder.File("first.txt"));
    const std::string second = RunPhase(2, folder.File("restart.png"), folder.File("second.txt"));
    // The state line, then the window's rectangle.
    const std::string state = "autopreview=0 navigator=0 size=cm density=dpcm toolbar=0\n";
    // With an empty report find gives npos, and npos + 1 wraps round to 0. The comparison then
    // sees an empty string and fails plainly, without an exception.
    EXPECT_EQ(first.substr(0, first.find('\n') + 1), state);
    EXPECT_EQ(second.substr(0, second.find('\n') + 1), state);
    int rect[2][4] = {};
    ASSERT_EQ(std::sscanf(first.c_str() + first.find('\n') + 1, "%d %d %d %d", &rect[0][0], &rect[0][1], &rect[0][2],
                          &rect[0][3]),
              4);
    ASSERT_EQ(std::sscanf(second.c_str() + second.find('\n') + 1, "%d %d %d %d", &rect[1][0], &rect[1][1],
                          &rect[1][2], &rect[1][3]),
              4);
    // The same numbers that RunRestartPhase passes to SetSize in phase 1; change them together.
    const int expected[4] = {120, 90, 900, 640};
    // Stored as fractions of the screen: a pixel may go in the rounding.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rect[0][i], expected[i]) << i;
        EXPECT_NEAR(rect[1][i], expected[i], 1) << i;
    }
}

} // namespace

// One phase of the restart test, run instead of the tests when the
// environment asks for it: 1 changes the state and closes the window, 2
// only starts and closes. Both report what they see after the start (1
// after its changes).
int RunRestartPhase(int phase)
{
    const char* image = std::getenv("AMP_RESTART_IMAGE");
    const char* report = std::getenv("AMP_RESTART_REPORT");
    // The results tell the failures apart: 2 for missing variables, 3 for a start that did not
    // succeed.
    if (!image || !report)
        return 2;
    SkipUpdateReminder();
    if (!StartApplication({wxString::FromUTF8(image)}) || !RunStartupTasks())
        return 3;
    MainFrame* frame = TheApp().GetFrame();
    if (phase == 1) {
        // Sent as the menu would send it, with 0 for an item that is no longer checked. The frame
        // and the navigator each keep the state, and the report shows both.
        wxCommandEvent off(wxEVT_MENU, kCmdAutoPreview);
        off.SetInt(0);
        frame->GetEventHandler()->ProcessEvent(off);
        TheApp().SetSizeUnit(kUnitCentimetre);
        TheApp().SetDensityUnit(kUnitPixelsPerCm);
        wxCommandEvent toolbar(wxEVT_MENU, knImageFrame::GetToolbarMenuItemId());
        toolbar.SetInt(0);
        wxTheApp->ProcessEvent(toolbar);
        frame->SetSize(120, 90, 900, 640);
        // Gives the window system time to apply the new rectangle before it is read back.
        PumpFor(100);
    }
    const wxRect rect = frame->GetRect();
    std::ofstream out(report);
    out << "autopreview=" << frame->IsAutoPreviewChecked() << " navigator=" << frame->GetNavigator()->GetAutoPreview()
        << " size=" << Utf8(GetUnitName(TheApp().GetSizeUnit(), true))
        << " density=" << Utf8(GetUnitName(TheApp().GetDensityUnit(), true)) << " toolbar=" << frame->IsToolBarShown()
        << "\n"
        << rect.x << " " << rect.y << " " << rect.width << " " << rect.height << "\n";
    // Closed by hand so that the report is written out before the window and its documents go.
    out.close();
    frame->Close(false);
    PumpFor(50);
    return 0;
}
