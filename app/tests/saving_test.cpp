/*
 * Tests the save dialog and the commands that open it, with a job that does no work and ends when
 * the test says so. A factory hands the dialog a FakeJob and keeps a pointer to it in the fixture.
 * The test then acts from inside the dialog's modal loop, by a timer or a deferred call, and
 * finishes the job by posting its event. The factory has to be installed before a dialog is shown,
 * and TearDown removes it again. What is checked is the dialog's texts and buttons, its result,
 * and the output settings the document has during and after the save.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "app/app.h"
#include "app/appsettings.h"
#include "app/batch.h"
#include "app/codeccallbacks.h"
#include "app/mainframe.h"
#include "app/saveas.h"
#include "app/saveasnames.h"
#include "app/savedialog.h"
#include "app/tests/appdriver.h"
#include "libs/wxkt/src/app/launcher.h"
#include "common/filterdoc.h"
#include "foundation/tests/tempfolder.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// A save job that the test steers: it ends when told to, with the result
// it is given.
class FakeJob : public SaveJob {
public:
    // Keeps a reference to the dialog, which therefore has to outlive any call of Finish or
    // Destroy.
    explicit FakeJob(SaveDialog& dialog) : m_dialog(dialog) {}

    // Does no work and notes that a document was given. A false startResult plays a job that
    // cannot begin.
    bool Start(FilterDoc* document) override
    {
        started = document != nullptr;
        return startResult;
    }
    bool Succeeded() const override { return succeeded; }
    void Pause() override { paused = true; ++pauses; }
    void Resume() override { paused = false; ++resumes; }
    bool IsPaused() const override { return paused; }
    // Also clears the success flag, so that an aborted job cannot pass for a finished one. It
    // posts no event.
    void Abort() override
    {
        aborted = true;
        succeeded = false;
    }
    int64_t GetElapsedTime() override { return 3000; }
    int64_t GetTimeLeft() override { return 0; }
    wxString GetLastError() const override { return lastError; }
    // Tells the dialog that progress has ended but does not delete the object, so tests can still
    // read its flags afterwards.
    void Destroy() override
    {
        m_dialog.FinishProgress();
        destroyed = true;
    }
    // The job's thread would post this when the work is done.
    void Finish(bool success)
    {
        // Set before the event is posted, so that the result is in place when the dialog handles
        // the event and asks for it.
        succeeded = success;
        m_dialog.PostJobEvent();
    }

    bool startResult = true;
    bool started = false;
    bool succeeded = true;
    bool paused = false;
    bool aborted = false;
    bool destroyed = false;
    int pauses = 0;
    int resumes = 0;
    wxString lastError;

private:
    SaveDialog& m_dialog;
};

// Opens a picture whose name contains dots and presets a PNG output, so that tests can show the
// save dialog directly without a file dialog before it.
class Saving : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartOnNewImage(m_folder.File("2023.05.01 party.jpg"), 120, 80));
        m_document = TheApp().GetCurrentDocument();
        ASSERT_NE(m_document, nullptr);
        m_document->SetOutputFileName(wxFileName(m_folder.File("out.png")));
        m_document->SetOutputFormat("png");
    }
    // The factory captures the fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetSaveJobFactory(nullptr); }

    // Installs a factory that keeps the last job for the test.
    void UseFakeJobs(std::function<void(FakeJob&)> setup = {})
    {
        SetSaveJobFactory([this, setup](SaveDialog& dialog) {
            auto* job = new FakeJob(dialog);
            // Runs before the dialog gets the job, so a changed startResult or lastError is
            // already there when Start is called. m_job is still unset, or holds the previous job,
            // at this point.
            if (setup)
                setup(*job);
            m_job = job;
            return static_cast<SaveJob*>(job);
        });
    }

    // Shows the dialog for real; `drive` runs inside its modal loop until
    // it returns true. A watchdog ends the dialog if something goes wrong.
    int ShowAndDrive(std::function<bool(SaveDialog&)> drive)
    {
        int result = -1;
        // Returning wxID_NONE leaves a dialog open. Other dialogs get the same answer, so a test
        // can add a handler of its own for them.
        DialogAnswer answer([&](wxDialog* dialog) {
            auto* save = dynamic_cast<SaveDialog*>(dialog);
            if (!save)
                return static_cast<int>(wxID_NONE);
            auto* timer = new wxTimer;
            // Calls drive every 20 ms until it returns true. It may therefore run many times,
            // which is why the tests keep a phase to do each step once. The callback holds its own
            // copy of drive.
            timer->Bind(wxEVT_TIMER, [save, timer, drive](wxTimerEvent&) {
                if (drive(*save))
                    timer->Stop();
            });
            timer->Start(20);
            // The fixture owns the timer, so it is not destroyed inside its own callback and lives
            // on after the dialog has closed.
            m_timers.emplace_back(timer);
            return static_cast<int>(wxID_NONE);
        });
        // 1 is a successful save and 0 anything else.
        result = RunSaveDialog(TheApp().GetFrame(), TheApp().GetBatchDoc(), m_forPrint) ? 1 : 0;
        return result;
    }

    TempFolder m_folder;
    FilterDoc* m_document = nullptr;
    FakeJob* m_job = nullptr;
    bool m_forPrint = false;
    std::vector<std::unique_ptr<wxTimer>> m_timers;
};

// Records the programs the desktop integration would start.
class RecordingLauncher : public Launcher {
public:
    // Reports success without starting a program, so the caller carries on as if the file manager
    // had opened.
    bool Launch(const LaunchArguments& arguments, LaunchFinished) override
    {
        calls.push_back(arguments);
        return true;
    }
    std::vector<LaunchArguments> calls;
};

// Processed at once: when this returns, the button's handler has run, including any question it
// asked.
void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

TEST_F(Saving, ClosedBeforeTheJobStartsIsNoSuccess)
{
    UseFakeJobs();
    // Escape or the close box before the first job event: the dialog ends
    // without a job.
    DialogAnswer cancel([](wxDialog* dialog) {
        return dynamic_cast<SaveDialog*>(dialog) ? static_cast<int>(wxID_CANCEL) : static_cast<int>(wxID_NONE);
    });
    EXPECT_FALSE(RunSaveDialog(TheApp().GetFrame(), TheApp().GetBatchDoc(), false));
    // The factory was never called: the job is made after the dialog has begun to run, not before.
    EXPECT_EQ(m_job, nullptr);
}

TEST_F(Saving, SuccessShowsDoneAndTheFileButton)
{
    UseFakeJobs();
    // 0 waits for the job to start, 1 waits for the dialog to take in its end.
    int phase = 0;
    const int result = ShowAndDrive([&](SaveDialog& dialog) {
        // The first ticks can come before the job exists, so the pointer is tested first.
        if (phase == 0 && m_job && m_job->started) {
            EXPECT_EQ(Utf8(dialog.GetTitle()), "Save - " + m_folder.File("out.png"));
            EXPECT_EQ(Utf8(dialog.GetAbortButton()->GetLabel()), "Abort");
            EXPECT_FALSE(dialog.GetBrowseButton()->IsShown());
            // Finish just posts an event. The dialog changes once the loop has delivered it, so
            // the checks wait for a later tick.
            m_job->Finish(true);
            phase = 1;
            return false;
        }
        if (phase == 1 && !dialog.IsRunning()) {
            EXPECT_EQ(Utf8(dialog.GetAbortButton()->GetLabel()), "Done");
            EXPECT_TRUE(dialog.GetBrowseButton()->IsShown());
            EXPECT_EQ(Utf8(dialog.GetTimeLeftText()->GetLabel()), "00:00:00");
            // The file button shows the written file in its folder.
            auto recording = std::make_unique<RecordingLauncher>();
            // SetLauncher takes over the object, and this pointer is good until the previous
            // launcher is put back below.
            RecordingLauncher* launcher = recording.get();
            std::unique_ptr<Launcher> previous = SetLauncher(std::move(recording));
            Click(dialog.GetBrowseButton());
            EXPECT_FALSE(launcher->calls.empty());
            bool named = false;
            for (const LaunchArguments& call : launcher->calls)
                for (const wxString& argument : call)
                    named = named || argument.Contains("out.png");
            EXPECT_TRUE(named) << "the file manager is given the output file";
            SetLauncher(std::move(previous));
            Click(dialog.GetAbortButton());
            return true;
        }
        return false;
    });
    EXPECT_EQ(result, 1);
}

TEST_F(Saving, JobThatCannotStartFailsAtOnce)
{
    // Start returns false, so no job event is posted by the test; the dialog has to reach its
    // failed state by itself.
    UseFakeJobs([](FakeJob& job) { job.startResult = false; });
    const int result = ShowAndDrive([&](SaveDialog& dialog) {
        if (!m_job || dialog.IsRunning())
            return false;
        // The dialog must also release a job that never started.
        EXPECT_TRUE(m_job->destroyed);
        EXPECT_EQ(Utf8(dialog.GetAbortButton()->GetLabel()), "Close");
        EXPECT_FALSE(dialog.GetBrowseButton()->IsShown());
        Click(dialog.GetAbortButton());
        return true;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(Saving, FailureShowsTheCodecErrorOfTheJob)
{
    UseFakeJobs([](FakeJob& job) { job.lastError = "File write error (disk full?)"; });
    int phase = 0;
    wxString shown;
    const int result = ShowAndDrive([&](SaveDialog& dialog) {
        if (phase == 0 && m_job && m_job->started) {
            m_job->Finish(false);
            phase = 1;
            return false;
        }
        if (phase == 1 && !dialog.IsRunning()) {
            // Copied while the dialog still exists; the text is compared after it has closed.
            shown = dialog.GetFailureText();
            EXPECT_EQ(Utf8(dialog.GetAbortButton()->GetLabel()), "Close");
            Click(dialog.GetAbortButton());
            return true;
        }
        return false;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Utf8(shown), "File write error (disk full?)");
}

TEST_F(Saving, AbortAsksFirstAndNoLetsTheJobGoOn)
{
    UseFakeJobs();
    int questions = 0;
    bool answerYes = false;
    // Answers the message boxes and leaves the save dialog to the handler in ShowAndDrive. The
    // pause is checked here because the job is running again once No has been given.
    DialogAnswer question([&](wxDialog* dialog) {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return static_cast<int>(wxID_NONE);
        ++questions;
        EXPECT_EQ(Utf8(box->GetMessage()), "Are you sure you want to abort?");
        EXPECT_TRUE(m_job && m_job->paused) << "the job waits while the question is open";
        return static_cast<int>(answerYes ? wxID_YES : wxID_NO);
    });
    int phase = 0;
    const int result = ShowAndDrive([&](SaveDialog& dialog) {
        if (phase == 0 && m_job && m_job->started) {
            // Escape asks; No resumes the job.
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            // The question is opened and answered within this call, so the count and the resumed
            // job can be checked right after it.
            dialog.GetEventHandler()->ProcessEvent(escape);
            EXPECT_EQ(questions, 1);
            EXPECT_FALSE(m_job->paused);
            EXPECT_TRUE(dialog.IsRunning());
            // The Abort button asks again; Yes stops it and ends the dialog.
            answerYes = true;
            // Moved on before the click, so that a tick arriving while the click is handled does
            // not begin these steps again.
            phase = 1;
            FakeJob* job = m_job;
            Click(dialog.GetAbortButton());
            EXPECT_TRUE(job->aborted);
            EXPECT_TRUE(job->destroyed);
            return true;
        }
        return false;
    });
    // One question for Escape and one for the button.
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(result, 0);
}

TEST_F(Saving, SaveForPrintClosesByItself)
{
    UseFakeJobs();
    m_forPrint = true;
    // Unlike the other tests, this one clicks no button after the job's success. The dialog has to
    // end on its own, or the call would not return.
    const int result = ShowAndDrive([&](SaveDialog& dialog) {
        if (m_job && m_job->started && dialog.IsRunning()) {
            EXPECT_EQ(Utf8(dialog.GetTitle()), "Saving for print...");
            m_job->Finish(true);
            return true;
        }
        return false;
    });
    EXPECT_EQ(result, 1);
}

TEST_F(Saving, LargeOutputInJpegIsRefusedBeforeAnythingIsWritten)
{
    UseFakeJobs();
    // JPEG stores each side in 16 bits, at most 65535, so a width of 70000 cannot be written in
    // it.
    m_document->SetWidth(kUnitPixels, 70000);
    m_document->MakeProportional();
    ASSERT_TRUE(m_document->IsLargeOutput());
    const std::string target = m_folder.File("huge.jpg");
    FileDialogScope files(wxString::FromUTF8(target.c_str()));
    LogCapture log;
    EXPECT_FALSE(SaveImageAskName(TheApp()));
    // The refusal comes before the save dialog makes a job.
    EXPECT_EQ(m_job, nullptr);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, wxLOG_Error);
    EXPECT_EQ(Utf8(log.entries[0].text), "The selected output format does not support large images.\n\n"
                                         "For this resolution or file size we recommend using PNG or TIFF.");
    EXPECT_EQ(Utf8(log.entries[0].file), "app");
    // File, line and function are compared as fixed values, so a change to the position given in
    // that log call has to be made here too.
    EXPECT_EQ(log.entries[0].line, 1831);
    EXPECT_EQ(Utf8(log.entries[0].function), "SaveImageAskName");
    // The choice was learnt all the same: the format and the name counter.
    wxString format;
    EXPECT_TRUE(ReadAppString(kSettingOutputFormat, format));
    EXPECT_EQ(Utf8(format), "jpg");
    EXPECT_EQ(ReadSaveNameCounter(), 1);
    // The dotted source name is proposed whole, with the format's extension
    // in place of its own.
    EXPECT_EQ(Utf8(files.GetLastRequest().defaultFile), "2023.05.01 party (resized).tif");
}

TEST_F(Saving, ChosenNameAndFormatReachTheDocumentAndThePreviewResumes)
{
    FilterDoc* seen = nullptr;
    wxString seenFormat;
    wxString seenName;
    int seenAction = -1;
    // Runs while the dialog creates the job, and so records the output settings the job would work
    // with, not those left after the save.
    UseFakeJobs([&](FakeJob&) {
        seen = TheApp().GetCurrentDocument();
        seenFormat = seen->GetOutputFormat();
        seenName = seen->GetOutputPath();
        seenAction = seen->GetFileExistsAction();
    });
    const std::string target = m_folder.File("2023.05.01 party.tif");
    FileDialogScope files(wxString::FromUTF8(target.c_str()));
    DialogAnswer drive([&](wxDialog* dialog) {
        auto* save = dynamic_cast<SaveDialog*>(dialog);
        if (!save)
            return static_cast<int>(wxID_NONE);
        // The preview stands still for as long as the dialog is open; the check after the save
        // shows that it was let go again.
        EXPECT_TRUE(LattixApp::IsPreviewPaused());
        save->CallAfter([this, save] {
            PumpUntil([this] { return m_job && m_job->started; }, 2000);
            // If the wait timed out there is no job, and the test then fails by its checks instead
            // of crashing here.
            if (m_job)
                m_job->Finish(true);
            PumpUntil([save] { return !save->IsRunning(); }, 2000);
            // After an ordinary save the dialog stays open to show its result, so the test has to
            // close it.
            save->EndModal(wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    EXPECT_TRUE(SaveImageAskName(TheApp()));
    EXPECT_FALSE(LattixApp::IsPreviewPaused());
    EXPECT_EQ(seen, m_document);
    EXPECT_EQ(Utf8(seenFormat), "tif");
    EXPECT_EQ(Utf8(seenName), target);
    // The name was settled in the file dialog, so the job must overwrite and not ask or rename.
    EXPECT_EQ(seenAction, kFileExistsOverwrite);
    EXPECT_EQ(Utf8(TheApp().GetOutputFormat()), "tif");
}

// The document starts with out.png as PNG. During the save it must carry the temporary name and
// TIFF, and afterwards its own values again, so both moments are recorded and compared.
TEST_F(Saving, TemporaryFileForPrintKeepsTheDocumentsOutput)
{
    wxString seenName;
    wxString seenFormat;
    UseFakeJobs([&](FakeJob&) {
        seenName = m_document->GetOutputPath();
        seenFormat = m_document->GetOutputFormat();
    });
    DialogAnswer drive([&](wxDialog* dialog) {
        auto* save = dynamic_cast<SaveDialog*>(dialog);
        if (!save)
            return static_cast<int>(wxID_NONE);
        // Finishing the job is enough here, since a save for print ends its dialog without a
        // click.
        save->CallAfter([this] {
            PumpUntil([this] { return m_job && m_job->started; }, 2000);
            if (m_job)
                m_job->Finish(true);
        });
        return static_cast<int>(wxID_NONE);
    });
    wxString fileName;
    wxWindow* window = nullptr;
    ASSERT_TRUE(TheApp().SaveToTemporaryFile(fileName, window));
    EXPECT_EQ(window, TheApp().GetFrame());
    EXPECT_EQ(seenName, fileName);
    EXPECT_TRUE(wxFileName(fileName).GetFullName().StartsWith("am"));
    EXPECT_EQ(Utf8(seenFormat), "tif");
    // The document's own output settings are back.
    EXPECT_EQ(Utf8(m_document->GetOutputPath()), m_folder.File("out.png"));
    EXPECT_EQ(Utf8(m_document->GetOutputFormat()), "png");
    wxRemoveFile(fileName);
}

} // namespace
