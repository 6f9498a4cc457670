// Turning and cropping the picture from the Edit menu and the mouse, with
// undo and redo.
#include <gtest/gtest.h>

#include <wx/menu.h>

#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/previewglue.h"
#include "app/tests/e2e/e2esupport.h"
#include "app/tests/e2e/programrun.h"
#include "app/tests/e2e/steps.h"
#include "common/amimage.h"
#include "common/filterdoc.h"
#include "libs/guicontrols/navigatortoolwindow.h"
#include "libs/guicontrols/togglebutton.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// The picture as the document shows it now: turned and cropped.
std::pair<int, int> ShownSize(Script& script)
{
    return script.Gui([] {
        FilterDoc* document = CurrentDocument();
        if (!document)
            return std::make_pair(0, 0);
        const CropSize size = document->GetSourceImage()->GetCroppedSize();
        return std::make_pair(size.width, size.height);
    });
}

bool WaitForShownSize(Script& script, int width, int height, int slack, const std::string& what)
{
    const bool shown = script.WaitUntil(
        [=] {
            FilterDoc* document = CurrentDocument();
            if (!document)
                return false;
            const CropSize size = document->GetSourceImage()->GetCroppedSize();
            return std::abs(size.width - width) <= slack && std::abs(size.height - height) <= slack;
        },
        what);
    if (!shown) {
        const std::pair<int, int> size = ShownSize(script);
        ADD_FAILURE() << "the picture shows " << size.first << " x " << size.second << ", not " << width << " x "
                      << height;
    }
    return shown;
}

std::string EditItemLabel(Script& script, int id)
{
    return script.Gui([id] {
        wxMenuItem* item = Script::Frame()->GetEditMenu()->FindItem(id);
        return item ? Utf8(item->GetItemLabelText()) : std::string();
    });
}

// Where the picture lies in the preview pane, in screen pixels.
wxRect PictureOnScreen(Script& script)
{
    return script.Gui([] {
        amImageNavigator* navigator = Script::Frame()->GetNavigator();
        const FloatRect picture = navigator->ConvertRect(FloatRect(0, 0, 1, 1), kSpaceOutputFraction, kSpacePreview);
        wxWindow* pane = ActivePreview();
        wxRect rect(static_cast<int>(picture.x + 0.5f), static_cast<int>(picture.y + 0.5f),
                    static_cast<int>(picture.width), static_cast<int>(picture.height));
        rect.Intersect(wxRect(pane->GetClientSize()));
        rect.SetPosition(pane->ClientToScreen(rect.GetPosition()));
        return rect;
    });
}

TEST(EditingScenario, RotateSelectCropThenUndoAndRedo)
{
    const ScenarioFolder folder;
    ASSERT_TRUE(MakePicture(folder.File("landscape.png"), 300, 200));
    RunSetup setup;
    setup.folder = folder.Path();
    setup.arguments = {"landscape.png"};
    const int exitCode = RunProgram(setup, [&](Script& script) {
        ASSERT_TRUE(script.WaitUntilStarted());
        ArrangeWindow(script);
        ASSERT_TRUE(WaitForPreview(script));
        EXPECT_EQ(ShownSize(script), std::make_pair(300, 200));

        ASSERT_TRUE(script.ChooseMenu("Edit", kCmdRotateRight));
        ASSERT_TRUE(WaitForShownSize(script, 200, 300, 0, "the picture to stand upright"));
        EXPECT_EQ(OutputSize(script), std::make_pair(200u, 300u));
        EXPECT_EQ(EditItemLabel(script, kCmdUndo).rfind("Undo", 0), 0u);
        ASSERT_TRUE(WaitForPreview(script));

        // Crop needs a selection: it is offered only once there is one.
        script.Gui([] { Script::Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE); });
        ASSERT_TRUE(script.ChooseMenu("Edit", kCmdSelect));
        EXPECT_TRUE(script.WaitUntil(
            [] { return Script::Frame()->GetNavigator()->GetToolWindow()->GetToolMode() == 1; },
            "the selection tool"));
        // The middle half of the picture, each way.
        const wxRect picture = PictureOnScreen(script);
        ASSERT_GT(picture.width, 100);
        ASSERT_GT(picture.height, 100);
        script.Drag(wxPoint(picture.x + picture.width / 4, picture.y + picture.height / 4),
                    wxPoint(picture.x + picture.width * 3 / 4, picture.y + picture.height * 3 / 4));
        ASSERT_TRUE(script.WaitUntil([] { return Script::Frame()->GetNavigator()->HasSelection(); },
                                     "the selection"));
        // GTK may merge or drop the last movements of a quick drag on a busy
        // display, and the selection ends where the last movement it saw
        // was: what counts is that the crop takes the selection as shown.
        const FloatRect selected = script.Gui([] {
            // In pixels of the turned picture.
            const ImageRect selection = Script::Frame()->GetNavigator()->GetSelection();
            return static_cast<FloatRect>(selection);
        });
        EXPECT_GT(selected.width, 100 * 2 / 3);
        EXPECT_LE(selected.width, 102);
        EXPECT_GT(selected.height, 150 * 2 / 3);
        EXPECT_LE(selected.height, 152);
        script.ParkPointer();
        script.Screenshot(Script::Frame, "selection");

        ASSERT_TRUE(script.ChooseMenu("Edit", kCmdCrop));
        ASSERT_TRUE(WaitForShownSize(script, static_cast<int>(selected.width + 0.5f),
                                     static_cast<int>(selected.height + 0.5f), 1, "the crop"));
        const std::pair<int, int> cropped = ShownSize(script);
        ASSERT_TRUE(WaitForPreview(script));
        script.Screenshot(Script::Frame, "cropped");

        ASSERT_TRUE(script.ChooseMenu("Edit", kCmdUndo));
        ASSERT_TRUE(WaitForShownSize(script, 200, 300, 0, "the crop undone"));
        ASSERT_TRUE(script.ChooseMenu("Edit", kCmdRedo));
        ASSERT_TRUE(WaitForShownSize(script, cropped.first, cropped.second, 0, "the crop redone"));
        // The turn stays under the crop: two steps back give the picture as
        // it came.
        ASSERT_TRUE(script.ChooseMenu("Edit", kCmdUndo));
        ASSERT_TRUE(script.ChooseMenu("Edit", kCmdUndo));
        ASSERT_TRUE(WaitForShownSize(script, 300, 200, 0, "the turn undone"));
        EXPECT_TRUE(WaitForPreview(script));
        EXPECT_TRUE(script.Quit());
    });
    EXPECT_EQ(exitCode, 0);
}

} // namespace
