/*
 * Computes the fixed-point numbers the resampler works from: sub-pixel resolution, band size,
 * output positions, filter weights, and the contrast and noise tables. SubPixelBits picks k, and
 * WeightTables::Build then fills its tables for N = 2^k fractions of a pixel, taking the filter
 * weights from the single-weight functions. PositionAxis needs the same k, or its fractions would
 * not match the table rows. Weights are formed in floating point and rounded to units of 1/16384,
 * so that the sampling itself can run on integers. The gradient table depends on none of these
 * settings and is built on first request.
 */
#include "common/resamplers/lattixtables.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <random>

namespace lattix {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSincFloor = 0.0001;
// The cubic B-spline's value at 0, as the single-precision 2/3 reads in
// double.
constexpr double kBsplineCentre = 0.6666666865348816;
constexpr int kLanczosLobes = 3;
// The Lanczos rows are normalised through 2^30 / sum and a shift by 16.
constexpr int kNormaliseShift = 16;
constexpr int64_t kNormaliseNumerator = int64_t{1} << 30;
// Enlargement below which N stays 128: s0 = 64 is the base.
constexpr int kBaseResolution = 64;
constexpr int kVerticalProbe = 16;
// The contrast step: n = (64 e + 1638) (64 e + 32768) >> 14.
constexpr int32_t kContrastEdgeGain = 64;
constexpr int32_t kContrastBase = 1638;
constexpr int32_t kContrastOffset = 32768;

// The noise directions are drawn from a generator of the standard library
// whose sequence the language fixes, with a seed of our own: the table is
// the same in every run, on every machine.
constexpr uint32_t kGradientSeed = 4051;
constexpr uint32_t kGradientModulus = 10000;
constexpr float kGradientHalfModulus = 5000.0f;

// Expects u >= 0, which TapDistance guarantees by taking the absolute value. The early return
// avoids 0 / 0 at the centre.
double Sinc(double u)
{
    if (u < kSincFloor)
        return 1.0;
    return std::sin(kPi * u) / (kPi * u);
}

// Counts binary digits: 64 gives 7, hence N = 128 for the base resolution, and 0 gives 0.
int SignificantBits(int64_t v)
{
    int bits = 0;
    while (v > 0) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

// trunc(q), q >= 0, with anything at or above the limit answering the
// limit.
int64_t TruncatedUpTo(float q, int64_t limit)
{
    // The negated comparison also catches infinity and NaN, whose conversion to an integer would
    // be undefined.
    if (!(q < static_cast<float>(limit)))
        return limit;
    return static_cast<int64_t>(q);
}

// The tap distance |j - centre - i/N|, exact in single precision (N is a
// power of two).
float TapDistance(int tap, int centreTap, int fraction, int fractions)
{
    return std::fabs(static_cast<float>(tap - centreTap) -
                     static_cast<float>(fraction) / static_cast<float>(fractions));
}

} // namespace

// Halves move away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3, whatever the current
// floating-point rounding mode.
int64_t RoundHalfAway(double value)
{
    return static_cast<int64_t>(std::round(value));
}

float RoundHalfAwayF(float value)
{
    return std::round(value);
}

// Chooses k from the enlargement. A width going from 100 to 400 gives s0 = 256, which has 9 bits,
// so N = 512. A reduction in width starts from the base of 64.
int SubPixelBits(float sourceWidth, float sourceHeight, int destinationWidth, int destinationHeight)
{
    // Past 2^14 every value gives the largest k, so the quotients are cut
    // there before they are truncated to integers.
    constexpr int64_t kLimit = int64_t{1} << kMaxSubPixelBits;
    int64_t s0 = kBaseResolution;
    if (static_cast<float>(destinationWidth) > sourceWidth)
        s0 = TruncatedUpTo(static_cast<float>(kBaseResolution) * static_cast<float>(destinationWidth) / sourceWidth,
                           kLimit);
    const int64_t probe = TruncatedUpTo(
        static_cast<float>(kVerticalProbe) * static_cast<float>(destinationHeight) / sourceHeight, kLimit);
    // The probe uses 16 where s0 uses 64, so the height takes over only when its enlargement is
    // more than about four times the horizontal one. At equal width, 100 to 400 rows gives a probe
    // of 64 and changes nothing; 100 to 500 gives 80, and s0 becomes 320.
    if (probe > s0)
        s0 = TruncatedUpTo(static_cast<float>(kBaseResolution) * static_cast<float>(destinationHeight) / sourceHeight,
                           kLimit);
    return std::min(SignificantBits(s0), kMaxSubPixelBits);
}

int BandWidth(float sourceWidth)
{
    const int64_t w = static_cast<int64_t>(sourceWidth) + 2 * kBandMargin;
    // Rounds up to a multiple of kBandAlign, so the margins on both sides are never cut short by
    // the alignment.
    return static_cast<int>((w + kBandAlign - 1) / kBandAlign * kBandAlign);
}

// Takes the smaller of what the source needs and what the byte budget allows at this width, then
// brings it into the permitted range. A wide band therefore exceeds the budget rather than fall
// below kBandMinRows.
int BandHeight(float sourceHeight, int bandWidth)
{
    const uint32_t byHeight = static_cast<uint32_t>(std::floor(sourceHeight)) + 2 * kBandMargin;
    const uint32_t byBudget = static_cast<uint32_t>(kBandBudgetBytes) / (kBytesPerWord * static_cast<uint32_t>(bandWidth));
    const uint32_t m = std::min(byHeight, byBudget);
    if (m <= static_cast<uint32_t>(kBandMinRowsThreshold))
        return kBandMinRows;
    if (m > static_cast<uint32_t>(kBandMaxRows))
        return kBandMaxRows;
    return static_cast<int>((m + kBandAlign - 1) / kBandAlign * kBandAlign);
}

// A count below 1 is raised to 1 so that the division is defined. With origin 0, span 100, 400
// output pixels and N = 512, the start is -0.375 x 512 = -192 and the span 51200, a step of 128 or
// a quarter pixel. A negative start is normal for an enlargement.
PositionAxis::PositionAxis(double origin, double span, int64_t count, int subPixelBits)
    : m_count(std::max<int64_t>(count, 1))
{
    // In double precision: a start far into a large image keeps all its
    // sub-pixel bits, so a region starts where the whole image's row does.
    const double n = static_cast<double>(int64_t{1} << subPixelBits);
    m_start = RoundHalfAway((origin + (span / static_cast<double>(m_count) - 1.0) * 0.5) * n);
    m_span = RoundHalfAway(n * span);
}

// Tap 1 is the pixel at or just before the sample. At fraction 0 it takes the whole weight, so
// source pixels are reproduced; halfway between two pixels the weights are -1024, 9216, 9216,
// -1024, which sum to 16384.
int32_t CubicWeight(int tap, int fraction, int fractions)
{
    const float d = TapDistance(tap, 1, fraction, fractions);
    float w = 0.0f;
    if (d < 1.0f) {
        w = (d - d * d * d) * -0.5f + 1.0f - d * d;
    } else if (d < 2.0f) {
        const float e = 2.0f - d;
        w = (e * e * e - e) / 6.0f;
    }
    return static_cast<int32_t>(RoundHalfAwayF(static_cast<float>(kWeightOne) * w));
}

// Never negative, and smoothing even on a pixel: fraction 0 gives 2731, 10923, 2731, 0. That row
// sums to 16385, as no normalising step follows; the rounding to bytes has to absorb the
// difference.
int32_t BsplineWeight(int tap, int fraction, int fractions)
{
    const double d = TapDistance(tap, 1, fraction, fractions);
    double w = 0.0;
    if (d < 1.0) {
        w = 0.5 * d * d * d - d * d + kBsplineCentre;
    } else if (d < 2.0) {
        const double e = 2.0 - d;
        w = e * e * e / 6.0;
    }
    return static_cast<int32_t>(RoundHalfAway(kWeightOne * w));
}

// Returns the weight before normalisation; Build scales the six of a row together. Tap 2 is the
// centre here, because three taps lie on each side of a sample between two pixels.
int32_t LanczosRawWeight(int tap, int fraction, int fractions)
{
    const float d = TapDistance(tap, 2, fraction, fractions);
    if (!(d < static_cast<float>(kLanczosLobes)))
        return 0;
    // Each sinc in double, rounded to single; their product in single.
    const float w = static_cast<float>(Sinc(d)) * static_cast<float>(Sinc(static_cast<double>(d) / kLanczosLobes));
    const float scaled = static_cast<float>(kWeightOne) * w;
    // The cast truncates toward zero, so half a unit is added with the sign of the value to round
    // negative lobes like positive ones.
    return static_cast<int32_t>(scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
}

// Maps 0..N onto 0..16384 along half a sine wave: i = 0 gives 0, N/4 gives 2399, N/2 gives 8192
// and N gives 16384.
int32_t EaseValue(int i, int fractions)
{
    const int half = fractions / 2;
    const double s = std::sin(static_cast<double>(i - half) * kPi / static_cast<double>(fractions));
    return static_cast<int32_t>(RoundHalfAway(kWeightOne * (s + 1.0) / 2.0));
}

// The weight falls linearly with distance and stops at 0. With a sensitivity of 4000, offset (1,
// 1) loses 5656 and keeps 10728, while a distance of 5 would lose 20000 and gives 0. The centre
// keeps 16384 for any sensitivity.
int32_t FalloffValue(int i, int j, int32_t sensitivity)
{
    const double distance = std::sqrt(static_cast<double>(i * i + j * j));
    const int64_t reduce = static_cast<int64_t>(distance * sensitivity);
    return static_cast<int32_t>(std::max<int64_t>(0, kWeightOne - reduce));
}

// Returns false when memory runs out; the tables may then be only partly sized and must not be
// used.
bool WeightTables::Build(int k, int32_t sensitivity)
{
    subPixelBits = k;
    fractions = 1 << k;
    fractionMask = fractions - 1;
    try {
        cubic.assign(static_cast<size_t>(fractions) * kCubicTaps, 0);
        bspline.assign(static_cast<size_t>(fractions) * kCubicTaps, 0);
        lanczos.assign(static_cast<size_t>(fractions) * kLanczosTaps, 0);
        // The extra entry serves the upper end: a value equal to the local maximum gives r = 16384
        // in ShapeContrast, whose index is N itself.
        ease.assign(static_cast<size_t>(fractions) + 1, 0);
        easePowers.assign(static_cast<size_t>(kMaxEasePushes + 1) * (static_cast<size_t>(fractions) + 1), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < fractions; ++i) {
        for (int j = 0; j < kCubicTaps; ++j) {
            cubic[static_cast<size_t>(i * kCubicTaps + j)] = CubicWeight(j, i, fractions);
            bspline[static_cast<size_t>(i * kCubicTaps + j)] = BsplineWeight(j, i, fractions);
        }
        int32_t raw[kLanczosTaps];
        int64_t sum = 0;
        for (int j = 0; j < kLanczosTaps; ++j) {
            raw[j] = LanczosRawWeight(j, i, fractions);
            sum += raw[j];
        }
        // Makes each row sum to nearly 16384, so flat areas keep their level. A raw sum of 16384
        // gives f = 65536 and leaves the weights as they are; otherwise the downward rounding can
        // leave the row a few units short.
        const int64_t f = kNormaliseNumerator / sum;
        for (int j = 0; j < kLanczosTaps; ++j)
            lanczos[static_cast<size_t>(i * kLanczosTaps + j)] = static_cast<int32_t>((raw[j] * f) >> kNormaliseShift);
    }
    for (int i = 0; i <= fractions; ++i)
        ease[static_cast<size_t>(i)] = EaseValue(i, fractions);
    const size_t entries = static_cast<size_t>(fractions) + 1;
    for (size_t i = 0; i < entries; ++i) {
        easePowers[i] = ease[i];
        // Row p holds the ease applied p + 1 times, each row built from the one before. The row at
        // kMaxEasePushes is needed because ShapeContrast blends toward one ease beyond the whole
        // pushes.
        for (int p = 1; p <= kMaxEasePushes; ++p)
            easePowers[static_cast<size_t>(p) * entries + i] = Ease(easePowers[static_cast<size_t>(p - 1) * entries + i]);
    }
    for (int j = -kFalloffRadius; j <= kFalloffRadius; ++j)
        for (int i = -kFalloffRadius; i <= kFalloffRadius; ++i)
            falloff[(j + kFalloffRadius) * kFalloffSize + (i + kFalloffRadius)] = FalloffValue(i, j, sensitivity);
    for (int e = 0; e < kByteValues; ++e) {
        // Splits the strength into whole pushes and a remainder. Edge 0 gives 3276, no push; edge
        // 128 gives 24575, one push and a rest of 8191; edge 255 gives 53803, three pushes and
        // 4651 before the cap. Exactly 16384 stays in the rest, which blends fully to the next
        // ease.
        int32_t n = ((kContrastEdgeGain * e + kContrastBase) * (kContrastEdgeGain * e + kContrastOffset)) >> kWeightBits;
        int32_t pushes = 0;
        while (n > kWeightOne) {
            n -= kWeightOne;
            ++pushes;
        }
        contrastPushes[e] = std::min(pushes, kMaxEasePushes);
        contrastRest[e] = n;
    }
    // Range 0 is never divided by, as ShapeContrast returns early when both bounds are equal.
    reciprocal[0] = 0;
    for (int m = 1; m < kByteValues; ++m)
        reciprocal[m] = ((uint64_t{1} << kReciprocalBits) + static_cast<uint64_t>(m) - 1) / static_cast<uint64_t>(m);
    return true;
}

// The static local is initialised once even when several threads arrive together, and the returned
// pointer stays valid until the program ends; the caller does not own it.
const GradientVector* GetGradientTable()
{
    static const std::vector<GradientVector> table = [] {
        std::vector<GradientVector> vectors;
        vectors.reserve(kGradientCount);
        std::mt19937 generator(kGradientSeed);
        while (vectors.size() < static_cast<size_t>(kGradientCount)) {
            // Two separate statements fix which draw becomes u and which v. Within one expression
            // the order could vary and change the table.
            const uint32_t a = generator();
            const uint32_t b = generator();
            const float u = static_cast<float>(a % kGradientModulus) / kGradientHalfModulus - 1.0f;
            const float v = static_cast<float>(b % kGradientModulus) / kGradientHalfModulus - 1.0f;
            const float e = u * u + v * v;
            // Points outside the unit circle are dropped so that directions do not crowd toward
            // the corners of the square, and the zero point because it has no direction to
            // normalise.
            if (e > 1.0f || e == 0.0f)
                continue;
            const float length = std::sqrt(e);
            vectors.push_back({static_cast<int32_t>(RoundHalfAwayF(static_cast<float>(kWeightOne) * u / length)),
                               static_cast<int32_t>(RoundHalfAwayF(static_cast<float>(kWeightOne) * v / length))});
        }
        return vectors;
    }();
    return table.data();
}

} // namespace lattix
