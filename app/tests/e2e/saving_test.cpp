// Saving as a person meets its harder cases: over the open image itself,
// a long save given up half-way, and a size the chosen format cannot hold.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "app/mainframe.h"
#include "app/savedialog.h"
#include "app/tests/e2e/e2esupport.h"
#include "app/tests/e2e/programrun.h"
#include "app/tests/e2e/steps.h"
#include "common/amimage.h"
#include "common/filterdoc.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/translate.h"

namespace {

std::string Utf8(const wxString& text)
{
    // The UTF-8 buffer is a temporary that dies at the end of this statement; returning
    // std::string copies the bytes out before that.
    return text.utf8_str().data();
}

// Gives 0 when the file cannot be examined. The scenario reads the saved image's facts before it
// compares inodes, so the 0 of a missing file cannot pass there for a new inode.
ino_t InodeOf(const std::string& path)
{
    struct stat facts {};
    return stat(path.c_str(), &facts) == 0 ? facts.st_ino : 0;
}

// Asks the menu bar for its first title, so that ChooseMenu gets the label the running program
// shows, whatever the language.
std::string FileMenuTitle(Script& script)
{
    return script.Gui([] { return Utf8(Script::Frame()->GetMenuBar()->GetMenuLabelText(0)); });
}

TEST(SavingScenario, OverTheOpenImageReplacesItInOneStepAndShowsTheNewOne)
{
    const ScenarioFolder folder;
    const std::string source = folder.File("photo.jpg");
    ASSERT_TRUE(MakeTestPhoto(source));
    const std::string before = ReadBytes(source);
    const ino_t inodeBefore = InodeOf(source);
    // Whoever still reads the old file keeps reading it whole: the new file
    // takes the name in one step instead of being written over the old.
    std::ifstream reader(source, std::ios::binary);
    ASSERT_TRUE(reader.good());

    RunSetup setup;
    setup.folder = folder.Path();
    setup.arguments = {"photo.jpg"};
    const int exitCode = RunProgram(setup, [&](Script& script) {
        ASSERT_TRUE(script.WaitUntilStarted());
        ArrangeWindow(script);
        // No unit was chosen, so the number is a percentage: 200 doubles the photo to the 1200 x
        // 800 pixels expected below.
        SetWidth(script, "200");
        // SaveAs returns an empty string when the menu command fails or the saving dialog never
        // comes, so this comparison catches those cases too.
        EXPECT_EQ(SaveAs(script, source, "jpg"), "Done");
        // The program reads its image again: the enlarged one.
        EXPECT_TRUE(script.WaitUntil(
            [] {
                // There may be no current document at some polls; the wait then simply tries
                // again.
                FilterDoc* document = CurrentDocument();
                return document && document->GetSourceImage()->GetWidth() == 1200 &&
                       document->GetSourceImage()->GetHeight() == 800;
            },
            "the document to show the saved image"));
        EXPECT_EQ(script.Gui([] { return Utf8(Script::Frame()->GetTitle()); }), "photo.jpg");
        // This has to follow the wait for the new image: before the change is taken, the navigator
        // can still be idle from the old image and would count as rendered.
        EXPECT_TRUE(WaitForPreview(script));
        EXPECT_TRUE(script.Quit());
    });
    EXPECT_EQ(exitCode, 0);

    ImageFacts facts;
    ASSERT_TRUE(ReadImageFacts(source, facts));
    EXPECT_EQ(facts.format, "JPEG");
    EXPECT_EQ(facts.width, 1200);
    EXPECT_EQ(facts.height, 800);
    // The reader still holds the old file open, so its inode cannot be freed and given to the new
    // file. Equal numbers would therefore mean that the old file itself was written over.
    EXPECT_NE(InodeOf(source), inodeBefore);
    // The stream was opened before the save and is read only now, so it delivers the old bytes
    // only if the old file's content was left alone.
    const std::string stillRead((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stillRead, before);
    EXPECT_EQ(CountFilesEndingWith(folder.Path(), ".part"), 0);
}

TEST(SavingScenario, AbortedLongSaveLeavesTheTargetUntouched)
{
    const ScenarioFolder folder;
    ASSERT_TRUE(MakePicture(folder.File("large.png"), 3000, 2000));
    const std::string target = folder.File("keep.png");
    const std::string kept = "the file that was there before";
    // The target holds plain text, not a picture, so even a few bytes written by the aborted save
    // would show in the comparison at the end.
    WriteBytes(target, kept);

    RunSetup setup;
    setup.folder = folder.Path();
    setup.arguments = {"large.png"};
    const int exitCode = RunProgram(setup, [&](Script& script) {
        ASSERT_TRUE(script.WaitUntilStarted(60000));
        ArrangeWindow(script);
        // Eight times the width: 24000 x 16000 pixels, a long save.
        SetWidth(script, "800");
        EXPECT_EQ(OutputSize(script), std::make_pair(24000u, 16000u));
        ASSERT_TRUE(WaitForPreview(script, 60000));

        // Both answers must be in place before the menu command brings up the dialogs. The steps
        // are taken one by one here because SaveAs would wait for the job to end.
        script.AnswerMessageBoxes(Agree);
        script.AnswerFileDialog(target, "png");
        ASSERT_TRUE(script.ChooseMenu(wxString::FromUTF8(FileMenuTitle(script).c_str()), wxID_SAVEAS));
        ASSERT_NE(script.WaitForDialog<SaveDialog>("the saving dialog"), nullptr);
        // The job has written part of the picture and says how long it has
        // been at it.
        ASSERT_TRUE(script.WaitUntil(
            [] {
                auto* dialog = dynamic_cast<SaveDialog*>(Script::OpenDialog());
                return dialog && dialog->IsRunning() && dialog->GetGauge()->GetValue() > 0 &&
                       dialog->GetElapsedText()->GetLabel() != "00:00:00";
            },
            "the save's progress", 60000));
        script.Screenshot([] { return static_cast<wxWindow*>(Script::OpenDialog()); }, "saving-dialog");
        // The button with this id aborts while the job runs and closes the dialog once it has
        // ended, so the click must come while the save is still under way.
        ASSERT_TRUE(script.ClickDialogButton(wxID_OK));
        DialogSeen question;
        ASSERT_TRUE(script.WaitForMessageBox(0, question, "the question whether to abort"));
        EXPECT_EQ(question.message, "Are you sure you want to abort?");
        // Yes: the job stops and the dialog closes.
        EXPECT_TRUE(script.WaitUntil([] { return Script::OpenDialog() == nullptr; }, "the dialog to close"));
        // The question about aborting was the only message box, although the target already
        // existed.
        EXPECT_EQ(script.MessageBoxCount(), 1u);
        EXPECT_TRUE(script.Quit());
    });
    EXPECT_EQ(exitCode, 0);

    EXPECT_EQ(ReadBytes(target), kept);
    EXPECT_EQ(CountFilesEndingWith(folder.Path(), ".part"), 0);
}

TEST(SavingScenario, JpegSeventyThousandPixelsWideIsRefused)
{
    const ScenarioFolder folder;
    ASSERT_TRUE(MakePicture(folder.File("banner.png"), 1000, 500));
    const std::string target = folder.File("banner.jpg");

    RunSetup setup;
    setup.folder = folder.Path();
    setup.arguments = {"banner.png"};
    const int exitCode = RunProgram(setup, [&](Script& script) {
        ASSERT_TRUE(script.WaitUntilStarted());
        ArrangeWindow(script);
        // The unit comes first: in percent, 70000 would mean 700 times the width. In pixels the
        // 1000 x 500 picture keeps its proportions and becomes 70000 x 35000. JPEG stores each
        // side in 16 bits, at most 65535, so the width alone is too large.
        ChooseSizeUnit(script, "pixels");
        SetWidth(script, "70000");
        EXPECT_EQ(OutputSize(script), std::make_pair(70000u, 35000u));

        script.AnswerMessageBoxes(Agree);
        script.AnswerFileDialog(target, "jpg");
        ASSERT_TRUE(script.ChooseMenu(wxString::FromUTF8(FileMenuTitle(script).c_str()), wxID_SAVEAS));
        DialogSeen refusal;
        ASSERT_TRUE(script.WaitForMessageBox(0, refusal, "the refusal"));
        EXPECT_EQ(refusal.message,
                  "The selected output format does not support large images.\n\n"
                  "For this resolution or file size we recommend using PNG or TIFF.");
        // The style also carries other flags, such as the buttons, so the icon's bit is tested
        // instead of the whole value.
        EXPECT_TRUE(refusal.style & wxICON_ERROR) << refusal.style;
        // No saving dialog was shown.
        for (const DialogSeen& seen : script.DialogsSeen())
            EXPECT_TRUE(seen.messageBox) << "a dialog came up: " << seen.title;
        EXPECT_TRUE(script.Quit());
    });
    EXPECT_EQ(exitCode, 0);

    // With an error code, exists() reports a failure through it instead of throwing out of the
    // test.
    std::error_code error;
    EXPECT_FALSE(std::filesystem::exists(target, error));
    EXPECT_EQ(CountFilesEndingWith(folder.Path(), ".part"), 0);
}

} // namespace
