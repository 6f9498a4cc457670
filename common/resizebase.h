// Resize jobs: one document resized with its method into an image file or
// an image in memory, on the calling thread or on a worker thread of its
// own ("resizebase"), with progress, pause, abort and an estimate of the
// time left. The owner derives from ResizeBase (memory output, the
// preview) or ResizeSaveBase (file output, Save As) and fills the hooks.
//
// A run: PrepareOutput, then DoProcessInit opens the output (the encoder
// on a part file or on the memory target, the scan line and the two
// accessors), a clone of the document's method runs over the whole source
// region, and CloseOutput closes the encoder and lets DoProcessCleanUp
// place or remove the part file. A job succeeds only when its method ran
// to the end, the encoder received every row and closed the file, and the
// finished file took its final name.
//
// Threads: a threaded job runs on its worker thread; Pause, Resume, Abort,
// Terminate, Destroy, GetTimeLeft and the progress timer belong to the
// GUI thread. The stop, paused and success flags are atomic. The method
// clone is created, replaced and deleted under the job lock "rb:f", under
// which UpdateProgress reads it. Lock order: the progress timer's lock,
// then "rb:f", then the method's progress lock. No lock is held while
// another thread is waited for.
//
// A write that fails short on the worker thread may ask the user whether to
// try again (AskWriteRetry); an abort or the end of the job answers an open
// question "No" at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <wx/string.h>

#include "common/jobstopwatch.h"
#include "common/partfile.h"
#include "common/resizejob.h"
#include "common/timeleftestimator.h"
#include "formats/formatencoder.h"
#include "foundation/geometry.h"
#include "foundation/pixelformat.h"
#include "foundation/qelfile.h"
#include "foundation/qelstring.h"
#include "foundation/qelthread.h"

class FileSys;
class Filter;
class FilterDoc;
class FilterTimer;
class ImageAccessorBase;
class ImageAccessorDestEncoder;
class ImageAccessorSourceImage;
class QelImage;
class ResizeBase;
class ScanLine;
class WriteRetryQuestion;

// The worker thread of a threaded job: runs the job's Run.
class MyThread : public QelThread {
public:
    explicit MyThread(ResizeBase& job);
    // Asks the thread to stop and waits for its end.
    ~MyThread() override;

protected:
    void Run() override;

private:
    ResizeBase& m_job;
};

class ResizeBase : public ResizeJob {
public:
    // Puts the question to the user (on the GUI thread, later) and returns
    // at once.
    using RetryDelivery = std::function<void(const std::shared_ptr<WriteRetryQuestion>&)>;

    // Milliseconds between two progress updates and event yields of an
    // unthreaded job on the GUI thread.
    static constexpr int kYieldIntervalMilliseconds = 100;
    // How often a job waiting for a retry answer looks at its stop flag.
    static constexpr int kRetryPollMilliseconds = 50;
    // Resolution of a memory job's description.
    static constexpr double kMemoryResolution = 99.0;
    // Priority kind of the worker thread.
    static constexpr int kWorkerPriority = 3;

    // ---- hooks, in slot order ------------------------------------------------

    // The job's one output scan line; for a memory job pointed at row y of
    // its target image.
    ScanLine* GetScanLine(int y) override;
    // True when a worker thread exists and a stop was requested of it;
    // there it also waits while the thread is paused.
    virtual bool ShouldStop();
    // Places or removes the output file once the encoder is closed.
    virtual void DoProcessCleanUp() = 0;
    // IsPreview stays pure (ResizeJob).
    // The encoder's accepted pixel format closest to the source's.
    virtual PixelFormat GetOutputFormat();
    virtual void OnReset() = 0;
    // Progress of the method (0..1) and of the finished preview rows; true
    // asks the job to stop. Called under the job lock.
    virtual bool OnProgress(float progress, float previewProgress) = 0;
    // First thing Terminate does.
    virtual void OnTerminate() = 0;
    // After the work, on the job's thread.
    virtual void OnFinished() = 0;
    // The first step of a run; false skips the job (it fails).
    virtual bool PrepareOutput();

    // ---- ResizeJob -----------------------------------------------------------

    FormatEncoder* GetEncoder() const override { return m_encoder.get(); }
    // The document's source image (null without a document).
    DocumentImage* GetSourceImage() const override;
    uint32_t GetPreviewCacheKey(const FloatRect& sourceRect, const IntRect& destinationRect) const override;
    // Polled by the method. An unthreaded job on the GUI thread first lets
    // the toolkit run events (and pulls its own progress when it has no
    // timer) at most every 100 ms of its running time.
    bool CheckAbort() override;
    void StopWithFailure() override;
    // The job's own count, else the process-wide default.
    int GetRowThreadCount() const override;

    // ---- the run -------------------------------------------------------------

    // Restarts the stop-watch, clears the next yield time and the stop flag,
    // activates the progress timer, then OnReset. Owners call it right
    // after construction.
    void Reset();
    // Stores the document and the extra pointer, clears the stop flag and
    // runs: at once on this thread, or on a new worker thread. False when
    // the worker thread could not start (the job has then failed and
    // OnFinished has run on this thread).
    bool Start(FilterDoc* document, void* extra = nullptr);
    // success = DoProcess, then OnFinished.
    void Run();
    bool DoProcess();
    // DoProcessInit; on failure the job fails and CloseOutput runs.
    bool DoInit();
    bool DoProcessInit();
    // Closes and deletes the encoder, deletes the scan line, runs
    // DoProcessCleanUp, deletes the accessors. A finish the encoder reports
    // as failed fails the job.
    void CloseOutput();

    // The document's output file, and "<that>.part".
    wxString GetOutputPath() const;
    wxString GetPartPath() const;
    // The part file this job writes (the plain part name, or a free name
    // beside it); empty before it is created. Read it once the run is over.
    wxString GetCreatedPartPath() const;

    // ---- progress, pause, abort ------------------------------------------------

    // Under the job lock: the method's progress to OnProgress; a request to
    // stop fails the job.
    void UpdateProgress();
    void Pause();
    void Resume();
    bool IsPaused() const { return m_bPaused.load(); }
    // Fails and stops the job; a paused worker is resumed, an open retry
    // question answered "No", and the worker thread ended. Nothing once the
    // job is stopping.
    void Abort();
    // OnTerminate, the progress timer deleted, the job failed and stopped,
    // the worker thread ended, the method clone deleted.
    void Terminate();
    // Once: Terminate, then deletes the job. Owners end every job this way.
    void Destroy();
    // Milliseconds of the stop-watch, paused time excluded.
    int64_t GetElapsedTime() const { return m_stopWatch.Time(); }
    // Estimated remaining milliseconds; 0 when unknown.
    int64_t GetTimeLeft();

    // ---- the write-retry question ----------------------------------------------

    // The job whose run is on the calling thread, or null.
    static ResizeBase* GetCurrentJob();
    // On the job's thread: hands a new question to the delivery and waits
    // for the answer. "No" at once when the job is stopping, and as soon as
    // it is aborted or ended while the question is open.
    bool AskWriteRetry(const char* failureText, const RetryDelivery& delivery);
    // The open question, or null.
    std::shared_ptr<WriteRetryQuestion> GetOpenRetryQuestion() const;

    // ---- state -------------------------------------------------------------------

    FilterDoc* GetDocument() const { return m_document; }
    void* GetExtra() const { return m_extra; }
    bool IsThreaded() const { return m_bThreaded; }
    FilterTimer* GetFilterTimer() const { return m_timer.get(); }
    bool IsSucceeded() const { return m_bSuccess.load(); }
    void SetSucceeded(bool succeeded) { m_bSuccess.store(succeeded); }
    bool IsStopping() const { return m_bStop.load(); }
    bool IsClosing() const { return m_bClosing; }
    // Set at construction; the owner clears it when the job has finished.
    bool IsRunning() const { return m_bRunning.load(); }
    void SetRunning(bool running) { m_bRunning.store(running); }

    // A memory job's target (not owned); null for a file job. Set before
    // Start, with both rectangles.
    QelImage* GetTargetImage() const { return m_targetImage; }
    void SetTargetImage(QelImage* image) { m_targetImage = image; }
    const FloatRect& GetSourceRect() const { return m_sourceRect; }
    void SetSourceRect(const FloatRect& rect) { m_sourceRect = rect; }
    const IntRect& GetDestinationRect() const { return m_destinationRect; }
    void SetDestinationRect(const IntRect& rect) { m_destinationRect = rect; }

    // Rows a method may compute at once; 0 or less: the process default.
    void SetRowThreadCount(int count) { m_rowThreads = count; }
    // The file system the job writes through (owned); the platform's when
    // none is set.
    void SetFileSystem(std::unique_ptr<FileSys> fileSys);
    FileSys& GetFileSystem();
    // The clock of the stop-watch (a test's own); empty: the monotonic one.
    void SetClock(MillisecondClock clock) { m_stopWatch.SetClock(std::move(clock)); }

    // The last message of the encoder, kept when it was closed: why a write
    // or the finish failed. Empty when it reported nothing.
    const string& GetEncoderMessage() const { return m_encoderMessage; }

protected:
    // The job lock "rb:f".
    QelThreadLock& GetLock() { return m_lock; }
    PartFile& GetPart() { return m_part; }

    ResizeBase(bool threaded, bool withTimer);
    // Ends the worker thread. Jobs are ended through Destroy.
    ~ResizeBase() override;

private:
    // Ends and deletes the worker thread without holding the job lock.
    void EndWorkerThread();
    void CancelRetryQuestion();
    bool ReceivedEveryRow() const;

    FilterDoc* m_document = nullptr;
    void* m_extra = nullptr;
    std::unique_ptr<ImageAccessorSourceImage> m_source;
    std::unique_ptr<ImageAccessorDestEncoder> m_destination;
    QelFilePtr m_file;
    EncoderPtr m_encoder;
    std::unique_ptr<ScanLine> m_scanLine;
    std::atomic<bool> m_bRunning{true};
    QelImage* m_targetImage = nullptr;
    bool m_bClosing = false;
    FloatRect m_sourceRect;
    IntRect m_destinationRect;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bSuccess{true};
    JobStopWatch m_stopWatch;
    int64_t m_nextYield = 0;
    std::unique_ptr<MyThread> m_thread;
    TimeLeftEstimator m_estimator;
    std::unique_ptr<Filter> m_filter;
    std::unique_ptr<FilterTimer> m_timer;
    QelThreadLock m_lock{"rb:f"};
    std::atomic<bool> m_bPaused{false};
    const bool m_bThreaded;

    int m_rowThreads = 0;
    std::unique_ptr<FileSys> m_fileSys;
    PartFile m_part;
    int m_outputHeight = 0;
    string m_encoderMessage;
    mutable std::mutex m_questionLock;
    std::shared_ptr<WriteRetryQuestion> m_question;
};

// Saves into a file: the file-exists action before the run, and the part
// file placed under the final name (or removed) after it.
class ResizeSaveBase : public ResizeBase {
public:
    // After success the part file replaces the final file in one rename;
    // after a failure it is removed. A clean-up that fails fails the job.
    void DoProcessCleanUp() override;
    void OnFinished() override {}
    // With the output file present: skip (false), overwrite, or choose the
    // first free name "<name><n>.<ext>" in the same folder.
    bool PrepareOutput() override;

protected:
    explicit ResizeSaveBase(bool threaded) : ResizeBase(threaded, threaded) {}
};

// Ends a job through Destroy: the deleter of owners that keep jobs in a
// std::unique_ptr.
struct ResizeJobDestroyer {
    void operator()(ResizeBase* job) const
    {
        if (job)
            job->Destroy();
    }
};
template <class Job>
using ResizeJobPtr = std::unique_ptr<Job, ResizeJobDestroyer>;
