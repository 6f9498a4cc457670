// A photograph from the command line, enlarged to twice its width and saved
// as PNG and as JPEG, the way a person does it.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/mainframe.h"
#include "app/previewglue.h"
#include "app/tests/e2e/e2esupport.h"
#include "app/tests/e2e/programrun.h"
#include "app/tests/e2e/steps.h"
#include "common/filterdoc.h"
#include "libs/guicontrols/navigatortoolwindow.h"
#include "libs/guicontrols/togglebutton.h"
#include "privlibs/update/gui/updatedialogs.h"
#include "privlibs/update/tests/support/loopbackserver.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// The test photograph is 600 x 400 pixels.
constexpr int kPhotoWidth = 600;
constexpr int kPhotoHeight = 400;

// Starts with the photograph named relative to the working folder, waits
// for it and gives the window its size.
void OpenPhotograph(Script& script)
{
    ASSERT_TRUE(script.WaitUntilStarted());
    ArrangeWindow(script);
    script.ParkPointer();
    EXPECT_EQ(script.Gui([] { return Utf8(Script::Frame()->GetTitle()); }), "photo.jpg");
    EXPECT_EQ(OutputSize(script), std::make_pair(600u, 400u));
}

// Twice the width in percent; the height follows.
void Enlarge(Script& script)
{
    SetWidth(script, "200");
    EXPECT_EQ(OutputSize(script), std::make_pair(unsigned(2 * kPhotoWidth), unsigned(2 * kPhotoHeight)));
}

// The method list: Lanczos, then back to the program's default method.
void ChooseMethods(Script& script)
{
    const std::string defaultMethod = MethodName(script);
    EXPECT_EQ(defaultMethod, "Lattix XL");
    ChooseMethod(script, "Lanczos");
    ASSERT_TRUE(WaitForPreview(script));
    ChooseMethod(script, wxString::FromUTF8(defaultMethod.c_str()));
    ASSERT_TRUE(WaitForPreview(script));
}

TEST(PhotoScenario, FirstStartChecksForUpdatesThenSavesTwiceTheSizeAsPng)
{
    ClearProxyEnvironment();
    LoopbackServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    const ScenarioFolder folder;
    ASSERT_TRUE(MakeTestPhoto(folder.File("photo.jpg")));
    RunSetup setup;
    setup.folder = folder.Path();
    setup.arguments = {"photo.jpg"};
    setup.askedAboutUpdatesRecently = false;
    setup.updateServer = Utf8(server.Address("current"));
    const std::string target = folder.File("photo (resized).png");

    const int exitCode = RunProgram(setup, [&](Script& script) {
        // The first start asks whether to look for updates now: yes. The
        // server knows of no newer version.
        script.AnswerMessageBoxes(Agree);
        ASSERT_NE(script.WaitForDialog<knAskUpdateDialog>("the update question of the first start"), nullptr);
        ASSERT_TRUE(script.ClickDialogButton(wxID_YES));
        DialogSeen answer;
        ASSERT_TRUE(script.WaitForMessageBox(0, answer, "the update check's answer"));
        EXPECT_EQ(answer.message, "There are no updates.");
        OpenPhotograph(script);
        EXPECT_EQ(server.Requests().size(), 1u);

        Enlarge(script);
        ChooseMethods(script);
        script.Screenshot(Script::Frame, "main-window");

        // Two panes side by side: the second shows the last method of the
        // list beside the document's own.
        script.ClickWindow([] {
            return static_cast<wxWindow*>(Script::Frame()->GetNavigator()->GetToolWindow()->GetSplitToggle(1));
        });
        ASSERT_TRUE(script.WaitUntil([] { return Script::Frame()->GetNavigator()->GetPaneCount() == 2; },
                                     "the preview to split"));
        ASSERT_TRUE(WaitForPreview(script));
        script.ParkPointer();
        script.Screenshot(Script::Frame, "split-preview");

        // The proposed name is the photograph's with "(resized)"; the person
        // takes it, as PNG.
        EXPECT_EQ(SaveAs(script, target, "png", "saving-dialog-done"), "Done");
        const std::vector<FileDialogSeen> dialogs = script.FileDialogsSeen();
        ASSERT_EQ(dialogs.size(), 1u);
        // No format was chosen before: the first format that can be written.
        EXPECT_EQ(dialogs[0].proposedName, "photo (resized).tif");
        EXPECT_TRUE(script.Quit());
    });
    EXPECT_EQ(exitCode, 0);

    ImageFacts facts;
    ASSERT_TRUE(ReadImageFacts(target, facts));
    EXPECT_EQ(facts.format, "PNG");
    EXPECT_EQ(facts.width, 2 * kPhotoWidth);
    EXPECT_EQ(facts.height, 2 * kPhotoHeight);
    EXPECT_EQ(ReadTag(target, "ProfileDescription"), kTestProfileDescription);
    EXPECT_EQ(CountFilesEndingWith(folder.Path(), ".part"), 0);
}

TEST(PhotoScenario, SavesTwiceTheSizeAsJpegWithProfileAndExif)
{
    const ScenarioFolder folder;
    ASSERT_TRUE(MakeTestPhoto(folder.File("photo.jpg")));
    RunSetup setup;
    setup.folder = folder.Path();
    setup.arguments = {"photo.jpg"};
    const std::string target = folder.File("bigger.jpg");

    const int exitCode = RunProgram(setup, [&](Script& script) {
        OpenPhotograph(script);
        Enlarge(script);
        ChooseMethods(script);
        EXPECT_EQ(SaveAs(script, target, "jpg", std::string(), SaveCommand::kKeyboard), "Done");
        EXPECT_TRUE(script.Quit());
    });
    EXPECT_EQ(exitCode, 0);

    ImageFacts facts;
    ASSERT_TRUE(ReadImageFacts(target, facts));
    EXPECT_EQ(facts.format, "JPEG");
    EXPECT_EQ(facts.width, 2 * kPhotoWidth);
    EXPECT_EQ(facts.height, 2 * kPhotoHeight);
    EXPECT_EQ(ReadTag(target, "ProfileDescription"), kTestProfileDescription);
    EXPECT_EQ(ReadTag(target, "Make"), kTestCameraMake);
    EXPECT_EQ(ReadTag(target, "Model"), kTestCameraModel);
    EXPECT_EQ(ReadTag(target, "Artist"), kTestArtist);
    EXPECT_EQ(ReadTag(target, "DateTimeOriginal"), "2024:05:17 10:30:00");
    EXPECT_EQ(CountFilesEndingWith(folder.Path(), ".part"), 0);
}

} // namespace
