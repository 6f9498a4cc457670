/*
 * Runs the Lattix engine as a resize filter. Process turns the settings into engine parameters and
 * wraps the accessors, the unsharp mask and the job in MyParams; the engine then pulls source rows
 * and pushes output rows through that object. Samples are cut from 16 bits to bytes on the way in
 * and widened on the way out. Callbacks can only answer false, so they note the cause in flags
 * that Process reads once the engine returns. Progress goes to the filter's own members, where the
 * progress getters find it.
 */
#include "common/resamplers/lattix.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include <wx/log.h>

#include "common/filterregistry.h"
#include "common/imageaccessor.h"
#include "common/previewcache.h"
#include "common/resamplers/lattixengine.h"
#include "common/resamplers/samplelayout.h"
#include "common/resamplers/unsharpmask.h"
#include "common/resizejob.h"
#include "foundation/translate.h"

namespace {

// Settings to engine parameters.
constexpr float kDetailScale = 0.4f;  // Artificial Detail 0..100 -> strength 0..40
constexpr float kPercent = 0.01f;
constexpr float kSettingMax = 100.0f;
// The working format's samples and the engine's bytes.
constexpr int kSampleBits = 16;
constexpr int kBytesPerSample = 2;
constexpr int kByteShift = 8;
// 257 x 255 is 65535, so full white stays full, and the high byte of the product is the original
// byte: 128 becomes 32896, which shifts back to 128.
constexpr uint16_t kByteToSample = 257;

// The finite test comes first because clamp would let a NaN through, and converting one to int is
// undefined.
float Clamped(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, kSettingMax) : 0.0f;
}

// Clears the filter's running state when a run ends, however it ends.
class RunningScope {
public:
    explicit RunningScope(std::atomic<bool>& running) : m_running(running) { m_running = true; }
    ~RunningScope() { m_running = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    std::atomic<bool>& m_running;
};

void LogOutOfMemory()
{
    wxLogError("%s", TranslateText("Out of memory"));
}

} // namespace

// The engine's parameter block bound to the job's accessors: source rows
// in, output rows through the unsharp mask out, the job's abort poll, and
// the progress published to the filter.
class FilterLattix::MyParams : public LattixParams {
public:
    MyParams(ImageAccessor& source, const FloatRect& sourceRect, UnsharpMaskPostProcess& post,
             const IntRect& destinationRect, ResizeJob& job, FilterLattix& filter)
        : m_source(source), m_post(post), m_job(job), m_filter(filter)
    {
        this->sourceRect = sourceRect;
        this->destinationRect = destinationRect;
        const PixelFormat& format = source.GetPixelFormat();
        const SampleLayout layout = GetSampleLayout(format);
        // Zero samples stand for an unsupported depth; CanRun then refuses the job before any row
        // is touched.
        m_samples = layout.bits == kSampleBits ? layout.samples : 0;
        channelCount = std::min(format.GetChannelCount(), m_samples);
        // Alpha (and padding) never takes the artificial detail's noise.
        noiseChannels = 0;
        // Each colour channel sets its own bit: three colours from channel 0 give 7, and from
        // channel 1 they give 14.
        for (int c = layout.firstColor; c < layout.firstColor + layout.colors && c < lattix::kMaxChannels; ++c)
            noiseChannels |= 1u << c;
    }

    // The job's rows can be run: 16-bit samples, one to four channels, the
    // destination in the source's layout.
    bool CanRun(const ImageAccessor& destination) const
    {
        // Output rows are laid out with the source's sample count, so a destination with another
        // pixel size would be written out of step. A source of at least one row keeps the clamp in
        // ReadSourceRows valid.
        return m_samples > 0 && channelCount >= 1 && channelCount <= lattix::kMaxChannels &&
               destination.GetPixelFormat().GetBytesPerPixel() == m_source.GetPixelFormat().GetBytesPerPixel() &&
               m_source.GetHeight() > 0 && m_source.GetWidth() > 0;
    }

    // The output row's samples; false when memory runs out.
    bool AllocateOutputRow()
    {
        const size_t count = static_cast<size_t>(std::max(0, destinationRect.width)) * static_cast<size_t>(m_samples);
        m_out.reset(new (std::nothrow) uint16_t[std::max<size_t>(count, 1)]());
        return m_out != nullptr;
    }

    // There is no return value to report a failed allocation, so it is only noted here. The next
    // ReadSourceRows finds no buffer and answers false, and Process then tells this apart from an
    // ordinary stop.
    void SetSourceRegion(int x0, int y0, int width, int height) override
    {
        m_x0 = x0;
        m_y0 = y0;
        m_width = width;
        m_height = height;
        m_in.reset(new (std::nothrow) uint16_t[static_cast<size_t>(std::max(width, 1)) * m_samples]);
        m_bOutOfMemory = m_in == nullptr;
    }

    bool ReadSourceRows(int row, uint32_t* words) override
    {
        if (!m_in)
            return false;
        // Rows beyond the image repeat its first or last row: a region's
        // band reads the image's own rows below the region.
        const int y = std::clamp(row + m_y0, 0, m_source.GetHeight() - 1);
        // Row counts from the top of the engine's region: with a region starting at row 90 of a
        // 100-row image, row 15 reads row 99. Columns are not clamped here; the accessor extends
        // them.
        if (!m_source.ReadRowExtended(m_x0, y, m_width, m_in.get(), this)) {
            m_bFailed = true;
            return false;
        }
        const uint16_t* sample = m_in.get();
        for (int i = 0; i < m_width; ++i, sample += m_samples) {
            uint32_t word = words[i];
            // Only the high byte of each sample reaches the engine, so 300 becomes 1 and 65535
            // becomes 255.
            for (int c = 0; c < channelCount; ++c)
                word = lattix::WithChannel(word, c, sample[c] >> kByteShift);
            words[i] = word;
        }
        // An abort also answers false but leaves m_bFailed alone, which is how Process knows a
        // stopped job from a failed read.
        return !IsAborted();
    }

    bool WriteOutputRow(int row, const uint32_t* words, int count) override
    {
        // Row is relative to the whole destination rectangle, even when a preview resumes partway,
        // so this fraction includes the restored rows.
        m_filter.m_previewProgress = static_cast<float>(row) / static_cast<float>(destinationRect.height);
        uint16_t* sample = m_out.get();
        for (int i = 0; i < count; ++i, sample += m_samples) {
            // Samples past the engine's channels are written as zero, so nothing of the previous
            // row stays in the reused buffer.
            for (int c = 0; c < m_samples; ++c)
                sample[c] = c < channelCount ? static_cast<uint16_t>(kByteToSample * lattix::Channel(words[i], c)) : 0;
        }
        // The engine asks for an abort before each row; answering the
        // write's own result keeps its count of rows written exact.
        if (!m_post.ProcessRow(destinationRect.y + row, count, m_out.get())) {
            m_bFailed = true;
            return false;
        }
        return true;
    }

    bool IsAborted() override { return m_job.CheckAbort(); }

    void OnProgress() override
    {
        // The total is kept at 1 or more because GetProgress divides by it.
        m_filter.m_progressTotal = std::max<int64_t>(progressTotal, 1);
        m_filter.m_progressDone = progressDone;
    }

    bool HasFailed() const { return m_bFailed; }
    bool IsOutOfMemory() const { return m_bOutOfMemory; }

private:
    ImageAccessor& m_source;
    UnsharpMaskPostProcess& m_post;
    ResizeJob& m_job;
    FilterLattix& m_filter;
    int m_samples = 0;
    // The engine's window.
    int m_x0 = 0;
    int m_y0 = 0;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<uint16_t[]> m_in;
    std::unique_ptr<uint16_t[]> m_out;
    bool m_bFailed = false;
    bool m_bOutOfMemory = false;
};

FilterLattix::FilterLattix() = default;

uint32_t FilterLattix::GetId() const
{
    return MethodId("ltxs");
}

std::unique_ptr<Filter> FilterLattix::CreateNew() const
{
    return std::make_unique<FilterLattix>();
}

wxString FilterLattix::GetName() const
{
    return "Lattix";
}

wxString FilterLattix::GetKey() const
{
    return "lattix";
}

float FilterLattix::GetProgress()
{
    if (!m_bRunning)
        return 0.0f;
    // With anti-aliasing on, the counted work fills only the part of the scale above the start
    // value: half of it done gives the start plus half of the rest.
    const float start = m_bAntiAliasing ? kAntiAliasingProgressStart : 0.0f;
    const double done = static_cast<double>(m_progressDone.load());
    const double total = static_cast<double>(std::max<int64_t>(m_progressTotal.load(), 1));
    return start + (1.0f - start) * static_cast<float>(done / total);
}

float FilterLattix::GetPreviewProgress()
{
    return m_bRunning ? m_previewProgress.load() : 0.0f;
}

FilterLattix::EngineSettings FilterLattix::GetEngineSettings() const
{
    // Single precision, as the settings are.
    EngineSettings e;
    e.unsharpMasking = IsSettingOnByKey("nousm");
    if (e.unsharpMasking) {
        e.intensity = GetSettingValueByKey("in");
        e.radius = GetSettingValueByKey("ra");
    }
    e.artificialDetail = static_cast<int>(Clamped(GetSettingValueByKey("de")) * kDetailScale);
    const float s = Clamped(GetSettingValueByKey("st")) * kPercent;
    // This is the mean of s and its square, which holds back low settings but keeps both ends: 0
    // gives 0, 50 gives 0.375 and 100 gives 1. The gradient weight then averages m with its square
    // root, about 0.494 for a setting of 50.
    const float m = (s * s - s) * 0.5f + s;
    e.curvatureWeight = m;
    e.gradientWeight = (m + static_cast<float>(std::sqrt(static_cast<double>(m)))) * 0.5f;
    // The setting works in reverse, so a higher one gives a smaller factor. A setting of 50 gives
    // t = 0.5, n = 0.375 and a factor of about 0.141; 0 gives 1 and 100 gives 0.
    const float t = 1.0f - Clamped(GetSettingValueByKey("se")) * kPercent;
    const float n = (t * t - t) * 0.5f + t;
    e.sensitivityFactor = n * n;
    e.antiAliasing = IsSettingOnByKey("aa");
    return e;
}

// Returns true when the rows are complete, when there is nothing to do or when the job was
// stopped. Every false return goes through fail, which marks the job first.
bool FilterLattix::Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                           const IntRect& destinationRect, ResizeJob& job, bool preview, uint32_t previewKey)
{
    auto fail = [&job] {
        job.StopWithFailure();
        return false;
    };
    auto outOfMemory = [&fail] {
        LogOutOfMemory();
        return fail();
    };
    if (destinationRect.width <= 0 || destinationRect.height <= 0)
        return true;

    const EngineSettings settings = GetEngineSettings();
    UnsharpMaskPostProcess post(destination);
    post.SetIntensity(settings.intensity);
    post.SetRadius(settings.radius);
    post.SetRowThreadCount(job.GetRowThreadCount());
    // Params keeps references to post and the job, and the engine works on params, so they are
    // created in this order and destroyed in reverse.
    MyParams params(source, sourceRect, post, destinationRect, job, *this);
    if (!params.CanRun(destination))
        return fail();
    params.artificialDetail = settings.artificialDetail;
    params.curvatureWeight = settings.curvatureWeight;
    params.gradientWeight = settings.gradientWeight;
    params.sensitivityFactor = settings.sensitivityFactor;
    params.antiAliasing = settings.antiAliasing;
    params.threadCount = job.GetRowThreadCount();
    params.memoryLimit = m_memoryLimit;

    // A preview resumes after the rows the cache holds. The unsharp mask
    // starts at the first row this run computes.
    PreviewCache* cache = preview ? GetPreviewCache() : nullptr;
    const int start = cache ? cache->Restore(destination, destinationRect, previewKey) : 0;
    params.rowsDone = start;
    // A preview held in full ends here, before the mask or the output row takes any memory.
    if (start >= destinationRect.height)
        return true;
    // The mask covers only the rows still to come, in the destination's own coordinates, which are
    // also what WriteOutputRow passes to it.
    if (!post.SetUp(IntRect(destinationRect.x, destinationRect.y + start, destinationRect.width,
                            destinationRect.height - start),
                    destination.GetPixelFormat()) ||
        !params.AllocateOutputRow())
        return outOfMemory();

    LattixResult result = LattixResult::kFinished;
    {
        // The counters are reset before the running flag goes up, so a progress query never mixes
        // this run with the last one's figures. The inner block drops the flag once the engine is
        // gone.
        m_bAntiAliasing = settings.antiAliasing;
        m_progressTotal = 1;
        m_progressDone = 0;
        m_previewProgress = 0.0f;
        RunningScope running(m_bRunning);
        LattixEngine engine(params);
        result = engine.Run();
    }
    post.Release();

    // The stored rectangle starts at the top and so includes restored rows: 80 restored and a stop
    // at 150 store 150. An unfinished result is stored only without masking, because a later run
    // would start its mask in the middle of the picture. A stop by the job does not prevent
    // storing; a failed read or write does.
    if (cache && !params.HasFailed() && params.rowsDone > start &&
        (params.rowsDone == destinationRect.height || !settings.unsharpMasking))
        cache->Store(destination, IntRect(destinationRect.x, destinationRect.y, destinationRect.width, params.rowsDone),
                     previewKey);

    switch (result) {
    case LattixResult::kFinished:
        return true;
    // The engine reports one stop for three causes. Missing memory and a failed read or write end
    // as failures; what remains is the job's own abort, which counts as success.
    case LattixResult::kStopped:
        if (params.IsOutOfMemory())
            return outOfMemory();
        return params.HasFailed() ? fail() : true;
    case LattixResult::kOutOfMemory:
        return outOfMemory();
    case LattixResult::kInvalid:
        break;
    }
    return fail();
}
