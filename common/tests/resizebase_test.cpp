// Resize jobs end to end with a pass-through method: file jobs through a
// file system that injects faults and a fake output format, memory jobs,
// the hooks, progress, pause, abort and the time estimate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <wx/filename.h>

#include "common/filterdoc.h"
#include "common/filtertimer.h"
#include "common/resizebase.h"
#include "common/tests/jobtesting.h"
#include "common/tests/sourceimagetesting.h"
#include "common/writeretryquestion.h"
#include "formats/codecmessages.h"
#include "foundation/qelimage.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/units.h"

namespace {

constexpr int kSourceWidth = 6;
constexpr int kSourceHeight = 4;
constexpr int kRowBytes = kSourceWidth * 3;
const std::string kOldTarget = "the user's earlier picture";
// Generous: only a deadlock takes this long.
constexpr auto kDeadlockLimit = std::chrono::seconds(10);

// The bytes a 1:1 job writes in the fake format: header, the source rows
// (red, green, blue) and the trailer.
std::string ExpectedJobFile()
{
    std::string bytes;
    bytes += static_cast<char>(kSourceWidth);
    bytes += static_cast<char>(kSourceHeight);
    bytes += static_cast<char>(19);
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x) {
            const uint32_t v = PixelRgb(x, y);
            bytes += static_cast<char>(v >> 16);
            bytes += static_cast<char>(v >> 8);
            bytes += static_cast<char>(v);
        }
    return bytes + kFakeTrailer;
}

// One source, one output folder, one document and the job's fault plan.
struct SaveScene {
    SaveScene()
    {
        EXPECT_TRUE(sourceFolder.IsValid() && outputFolder.IsValid());
        sourcePath = sourceFolder.File("source.tif");
        EXPECT_TRUE(WriteRgbTiff(sourcePath, kSourceWidth, kSourceHeight));
        targetPath = outputFolder.File("photo.job");
        partPath = targetPath + ".part";
        document = std::make_unique<FilterDoc>();
        EXPECT_TRUE(document->OpenFile(wxString::FromUTF8(sourcePath)));
        method = std::make_unique<PassThroughFilter>(control);
        document->SetFilter(method.get());
        document->SetOutputFormat("job");
        document->SetOutputFileName(wxFileName(wxString::FromUTF8(targetPath)));
        document->SetFileExistsAction(kFileExistsOverwrite);
    }

    TestSaveJob* NewSaveJob(bool threaded = true)
    {
        auto* job = new TestSaveJob(record, threaded);
        job->SetFileSystem(std::make_unique<FaultFileSys>(plan));
        return job;
    }

    // Runs a save to its end and destroys the job.
    bool Save(bool threaded = true)
    {
        TestSaveJob* job = NewSaveJob(threaded);
        const bool started = job->Start(document.get());
        EXPECT_TRUE(record.finished.Wait());
        const bool succeeded = started && job->IsSucceeded();
        job->Destroy();
        return succeeded;
    }

    std::set<std::string> OutputNames() const { return FolderNames(outputFolder.Path()); }

    TempFolder sourceFolder;
    TempFolder outputFolder;
    std::string sourcePath;
    std::string targetPath;
    std::string partPath;
    std::shared_ptr<PassControl> control = std::make_shared<PassControl>();
    std::shared_ptr<FaultPlan> plan = std::make_shared<FaultPlan>();
    std::unique_ptr<PassThroughFilter> method;
    std::unique_ptr<FilterDoc> document;
    HookRecord record;
};

class ResizeJobs : public JobCodecs {
protected:
    void TearDown() override
    {
        SetCodecRetryCallback(nullptr);
        SetDefaultRowThreadCount(0);
        JobCodecs::TearDown();
    }

    JobLogCatcher log;
};

TEST_F(ResizeJobs, ASaveReplacesTheTargetInOneRenameAndRunsTheHooks)
{
    SaveScene scene;
    WriteBytes(scene.targetPath, kOldTarget);
    TestSaveJob* job = scene.NewSaveJob();
    EXPECT_EQ(scene.record.resets, 1);
    EXPECT_TRUE(job->IsThreaded());
    ASSERT_NE(job->GetFilterTimer(), nullptr);
    EXPECT_TRUE(job->GetFilterTimer()->IsActive());
    ASSERT_TRUE(job->Start(scene.document.get()));
    ASSERT_TRUE(scene.record.finished.Wait());
    EXPECT_TRUE(job->IsSucceeded());
    EXPECT_EQ(job->GetPartPath(), wxString::FromUTF8(scene.partPath));
    EXPECT_EQ(job->GetCreatedPartPath(), job->GetPartPath());
    EXPECT_NE(scene.record.finishedOn, std::this_thread::get_id());
    EXPECT_EQ(scene.record.terminates, 0);
    // The method's progress is no longer pulled once it returned.
    EXPECT_FALSE(job->GetFilterTimer()->IsActive());
    job->Destroy();
    EXPECT_EQ(scene.record.terminates, 1);
    EXPECT_TRUE(scene.record.succeededAtTerminate);

    EXPECT_EQ(ReadBytes(scene.targetPath), ExpectedJobFile());
    EXPECT_EQ(scene.OutputNames(), std::set<std::string>{"photo.job"});
    // Nothing was removed: the part file took the name in one rename.
    EXPECT_EQ(scene.plan->replaceCalls, 1);
    EXPECT_EQ(scene.plan->removeCalls, 0);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ResizeJobs, AnUnthreadedSaveRunsOnTheCallingThread)
{
    SaveScene scene;
    EXPECT_TRUE(scene.Save(false));
    EXPECT_EQ(scene.record.finishedOn, std::this_thread::get_id());
    EXPECT_EQ(ReadBytes(scene.targetPath), ExpectedJobFile());
    EXPECT_EQ(scene.OutputNames(), std::set<std::string>{"photo.job"});
}

// Every way a save can fail leaves the earlier target byte for byte and no
// part file; where the job itself knows the reason it logs its own text
// from the step that failed.
TEST_F(ResizeJobs, AFailedSaveLeavesTheTargetAndNoPartFile)
{
    const int64_t rowsEnd = kJobHeaderBytes + kSourceHeight * kRowBytes;
    struct Case {
        const char* name;
        bool threaded;
        std::function<void(SaveScene&)> arrange;
        // Logged text with "PART" and "TARGET" for the paths; empty: the
        // job logs nothing of its own.
        std::string logged;
        std::string function;
    };
    const Case cases[] = {
        {"creation fails", true, [](SaveScene& s) { s.plan->failCreateNew = true; },
         "Unable to create the file 'PART'.", "DoProcessInit"},
        {"a row write fails", true, [](SaveScene& s) { s.plan->capacity = kJobHeaderBytes + 2 * kRowBytes; }, "",
         ""},
        {"the finish fails", true, [rowsEnd](SaveScene& s) { s.plan->capacity = rowsEnd; }, "", ""},
        {"the rename fails", true, [](SaveScene& s) { s.plan->failReplace = true; },
         "Unable to rename 'PART' to 'TARGET'.", "DoProcessCleanUp"},
        {"the method stops short", true, [](SaveScene& s) { s.control->rowsToWrite = 2; }, "", ""},
        {"no method", true, [](SaveScene& s) { s.document->SetFilter(nullptr); }, "", ""},
        {"the owner asks to stop", false,
         [](SaveScene& s) { s.record.onProgress = [](float) { return true; }; }, "", ""},
        {"an unthreaded row write fails", false,
         [](SaveScene& s) { s.plan->capacity = kJobHeaderBytes + kRowBytes; }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        WriteBytes(scene.targetPath, kOldTarget);
        c.arrange(scene);
        const size_t logged = log.Errors().size();
        EXPECT_FALSE(scene.Save(c.threaded));
        EXPECT_EQ(ReadBytes(scene.targetPath), kOldTarget);
        EXPECT_EQ(scene.OutputNames(), std::set<std::string>{"photo.job"});
        const std::vector<JobLogCatcher::Entry>& errors = log.Errors();
        if (c.logged.empty()) {
            EXPECT_EQ(errors.size(), logged);
            continue;
        }
        ASSERT_EQ(errors.size(), logged + 1);
        std::string text = c.logged;
        text.replace(text.find("PART"), 4, scene.partPath);
        if (text.find("TARGET") != std::string::npos)
            text.replace(text.find("TARGET"), 6, scene.targetPath);
        EXPECT_EQ(errors.back().text, text);
        EXPECT_EQ(errors.back().function, c.function);
        EXPECT_NE(errors.back().file.find("common/resizebase"), std::string::npos) << errors.back().file;
    }
}

// A clean-up step that fails fails the job and says which file is left.
TEST_F(ResizeJobs, ACleanUpThatFailsFailsTheJob)
{
    for (bool renameFails : {false, true}) {
        SCOPED_TRACE(renameFails);
        SaveScene scene;
        WriteBytes(scene.targetPath, kOldTarget);
        scene.plan->failRemove = true;
        scene.plan->failReplace = renameFails;
        if (!renameFails)
            scene.control->rowsToWrite = 1;
        const size_t logged = log.Errors().size();
        EXPECT_FALSE(scene.Save());
        EXPECT_EQ(ReadBytes(scene.targetPath), kOldTarget);
        const std::vector<JobLogCatcher::Entry>& errors = log.Errors();
        ASSERT_EQ(errors.size(), logged + (renameFails ? 2 : 1));
        EXPECT_EQ(errors.back().text, "Unable to remove the file '" + scene.partPath + "'.");
        EXPECT_EQ(errors.back().function, "DoProcessCleanUp");
        EXPECT_EQ(scene.OutputNames(), (std::set<std::string>{"photo.job", "photo.job.part"}));
    }
}

TEST_F(ResizeJobs, AnOutputFormatWithoutACodecMakesNoFile)
{
    SaveScene scene;
    scene.document->SetOutputFormat("nope");
    EXPECT_FALSE(scene.Save());
    EXPECT_EQ(scene.plan->createNewCalls, 0);
    EXPECT_TRUE(scene.OutputNames().empty());
}

// After a failed write the method may write on until its next poll; those
// rows reach neither the scan line nor the encoder.
TEST_F(ResizeJobs, RowsAfterAFailedWriteGoNowhere)
{
    SaveScene scene;
    scene.plan->capacity = kJobHeaderBytes + kRowBytes;
    scene.control->rowsAfterFailure = 2;
    EXPECT_FALSE(scene.Save());
    // Row 0 was written, row 1 failed, rows 2 and 3 came unpolled.
    EXPECT_EQ(scene.record.scanLineCalls, 2);
    EXPECT_EQ(scene.plan->shortWrites, 1);
    EXPECT_TRUE(scene.OutputNames().empty());
}

// Names beside the target that are not the job's own stay as they were:
// the job writes a part file of a free name and removes only that one.
TEST_F(ResizeJobs, AFileOrALinkNamedLikeThePartFileIsLeftAlone)
{
    for (bool fails : {false, true}) {
        for (const char* kind : {"file", "link", "dangling link"}) {
            SCOPED_TRACE(std::string(kind) + (fails ? ", failing" : ""));
            SaveScene scene;
            WriteBytes(scene.targetPath, kOldTarget);
            const std::string linked = scene.sourceFolder.File("linked.txt");
            WriteBytes(linked, "linked content");
            if (std::string(kind) == "file")
                WriteBytes(scene.partPath, "the user's own part file");
            else
                std::filesystem::create_symlink(std::string(kind) == "link" ? linked : linked + ".none",
                                                scene.partPath);
            if (fails)
                scene.control->rowsToWrite = 1;
            TestSaveJob* job = scene.NewSaveJob();
            ASSERT_TRUE(job->Start(scene.document.get()));
            ASSERT_TRUE(scene.record.finished.Wait());
            EXPECT_EQ(job->IsSucceeded(), !fails);
            const std::string used = job->GetCreatedPartPath().utf8_string();
            job->Destroy();
            EXPECT_EQ(used.rfind(scene.partPath + "-", 0), 0u) << used;
            EXPECT_EQ(used.size(), scene.partPath.size() + 7);

            EXPECT_EQ(ReadBytes(scene.targetPath), fails ? kOldTarget : ExpectedJobFile());
            EXPECT_EQ(scene.OutputNames(), (std::set<std::string>{"photo.job", "photo.job.part"}));
            if (std::string(kind) == "file") {
                EXPECT_EQ(ReadBytes(scene.partPath), "the user's own part file");
            } else {
                EXPECT_TRUE(std::filesystem::is_symlink(scene.partPath));
                EXPECT_EQ(ReadBytes(linked), "linked content");
            }
        }
    }
}

TEST_F(ResizeJobs, AnExistingTargetIsSkippedOverwrittenOrGivenAFreeName)
{
    {
        SCOPED_TRACE("skip");
        SaveScene scene;
        WriteBytes(scene.targetPath, kOldTarget);
        scene.document->SetFileExistsAction(kFileExistsSkip);
        EXPECT_FALSE(scene.Save());
        EXPECT_EQ(scene.plan->createNewCalls, 0);
        EXPECT_EQ(ReadBytes(scene.targetPath), kOldTarget);
    }
    {
        SCOPED_TRACE("skip without a target");
        SaveScene scene;
        scene.document->SetFileExistsAction(kFileExistsSkip);
        EXPECT_TRUE(scene.Save());
        EXPECT_EQ(ReadBytes(scene.targetPath), ExpectedJobFile());
    }
    for (int action : {static_cast<int>(kFileExistsOverwrite), 7}) {
        SCOPED_TRACE(action);
        SaveScene scene;
        WriteBytes(scene.targetPath, kOldTarget);
        scene.document->SetFileExistsAction(action);
        EXPECT_TRUE(scene.Save());
        EXPECT_EQ(ReadBytes(scene.targetPath), ExpectedJobFile());
    }
    {
        // The number follows the base name each time, in the output's own
        // folder (not the working folder).
        SCOPED_TRACE("unique name");
        SaveScene scene;
        for (const char* name : {"photo.job", "photo1.job", "photo2.job"})
            WriteBytes(scene.outputFolder.File(name), name);
        std::filesystem::create_directory(scene.outputFolder.File("photo3.job"));
        scene.document->SetFileExistsAction(kFileExistsUniqueName);
        EXPECT_TRUE(scene.Save());
        const std::string chosen = scene.outputFolder.File("photo4.job");
        EXPECT_EQ(scene.document->GetOutputPath().utf8_string(), chosen);
        EXPECT_EQ(ReadBytes(chosen), ExpectedJobFile());
        for (const char* name : {"photo.job", "photo1.job", "photo2.job"})
            EXPECT_EQ(ReadBytes(scene.outputFolder.File(name)), name);
        EXPECT_EQ(scene.OutputNames(),
                  (std::set<std::string>{"photo.job", "photo1.job", "photo2.job", "photo3.job", "photo4.job"}));
        EXPECT_FALSE(std::filesystem::exists("photo4.job"));
    }
}

TEST_F(ResizeJobs, UniqueNamesCountFromOne)
{
    SaveScene scene;
    for (const char* name : {"photo.job", "photo1.job", "photo2.job"})
        WriteBytes(scene.outputFolder.File(name), name);
    scene.document->SetFileExistsAction(kFileExistsUniqueName);
    EXPECT_TRUE(scene.Save());
    EXPECT_EQ(ReadBytes(scene.outputFolder.File("photo3.job")), ExpectedJobFile());
}

// The job is aborted while its method works on row 2: the worker ends, the
// part file goes and the target stays.
TEST_F(ResizeJobs, AnAbortedSaveLeavesTheTarget)
{
    SaveScene scene;
    WriteBytes(scene.targetPath, kOldTarget);
    TestSaveJob* job = scene.NewSaveJob();
    Latch atRow;
    scene.control->beforeRow = [&](int y) {
        if (y != 2)
            return;
        atRow.Set();
        while (!job->IsStopping())
            std::this_thread::yield();
    };
    ASSERT_TRUE(job->Start(scene.document.get()));
    ASSERT_TRUE(atRow.Wait());
    job->Abort();
    // The worker has ended: the run is over.
    EXPECT_TRUE(scene.record.finished.IsSet());
    EXPECT_FALSE(job->IsSucceeded());
    job->Abort();
    EXPECT_FALSE(job->IsSucceeded());
    job->Destroy();
    EXPECT_FALSE(scene.record.succeededAtTerminate);
    EXPECT_EQ(scene.control->rowsWritten, 2);
    EXPECT_EQ(ReadBytes(scene.targetPath), kOldTarget);
    EXPECT_EQ(scene.OutputNames(), std::set<std::string>{"photo.job"});
    EXPECT_TRUE(log.Errors().empty());
}

// ---- the write-retry question -------------------------------------------------------------------

// The application's retry prompt as this test plays it: off the GUI thread
// it hands the question to the test through the job and waits.
std::function<void(const std::shared_ptr<WriteRetryQuestion>&)> g_delivery;

bool AskThroughTheJob(const char* text)
{
    ResizeBase* job = ResizeBase::GetCurrentJob();
    return job && job->AskWriteRetry(text, g_delivery);
}

TEST_F(ResizeJobs, AnAbortAnswersAnOpenRetryQuestionNo)
{
    SaveScene scene;
    WriteBytes(scene.targetPath, kOldTarget);
    scene.plan->capacity = kJobHeaderBytes + 2 * kRowBytes;
    std::shared_ptr<WriteRetryQuestion> asked;
    Latch questionAsked;
    g_delivery = [&](const std::shared_ptr<WriteRetryQuestion>& question) {
        asked = question;
        questionAsked.Set();
    };
    SetCodecRetryCallback(&AskThroughTheJob);
    TestSaveJob* job = scene.NewSaveJob();
    ASSERT_TRUE(job->Start(scene.document.get()));
    ASSERT_TRUE(questionAsked.Wait());
    EXPECT_EQ(job->GetOpenRetryQuestion(), asked);
    EXPECT_TRUE(asked->GetText().StartsWith(kWriteErrorText));

    // The GUI thread never answers: it is busy aborting, and the abort
    // waits for the worker, which waits for the answer.
    const auto begin = std::chrono::steady_clock::now();
    std::future<void> abort = std::async(std::launch::async, [job] { job->Abort(); });
    const bool returned = abort.wait_for(kDeadlockLimit) == std::future_status::ready;
    if (!returned)
        asked->Answer(false);
    abort.wait();
    ASSERT_TRUE(returned) << "the abort waited for the answer";
    std::printf("abort during the retry question returned after %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - begin)
                                           .count()));
    EXPECT_TRUE(asked->IsAnswered());
    EXPECT_FALSE(asked->GetAnswer());
    EXPECT_EQ(job->GetOpenRetryQuestion(), nullptr);
    EXPECT_FALSE(job->IsSucceeded());
    job->Destroy();
    EXPECT_EQ(ReadBytes(scene.targetPath), kOldTarget);
    EXPECT_EQ(scene.OutputNames(), std::set<std::string>{"photo.job"});
    g_delivery = nullptr;
}

TEST_F(ResizeJobs, ARetryAnsweredYesWritesTheRestAndNoEndsTheSave)
{
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry);
        SaveScene scene;
        WriteBytes(scene.targetPath, kOldTarget);
        scene.plan->capacity = kJobHeaderBytes + 2 * kRowBytes + 5;
        std::shared_ptr<FaultPlan> plan = scene.plan;
        int questions = 0;
        // The user frees some space and answers at once.
        g_delivery = [&](const std::shared_ptr<WriteRetryQuestion>& question) {
            ++questions;
            if (retry)
                plan->capacity = -1;
            question->Answer(retry);
        };
        SetCodecRetryCallback(&AskThroughTheJob);
        EXPECT_EQ(scene.Save(), retry);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(ReadBytes(scene.targetPath), retry ? ExpectedJobFile() : kOldTarget);
        EXPECT_EQ(scene.OutputNames(), std::set<std::string>{"photo.job"});
    }
    g_delivery = nullptr;
}

TEST_F(ResizeJobs, AStoppingJobAnswersNoWithoutAsking)
{
    SaveScene scene;
    int delivered = 0;
    g_delivery = [&](const std::shared_ptr<WriteRetryQuestion>&) { ++delivered; };
    HookRecord record;
    TestSaveJob* job = scene.NewSaveJob(false);
    job->StopWithFailure();
    EXPECT_FALSE(job->AskWriteRetry("File write error (disk full?)", g_delivery));
    EXPECT_EQ(delivered, 0);
    job->Destroy();
    g_delivery = nullptr;
}

// ---- progress, pause and the estimate -------------------------------------------------------------

// Holds a threaded save at a row until released.
struct HeldSave {
    HeldSave(SaveScene& scene, int row) : scene(scene)
    {
        scene.control->beforeRow = [this, row](int y) {
            if (y == row) {
                atRow.Set();
                release.Wait();
            }
        };
        job = scene.NewSaveJob();
    }
    bool Start() { return job->Start(scene.document.get()) && atRow.Wait(); }
    // Lets the method go on and waits for the end.
    bool Finish()
    {
        release.Set();
        const bool finished = scene.record.finished.Wait();
        const bool succeeded = job->IsSucceeded();
        job->Destroy();
        return finished && succeeded;
    }

    SaveScene& scene;
    TestSaveJob* job = nullptr;
    Latch atRow;
    Latch release;
};

TEST_F(ResizeJobs, TheTimeLeftComesFromTheStopWatchAndTheProgress)
{
    SaveScene scene;
    HeldSave held(scene, 1);
    std::atomic<int64_t> now{0};
    held.job->SetClock([&now] { return now.load(); });
    // Without a running method there is no estimate, and none is started.
    EXPECT_EQ(held.job->GetTimeLeft(), 0);
    ASSERT_TRUE(held.Start());

    struct Step {
        int64_t time;
        float progress;
        int64_t left;
    };
    const Step steps[] = {
        {0, 0.0f, 0},          // the first call only starts the estimate
        {5000, 0.25f, 0},      // the first rate lands at an odd place: no mean yet
        {10000, 0.5f, 11000},  // 20 s for the whole job: 10 s left, plus 1 s
        {12000, 0.5f, 0},      // no progress: unknown, not large
        {15000, 0.75f, 6000},  // a rate of 12 s at an odd place: the mean stays
        {16000, 0.875f, 2875}, // mean of 20, 20, 12 and 8 s
        {16000, 0.9f, 0},      // no time passed
        {17000, 1.0f, 0},      // nothing left
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        now = step.time;
        scene.control->progressOverride = step.progress;
        EXPECT_EQ(held.job->GetElapsedTime(), step.time);
        EXPECT_EQ(held.job->GetTimeLeft(), step.left);
    }

    // Paused time does not count.
    held.job->Pause();
    EXPECT_TRUE(held.job->IsPaused());
    now = 30000;
    EXPECT_EQ(held.job->GetElapsedTime(), 17000);
    held.job->Resume();
    now = 31000;
    EXPECT_EQ(held.job->GetElapsedTime(), 18000);
    scene.control->progressOverride = -1.0f;
    EXPECT_TRUE(held.Finish());
}

TEST_F(ResizeJobs, TheTimerPullsProgressUnlessPausedAndAPausedWorkerWaits)
{
    SaveScene scene;
    HeldSave held(scene, 2);
    ASSERT_TRUE(held.Start());
    FilterTimer* timer = held.job->GetFilterTimer();
    ASSERT_NE(timer, nullptr);
    timer->Notify();
    ASSERT_EQ(scene.record.progress.size(), 1u);
    EXPECT_FLOAT_EQ(scene.record.progress[0], 0.5f);

    held.job->Pause();
    timer->Notify();
    EXPECT_EQ(scene.record.progress.size(), 1u);
    // Released while paused, the worker stops at its next poll.
    held.release.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(scene.control->rowsWritten, 2);
    EXPECT_FALSE(scene.record.finished.IsSet());

    held.job->Resume();
    EXPECT_TRUE(held.Finish());
    EXPECT_EQ(ReadBytes(scene.targetPath), ExpectedJobFile());
}

TEST_F(ResizeJobs, AnOwnerThatAsksToStopFailsTheJob)
{
    SaveScene scene;
    scene.record.onProgress = [](float progress) { return progress >= 0.5f; };
    HeldSave held(scene, 2);
    ASSERT_TRUE(held.Start());
    held.job->GetFilterTimer()->Notify();
    EXPECT_TRUE(held.job->IsStopping());
    EXPECT_FALSE(held.Finish());
    EXPECT_TRUE(scene.OutputNames().empty());
}

// Destroying a paused job resumes its worker and waits for it without the
// job lock, which the worker may still need on its way out.
TEST_F(ResizeJobs, DestroyingAPausedJobDoesNotDeadlock)
{
    SaveScene scene;
    scene.record.onFinished = [](ResizeBase& job) { job.GetTimeLeft(); };
    HeldSave held(scene, 1);
    ASSERT_TRUE(held.Start());
    held.job->Pause();
    held.release.Set();
    TestSaveJob* job = held.job;
    std::future<void> destroy = std::async(std::launch::async, [job] { job->Destroy(); });
    ASSERT_EQ(destroy.wait_for(kDeadlockLimit), std::future_status::ready);
    EXPECT_TRUE(scene.record.finished.IsSet());
    EXPECT_EQ(scene.control->rowsWritten, 1);
    EXPECT_TRUE(scene.OutputNames().empty());
}

// An unthreaded job on the GUI thread reports its progress itself, at most
// every 100 ms of its running time.
TEST_F(ResizeJobs, AnUnthreadedJobReportsAtMostEvery100Milliseconds)
{
    SaveScene scene;
    TestSaveJob* job = scene.NewSaveJob(false);
    EXPECT_EQ(job->GetFilterTimer(), nullptr);
    int64_t now = 0;
    job->SetClock([&now] { return now; });
    scene.control->beforeRow = [&now](int) { now += 50; };
    ASSERT_TRUE(job->Start(scene.document.get()));
    EXPECT_TRUE(job->IsSucceeded());
    job->Destroy();
    const std::vector<int64_t>& at = scene.record.progressAt;
    // Polls at 50, 100, 150 and 200 ms: reports at the first one and 100 ms
    // after it.
    EXPECT_EQ(at, (std::vector<int64_t>{50, 150}));
}

// ---- memory jobs ------------------------------------------------------------------------------------

TEST_F(ResizeJobs, AMemoryJobWritesEachRowIntoItsRowOfTheTarget)
{
    SaveScene scene;
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded);
        HookRecord record;
        QelImage target(2 * kSourceWidth, 2 * kSourceHeight, PixelFormat(19));
        ASSERT_FALSE(target.IsEmpty());
        auto* job = new TestMemoryJob(record, threaded, false);
        job->SetTargetImage(&target);
        job->SetSourceRect(FloatRect(0, 0, kSourceWidth, kSourceHeight));
        job->SetDestinationRect(IntRect(0, 0, 2 * kSourceWidth, 2 * kSourceHeight));
        job->SetRowThreadCount(3);
        ASSERT_TRUE(job->Start(scene.document.get()));
        ASSERT_TRUE(record.finished.Wait());
        EXPECT_TRUE(job->IsSucceeded());
        job->Destroy();
        EXPECT_EQ(scene.control->rowThreadsSeen, 3);
        for (int y = 0; y < target.GetHeight(); ++y)
            for (int x = 0; x < target.GetWidth(); ++x) {
                const uint8_t* pixel = target.GetPixels() + y * target.GetBytesPerRow() + x * 3;
                const uint32_t v = PixelRgb(x / 2, y / 2);
                ASSERT_EQ(pixel[0], static_cast<uint8_t>(v >> 16)) << x << "," << y;
                ASSERT_EQ(pixel[1], static_cast<uint8_t>(v >> 8)) << x << "," << y;
                ASSERT_EQ(pixel[2], static_cast<uint8_t>(v)) << x << "," << y;
            }
    }
    EXPECT_TRUE(scene.OutputNames().empty());
}

TEST_F(ResizeJobs, MethodsReadTheRowThreadCountFromTheJob)
{
    SaveScene scene;
    SetDefaultRowThreadCount(5);
    EXPECT_TRUE(scene.Save());
    EXPECT_EQ(scene.control->rowThreadsSeen, 5);
    SetDefaultRowThreadCount(0);
    EXPECT_GE(GetDefaultRowThreadCount(), 1);
    EXPECT_EQ(static_cast<unsigned>(GetDefaultRowThreadCount()),
              std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace
