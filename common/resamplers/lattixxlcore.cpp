/*
 * Resamples 8-bit images one output row at a time. LattixXlCore checks geometry and formats,
 * tabulates weights and byte offsets for the output columns, then fetches seven source rows per
 * output row and has XlRun::Pixel fill the columns, on worker threads when the row is wide. Pixel
 * makes a Mitchell estimate of each sample; where there is contrast, RefineSample replaces the
 * colour samples with a mix of Lanczos, edge-directed and detail-boosted values. Column and row
 * data are complete before the tasks start and are only read by them, so tasks can run side by
 * side.
 */
#include "common/resamplers/lattixxlcore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "common/imageaccessor.h"
#include "common/resamplers/rowparallel.h"
#include "common/resamplers/samplelayout.h"

namespace lattixxl {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Lanczos table: 256 entries per source pixel, lobes = 3.
constexpr int kLanczosSteps = 256;
constexpr double kLanczosLobes = 3.0;
// Integer weights carry 10 fraction bits per axis, so a product of a row
// and a column weight carries 20.
constexpr int kAxisBits = 10;
constexpr int kProductBits = 2 * kAxisBits;
// Half of 2^20, added before a shift by kProductBits so that the shift rounds to nearest.
constexpr int64_t kProductHalf = int64_t{1} << (kProductBits - 1);
constexpr double kProductScale = 1.0 / static_cast<double>(int64_t{1} << kProductBits);

// Reductions: below this enlargement both boosts shrink, to no less than
// kMinimumBoostScale.
constexpr float kBoostScaleLimit = 1.01f;
// Offset and span are matched to the limit: (1.01 - 0.94) / 0.07 = 1, so the boosts do not jump
// there. At an enlargement of 1.0 the scale is about 0.86, and below about 0.95 the minimum of
// 0.15 holds.
constexpr float kBoostScaleOffset = 0.94f;
constexpr float kBoostScaleSpan = 0.07f;
constexpr float kMinimumBoostScale = 0.15f;
constexpr float kMaximumSharpness = 1.5f;
constexpr float kSoftSharpness = 0.5f;
constexpr double kEdgeThresholdBase = 24.0;
constexpr double kEdgeThresholdSlope = 48.0;
constexpr double kEdgeThresholdSharp = 48.0;
constexpr float kEdgeRampFraction = 0.7f;
constexpr float kExtraThresholdSlope = 8.0f;
constexpr float kHighThresholdBase = 56.0f;
constexpr float kHighThresholdExtra = 2.0f;
constexpr double kDirectionGainBase = 0.8;
constexpr double kDirectionGainSlope = 3.0;
constexpr float kEasingPerBoost = 2.6f;
constexpr float kDetailGainPerBoost = 640.0f;
constexpr int kMaximumDetailGain = 640;

// Skin: the colour's red and blue shares against the skin tone, within a
// sum of samples that is neither too dark nor too bright.
constexpr int kSkinMinimumSum = 130;
constexpr int kSkinMaximumSum = 750;
constexpr float kSkinRedShare = 0.42f;
constexpr float kSkinBlueShare = 0.26f;
constexpr float kSkinShareUnit = 0.05f;
constexpr float kSkinCross = 1.94f;
constexpr float kSkinSpread = 0.05909997224807739f;
constexpr float kSkinGain = 2.0f;
constexpr float kBellPeak = 0.75f;
constexpr float kLowThresholdPerSkin = 8.0f;

// The edge-adaptive step.
constexpr float kCurvatureScale = 384.0f;
constexpr float kEdgeStrengthScale = 144.0f;
constexpr float kThird = 1.0f / 3.0f;
constexpr float kOvershootGradient = 64.0f;
constexpr float kOvershootLow = 0.8f;
constexpr float kOvershootHigh = 0.2f;
constexpr float kOvershootSpan = 192.0f;
constexpr float kTinyComponent = 1e-6f;

// The detail boost.
constexpr int kDetailShift = 17;
constexpr int kDetailNeutral = 256;
constexpr int kDetailMaximum = 511;
constexpr int kOvershootKeep = 25;
constexpr int kOvershootShift = 8;
constexpr int kSampleMaximum = 255;
constexpr int kSampleMaximumSquared = 65025;

// DetailBoost shifts negative contrasts and relies on this: a contrast slightly below zero gives
// -1, not 0.
static_assert((-1 >> 1) == -1, "right shifts of negative values must round towards minus infinity");

double Sinc(double u)
{
    if (u == 0.0)
        return 1.0;
    const double x = kPi * u;
    return std::sin(x) / x;
}

// Entry i is the weight at a distance of i / 256 pixels, rounded to nearest. Distance 0.5 is entry
// 128: 0.6366 x 0.9549 x 1024 = 622.5, stored as 623.
struct LanczosTable {
    int32_t values[kLanczosTableSize];
    LanczosTable()
    {
        values[0] = kWeightOne;
        for (int i = 1; i < kLanczosTableSize; ++i) {
            const double t = static_cast<double>(i) / kLanczosSteps;
            values[i] = static_cast<int32_t>(std::floor(kWeightOne * Sinc(t) * Sinc(t / kLanczosLobes) + 0.5));
        }
    }
};

int32_t RoundWeight(float w)
{
    return static_cast<int32_t>(std::floor(w * static_cast<float>(kWeightOne) + 0.5f));
}

int32_t RoundWeight(double w)
{
    return static_cast<int32_t>(std::floor(w * kWeightOne + 0.5));
}

// Gives the rounding residual of four taps to the largest one (the first
// when equal), so that they sum to exactly 1.0.
void BalanceWeights(int32_t w[4])
{
    int largest = 0;
    for (int k = 1; k < 4; ++k)
        if (w[k] > w[largest])
            largest = k;
    // Without this, flat areas would change brightness. For g = 0 and sharpness 0 the rounded
    // weights are 171, 683, 171 and 0, which sum to 1025, so the largest becomes 682.
    w[largest] += kWeightOne - (w[0] + w[1] + w[2] + w[3]);
}

// The Mitchell-Netravali family with B = 1 - 2c and C = c. c = 0 is the cubic B-spline, the
// softest case, and c = 0.5 is Catmull-Rom, which sharpens with negative outer weights. t is a
// distance and must not be negative.
float Mitchell(float t, float c)
{
    if (t < 1.0f)
        return (2.0f * c + 0.5f) * t * t * t - (1.0f + 3.0f * c) * t * t + (2.0f / 3.0f) * (c + 1.0f);
    if (t < 2.0f)
        return ((-4.0f * c - 1.0f) / 6.0f) * t * t * t + (1.0f + 3.0f * c) * t * t + (-4.0f * c - 2.0f) * t +
               (4.0f / 3.0f) * (c + 1.0f);
    return 0.0f;
}

// The quadratic B-spline. Three samples one pixel apart around the nearest pixel have weights that
// sum to 1, for example 0.125, 0.75 and 0.125 when the position is on the pixel.
inline float BellValue(float t)
{
    if (t < 0.5f)
        return 0.75f - t * t;
    if (t < 1.5f) {
        const float u = 1.5f - t;
        return 0.5f * u * u;
    }
    return 0.0f;
}

// floor() of a float well inside the int range, without a library call.
inline int FloorToInt(float x)
{
    const int t = static_cast<int>(x);
    // The cast truncates towards zero, which is one too high for negative fractions: -0.5 becomes
    // 0, and since 0 > -0.5 the result is -1.
    return t - (static_cast<float>(t) > x ? 1 : 0);
}

double CubicBSpline(double t)
{
    if (t < 1.0)
        return 0.5 * t * t * t - t * t + 2.0 / 3.0;
    if (t < 2.0) {
        const double u = 2.0 - t;
        return u * u * u / 6.0;
    }
    return 0.0;
}

} // namespace

const int32_t* GetLanczosTable()
{
    static const LanczosTable table;
    return table.values;
}

int32_t LanczosWeight(float distance)
{
    const float index = std::floor(static_cast<float>(kLanczosSteps) * distance + 0.5f);
    // The negated comparison also sends NaN to 0, before the cast to an index.
    if (!(index >= 0.0f) || index >= static_cast<float>(kLanczosTableSize))
        return 0;
    return GetLanczosTable()[static_cast<int>(index)];
}

void MitchellWeights(float g, float sharpness, int32_t out[4])
{
    // DeriveTuning limits sharpness to 0..1.5, so c stays within 0..0.5. The taps lie at floor - 1
    // to floor + 2, and g is the fraction past floor.
    const float c = sharpness / 3.0f;
    out[0] = RoundWeight(Mitchell(1.0f + g, c));
    out[1] = RoundWeight(Mitchell(g, c));
    out[2] = RoundWeight(Mitchell(1.0f - g, c));
    out[3] = RoundWeight(Mitchell(2.0f - g, c));
    BalanceWeights(out);
}

void BSplineWeights(float g, int32_t out[4])
{
    const double d = g;
    out[0] = RoundWeight(CubicBSpline(1.0 + d));
    out[1] = RoundWeight(CubicBSpline(d));
    out[2] = RoundWeight(CubicBSpline(1.0 - d));
    out[3] = RoundWeight(CubicBSpline(2.0 - d));
    BalanceWeights(out);
}

float Bell(float t)
{
    return BellValue(t);
}

// Returns 1 for colours far from the skin tone and rises to 3 at its centre. Pixel multiplies the
// low threshold by it, so skin needs up to three times the contrast before it is sharpened.
float SkinFactor(int red, int green, int blue)
{
    const int sum = red + green + blue;
    // This also keeps the divisions below from a zero sum.
    if (sum < kSkinMinimumSum || sum > kSkinMaximumSum)
        return 1.0f;
    const float s = static_cast<float>(sum);
    const float u = (static_cast<float>(red) / s - kSkinRedShare) / kSkinShareUnit;
    const float v = (static_cast<float>(blue) / s - kSkinBlueShare) / kSkinShareUnit;
    // The cross term stretches the accepted region along u = -v, where red rises as blue falls. u
    // = 1, v = -1 gives q = 0.51 and a factor of about 2.3; u = v = 1 gives q = 33 and a factor of
    // 1.
    const float q = (u * u + kSkinCross * u * v + v * v) * 0.5f / kSkinSpread;
    return 1.0f + kSkinGain * Bell(std::fabs(q)) / kBellPeak;
}

// Pushes x in 0..1 away from the middle along half a cosine wave; 0, 0.5 and 1 stay put. b is the
// strength: 0 returns x, 1 applies the full curve (0.25 becomes 0.146), and 2.6 applies it twice
// in full and then to 0.6. The recursive call passes exactly 1, so it goes only one level deep.
float EaseCurve(double x, double b)
{
    while (b > 1.0) {
        x = EaseCurve(x, 1.0);
        b -= 1.0;
    }
    return static_cast<float>(x + b * (0.5 - 0.5 * std::sin(kPi * (x + 0.5)) - x));
}

// Keeps 25/256, about a tenth, of what lies outside lo..hi. With lo = 100, w = 60 gives 100 - (40
// x 25 >> 8) = 97. The shifted differences are positive, so the rounding goes towards the bound.
int SoftenOvershoot(int w, int lo, int hi)
{
    if (w < lo)
        return lo - (((lo - w) * kOvershootKeep) >> kOvershootShift);
    if (w > hi)
        return hi + (((w - hi) * kOvershootKeep) >> kOvershootShift);
    return w;
}

int DetailBoost(float e, int32_t bsplineSum, int detailGain, int lo, int hi)
{
    const float rounded = std::floor(e + 0.5f);
    // Written as a negated test so that NaN ends up as 0 rather than in the cast.
    const int v = !(rounded > 0.0f) ? 0 : (rounded >= kSampleMaximum ? kSampleMaximum : static_cast<int>(rounded));
    // Both sides carry 10 fraction bits here: v is scaled up by 1024 and the B-spline sum, which
    // has 20, is shifted down by 10. The result is positive where the estimate is brighter than
    // its smoothed surroundings.
    const int64_t contrast = static_cast<int64_t>(kWeightOne) * v - (bsplineSum >> kAxisBits);
    const int64_t curve = ((contrast * detailGain) >> kDetailShift) + kDetailNeutral;
    const int l = static_cast<int>(std::min<int64_t>(kDetailMaximum, std::max<int64_t>(0, curve)));
    // A curve through 0 and 255 that bends with l and is close to the identity at l = 256. With v
    // = 100, a B-spline value of 90 and a gain of 640, l = 256 + 50 = 306 and w = 159 - 47 = 112.
    // The products stay near 33 million at most, well inside an int.
    int w = (v + l) * v / kSampleMaximum - v * v * l / kSampleMaximumSquared;
    w = SoftenOvershoot(w, lo, hi);
    return std::min(kSampleMaximum, std::max(0, w));
}

Tuning DeriveTuning(const DoubleRect& sourceRect, const IntRect& destinationRect, float sharpness, float edgeBoost,
                    float detailBoost)
{
    Tuning t;
    const float s = std::min(kMaximumSharpness, std::max(0.0f, sharpness));
    t.sharpness = s;
    // The axis that is enlarged more decides. The caller has already turned away source sizes near
    // zero, so neither division fails.
    const float enlargement = static_cast<float>(
        std::max(destinationRect.width / sourceRect.width, destinationRect.height / sourceRect.height));
    if (enlargement < kBoostScaleLimit)
        t.boostScale = std::max(kMinimumBoostScale, (enlargement - kBoostScaleOffset) / kBoostScaleSpan);
    const float e = edgeBoost * t.boostScale;
    const float d = detailBoost * t.boostScale;
    const bool soft = s < kSoftSharpness;
    // The soft formulas meet the fixed values at s = 0.5, so the settings have no jump there. s =
    // 0 gives an edge threshold of 24, an extra threshold of 4 and a high threshold of 64; from s
    // = 0.5 on they are 48, 0 and 56.
    t.edgeThreshold = static_cast<float>(soft ? kEdgeThresholdBase + kEdgeThresholdSlope * s : kEdgeThresholdSharp);
    t.edgeRamp = kEdgeRampFraction * t.edgeThreshold;
    t.extraThreshold = soft ? kExtraThresholdSlope * (kSoftSharpness - s) : 0.0f;
    t.highThreshold = soft ? kHighThresholdBase + kHighThresholdExtra * t.extraThreshold : kHighThresholdBase;
    t.directionGain = static_cast<float>(kDirectionGainBase + s / kDirectionGainSlope);
    t.easingLimit = kEasingPerBoost * e;
    const float gain = std::trunc(kDetailGainPerBoost * d);
    // The upper limit is tested before the cast, so a large boost cannot overflow the int.
    t.detailGain = gain <= 0.0f ? 0 : (gain >= static_cast<float>(kMaximumDetailGain) ? kMaximumDetailGain
                                                                                      : static_cast<int>(gain));
    return t;
}

} // namespace lattixxl

namespace {

using namespace lattixxl;

// Samples per pixel the core handles.
constexpr int kMaximumSamples = 16;
// Rows of the source window: m - 3 .. m + 3.
constexpr int kWindowRows = 7;
constexpr int kWindowCentre = 3;
// A worker's share of a row is at least this many columns, so that the
// hand-over costs little against the work.
constexpr int kColumnsPerTask = 128;
// Coordinates beyond this are refused, so that no tap position overflows.
constexpr double kCoordinateLimit = 1073741824.0;  // 2^30

// The scratch arrays, per destination column.
enum ScratchArray {
    kMitchell0 = 0,  // four Mitchell weights
    kBSpline0 = 4,   // four cubic B-spline weights
    kBell0 = 8,      // three Bell weights (columns n - 1, n, n + 1)
    kFarWeight = 11, // the far Lanczos column's weight
    kFarOffset = 12, // and its byte offset in the window row
};

// What else a column needs; computed once per call.
struct ColumnExtra {
    int32_t cubicOffset;   // byte offset of column floor(x) - 1
    int32_t centreOffset;  // byte offset of column n = floor(x + 0.5)
    // Is -1 when x lies exactly on n, which does no harm because blend is 0 then.
    int32_t towards;       // +1 or -1: the column one step towards x
    int32_t blend;         // |x - n| x1024
    float dx;              // x - n
    int32_t lanczos[5];    // columns n - 2 .. n + 2
};

// The same for the current row.
struct RowWeights {
    int32_t mitchell[4];
    int32_t bspline[4];
    int32_t bell[3];
    int32_t lanczos[5];  // rows m - 2 .. m + 2
    int32_t farWeight;
    int farRow;          // window row of m - 3 or m + 3
    int cubicRow;        // window row of floor(y) - 1
    int towards;         // +1 or -1
    int32_t blend;       // |y - m| x1024
    float dy;            // y - m
};

struct FarTap {
    int offset;      // -3 or +3
    float distance;
};

// The far Lanczos tap on the side of the sample position.
FarTap FarTapOf(float f, float n)
{
    const float toNext = std::fabs(f - (n + 1.0f));
    const float toPrevious = std::fabs(f - (n - 1.0f));
    if (toNext > toPrevious)
        return {-3, 2.0f + toPrevious};
    return {3, 2.0f + toNext};
}

int32_t BlendWeight(float distance)
{
    return static_cast<int32_t>(std::floor(distance * static_cast<float>(kWeightOne) + 0.5f));
}

// The 5 x 5 neighbourhood resampled at (px, py) by a 3 x 3 Bell
// interpolation around the nearest cell, indices clamped to 0..4.
// (The points lie within 0.09 .. 3.91, see the edge step.)
float BellInterpolate(const int (&cells)[5][5], float px, float py)
{
    const int cx = FloorToInt(px + 0.5f);
    const int cy = FloorToInt(py + 0.5f);
    float wx[3];
    int column[3];
    for (int o = 0; o < 3; ++o) {
        wx[o] = BellValue(std::fabs(px - static_cast<float>(cx + o - 1)));
        column[o] = std::min(4, std::max(0, cx + o - 1));
    }
    float sum = 0.0f;
    for (int oy = -1; oy <= 1; ++oy) {
        const int* line = cells[std::min(4, std::max(0, cy + oy))];
        const float wy = BellValue(std::fabs(py - static_cast<float>(cy + oy)));
        float rowSum = 0.0f;
        for (int o = 0; o < 3; ++o)
            rowSum += wx[o] * static_cast<float>(line[column[o]]);
        sum += wy * rowSum;
    }
    return sum;
}

float ScaledSum(int64_t sum)
{
    // Goes through double so that the 64-bit sum is scaled before it is rounded to float
    // precision.
    return static_cast<float>(static_cast<double>(sum) * kProductScale);
}

// Bundles what is constant for the whole call. It keeps references and a bare scratch pointer, so
// tuning, layout and scratch must outlive it; its methods are const, and one object serves all
// tasks at once.
class XlRun {
public:
    XlRun(const Tuning& tuning, const SampleLayout& layout, bool skin, int bytesPerPixel, const int32_t* scratch,
          int width)
        : m_tuning(tuning), m_layout(layout), m_skin(skin), m_bpp(bytesPerPixel), m_scratch(scratch),
          m_width(width)
    {
    }

    void Pixel(int i, const ColumnExtra& column, const RowWeights& row, uint8_t* const* rows, uint8_t* out) const;

private:
    int32_t Scratch(int array, int i) const { return m_scratch[static_cast<size_t>(array) * m_width + i]; }
    int RefineSample(int i, const ColumnExtra& column, const RowWeights& row, uint8_t* const* rows, int s, int p,
                     float lowThreshold) const;

    const Tuning& m_tuning;
    const SampleLayout& m_layout;
    bool m_skin;
    int m_bpp;
    const int32_t* m_scratch;
    int m_width;
};

// Writes one output pixel. Samples outside the colour range, such as alpha, keep their Mitchell
// value.
void XlRun::Pixel(int i, const ColumnExtra& column, const RowWeights& row, uint8_t* const* rows,
                  uint8_t* out) const
{
    const int32_t* wc = m_scratch + i;
    const size_t stride = static_cast<size_t>(m_width);
    // Step 1: the Mitchell estimate of every sample.
    int mitchell[kMaximumSamples];
    const int samples = m_layout.samples;
    for (int s = 0; s < samples; ++s) {
        // 32 bits are enough: at the highest sharpness the absolute weights of an axis sum to
        // about 1.25, so the total stays near 255 x 1.5625 x 2^20 = 418 million.
        int32_t sum = 0;
        for (int r = 0; r < 4; ++r) {
            const uint8_t* taps = rows[row.cubicRow + r] + column.cubicOffset + s;
            int32_t across = 0;
            for (int c = 0; c < 4; ++c)
                across += wc[(kMitchell0 + c) * stride] * taps[c * m_bpp];
            sum += row.mitchell[r] * across;
        }
        // Integer division, truncating towards zero.
        const int p = sum / (1 << kProductBits);
        mitchell[s] = p < 1 ? 0 : (p > kSampleMaximum ? kSampleMaximum : p);
        out[s] = static_cast<uint8_t>(mitchell[s]);
    }
    // Step 3: the skin factor from the Mitchell colour.
    float k = 1.0f;
    // Needs all three colour estimates, so the loop above must have finished; the refinement then
    // starts from the same values.
    if (m_skin) {
        const int b0 = mitchell[m_layout.firstColor];
        const int b1 = mitchell[m_layout.firstColor + 1];
        const int b2 = mitchell[m_layout.firstColor + 2];
        k = m_layout.redFirst ? SkinFactor(b0, b1, b2) : SkinFactor(b2, b1, b0);
    }
    // Between 8 and 28: 8 to 24 from the skin factor and up to 4 from a soft sharpness setting.
    const float lowThreshold = kLowThresholdPerSkin * k + m_tuning.extraThreshold;
    // Step 4: the colour samples.
    const int colors = std::min(m_layout.colors, 8);
    for (int s = m_layout.firstColor; s < m_layout.firstColor + colors && s < samples; ++s)
        out[s] = static_cast<uint8_t>(RefineSample(i, column, row, rows, s, mitchell[s], lowThreshold));
}

// Returns the final value of one colour sample, starting from its Mitchell estimate p. Steps a to
// c measure range and gradient, d to i choose the estimate, and j boosts detail. The thresholds
// are joined by ramps so that neighbouring pixels do not switch visibly between methods.
int XlRun::RefineSample(int i, const ColumnExtra& column, const RowWeights& row, uint8_t* const* rows, int s,
                        int p, float lowThreshold) const
{
    const Tuning& t = m_tuning;
    // a. The 5 x 5 neighbourhood (rows m - 2 .. m + 2, columns n - 2 ..
    // n + 2) and the blended extremes of four 3 x 3 blocks.
    int cells[5][5];
    for (int r = 0; r < 5; ++r) {
        const uint8_t* line = rows[kWindowCentre - 2 + r] + column.centreOffset + s;
        for (int c = 0; c < 5; ++c)
            cells[r][c] = line[(c - 2) * m_bpp];
    }
    auto blockExtremes = [&cells](int top, int left, int& lo, int& hi) {
        lo = cells[top][left];
        hi = lo;
        for (int r = top; r < top + 3; ++r)
            for (int c = left; c < left + 3; ++c) {
                lo = std::min(lo, cells[r][c]);
                hi = std::max(hi, cells[r][c]);
            }
    };
    // The second block is moved one cell towards the sample position, so its first index is 0 or 2
    // and it stays within the 5 x 5 cells.
    const int movedLeft = 1 + column.towards;
    const int movedTop = 1 + row.towards;
    int lo00, hi00, lo10, hi10, lo01, hi01, lo11, hi11;
    blockExtremes(1, 1, lo00, hi00);
    blockExtremes(1, movedLeft, lo10, hi10);
    blockExtremes(movedTop, 1, lo01, hi01);
    blockExtremes(movedTop, movedLeft, lo11, hi11);
    const int64_t ax = column.blend, ay = row.blend;
    const int64_t bx = kWeightOne - ax, by = kWeightOne - ay;
    // Bilinear weights by the distance from the centre pixel, so the range moves smoothly. Halfway
    // between two pixels both blocks count equally, and the result is the same whichever of them
    // is taken as n. The four weights sum to 2^20, which keeps lo no greater than hi.
    const int lo = static_cast<int>((bx * by * lo00 + ax * by * lo10 + bx * ay * lo01 + ax * ay * lo11 + kProductHalf) >>
                                    kProductBits);
    const int hi = static_cast<int>((bx * by * hi00 + ax * by * hi10 + bx * ay * hi01 + ax * ay * hi11 + kProductHalf) >>
                                    kProductBits);
    // b. No contrast: the Mitchell estimate stays.
    if (static_cast<float>(hi - lo) <= lowThreshold)
        return p;

    // c. Gradients over the 3 x 3 cells around (n, m), Bell-weighted.
    const size_t stride = static_cast<size_t>(m_width);
    const int32_t* bellColumn = m_scratch + kBell0 * stride + i;
    // The g sums add absolute differences, the h sums signed ones. A clean edge gives the same
    // size in both, while in a thin line or texture the signed differences cancel and only g stays
    // large.
    int64_t gxSum = 0, gySum = 0, hxSum = 0, hySum = 0;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            const int64_t w = static_cast<int64_t>(row.bell[r - 1]) * bellColumn[(c - 1) * stride];
            const int across = cells[r][c + 1] - cells[r][c - 1];
            const int down = cells[r + 1][c] - cells[r - 1][c];
            gxSum += w * std::abs(across);
            gySum += w * std::abs(down);
            hxSum += w * across;
            hySum += w * down;
        }
    const float gx = ScaledSum(gxSum);
    const float gy = ScaledSum(gySum);
    const float g = std::sqrt(gx * gx + gy * gy);

    float estimate;
    if (g <= lowThreshold) {
        // d. A weak gradient: the Mitchell estimate goes to the detail boost.
        estimate = static_cast<float>(p);
    } else {
        // e. The Lanczos3 estimate over 6 x 6 taps.
        int64_t lanczos = 0;
        // Sums one window row over six columns: five from the column's own weights, the sixth from
        // the far tap in the scratch arrays.
        auto rowSum = [&](const uint8_t* line) {
            int64_t across = 0;
            for (int c = 0; c < 5; ++c)
                across += static_cast<int64_t>(column.lanczos[c]) * line[column.centreOffset + (c - 2) * m_bpp + s];
            across += static_cast<int64_t>(Scratch(kFarWeight, i)) * line[Scratch(kFarOffset, i) + s];
            return across;
        };
        for (int r = 0; r < 5; ++r)
            lanczos += row.lanczos[r] * rowSum(rows[kWindowCentre - 2 + r]);
        lanczos += row.farWeight * rowSum(rows[row.farRow]);
        float estimateG = ScaledSum(lanczos);

        // f. The edge direction and the estimate along it.
        float strength = 0.0f;  // H
        float directional = 0.0f;  // h
        float magnitude = 0.0f;  // F
        if (g > t.edgeThreshold) {
            const float hx = ScaledSum(hxSum);
            const float hy = ScaledSum(hySum);
            magnitude = std::sqrt(hx * hx + hy * hy);
            if (std::fabs(hx) + std::fabs(hy) > t.edgeThreshold && magnitude > t.edgeThreshold) {
                float ei = std::fabs(hx) / magnitude;
                float ej = std::fabs(hy) / magnitude;
                // Makes (ej, ei) run along the edge and (-ei, ej) across it. For hx = 30 and hy =
                // 40, ei = -0.6 and ej = 0.8, so the edge runs along (0.8, -0.6), at right angles
                // to the gradient. The sign of the across direction does not matter, as both sides
                // are weighted alike.
                if ((hx >= 0.0f && hy > 0.0f) || (hx < 0.0f && hy <= 0.0f))
                    ei = -ei;
                if (std::fabs(hy) < kTinyComponent) {
                    ei = hx > 0.0f ? 1.0f : -1.0f;
                    ej = 0.0f;
                } else if (std::fabs(hx) < kTinyComponent) {
                    ei = 0.0f;
                    ej = 1.0f;
                }
                // r(jj, kk): jj = 1..3 along the edge, kk = 0..2 across it.
                float samples[4][3];
                for (int jj = 1; jj <= 3; ++jj)
                    for (int kk = 0; kk <= 2; ++kk) {
                        const float along = static_cast<float>(jj - 2);
                        const float across = static_cast<float>(kk - 1);
                        // Cell 2 is the centre pixel and dx, dy lead from it to the sample
                        // position, so samples[2][1] lies exactly on that position.
                        const float px = 2.0f + column.dx + along * ej - across * ei;
                        const float py = 2.0f + row.dy + along * ei + across * ej;
                        samples[jj][kk] = BellInterpolate(cells, px, py);
                    }
                const float centre = samples[2][1];
                const float before = samples[1][1];
                const float after = samples[3][1];
                const float curvature = std::min(1.0f, std::fabs(2.0f * centre - before - after) / kCurvatureScale);
                strength = std::min(1.0f, magnitude / kEdgeStrengthScale + curvature);
                // Lets the strength grow from 0 at the threshold instead of jumping in. With a
                // threshold of 48 the ramp is 33.6 long, and a magnitude of 60 keeps 12 / 33.6 =
                // 0.36 of it.
                if (magnitude < t.edgeThreshold + t.edgeRamp)
                    strength *= (magnitude - t.edgeThreshold) / t.edgeRamp;
                const float w1 = curvature + kThird;
                const float w2 = (1.0f - w1) / 2.0f;
                // q is the weight of the line through the sample, and each parallel line gets (1 -
                // q) / 2. Above 1 the side lines count negatively, which sharpens across the edge:
                // q = 1.8 gives them -0.4 each. The weights sum to 1 for any q, so flat areas keep
                // their level.
                const float q = curvature + strength + t.directionGain;
                directional = (centre * w1 + (before + after) * w2) * q +
                              ((samples[2][0] + samples[2][2]) * w1 +
                               (samples[1][0] + samples[3][0] + samples[1][2] + samples[3][2]) * w2) *
                                  (1.0f - q) / 2.0f;
            }
        }
        // g. Below the high threshold the Lanczos estimate fades into the
        // Mitchell one.
        if (g < t.highThreshold) {
            // The fade is 0 at the low threshold, where step d would have used p, so the two
            // branches meet. With thresholds of 8 and 56, g = 20 gives 12 / 48 = 0.25 of the
            // Lanczos value.
            const float fade = std::min(1.0f, (g - lowThreshold) / (t.highThreshold - lowThreshold));
            estimateG = fade * estimateG + (1.0f - fade) * static_cast<float>(p);
        }
        // h. The directional estimate, by the share of the signed gradient.
        if (strength > 0.0f) {
            const float share = magnitude / g;
            // Squaring makes the directional part drop quickly where gradients cancel: a magnitude
            // of 60 against g = 120 leaves a quarter of the strength.
            strength = strength * (share * share);
            if (strength > 1.0f)
                estimateG = directional;
            else
                estimateG = (1.0f - strength) * estimateG + strength * directional;
        }
        // i. The range: a soft overshoot outside, the easing curve inside.
        const float low = static_cast<float>(lo);
        const float high = static_cast<float>(hi);
        if (estimateG > high || estimateG < low) {
            // keep is the pull back to the bound: 0.4 at g = 32, 0.8 at 64 and 1 from 256 on, so
            // strong edges ring less. With high = 200 and g = 32, an estimate of 220 becomes 80 +
            // 132 = 212. DetailBoost then draws in what is left.
            float keep = g < kOvershootGradient ? kOvershootLow * g / kOvershootGradient
                                                : kOvershootLow + kOvershootHigh * (g - kOvershootGradient) /
                                                                      kOvershootSpan;
            keep = std::min(1.0f, keep);
            const float bound = estimateG > high ? high : low;
            estimate = bound * keep + (1.0f - keep) * estimateG;
        } else {
            // The easing grows with the edge strength up to the limit set by the edge boost, and
            // steepens the transition between low and high without leaving that range.
            const float ease = std::min(t.easingLimit, std::max(0.0f, t.easingLimit * strength));
            estimate = low + (high - low) * EaseCurve((estimateG - low) / (high - low), ease);
        }
    }

    // j. The detail boost against the cubic B-spline.
    int32_t bspline = 0;
    const int32_t* wb = m_scratch + i;
    for (int r = 0; r < 4; ++r) {
        const uint8_t* taps = rows[row.cubicRow + r] + column.cubicOffset + s;
        int32_t across = 0;
        for (int c = 0; c < 4; ++c)
            across += wb[(kBSpline0 + c) * stride] * taps[c * m_bpp];
        bspline += row.bspline[r] * across;
    }
    return DetailBoost(estimate, bspline, t.detailGain, lo, hi);
}

// Releases the call's windows on every way out.
class WindowUser {
public:
    WindowUser(ImageAccessor& source, const void* key) : m_source(source), m_key(key) { m_source.AddCacheUser(); }
    ~WindowUser() { m_source.ReleaseScanLineCache(m_key); }
    WindowUser(const WindowUser&) = delete;
    WindowUser& operator=(const WindowUser&) = delete;

private:
    ImageAccessor& m_source;
    const void* m_key;
};

bool Finite(double v)
{
    // Also turns away NaN and infinities, since the position casts to integers would be undefined
    // for them.
    return std::isfinite(v) && std::fabs(v) < kCoordinateLimit;
}

} // namespace

LattixXlResult LattixXlCore(ImageAccessor& source, ImageAccessor& destination, const DoubleRect& sourceRect,
                            const IntRect& destinationRect, bool skinDetection, int32_t* scratch, float sharpness,
                            float edgeBoost, float detailBoost, std::atomic<uint64_t>* rowsDone,
                            bool (*abortTest)(void*), void* abortArgument, int rowThreads)
{
    const int dstW = destinationRect.width;
    const int dstH = destinationRect.height;
    // Empty rectangles count as done, with nothing written. The negated comparisons treat a NaN
    // size the same way.
    if (dstW <= 0 || dstH <= 0 || !(sourceRect.width >= 1e-12) || !(sourceRect.height >= 1e-12))
        return LattixXlResult::kDone;
    if (!Finite(sourceRect.x) || !Finite(sourceRect.y) || !Finite(sourceRect.width) || !Finite(sourceRect.height) ||
        !Finite(sourceRect.x + sourceRect.width) || !Finite(sourceRect.y + sourceRect.height))
        return LattixXlResult::kFailed;

    const PixelFormat& format = source.GetPixelFormat();
    const SampleLayout layout = GetSampleLayout(format);
    const int bpp = source.GetBytesPerPixel();
    // Pixel keeps its estimates in a fixed array of kMaximumSamples and steps through both images
    // with one pixel size, so other formats must be refused here.
    if (layout.bits != 8 || layout.samples < 1 || layout.samples > kMaximumSamples || destination.GetBytesPerPixel() != bpp ||
        GetSampleLayout(destination.GetPixelFormat()).samples != layout.samples)
        return LattixXlResult::kFailed;
    const int model = format.GetColorModel();
    const bool skin = skinDetection && layout.colors == 3 &&
                      (model == ColorModelRgb || model == ColorModelBgr || model == ColorModelArgb);
    const Tuning tuning = DeriveTuning(sourceRect, destinationRect, sharpness, edgeBoost, detailBoost);

    // Per destination column, once per call.
    std::unique_ptr<int32_t[]> ownScratch;
    const size_t width = static_cast<size_t>(dstW);
    if (!scratch) {
        ownScratch.reset(new (std::nothrow) int32_t[kLattixXlScratchArrays * width]);
        if (!ownScratch)
            return LattixXlResult::kFailed;
        scratch = ownScratch.get();
    }
    std::unique_ptr<ColumnExtra[]> columns(new (std::nothrow) ColumnExtra[width]);
    if (!columns)
        return LattixXlResult::kFailed;

    const float sx = static_cast<float>(sourceRect.width / dstW);
    const float sy = static_cast<float>(sourceRect.height / dstH);
    const float srcX = static_cast<float>(sourceRect.x);
    const float srcY = static_cast<float>(sourceRect.y);
    // Maps pixel centres onto pixel centres. Enlarging by 2 gives sx = 0.5, so columns 0 and 1 lie
    // at -0.25 and 0.25 of the source. Each position is computed from i, so no error adds up along
    // the row.
    auto columnPosition = [&](int i) { return static_cast<float>(i) * sx + (sx - 1.0f) * 0.5f + srcX; };

    // The window: floor(x0) - 3 .. ceil(xlast) + 3, widened to every tap
    // the columns use.
    int64_t left = static_cast<int64_t>(std::floor(columnPosition(0))) - 3;
    int64_t right = static_cast<int64_t>(std::ceil(columnPosition(dstW - 1))) + 3;
    for (int i = 0; i < dstW; ++i) {
        const float f = columnPosition(i);
        const int64_t base = static_cast<int64_t>(std::floor(f));
        const int64_t n = static_cast<int64_t>(std::floor(f + 0.5f));
        left = std::min({left, base - 1, n - 3});
        right = std::max({right, base + 2, n + 3});
    }
    const int64_t windowWidth = right - left + 1;
    // Keeps every byte offset within the 32-bit fields of the column data; the width itself is
    // computed in 64 bits.
    if (windowWidth * bpp > INT32_MAX / 2)
        return LattixXlResult::kFailed;
    const int windowX = static_cast<int>(left);
    auto offsetOf = [&](int64_t column) { return static_cast<int32_t>((column - left) * bpp); };

    for (int i = 0; i < dstW; ++i) {
        const float f = columnPosition(i);
        const float base = std::floor(f);
        // The cubic filters count from floor(f), the Bell, Lanczos and range steps from the
        // nearest pixel n. For f = 10.7 these are 10 and 11, which is why each column keeps two
        // offsets.
        const float g = f - base;
        int32_t w[4];
        MitchellWeights(g, tuning.sharpness, w);
        for (int k = 0; k < 4; ++k)
            scratch[(kMitchell0 + k) * width + i] = w[k];
        BSplineWeights(g, w);
        for (int k = 0; k < 4; ++k)
            scratch[(kBSpline0 + k) * width + i] = w[k];
        const float n = std::floor(f + 0.5f);
        for (int k = 0; k < 3; ++k)
            scratch[(kBell0 + k) * width + i] = RoundWeight(Bell(std::fabs(f - (n + static_cast<float>(k - 1)))));
        const FarTap far = FarTapOf(f, n);
        const int64_t centre = static_cast<int64_t>(n);
        scratch[kFarWeight * width + i] = LanczosWeight(far.distance);
        scratch[kFarOffset * width + i] = offsetOf(centre + far.offset);

        ColumnExtra& extra = columns[i];
        extra.cubicOffset = offsetOf(static_cast<int64_t>(base) - 1);
        extra.centreOffset = offsetOf(centre);
        extra.dx = f - n;
        extra.towards = f > n ? 1 : -1;
        extra.blend = BlendWeight(std::fabs(f - n));
        for (int k = 0; k < 5; ++k)
            extra.lanczos[k] = LanczosWeight(std::fabs(f - (n + static_cast<float>(k - 2))));
    }

    // The window key is private to this call.
    const int windowKey = 0;
    const void* key = &windowKey;
    WindowUser windowUser(source, key);
    const XlRun run(tuning, layout, skin, bpp, scratch, dstW);
    // Workers only for rows wide enough to share; the calling thread takes
    // a share of each row beside them.
    const int64_t tasks = (static_cast<int64_t>(dstW) + kColumnsPerTask - 1) / kColumnsPerTask;
    const int threads = rowThreads > 1 && tasks > 1 ? static_cast<int>(std::min<int64_t>(rowThreads, tasks)) : 1;
    RowParallel pool(threads - 1);

    const uint64_t done = rowsDone ? rowsDone->load() : 0;
    // The counter holds pixels of finished rows, so dividing by the width gives the rows to skip;
    // without a counter the run starts at the top.
    const int64_t firstRow = static_cast<int64_t>(destinationRect.y) + static_cast<int64_t>(done / width);
    const int64_t endRow = static_cast<int64_t>(destinationRect.y) + dstH;
    for (int64_t j = firstRow; j < endRow; ++j) {
        // Tested between rows, so an abort leaves only complete rows, all of them counted in
        // rowsDone.
        if (abortTest && abortTest(abortArgument))
            return LattixXlResult::kAborted;
        const float y = static_cast<float>(j - destinationRect.y) * sy + (sy - 1.0f) * 0.5f + srcY;
        RowWeights row;
        const float base = std::floor(y);
        const float g = y - base;
        MitchellWeights(g, tuning.sharpness, row.mitchell);
        BSplineWeights(g, row.bspline);
        const float m = std::floor(y + 0.5f);
        for (int k = 0; k < 3; ++k)
            row.bell[k] = RoundWeight(Bell(std::fabs(y - (m + static_cast<float>(k - 1)))));
        for (int k = 0; k < 5; ++k)
            row.lanczos[k] = LanczosWeight(std::fabs(y - (m + static_cast<float>(k - 2))));
        const FarTap far = FarTapOf(y, m);
        row.farWeight = LanczosWeight(far.distance);
        row.farRow = kWindowCentre + far.offset;
        // base - m is 0 or -1, so the first cubic row is 2 or 1 and the last is at most 5, inside
        // the seven rows.
        row.cubicRow = static_cast<int>(base - m) - 1 + kWindowCentre;
        row.dy = y - m;
        row.towards = y > m ? 1 : -1;
        row.blend = BlendWeight(std::fabs(y - m));

        const IntRect request(windowX, static_cast<int>(m) - kWindowCentre, static_cast<int>(windowWidth),
                              kWindowRows);
        uint8_t* const* rows = source.GetRows(request, key);
        if (!rows)
            return LattixXlResult::kFailed;
        auto* out = static_cast<uint8_t*>(destination.GetRowBuffer(destinationRect.x, static_cast<int>(j), dstW));
        if (!out)
            return LattixXlResult::kFailed;
        auto columnsOf = [&](int64_t task, int) {
            const int first = static_cast<int>(task * kColumnsPerTask);
            const int last = static_cast<int>(std::min<int64_t>(dstW, (task + 1) * kColumnsPerTask));
            for (int i = first; i < last; ++i)
                run.Pixel(i, columns[i], row, rows, out + static_cast<size_t>(i) * bpp);
        };
        if (pool.GetWorkerCount() > 0) {
            pool.Start(tasks, columnsOf);
            // The tasks read rows and write to out, so all of them must end before the buffer is
            // flushed and the next window is fetched.
            pool.Wait();
        } else {
            for (int64_t task = 0; task < tasks; ++task)
                columnsOf(task, 0);
        }
        if (!destination.FlushRowBuffer(key))
            return LattixXlResult::kFailed;
        if (rowsDone)
            rowsDone->fetch_add(width);
    }
    return LattixXlResult::kDone;
}
