/*
 * Runs the resampling core for one job: it turns the user's settings into engine parameters, wraps
 * source and destination in views, and keeps progress and preview state while the core works.
 * Process fills the preview members before it calls the core, because StorePreviewRows reads them
 * as rows are finished. m_rowsDone serves twice: GetProgress divides it by the total, and the core
 * takes its first row from it, so a preview goes on below the rows that were restored.
 */
#include "common/resamplers/lattixxl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "common/filterregistry.h"
#include "common/imageaccessor.h"
#include "common/previewcache.h"
#include "common/resamplers/lattixxlcore.h"
#include "common/resamplers/mphviewaccessor.h"
#include "common/resamplers/unsharpmask.h"
#include "common/resizejob.h"

namespace {

// Settings to engine parameters.
constexpr float kSharpnessScale = 0.15f;   // sqrt(0..100) -> 0..1.5
constexpr float kPercent = 0.01f;
constexpr float kUnsharpScale = 0.75f;     // intensity and radius
constexpr float kGrainScale = 256.9f;      // detail 0..1 -> 8-bit grain amplitude
// The core's skin detection is always on for this method.
constexpr bool kSkinDetection = true;

bool AbortRequested(void* job)
{
    return static_cast<ResizeJob*>(job)->CheckAbort();
}

// Clears the destination the filter writes previews into when a run ends.
class RunScope {
public:
    // Keeps a reference to the pointer itself, so the member is reset on every return from
    // Process, the early failures included.
    explicit RunScope(ImageAccessor*& destination) : m_destination(destination) {}
    ~RunScope() { m_destination = nullptr; }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    ImageAccessor*& m_destination;
};

} // namespace

FilterLattixXl::FilterLattixXl() = default;

uint32_t FilterLattixXl::GetId() const
{
    return MethodId("ltxl");
}

std::unique_ptr<Filter> FilterLattixXl::CreateNew() const
{
    return std::make_unique<FilterLattixXl>();
}

wxString FilterLattixXl::GetName() const
{
    return "Lattix XL";
}

wxString FilterLattixXl::GetKey() const
{
    return "lattixxl";
}

float FilterLattixXl::GetProgress()
{
    const uint64_t total = m_rowsTotal.load();
    if (total == 0)
        return 0.0f;
    // Divides in double because pixel counts of large images exceed what a float holds exactly.
    return static_cast<float>(static_cast<double>(m_rowsDone.load()) / static_cast<double>(total));
}

void FilterLattixXl::StorePreviewRows(int y)
{
    const int finished = y - m_destinationRect.y + 1;
    if (finished <= m_previewThreshold)
        return;
    // Returns without moving the threshold, so the last row still passes the test above.
    if (m_bUnsharpMasking && finished != m_destinationRect.height)
        return;
    PreviewCache* cache = GetPreviewCache();
    if (cache && m_destination)
        cache->Store(*m_destination, IntRect(m_destinationRect.x, m_destinationRect.y, m_destinationRect.width, finished),
                     m_previewKey);
    // From a threshold of 0 the stores come at 1, 18 and 35 finished rows: the first sets the
    // threshold to 17, and 18 is the next count above it.
    m_previewThreshold = finished + kPreviewStoreStride - 1;
}

bool FilterLattixXl::Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                             const IntRect& destinationRect, ResizeJob& job, bool preview, uint32_t previewKey)
{
    RunScope scope(m_destination);
    m_rowsDone = 0;
    m_rowsTotal = 1;

    // 1. The settings, in single precision.
    const bool unsharpMasking = IsSettingOnByKey("nousm");
    // The lower bound keeps the root from becoming NaN for a negative setting. A setting of 25
    // gives 5 x 0.15 = 0.75, and 100 gives 1.5, the largest sharpness the core uses.
    const float sharpness = std::sqrt(std::max(0.0f, GetSettingValueByKey("sh"))) * kSharpnessScale;
    const float detail = GetSettingValueByKey("de") * kPercent;
    const float edgeBoost = GetSettingValueByKey("eb") * kPercent;
    const float detailBoost = GetSettingValueByKey("db");

    // 2. and 3. The views, with the unsharp mask or the grain.
    LattixXlMphViewImageAccessor sourceView(source, nullptr);
    LattixXlMphViewImageAccessor destinationView(destination, preview ? this : nullptr);
    std::unique_ptr<UnsharpMaskPostProcess> unsharp;
    if (unsharpMasking) {
        unsharp = std::make_unique<UnsharpMaskPostProcess>(destination);
        unsharp->SetIntensity(GetSettingValueByKey("in") * kUnsharpScale);
        unsharp->SetRadius(GetSettingValueByKey("ra") * kUnsharpScale);
        unsharp->SetGrainAmount(detail);
        unsharp->SetRowThreadCount(job.GetRowThreadCount());
        if (!unsharp->SetUp(destinationRect, destination.GetPixelFormat())) {
            job.StopWithFailure();
            return false;
        }
        // The view gets a bare pointer; ownership stays with unsharp, which has to outlive the
        // core's writes.
        destinationView.SetPostProcess(unsharp.get());
    } else if (detail > 0.0f) {
        // The cast truncates: a setting of 50 gives 0.5 x 256.9 = 128.45, so an amplitude of 128.
        destinationView.SetGrain(static_cast<int>(detail * kGrainScale));
    }

    // 4. A preview resumes after the rows the cache holds.
    m_bUnsharpMasking = unsharpMasking;
    m_destinationRect = destinationRect;
    m_previewKey = previewKey;
    m_previewThreshold = 0;
    if (preview) {
        m_destination = &destination;
        if (PreviewCache* cache = GetPreviewCache())
            m_previewThreshold = cache->Restore(destination, destinationRect, previewKey);
    }

    // 5. Progress in pixels.
    const uint64_t width = static_cast<uint64_t>(std::max(0, destinationRect.width));
    const uint64_t height = static_cast<uint64_t>(std::max(0, destinationRect.height));
    // Whole rows times the width, the unit in which the core counts. With 100 columns and 18
    // restored rows this is 1800, and the core divides it by 100 to begin at row 18, so it must be
    // set before the call.
    m_rowsDone = width * static_cast<uint64_t>(m_previewThreshold);
    m_rowsTotal = width * height;

    // 6. The core.
    std::unique_ptr<int32_t[]> scratch(new (std::nothrow) int32_t[kLattixXlScratchArrays * std::max<uint64_t>(width, 1)]);
    if (!scratch) {
        job.StopWithFailure();
        return false;
    }
    const DoubleRect source64(sourceRect);
    const LattixXlResult result =
        LattixXlCore(sourceView, destinationView, source64, destinationRect, kSkinDetection, scratch.get(), sharpness,
                     edgeBoost, detailBoost * kPercent, &m_rowsDone, &AbortRequested, &job, job.GetRowThreadCount());

    // 7. Release.
    if (unsharp)
        unsharp->Release();
    // An aborted run returns true like a finished one; only kFailed is reported to the job as a
    // failure.
    if (result == LattixXlResult::kFailed) {
        job.StopWithFailure();
        return false;
    }
    return true;
}
