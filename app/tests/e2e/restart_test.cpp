// What the program keeps from one run to the next: the units of the new
// size, Auto Preview, the folded sections, the recent images and the
// window's place and size.
#include <gtest/gtest.h>

#include <wx/collheaderctrl.h>
#include <wx/menu.h>

#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/newsizepanel.h"
#include "app/collapsiblepane.h"
#include "app/tests/e2e/e2esupport.h"
#include "app/tests/e2e/programrun.h"
#include "app/tests/e2e/steps.h"
#include "foundation/gui/unitctrl.h"
#include "foundation/translate.h"
#include "libs/guicontrols/editdimension.h"
#include "libs/guicontrols/toolbar.h"
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// The window's place and size in the first run, as a window manager would
// have set them from the user's dragging (there is none on this display).
const wxRect kWindowPlace(130, 90, 1100, 860);

// The section of the side panel with the state name.
amCollapsiblePane* FindPane(wxWindow* window, const wxString& stateName)
{
    if (auto* pane = dynamic_cast<amCollapsiblePane*>(window))
        if (pane->GetStateName() == stateName)
            return pane;
    for (wxWindow* child : window->GetChildren())
        if (amCollapsiblePane* found = FindPane(child, stateName))
            return found;
    return nullptr;
}

amCollapsiblePane* OriginalImagePane()
{
    return FindPane(Script::Frame(), "Original Image");
}

wxString UnitShown(knUnitCtrl* control)
{
    return control->GetString(static_cast<unsigned>(control->GetSelection()));
}

// The images of File, Recent Images, as labelled.
std::vector<std::string> RecentImages(Script& script)
{
    return script.Gui([] {
        std::vector<std::string> labels;
        for (wxMenuItem* item : Script::Frame()->GetFileMenu()->GetMenuItems()) {
            if (!item->GetSubMenu())
                continue;
            for (wxMenuItem* recent : item->GetSubMenu()->GetMenuItems())
                if (!recent->IsSeparator() && recent->GetId() != knImageFrame::GetClearRecentImagesId())
                    labels.push_back(Utf8(recent->GetItemLabelText()));
        }
        return labels;
    });
}

TEST(RestartScenario, UnitsAutoPreviewFoldedSectionsRecentImagesAndWindowComeBack)
{
    const ScenarioFolder folder;
    RunSetup setup;
    setup.folder = folder.Path();

    if (ThisRun() == 1) {
        ASSERT_TRUE(MakePicture(folder.File("first.png"), 320, 200));
        ASSERT_TRUE(MakePicture(folder.File("second.png"), 240, 180));
        setup.arguments = {"first.png"};
        const int exitCode = RunProgram(setup, [&](Script& script) {
            ASSERT_TRUE(script.WaitUntilStarted());
            ArrangeWindow(script);
            // The second picture through File, Open.
            script.AnswerFileDialog(folder.File("second.png"));
            ASSERT_TRUE(script.ChooseMenu("File", kCmdOpen));
            ASSERT_TRUE(script.WaitUntil(
                [] { return Utf8(Script::Frame()->GetTitle()) == "second.png"; }, "the second picture"));

            ChooseSizeUnit(script, "pixels");
            ASSERT_TRUE(script.ChooseFromList(
                [] { return static_cast<wxChoice*>(SizePanel()->GetResolutionUnitCtrl()); }, "pixels/cm"));
            EXPECT_EQ(script.Gui([] { return SizePanel()->GetWidthEdit()->GetValue(); }), 240);

            ASSERT_TRUE(script.ChooseMenu("View", kCmdAutoPreview));
            EXPECT_FALSE(script.Gui([] { return Script::Frame()->IsAutoPreviewChecked(); }));

            // The header's arrow folds the section away.
            script.ClickWindowAt([] { return static_cast<wxWindow*>(OriginalImagePane()->GetHeader()); },
                                 wxPoint(8, 8));
            ASSERT_TRUE(script.WaitUntil([] { return OriginalImagePane()->IsCollapsed(); },
                                         "the section to fold"));

            script.Gui([] { Script::Frame()->SetSize(kWindowPlace); });
            ASSERT_TRUE(script.WaitUntil([] { return Script::Frame()->GetRect() == kWindowPlace; },
                                         "the window's new place"));
            script.ParkPointer();
            script.Screenshot(Script::Frame, "before-restart");
            EXPECT_TRUE(script.Quit());
        });
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(RunAgain(2, folder.Path()));
        return;
    }

    // The second run starts without a file: the example image.
    const int exitCode = RunProgram(setup, [&](Script& script) {
        ASSERT_TRUE(script.WaitUntilStarted());
        const wxRect place = script.Gui([] { return Script::Frame()->GetRect(); });
        // Kept as fractions of the screen: a pixel may go in the rounding.
        EXPECT_NEAR(place.x, kWindowPlace.x, 1);
        EXPECT_NEAR(place.y, kWindowPlace.y, 1);
        EXPECT_NEAR(place.width, kWindowPlace.width, 1);
        EXPECT_NEAR(place.height, kWindowPlace.height, 1);

        EXPECT_FALSE(script.Gui([] { return Script::Frame()->IsAutoPreviewChecked(); }));
        EXPECT_TRUE(script.Gui([] { return Script::Frame()->GetFrameToolBar()->GetToolEnabled(kCmdPreview); }));
        EXPECT_EQ(script.Gui([] { return Utf8(UnitShown(SizePanel()->GetSizeUnitCtrl())); }), "pixels");
        EXPECT_EQ(script.Gui([] { return Utf8(UnitShown(SizePanel()->GetResolutionUnitCtrl())); }), "pixels/cm");
        // The example image starts at its width in the kept unit.
        EXPECT_EQ(script.Gui([] { return SizePanel()->GetWidthEdit()->GetValue(); }), 600);
        EXPECT_TRUE(script.Gui([] { return OriginalImagePane()->IsCollapsed(); }));
        EXPECT_FALSE(script.Gui([] { return SizePanel()->GetPane()->IsCollapsed(); }));
        script.ParkPointer();
        script.Screenshot(Script::Frame, "after-restart");

        // The last opened first; the first picture again from the list.
        const std::vector<std::string> recent = RecentImages(script);
        ASSERT_GE(recent.size(), 2u);
        EXPECT_NE(recent[0].find("second.png"), std::string::npos) << recent[0];
        EXPECT_NE(recent[1].find("first.png"), std::string::npos) << recent[1];
        const wxString recentTitle = script.Gui([] { return TranslateText("Recent Images"); });
        ASSERT_TRUE(script.ChooseMenuPath("File", {recentTitle, wxString::FromUTF8(recent[1].c_str())}));
        EXPECT_TRUE(script.WaitUntil([] { return Utf8(Script::Frame()->GetTitle()) == "first.png"; },
                                     "the first picture from the recent images"));
        EXPECT_TRUE(script.Quit());
    });
    EXPECT_EQ(exitCode, 0);
}

} // namespace
