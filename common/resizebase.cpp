#include "common/resizebase.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/thread.h>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filtertimer.h"
#include "common/resizeaccessors.h"
#include "common/writeretryquestion.h"
#include "formats/choosepixelformat.h"
#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/formatcodec.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/scanline.h"
#include "foundation/filepath.h"
#include "foundation/filesys.h"
#include "foundation/memfile.h"
#include "foundation/qelimage.h"
#include "foundation/translate.h"
#include "foundation/units.h"

namespace {

// The creator code of every file a save writes.
constexpr char kCreatorCode[] = "8BIM";
// The in-memory pseudo-format of memory jobs.
constexpr char kMemoryFormat[] = "qelimage";

thread_local ResizeBase* t_currentJob = nullptr;

// Marks the calling thread as running the job for the length of a run.
class CurrentJobScope {
public:
    explicit CurrentJobScope(ResizeBase* job) : m_previous(t_currentJob) { t_currentJob = job; }
    ~CurrentJobScope() { t_currentJob = m_previous; }
    CurrentJobScope(const CurrentJobScope&) = delete;
    CurrentJobScope& operator=(const CurrentJobScope&) = delete;

private:
    ResizeBase* m_previous;
};

string ToPath(const wxString& path)
{
    return PathFromWx(path);
}

} // namespace

// ---- MyThread ---------------------------------------------------------------------

MyThread::MyThread(ResizeBase& job) : QelThread("resizebase"), m_job(job) {}

MyThread::~MyThread()
{
    // The run must be over before this object goes: the base class can only
    // wait once this part of it no longer exists.
    RequestStop(true);
}

void MyThread::Run()
{
    m_job.Run();
}

// ---- ResizeBase: construction ----------------------------------------------------------

ResizeBase::ResizeBase(bool threaded, bool withTimer) : m_bThreaded(threaded)
{
    if (withTimer)
        m_timer = std::make_unique<FilterTimer>(this);
    m_estimator.Reset();
}

ResizeBase::~ResizeBase()
{
    m_timer.reset();
    CancelRetryQuestion();
    EndWorkerThread();
    if (m_encoder)
        m_encoder->Close();
}

// ---- hooks with a default ---------------------------------------------------------------

ScanLine* ResizeBase::GetScanLine(int y)
{
    // A memory job converts each row straight into its row of the target.
    if (m_scanLine && m_targetImage && y >= 0 && y < m_targetImage->GetHeight())
        m_scanLine->SetData(m_targetImage->GetPixels() + static_cast<int64_t>(y) * m_targetImage->GetBytesPerRow());
    return m_scanLine.get();
}

bool ResizeBase::ShouldStop()
{
    return m_thread && m_thread->TestDestroy();
}

PixelFormat ResizeBase::GetOutputFormat()
{
    if (!m_encoder || !m_document)
        return PixelFormat();
    return ChooseClosestPixelFormat(m_encoder->GetFormats(), m_encoder->GetFormatCount(),
                                    m_document->GetSourcePixelFormat());
}

bool ResizeBase::PrepareOutput()
{
    return true;
}

// ---- ResizeJob ------------------------------------------------------------------------

DocumentImage* ResizeBase::GetSourceImage() const
{
    return m_document ? m_document->GetSourceImage() : nullptr;
}

uint32_t ResizeBase::GetPreviewCacheKey(const FloatRect& sourceRect, const IntRect& destinationRect) const
{
    return m_document ? m_document->GetPreviewCacheKey(sourceRect, destinationRect) : 0;
}

bool ResizeBase::CheckAbort()
{
    if (!m_bThreaded && wxIsMainThread() && m_stopWatch.Time() >= m_nextYield) {
        if (!m_timer)
            UpdateProgress();
        // The application object, console or GUI, through its common base.
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->Yield(true);
        m_nextYield = m_stopWatch.Time() + kYieldIntervalMilliseconds;
    }
    if (m_bStop.load())
        return true;
    // ShouldStop waits while the worker is paused: a stop set meanwhile (an
    // abort or the end of the job resumes the worker) counts at once.
    if (ShouldStop() || m_bStop.load()) {
        m_bStop.store(true);
        return true;
    }
    return false;
}

void ResizeBase::StopWithFailure()
{
    m_bSuccess.store(false);
    m_bStop.store(true);
}

int ResizeBase::GetRowThreadCount() const
{
    return m_rowThreads > 0 ? m_rowThreads : GetDefaultRowThreadCount();
}

// ---- the run ---------------------------------------------------------------------------

void ResizeBase::Reset()
{
    m_stopWatch.Start();
    m_nextYield = 0;
    m_bStop.store(false);
    if (m_timer)
        m_timer->Activate();
    OnReset();
}

bool ResizeBase::Start(FilterDoc* document, void* extra)
{
    m_document = document;
    m_extra = extra;
    m_bStop.store(false);
    // An owner may run one job object more than once (the preview does).
    m_bSuccess.store(true);
    if (!m_bThreaded) {
        Run();
        return true;
    }
    EndWorkerThread();
    m_thread = std::make_unique<MyThread>(*this);
    if (m_thread->Start(kWorkerPriority) != QelThreadNoError) {
        m_thread.reset();
        m_bSuccess.store(false);
        // The owner still learns that the job is over.
        OnFinished();
        return false;
    }
    return true;
}

void ResizeBase::Run()
{
    CurrentJobScope scope(this);
    m_bSuccess.store(DoProcess());
    OnFinished();
}

bool ResizeBase::DoProcess()
{
    if (!PrepareOutput()) {
        m_bSuccess.store(false);
        return false;
    }
    if (!DoInit())
        return false;

    const Filter* method = m_document ? m_document->GetFilter() : nullptr;
    {
        QelThreadLocker locker(m_lock, __LINE__, __FILE__);
        m_filter = method ? method->Clone() : nullptr;
    }
    bool ran = false;
    if (m_filter)
        ran = m_filter->Run(*m_source, m_sourceRect, *m_destination, m_destinationRect, *this);
    if (m_timer)
        m_timer->Deactivate();
    if (!ran || m_bStop.load())
        m_bSuccess.store(false);
    // A method that returned early must not leave a short file behind as
    // saved.
    if (!ReceivedEveryRow())
        m_bSuccess.store(false);
    CloseOutput();
    return m_bSuccess.load();
}

bool ResizeBase::ReceivedEveryRow() const
{
    return m_encoder && !m_encoder->IsFailed() && m_encoder->GetCurrentRow() >= m_outputHeight;
}

bool ResizeBase::DoInit()
{
    if (DoProcessInit())
        return true;
    m_bSuccess.store(false);
    CloseOutput();
    return false;
}

bool ResizeBase::DoProcessInit()
{
    if (!m_document)
        return false;
    const bool fileJob = !m_targetImage;
    uint32_t width = 0;
    uint32_t height = 0;
    double resolution = kMemoryResolution;
    double horizontalScale = 1.0;
    double verticalScale = 1.0;
    wxString format;
    if (fileJob) {
        m_document->GetOutputPixelSize(width, height);
        m_document->GetOutputResolution(&resolution, kUnitPixelsPerInch);
        format = m_document->GetOutputFormat();
        m_encoder = MakeEncoderForExtension(format.utf8_str());
        // The scale of the whole output in pixels (clamped and fitted), as
        // the method computes it.
        double percentX = 100.0;
        double percentY = 100.0;
        m_document->GetOutputScale(percentX, percentY);
        horizontalScale = percentX / 100.0;
        verticalScale = percentY / 100.0;
    } else {
        m_encoder = MakeEncoderForExtension(kMemoryFormat);
        width = static_cast<uint32_t>(m_targetImage->GetWidth());
        height = static_cast<uint32_t>(m_targetImage->GetHeight());
    }
    if (!m_encoder)
        return false;

    const PixelFormat outputFormat = GetOutputFormat();
    DocumentImage* image = m_document->GetSourceImage();
    if (!image || !image->Load(outputFormat, !fileJob))
        return false;

    ImageInfo info;
    info.Set(static_cast<int32_t>(width), static_cast<int32_t>(height), outputFormat, resolution, resolution);
    if (!image->IsOk())
        return false;
    info.CopyExtras(image->GetCroppedImageInfo(true));
    m_outputHeight = static_cast<int>(height);

    if (fileJob) {
        const CropSize cropped = image->GetCroppedSize();
        m_sourceRect = FloatRect(0, 0, static_cast<float>(cropped.width), static_cast<float>(cropped.height));
        m_destinationRect = IntRect(0, 0, static_cast<int>(width), static_cast<int>(height));
        FormatCodec* codec = FindCodecByExtension(format.utf8_str());
        if (!codec) {
            wxLogError("%s", FormatTranslated("Unable to find a suitable codec for format '%s'", format));
            return false;
        }
        m_file = m_part.Create(GetFileSystem(), ToPath(GetOutputPath()), FourCharCode(kCreatorCode),
                               codec->GetTypeCode());
        if (!m_file) {
            wxLogError("%s", FormatTranslated(TranslateText("Unable to create the file '%s'."), GetPartPath()));
            return false;
        }
    } else {
        const uint64_t bytesPerRow =
            (static_cast<uint64_t>(width) * static_cast<uint64_t>(outputFormat.GetBitsPerPixel()) + 7) / 8;
        m_file.reset(MemFile::CreateOnBuffer(m_targetImage->GetPixels(), bytesPerRow * height));
    }

    // From Open on the stream belongs to the encoder, also when Open fails.
    if (!m_encoder->Open(m_file.release(), info, horizontalScale, verticalScale))
        return false;

    m_scanLine = std::make_unique<ScanLine>(info.GetWidth(), outputFormat,
                                            fileJob ? nullptr : m_targetImage->GetPixels(), nullptr);
    m_source = std::make_unique<ImageAccessorSourceImage>(*this);
    if (fileJob)
        m_destination = std::make_unique<ImageAccessorDestSave>(*this);
    else
        m_destination = std::make_unique<ImageAccessorDestEncoder>(*this, m_targetImage);
    return true;
}

void ResizeBase::CloseOutput()
{
    if (m_encoder) {
        // Finishing writes the rest of the file (and, for some formats, the
        // metadata); a finish that failed leaves no whole file.
        if (!m_encoder->Close())
            m_bSuccess.store(false);
        m_encoderMessage = m_encoder->GetLastMessage();
        m_encoder.reset();
    }
    m_file.reset();
    m_scanLine.reset();
    DoProcessCleanUp();
    m_source.reset();
    m_destination.reset();
}

wxString ResizeBase::GetOutputPath() const
{
    return m_document ? m_document->GetOutputPath() : wxString();
}

wxString ResizeBase::GetPartPath() const
{
    return GetOutputPath() + ".part";
}

wxString ResizeBase::GetCreatedPartPath() const
{
    return PathToWx(m_part.GetPath());
}

void ResizeBase::SetFileSystem(std::unique_ptr<FileSys> fileSys)
{
    m_fileSys = std::move(fileSys);
}

FileSys& ResizeBase::GetFileSystem()
{
    if (!m_fileSys)
        m_fileSys.reset(CreateFileSys());
    return *m_fileSys;
}

// ---- progress, pause, abort --------------------------------------------------------------

void ResizeBase::UpdateProgress()
{
    QelThreadLocker locker(m_lock, __LINE__, __FILE__);
    if (!m_filter)
        return;
    const float progress = m_filter->GetProgress();
    const float previewProgress = m_filter->GetPreviewProgress();
    if (OnProgress(progress, previewProgress)) {
        m_bSuccess.store(false);
        m_bStop.store(true);
    }
}

void ResizeBase::Pause()
{
    if (m_bPaused.exchange(true))
        return;
    if (m_thread)
        m_thread->Pause();
    m_stopWatch.Pause();
}

void ResizeBase::Resume()
{
    if (!m_bPaused.load())
        return;
    m_stopWatch.Resume();
    if (m_thread)
        m_thread->Resume();
    m_bPaused.store(false);
}

void ResizeBase::Abort()
{
    if (m_bStop.exchange(true))
        return;
    m_bSuccess.store(false);
    CancelRetryQuestion();
    Resume();
    EndWorkerThread();
}

void ResizeBase::Terminate()
{
    OnTerminate();
    if (m_timer) {
        m_timer->Stop();
        m_timer.reset();
    }
    {
        QelThreadLocker locker(m_lock, __LINE__, __FILE__);
        m_bSuccess.store(false);
        m_bStop.store(true);
    }
    CancelRetryQuestion();
    Resume();
    // Joined without the job lock: the worker may need it to get to its
    // end.
    EndWorkerThread();
    QelThreadLocker locker(m_lock, __LINE__, __FILE__);
    m_filter.reset();
}

void ResizeBase::Destroy()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    m_bStop.store(true);
    Terminate();
    delete this;
}

void ResizeBase::EndWorkerThread()
{
    if (!m_thread)
        return;
    // The worker cannot wait for itself; its thread object goes with the
    // job then.
    if (t_currentJob == this && m_bThreaded)
        return;
    // Stopped and joined first, deleted afterwards: the worker reads the
    // pointer until its very end.
    m_thread->RequestStop(true);
    m_thread.reset();
}

int64_t ResizeBase::GetTimeLeft()
{
    QelThreadLocker locker(m_lock, __LINE__, __FILE__);
    if (!m_filter)
        return 0;
    const int64_t elapsed = m_stopWatch.Time();
    const double progress = m_filter->GetProgress();
    return m_estimator.Estimate(elapsed, progress);
}

// ---- the write-retry question --------------------------------------------------------------

ResizeBase* ResizeBase::GetCurrentJob()
{
    return t_currentJob;
}

bool ResizeBase::AskWriteRetry(const char* failureText, const RetryDelivery& delivery)
{
    if (m_bStop.load())
        return false;
    auto question = std::make_shared<WriteRetryQuestion>(BuildRetryQuestion(failureText ? failureText : ""));
    {
        std::lock_guard<std::mutex> guard(m_questionLock);
        m_question = question;
    }
    if (delivery)
        delivery(question);
    else
        question->Cancel();
    // An abort answers the question itself; a stop from elsewhere (a failed
    // row, the owner's progress hook) is seen at the next look.
    while (!question->WaitFor(kRetryPollMilliseconds)) {
        if (m_bStop.load())
            question->Cancel();
    }
    {
        std::lock_guard<std::mutex> guard(m_questionLock);
        if (m_question == question)
            m_question.reset();
    }
    return question->GetAnswer() && !m_bStop.load();
}

std::shared_ptr<WriteRetryQuestion> ResizeBase::GetOpenRetryQuestion() const
{
    std::lock_guard<std::mutex> guard(m_questionLock);
    return m_question && !m_question->IsAnswered() ? m_question : nullptr;
}

void ResizeBase::CancelRetryQuestion()
{
    std::shared_ptr<WriteRetryQuestion> question;
    {
        std::lock_guard<std::mutex> guard(m_questionLock);
        question = m_question;
    }
    if (question)
        question->Cancel();
}

// ---- ResizeSaveBase ---------------------------------------------------------------------------

void ResizeSaveBase::DoProcessCleanUp()
{
    if (GetTargetImage() || !GetPart().IsCreated())
        return;
    FileSys& fileSys = GetFileSystem();
    if (IsSucceeded()) {
        // One rename: the final name holds the old file until the new one
        // replaces it whole.
        if (GetPart().MoveTo(fileSys, ToPath(GetOutputPath())))
            return;
        wxLogError("%s", FormatTranslated(TranslateText("Unable to rename '%s' to '%s'."), GetCreatedPartPath(),
                                          GetOutputPath()));
        SetSucceeded(false);
    }
    const wxString partPath = GetCreatedPartPath();
    if (!GetPart().Remove(fileSys)) {
        wxLogError("%s", FormatTranslated(TranslateText("Unable to remove the file '%s'."), partPath));
        SetSucceeded(false);
    }
}

bool ResizeSaveBase::PrepareOutput()
{
    FilterDoc* document = GetDocument();
    if (!document)
        return false;
    if (!document->OutputFileExists())
        return true;
    switch (document->GetFileExistsAction()) {
    case kFileExistsSkip:
        return false;
    case kFileExistsUniqueName: {
        // The number goes after the base name each time, in the output's
        // own folder.
        const wxFileName original = document->GetOutputFileName();
        const wxString base = original.GetName();
        FileSys& fileSys = GetFileSystem();
        for (int n = 1;; ++n) {
            wxFileName candidate = original;
            candidate.SetName(wxString::Format("%s%d", base, n));
            const string path = ToPath(candidate.GetFullPath());
            if (!fileSys.FileExists(path) && !fileSys.DirExists(path)) {
                document->SetOutputFileName(candidate);
                return true;
            }
        }
    }
    default:
        return true;
    }
}
