// Save As through the real save job on its worker thread, with a small
// nearest-pixel method of the tests' own in the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <wx/button.h>
#include <wx/msgdlg.h>

#include "app/app.h"
#include "app/batch.h"
#include "app/mainframe.h"
#include "app/saveas.h"
#include "app/savedialog.h"
#include "app/saveresizer.h"
#include "app/tests/appdriver.h"
#include "common/filterdoc.h"
#include "common/tests/jobtesting.h"
#include "foundation/tests/tempfolder.h"

namespace {

// The string is built before the temporary UTF-8 buffer goes away at the end of the statement.
std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// Hands the click straight to the button's handler and returns once it has been processed, so the
// result does not depend on focus or the mouse position.
void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Gives the document a method whose PassControl the test shares. Through it a test slows the rows,
// counts the runs and sees how many rows have been written, while the job itself is the real one.
class RealSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartOnNewImage(m_folder.File("source.png"), 120, 80));
        m_document = TheApp().GetCurrentDocument();
        ASSERT_NE(m_document, nullptr);
        m_control = std::make_shared<PassControl>();
        PassThroughFilter method(m_control);
        m_document->SetFilter(&method);
    }
    // Removes the factory that one of the tests installs, even when that test fails early, so that
    // it does not reach the next one.
    void TearDown() override { SetSaveJobFactory(nullptr); }

    // Twice the source's size, in pixels.
    void DoubleTheSize()
    {
        m_document->SetWidth(kUnitPixels, 240);
        // 240 pixels for a width of 120 is a factor of 2, so the height follows from 80 to 160.
        m_document->MakeProportional();
        uint32_t width = 0;
        uint32_t height = 0;
        m_document->GetOutputPixelSize(width, height);
        ASSERT_EQ(width, 240u);
        ASSERT_EQ(height, 160u);
    }

    TempFolder m_folder;
    FilterDoc* m_document = nullptr;
    std::shared_ptr<PassControl> m_control;
};

TEST_F(RealSave, WritesAPngAtTwiceTheSizeAndNoPartFile)
{
    DoubleTheSize();
    const std::string target = m_folder.File("bigger.png");
    FileDialogScope files(wxString::FromUTF8(target.c_str()), 0);
    std::string label;
    DialogAnswer drive([&](wxDialog* dialog) {
        auto* save = dynamic_cast<SaveDialog*>(dialog);
        if (!save)
            return static_cast<int>(wxID_NONE);
        // Deferred, because the dialog is not in its modal loop yet when this handler is called.
        // Returning wxID_NONE then leaves it open to run for real.
        save->CallAfter([save, &label] {
            // The job starts from the first event and ends by the second.
            PumpUntil([save] { return save->IsRunning(); }, 5000);
            PumpUntil([save] { return !save->IsRunning() && save->GetBrowseButton()->IsShown(); }, 20000);
            // Read before the click, which closes the dialog.
            label = Utf8(save->GetAbortButton()->GetLabel());
            Click(save->GetAbortButton());
        });
        return static_cast<int>(wxID_NONE);
    });
    EXPECT_TRUE(SaveImageAskName(TheApp()));
    EXPECT_EQ(label, "Done");
    int width = 0;
    int height = 0;
    ASSERT_TRUE(IdentifySize(target, width, height));
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 160);
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
    // Source and result are both PNG files, so any other extension would be a leftover, whatever
    // its name.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
    EXPECT_EQ(m_control->runs.load(), 1);
}

TEST_F(RealSave, AbortLeavesTheExistingTargetUntouched)
{
    DoubleTheSize();
    const std::string target = m_folder.File("keep.png");
    WriteBytes(target, "the file that was there");
    // Slow rows, so that the abort comes while the job writes.
    m_control->beforeRow = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(15)); };
    FileDialogScope files(wxString::FromUTF8(target.c_str()), 0);
    int questions = 0;
    DialogAnswer drive([&](wxDialog* dialog) {
        // The same handler sees both dialogs. The message box is the abort confirmation and gets
        // Yes; the save dialog stays open.
        if (dynamic_cast<wxMessageDialog*>(dialog)) {
            ++questions;
            return static_cast<int>(wxID_YES);
        }
        auto* save = dynamic_cast<SaveDialog*>(dialog);
        if (!save)
            return static_cast<int>(wxID_NONE);
        save->CallAfter([this, save] {
            // Ten written rows show that the job is in the middle of its output. With 160 rows at
            // 15 ms each, run one after another, about 2.4 seconds are needed in all, which leaves
            // time for the abort.
            PumpUntil([this] { return m_control->rowsWritten.load() >= 10; }, 10000);
            Click(save->GetAbortButton());
        });
        return static_cast<int>(wxID_NONE);
    });
    EXPECT_FALSE(SaveImageAskName(TheApp()));
    EXPECT_EQ(questions, 1);
    // The output has 160 rows; fewer means that the abort cut the pass short.
    EXPECT_LT(m_control->rowsWritten.load(), 160);
    EXPECT_EQ(ReadBytes(target), "the file that was there");
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
    int files_left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        files_left += entry.path().filename() != "source.png" ? 1 : 0;
    // The one file besides the source is the old target, so no temporary file of any name remains.
    EXPECT_EQ(files_left, 1);
}

TEST_F(RealSave, AbortWhileTheRetryQuestionIsOpenDoesNotHang)
{
    DoubleTheSize();
    // A disk that fills up after a few bytes: the writer asks whether to
    // try again, and the job's thread waits for the answer.
    auto plan = std::make_shared<FaultPlan>();
    // 64 bytes are far too few for the 240 by 160 output, so a write comes up short.
    plan->capacity = 64;
    // The factory holds its own reference to the plan, and the test keeps another to read the
    // count of short writes afterwards.
    SetSaveJobFactory([plan](SaveDialog& dialog) {
        auto* job = new SaveDialogResizer(&dialog, true);
        job->SetFileSystem(std::make_unique<FaultFileSys>(plan));
        return static_cast<SaveJob*>(job);
    });
    const std::string target = m_folder.File("full.png");
    FileDialogScope files(wxString::FromUTF8(target.c_str()), 0);
    // Remembered when the save dialog appears, because the retry question arrives later and needs
    // that dialog's Abort button.
    SaveDialog* shown = nullptr;
    int retryQuestions = 0;
    int abortQuestions = 0;
    DialogAnswer drive([&](wxDialog* dialog) {
        if (auto* save = dynamic_cast<SaveDialog*>(dialog)) {
            shown = save;
            return static_cast<int>(wxID_NONE);
        }
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return static_cast<int>(wxID_NONE);
        // The click below opens the abort question before this call returns, so the handler is
        // entered a second time and takes the branch at the end.
        if (box->GetMessage().Contains("Retry?")) {
            ++retryQuestions;
            // The user aborts the save instead of answering.
            if (shown)
                Click(shown->GetAbortButton());
            return static_cast<int>(wxID_YES);
        }
        ++abortQuestions;
        return static_cast<int>(wxID_YES);
    });
    // Getting back from this call is the main point: a job thread still waiting for its answer
    // would block it.
    EXPECT_FALSE(SaveImageAskName(TheApp()));
    // Yes to the retry question did not lead to another attempt, because the abort had come first.
    EXPECT_EQ(retryQuestions, 1);
    EXPECT_EQ(abortQuestions, 1);
    EXPECT_GE(plan->shortWrites.load(), 1);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
}

// The target is the very file the document has open, at 120 by 80. The document object stays the
// same, but its source must take on the size of the saved picture.
TEST_F(RealSave, SavingOverTheOpenSourceReloadsIt)
{
    DoubleTheSize();
    const std::string source = m_folder.File("source.png");
    FileDialogScope files(wxString::FromUTF8(source.c_str()), 0);
    DialogAnswer drive([&](wxDialog* dialog) {
        auto* save = dynamic_cast<SaveDialog*>(dialog);
        if (!save)
            return static_cast<int>(wxID_NONE);
        save->CallAfter([save] {
            PumpUntil([save] { return save->IsRunning(); }, 5000);
            PumpUntil([save] { return !save->IsRunning() && save->GetBrowseButton()->IsShown(); }, 20000);
            Click(save->GetAbortButton());
        });
        return static_cast<int>(wxID_NONE);
    });
    EXPECT_TRUE(SaveImageAskName(TheApp()));
    EXPECT_TRUE(DidOutputExist());
    // The document reads its file again: the new, larger picture.
    ASSERT_EQ(TheApp().GetCurrentDocument(), m_document);
    EXPECT_EQ(m_document->GetSourceImage()->GetWidth(), 240);
    EXPECT_EQ(m_document->GetSourceImage()->GetHeight(), 160);
}

} // namespace
