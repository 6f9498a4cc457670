/*
 * Starts the whole application inside the test program and checks what each start leaves behind. A
 * test first calls SkipUpdateReminder, then StartApplication with the command line arguments,
 * which queues the opening of an image as a startup task, and then RunStartupTasks, which carries
 * it out. Between the last two calls the tests look at the recorded step snapshots and at the
 * pending example task, which tells whether the example image is still going to open. The state is
 * reached through TheApp(), so a test must start the application before it asks about it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/filehistory.h>
#include <wx/filename.h>

#include "app/batch.h"
#include "app/mainframe.h"
#include "app/opendocument.h"
#include "app/tests/appdriver.h"
#include "common/filterdoc.h"
#include "formats/codecregistry.h"
#include "formats/formatcodec.h"
#include "foundation/tests/tempfolder.h"
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// Returns the first snapshot recorded for the step, as a pointer into the application's own list,
// or null if the step was not recorded.
const StartupSnapshot* FindStep(StartupStep step)
{
    for (const StartupSnapshot& snapshot : TheApp().steps)
        if (snapshot.step == step)
            return &snapshot;
    return nullptr;
}

TEST(Startup, StepsRunInOrderEachAfterWhatItNeeds)
{
    SkipUpdateReminder();
    ASSERT_TRUE(StartApplication({}));
    TestAmApp& app = TheApp();

    std::vector<int> order;
    for (const StartupSnapshot& snapshot : app.steps)
        order.push_back(snapshot.step);
    std::vector<int> expected;
    // Relies on the steps being consecutive numbers from the first to the last. A step that is
    // missing, repeated or out of place makes the two lists differ.
    for (int step = kStepMaxOutputDimension; step <= kStepQueueUpdateReminder; ++step)
        expected.push_back(step);
    EXPECT_EQ(order, expected);

    // The output limit is set before anything else; the codecs and methods
    // exist before the frame that lists them; the frame is shown only once
    // the selection is attached and titled; the tasks are queued last.
    EXPECT_LT(FindStep(kStepMaxOutputDimension)->maxOutputDimension, 300000);
    EXPECT_EQ(FindStep(kStepPreInit)->maxOutputDimension, 300000);
    // A snapshot holds the state on entering its step, before the step has done its work: at
    // kStepRegisterCodecs there are still 0 codecs, at kStepRegisterFilters there are 8 but still
    // 0 filters.
    EXPECT_EQ(FindStep(kStepRegisterCodecs)->codecCount, 0u);
    EXPECT_EQ(FindStep(kStepRegisterFilters)->codecCount, 8u);
    EXPECT_EQ(FindStep(kStepRegisterFilters)->filterCount, 0);
    EXPECT_EQ(FindStep(kStepCreateFrame)->filterCount, 11);
    EXPECT_FALSE(FindStep(kStepCreateFrame)->hasFrame);
    EXPECT_FALSE(FindStep(kStepProgressDialogs)->progressDialogsEnabled);
    EXPECT_TRUE(FindStep(kStepBatchDoc)->progressDialogsEnabled);
    EXPECT_FALSE(FindStep(kStepBatchDoc)->hasBatchDoc);
    EXPECT_TRUE(FindStep(kStepTitle)->hasBatchDoc);
    EXPECT_FALSE(FindStep(kStepShowFrame)->frameShown);
    EXPECT_EQ(Utf8(FindStep(kStepShowFrame)->title), Utf8(app.GetTitle()));
    EXPECT_TRUE(FindStep(kStepQueueOpen)->frameShown);
    EXPECT_EQ(FindStep(kStepQueueOpen)->queuedTasks, 0u);
    EXPECT_EQ(FindStep(kStepQueueUpdateReminder)->queuedTasks, 1u);
    // The count goes from 0 on entering kStepQueueOpen to 1 on entering kStepQueueUpdateReminder
    // and 2 after the start, so the reminder's task is queued even though the test skips the
    // reminder.
    EXPECT_EQ(app.GetStartupTaskCount(), 2u);

    // Codecs in the order that decides detection, the hidden in-memory one
    // last.
    const char* names[] = {"raw", "tif", "png", "jpg", "bmp", "tga", "gif"};
    // Must stop the test on failure, as the code below indexes codecs 0 to 7.
    ASSERT_EQ(GetCodecCount(), 8u);
    for (uint64_t i = 0; i < 7; ++i) {
        // A codec may list several extensions and the name may stand anywhere among them. What is
        // fixed here is the codec's position, not its whole list.
        const QelStringList extensions = GetCodec(i)->GetExtensions();
        bool found = false;
        for (uint64_t e = 0; e < extensions.Count(); ++e)
            found = found || extensions[e] == names[i];
        EXPECT_TRUE(found) << "codec " << i << " should read " << names[i];
    }
    EXPECT_TRUE(GetCodec(7)->IsHidden());

    // Without an argument the example image opens, and it is no recent
    // image.
    ASSERT_NE(app.GetExampleTask(), nullptr);
    ASSERT_TRUE(RunStartupTasks());
    EXPECT_EQ(app.GetExampleTask(), nullptr);
    ASSERT_EQ(app.GetDocumentCount(), 1);
    EXPECT_EQ(Utf8(wxFileName(app.GetCurrentDocument()->GetFilename()).GetFullName()), "example.jpg");
    EXPECT_EQ(Utf8(app.GetFrame()->GetTitle()), "example.jpg");
    EXPECT_EQ(Utf8(app.GetFrame()->GetRepresentedFile()), Utf8(GetExampleImagePath()));
    ASSERT_NE(knImageFrame::GetRecentImages(), nullptr);
    EXPECT_EQ(knImageFrame::GetRecentImages()->GetCount(), 0u);
}

TEST(Startup, RelativeArgumentOpensThatImageInsteadOfTheExample)
{
    SkipUpdateReminder();
    TempFolder folder;
    ASSERT_TRUE(MakeTestImage(folder.File("start image.png"), 120, 80));
    const wxString cwd = wxFileName::GetCwd();
    ASSERT_TRUE(wxFileName::SetCwd(folder.Path()));
    // The result is only asserted once the old folder is set again, so that a failed start does
    // not leave the later tests in the temporary folder.
    const bool started = StartApplication({"start image.png"});
    // The program may change its folder later; the name was made absolute
    // at once.
    wxFileName::SetCwd(cwd);
    ASSERT_TRUE(started);
    EXPECT_EQ(TheApp().GetExampleTask(), nullptr);
    ASSERT_TRUE(RunStartupTasks());
    ASSERT_EQ(TheApp().GetDocumentCount(), 1);
    EXPECT_EQ(Utf8(TheApp().GetCurrentDocument()->GetFilename()), folder.File("start image.png"));
    EXPECT_EQ(Utf8(TheApp().GetFrame()->GetTitle()), "start image.png");
    // Unlike the example image, an image named by the user does enter the recent images.
    ASSERT_EQ(knImageFrame::GetRecentImages()->GetCount(), 1u);
    EXPECT_EQ(Utf8(knImageFrame::GetRecentImages()->GetHistoryFile(0)), folder.File("start image.png"));
}

TEST(Startup, ArgumentNamingNoFileFallsBackToTheExample)
{
    SkipUpdateReminder();
    // A name that leads to no file does not fail the start; it goes on as if no argument had been
    // given.
    ASSERT_TRUE(StartApplication({"/no/such/picture.jpg"}));
    EXPECT_NE(TheApp().GetExampleTask(), nullptr);
    ASSERT_TRUE(RunStartupTasks());
    ASSERT_EQ(TheApp().GetDocumentCount(), 1);
    EXPECT_EQ(Utf8(wxFileName(TheApp().GetCurrentDocument()->GetFilename()).GetFullName()), "example.jpg");
}

TEST(Startup, OpenFileRequestBeforeTheTasksCancelsTheExample)
{
    SkipUpdateReminder();
    TempFolder folder;
    ASSERT_TRUE(MakeTestImage(folder.File("requested.png"), 64, 48));
    ASSERT_TRUE(StartApplication({}));
    ASSERT_NE(TheApp().GetExampleTask(), nullptr);
    wxArrayString files;
    files.Add(folder.File("requested.png"));
    // Called between the start and the tasks, while the example is still pending and can be
    // replaced.
    TheApp().MacOpenFiles(files);
    EXPECT_EQ(TheApp().GetExampleTask(), nullptr);
    // One less than the 2 of a plain start: the example's task is gone and the request has added
    // none to the count.
    EXPECT_EQ(TheApp().GetStartupTaskCount(), 1u);
    ASSERT_TRUE(RunStartupTasks());
    ASSERT_EQ(TheApp().GetDocumentCount(), 1);
    EXPECT_EQ(Utf8(TheApp().GetCurrentDocument()->GetFilename()), folder.File("requested.png"));
}

} // namespace
