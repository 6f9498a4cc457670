// The nine kernel methods: identity (id, key, name), kernel function and
// tap count. Distances are in source pixels, t = |x|; all kernel
// arithmetic is in double precision.
#include "common/resamplers/bicubic.h"

#include <cmath>

#include "common/filterregistry.h"
#include "common/previewcache.h"
#include "common/resamplers/kernelresampler.h"
#include "foundation/translate.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Below this the sine quotient differs from 1 by less than 2e-8, so Sinc returns 1 and avoids 0 /
// 0 at zero.
constexpr double kSincFloor = 0.0001;

// Expects u >= 0: a negative u would fall under the floor and give 1. The Lanczos kernel passes
// distances without their sign.
double Sinc(double u)
{
    if (u < kSincFloor)
        return 1.0;
    return std::sin(kPi * u) / (kPi * u);
}

} // namespace

// Nearest Neighbour: a box one pixel wide, closed on the left, so that a
// fraction of exactly one half takes the left (upper) pixel.
uint32_t FilterNearest::GetId() const { return MethodId("nn  "); }
std::unique_ptr<Filter> FilterNearest::CreateNew() const { return std::make_unique<FilterNearest>(); }
wxString FilterNearest::GetName() const { return TranslateText("Nearest Neighbour"); }
wxString FilterNearest::GetKey() const { return "nn"; }
int FilterNearest::GetTapCount() const { return 2; }
double FilterNearest::GetWeight(double x) const
{
    // The sign of x matters, so no fabs here: of two taps at -0.5 and 0.5 just the first weighs 1,
    // while with |x| both would weigh 0.
    return x >= -0.5 && x < 0.5 ? 1.0 : 0.0;
}

uint32_t FilterBilinear::GetId() const { return MethodId("bili"); }
std::unique_ptr<Filter> FilterBilinear::CreateNew() const { return std::make_unique<FilterBilinear>(); }
wxString FilterBilinear::GetName() const { return TranslateText("Bilinear"); }
wxString FilterBilinear::GetKey() const { return "bilinear"; }
int FilterBilinear::GetTapCount() const { return 2; }
double FilterBilinear::GetWeight(double x) const
{
    const double t = std::fabs(x);
    // Taps at distances 0.25 and 0.75 weigh 0.75 and 0.25, which sum to 1.
    return t < 1.0 ? 1.0 - t : 0.0;
}

uint32_t FilterHermite::GetId() const { return MethodId("hrmt"); }
std::unique_ptr<Filter> FilterHermite::CreateNew() const { return std::make_unique<FilterHermite>(); }
wxString FilterHermite::GetName() const { return "Hermite"; }
wxString FilterHermite::GetKey() const { return "hermite"; }
int FilterHermite::GetTapCount() const { return 2; }
double FilterHermite::GetWeight(double x) const
{
    const double t = std::fabs(x);
    // An S-shaped blend, flat at t = 0 and t = 1: distances 0.25 and 0.75 weigh 0.84375 and
    // 0.15625, so the nearer pixel counts for more than in the bilinear case.
    return t < 1.0 ? 2.0 * t * t * t - 3.0 * t * t + 1.0 : 0.0;
}

uint32_t FilterBell::GetId() const { return MethodId("bell"); }
std::unique_ptr<Filter> FilterBell::CreateNew() const { return std::make_unique<FilterBell>(); }
wxString FilterBell::GetName() const { return "Bell"; }
wxString FilterBell::GetKey() const { return "bell"; }
int FilterBell::GetTapCount() const { return 4; }
double FilterBell::GetWeight(double x) const
{
    const double t = std::fabs(x);
    if (t < 0.5)
        return 0.75 - t * t;
    if (t < 1.5)
        return 0.5 * (t - 1.5) * (t - 1.5);
    return 0.0;
}

uint32_t FilterMitchell::GetId() const { return MethodId("mtch"); }
std::unique_ptr<Filter> FilterMitchell::CreateNew() const { return std::make_unique<FilterMitchell>(); }
wxString FilterMitchell::GetName() const { return "Mitchell"; }
wxString FilterMitchell::GetKey() const { return "mitchell"; }
int FilterMitchell::GetTapCount() const { return 4; }
// Both pieces give 1/18 at t = 1. At t = 0 the weight is 8/9, so a sample exactly on a source
// pixel still takes 1/18 from each neighbour. Weights between 1 and 2 can be negative, about
// -0.035 at 1.5.
double FilterMitchell::GetWeight(double x) const
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return (7.0 * t * t * t - 12.0 * t * t + 16.0 / 3.0) / 6.0;
    if (t < 2.0)
        return (-7.0 / 3.0 * t * t * t + 12.0 * t * t - 20.0 * t + 32.0 / 3.0) / 6.0;
    return 0.0;
}

uint32_t FilterCatmullRom::GetId() const { return MethodId("ctmr"); }
std::unique_ptr<Filter> FilterCatmullRom::CreateNew() const { return std::make_unique<FilterCatmullRom>(); }
wxString FilterCatmullRom::GetName() const { return "Catmull-Rom"; }
wxString FilterCatmullRom::GetKey() const { return "catmullrom"; }
int FilterCatmullRom::GetTapCount() const { return 4; }
// It is 1 at distance 0 and 0 at 1 and 2, so source pixels are reproduced exactly. Halfway between
// two pixels the taps weigh -0.0625, 0.5625, 0.5625 and -0.0625; the negative ones can push a
// result outside the range of its inputs.
double FilterCatmullRom::GetWeight(double x) const
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return 1.5 * t * t * t - 2.5 * t * t + 1.0;
    if (t < 2.0)
        return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
    return 0.0;
}

uint32_t FilterBSpline::GetId() const { return MethodId("bspl"); }
std::unique_ptr<Filter> FilterBSpline::CreateNew() const { return std::make_unique<FilterBSpline>(); }
wxString FilterBSpline::GetName() const { return "B-Spline"; }
wxString FilterBSpline::GetKey() const { return "bspline"; }
int FilterBSpline::GetTapCount() const { return 4; }
// No weight is negative, so results stay within the range of their inputs, at the price of blur:
// on a source pixel the weights are 1/6, 2/3 and 1/6.
double FilterBSpline::GetWeight(double x) const
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return 0.5 * t * t * t - t * t + 2.0 / 3.0;
    if (t < 2.0)
        return (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
    return 0.0;
}

uint32_t FilterBicubic::GetId() const { return MethodId("bicu"); }
std::unique_ptr<Filter> FilterBicubic::CreateNew() const { return std::make_unique<FilterBicubic>(); }
wxString FilterBicubic::GetName() const { return TranslateText("Bicubic"); }
wxString FilterBicubic::GetKey() const { return "bicubic"; }
int FilterBicubic::GetTapCount() const { return 4; }
// Cubic Lagrange interpolation through the four taps. Halfway between pixels it equals
// Catmull-Rom, but elsewhere it differs: at t = 0.25 it gives about 0.820 instead of 0.867.
double FilterBicubic::GetWeight(double x) const
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return 0.5 * t * t * t - t * t - 0.5 * t + 1.0;
    if (t < 2.0)
        return -t * t * t / 6.0 + t * t - 11.0 * t / 6.0 + 1.0;
    return 0.0;
}

uint32_t FilterLanczos::GetId() const { return MethodId("lanc"); }
std::unique_ptr<Filter> FilterLanczos::CreateNew() const { return std::make_unique<FilterLanczos>(); }
wxString FilterLanczos::GetName() const { return "Lanczos"; }
wxString FilterLanczos::GetKey() const { return "lanczos"; }
int FilterLanczos::GetTapCount() const { return 6; }
double FilterLanczos::GetWeight(double x) const
{
    const double t = std::fabs(x);
    // The six weights do not sum exactly to 1: halfway between pixels they add up to about 0.994.
    // This method does not normalise them.
    return t <= 3.0 ? Sinc(t) * Sinc(t / 3.0) : 0.0;
}

FilterGeneralInterpolation::~FilterGeneralInterpolation() = default;

float FilterGeneralInterpolation::GetProgress()
{
    // The lock makes the two counts a matching pair. The total is at least 1, so the division is
    // defined before the first run too.
    QelThreadLocker lock(m_progressLock, __LINE__, __FILE__);
    return static_cast<float>(static_cast<double>(m_pixelsDone) / static_cast<double>(m_pixelsTotal));
}

void FilterGeneralInterpolation::SetProgress(uint64_t done, uint64_t total)
{
    QelThreadLocker lock(m_progressLock, __LINE__, __FILE__);
    m_pixelsDone = done;
    // An empty rectangle has a total of 0; storing 1 instead keeps GetProgress from dividing by
    // zero.
    m_pixelsTotal = total > 0 ? total : 1;
}

bool FilterGeneralInterpolation::Process(ImageAccessor& source, const FloatRect& sourceRect,
                                         ImageAccessor& destination, const IntRect& destinationRect, ResizeJob& job,
                                         bool preview, uint32_t previewKey)
{
    // Null for a save, which then neither restores nor stores rows.
    PreviewCache* cache = preview ? GetPreviewCache() : nullptr;
    int restored = 0;
    if (cache && destinationRect.width > 0 && destinationRect.height > 0)
        restored = cache->Restore(destination, destinationRect, previewKey);

    // Negative sizes become 0 first, since converted to unsigned they would turn into huge counts.
    const uint64_t width = destinationRect.width > 0 ? static_cast<uint64_t>(destinationRect.width) : 0;
    const uint64_t height = destinationRect.height > 0 ? static_cast<uint64_t>(destinationRect.height) : 0;
    // Progress starts at the restored part: 40 of 100 rows give 0.4 before the run computes
    // anything.
    SetProgress(static_cast<uint64_t>(restored) * width, height * width);

    KernelResampler run(*this, job);
    // The callback's row count starts from the top of the rectangle and includes the restored
    // rows, so they must not be added again. With all rows restored, Run returns true at once.
    const bool result = run.Run(source, sourceRect, destination, destinationRect, restored, this,
                                [&](int64_t rows) { SetProgress(static_cast<uint64_t>(rows) * width, height * width); });

    // The rows this run added, up to the last one written: an abort keeps
    // them for the next preview with the same key.
    if (cache && run.GetRowsDone() > restored)
        cache->Store(destination,
                     IntRect(destinationRect.x, destinationRect.y, destinationRect.width,
                             static_cast<int>(run.GetRowsDone())),
                     previewKey);
    // An abort also gives true; false means the run failed.
    return result;
}
