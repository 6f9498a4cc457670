// Helpers of the resize-job tests: a pass-through method of the tests' own
// (nearest pixel, one row per poll) with hooks that run before each row, the
// file system that injects faults into the real one, a fake output format,
// jobs that record their hooks, a log catcher that keeps the function names
// and a latch to wait for a worker.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "common/filter.h"
#include "common/imageaccessor.h"
#include "common/resizebase.h"
#include "common/resizejob.h"
#include "formats/codecregistry.h"
#include "formats/qelimagecodec.h"
#include "formats/tests/fakecodecs.h"
#include "formats/tifcodec.h"
#include "foundation/filesys.h"
#include "foundation/tests/faultfilesys.h"
#include "foundation/qelimage.h"
#include "foundation/qelfile.h"

// ---- the pass-through method -------------------------------------------------------------

// Shared by a prototype and every clone the jobs make of it.
struct PassControl {
    // Runs on the job's thread before row y is computed.
    std::function<void(int y)> beforeRow;
    // Rows written before the method returns as if done (-1: all).
    int rowsToWrite = -1;
    // Rows the method writes on after a failed write before it polls.
    int rowsAfterFailure = 0;
    // The progress reported while not negative.
    std::atomic<float> progressOverride{-1.0f};
    std::atomic<int> rowsWritten{0};
    std::atomic<int> rowsTotal{0};
    std::atomic<int> runs{0};
    std::atomic<int> rowThreadsSeen{0};
};

class PassThroughFilter : public Filter {
public:
    explicit PassThroughFilter(std::shared_ptr<PassControl> control) : m_control(std::move(control)) {}

    void BuildSettings() override {}
    uint32_t GetId() const override { return MethodId("tpas"); }
    float GetProgress() override
    {
        const float forced = m_control->progressOverride.load();
        if (forced >= 0)
            return forced;
        const int total = m_control->rowsTotal.load();
        return total > 0 ? static_cast<float>(m_control->rowsWritten.load()) / static_cast<float>(total) : 0.0f;
    }
    std::unique_ptr<Filter> CreateNew() const override { return std::make_unique<PassThroughFilter>(m_control); }
    wxString GetName() const override { return "Pass-through"; }
    wxString GetKey() const override { return "tpas"; }

    // Nearest pixel: destination pixel (x, y) shows the source pixel under
    // its centre.
    bool Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                 const IntRect& destinationRect, ResizeJob& job, bool, uint32_t) override
    {
        PassControl& control = *m_control;
        ++control.runs;
        control.rowThreadsSeen = job.GetRowThreadCount();
        control.rowsWritten = 0;
        control.rowsTotal = destinationRect.height;
        const int bytes = source.GetBytesPerPixel();
        std::vector<uint8_t> in(static_cast<size_t>(source.GetWidth()) * bytes);
        std::vector<uint8_t> out(static_cast<size_t>(std::max(destinationRect.width, 1)) * bytes);
        int unpolled = 0;
        for (int y = 0; y < destinationRect.height; ++y) {
            if (control.beforeRow)
                control.beforeRow(y);
            if (unpolled > 0)
                --unpolled;
            else if (job.CheckAbort())
                return true;
            if (control.rowsToWrite >= 0 && y >= control.rowsToWrite)
                return true;
            const int sy = Clamp(static_cast<int>(sourceRect.y + (y + 0.5) * sourceRect.height / destinationRect.height),
                                 source.GetHeight());
            if (!source.ReadRow(0, sy, source.GetWidth(), in.data(), this))
                return false;
            for (int x = 0; x < destinationRect.width; ++x) {
                const int sx = Clamp(
                    static_cast<int>(sourceRect.x + (x + 0.5) * sourceRect.width / destinationRect.width),
                    source.GetWidth());
                std::copy_n(in.data() + static_cast<size_t>(sx) * bytes, bytes,
                            out.data() + static_cast<size_t>(x) * bytes);
            }
            if (!destination.WriteRow(destinationRect.x, destinationRect.y + y, destinationRect.width, out.data(),
                                      this)) {
                if (unpolled == 0)
                    unpolled = control.rowsAfterFailure;
                continue;
            }
            ++control.rowsWritten;
        }
        return true;
    }

private:
    static int Clamp(int i, int n) { return std::min(std::max(i, 0), n - 1); }

    std::shared_ptr<PassControl> m_control;
};

// ---- the output format -------------------------------------------------------------------------

// Files of "job" hold three header bytes (width, height, pixel format),
// the rows in 24 bit BGR (red, green, blue bytes) and the trailer "END".
inline const FakeFormat& JobFormat()
{
    static const FakeFormat format{"Job", "job", "JOB ", "", false, true};
    return format;
}
inline FormatCodec* CreateJobCodec()
{
    return new FakeCodec(JobFormat());
}
constexpr int kJobHeaderBytes = 3;

// The codecs the job tests use, registered for one test.
class JobCodecs : public testing::Test {
protected:
    void SetUp() override
    {
        ShutdownCodecs();
        RegisterCodec(&CreateTifCodec);
        RegisterCodec(&CreateJobCodec);
        RegisterCodec(&CreateQelImageCodec);
    }
    void TearDown() override { ShutdownCodecs(); }
};

// ---- jobs that record their hooks -----------------------------------------------------------------

class Latch {
public:
    void Set()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bSet = true;
        }
        m_changed.notify_all();
    }
    bool Wait(int milliseconds = 30000)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bSet; });
    }
    bool IsSet()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bSet;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bSet = false;
};

// What a job's hooks saw; outlives the job, which Destroy deletes.
struct HookRecord {
    std::atomic<int> resets{0};
    std::atomic<int> terminates{0};
    std::atomic<int> finishes{0};
    std::atomic<int> scanLineCalls{0};
    std::atomic<bool> succeededAtTerminate{false};
    std::thread::id finishedOn;
    std::vector<float> progress;      // GUI thread only
    std::vector<int64_t> progressAt;  // the stop-watch at each report
    Latch finished;
    // Answers OnProgress; true stops the job.
    std::function<bool(float)> onProgress;
    // Runs in OnFinished, on the job's thread.
    std::function<void(ResizeBase&)> onFinished;
};

template <class Base>
class RecordingJob : public Base {
public:
    template <class... Args>
    RecordingJob(HookRecord& record, Args... args) : Base(args...), m_record(record)
    {
    }

    ScanLine* GetScanLine(int y) override
    {
        ++m_record.scanLineCalls;
        return Base::GetScanLine(y);
    }
    bool IsPreview() const override { return false; }
    void OnReset() override { ++m_record.resets; }
    bool OnProgress(float progress, float) override
    {
        m_record.progress.push_back(progress);
        m_record.progressAt.push_back(this->GetElapsedTime());
        return m_record.onProgress ? m_record.onProgress(progress) : false;
    }
    void OnTerminate() override
    {
        m_record.succeededAtTerminate = this->IsSucceeded();
        ++m_record.terminates;
    }
    void OnFinished() override
    {
        m_record.finishedOn = std::this_thread::get_id();
        if (m_record.onFinished)
            m_record.onFinished(*this);
        ++m_record.finishes;
        m_record.finished.Set();
    }

private:
    HookRecord& m_record;
};

// A save job: threaded (with its progress timer) or not.
class TestSaveJob : public RecordingJob<ResizeSaveBase> {
public:
    TestSaveJob(HookRecord& record, bool threaded) : RecordingJob<ResizeSaveBase>(record, threaded) { Reset(); }
};

// A memory job writing into a target image of its own format.
class TestMemoryJob : public RecordingJob<ResizeBase> {
public:
    TestMemoryJob(HookRecord& record, bool threaded, bool withTimer)
        : RecordingJob<ResizeBase>(record, threaded, withTimer)
    {
        Reset();
    }
    void DoProcessCleanUp() override {}
    PixelFormat GetOutputFormat() override
    {
        return GetTargetImage() ? GetTargetImage()->GetFormat() : PixelFormat();
    }
};

// ---- the error log ------------------------------------------------------------------------------------

// Collects the errors logged while it exists, with the function that logged
// each. Messages of other threads arrive when the GUI thread flushes the log.
class JobLogCatcher : public wxLog {
public:
    struct Entry {
        std::string text;
        std::string function;
        std::string file;
    };

    JobLogCatcher() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~JobLogCatcher() override { wxLog::SetActiveTarget(m_previous); }

    const std::vector<Entry>& Errors()
    {
        wxLog::FlushActive();
        return m_errors;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override
    {
        if (level <= wxLOG_Error)
            m_errors.push_back({text.utf8_string(), info.func ? info.func : "", info.filename ? info.filename : ""});
    }

private:
    wxLog* m_previous;
    std::vector<Entry> m_errors;
};

// The names in a folder.
inline std::set<std::string> FolderNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
