// Sizes, positions and fixed-point tables of the Lattix engine
// (lattixengine.h).
//
// What it computes: the engine's sub-pixel resolution N = 2^k (the smallest
// power of two above 64 times the enlargement, at least 128, at most
// 16384), the size of its band of source rows, the start and the step of
// its output positions in 1/N source pixels, and the weight tables it
// samples with: cubic (4 taps), cubic B-spline (4 taps) and Lanczos3 (6
// taps) for each of the N sub-pixel fractions, an ease curve of N + 1
// entries (half a sine period from 0 to 16384) and the 5 x 5 falloff of
// the local minimum and maximum. Weights have 14 fraction bits (16384 =
// 1.0); the Lanczos rows are normalised to sum to 16384 up to truncation.
//
// Precision: the cubic weights are computed in single precision, the
// B-spline, Lanczos, ease and falloff values in double; every value is
// rounded half away from zero to an integer, as every rounding of the
// engine is (a midpoint goes away from zero: 2.5 to 3, -2.5 to -3).
//
// The gradient table of the engine's noise (4051 unit vectors) and the
// staircase templates (lattixtemplates.h) are the process's own: built
// once, on first use, and only read afterwards, so runs on different
// threads share them safely. Everything else here belongs to one run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lattix {

// Fixed point of weights and fractions: 14 bits.
constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;
constexpr int32_t kWeightHalf = kWeightOne / 2;
// Sub-pixel resolution: k is at most this.
constexpr int kMaxSubPixelBits = 14;
// The position step is kept with k - kStepShiftOffset extra bits.
constexpr int kStepShiftOffset = 4;
// Source rows and columns the band keeps beyond the source rectangle on
// each side, and the rows around an output row that must be in the band.
constexpr int kBandMargin = 32;
// The band holds about this many bytes of source words.
constexpr int kBandBudgetBytes = 262144;
constexpr int kBytesPerWord = 4;
// Band height limits and granularity.
constexpr int kBandMinRowsThreshold = 75;
constexpr int kBandMinRows = 80;
constexpr int kBandMaxRows = 240;
constexpr int kBandAlign = 8;

constexpr int kCubicTaps = 4;
constexpr int kLanczosTaps = 6;
// The falloff covers -2..2 in both directions.
constexpr int kFalloffRadius = 2;
constexpr int kFalloffSize = 2 * kFalloffRadius + 1;

constexpr int kGradientCount = 4051;
constexpr int kByteValues = 256;
constexpr int kReciprocalBits = 32;
// The strongest edge eases a value three more times.
constexpr int kMaxEasePushes = 3;

// Rounds half away from zero.
int64_t RoundHalfAway(double value);
float RoundHalfAwayF(float value);
// k of the run: s0 = trunc(64 dstW / srcW) when the width grows, else 64;
// when trunc(16 dstH / srcH) > s0 then s0 = trunc(64 dstH / srcH) (single
// precision); k = the number of significant bits of s0, at most 14. A
// resize by 2 gives k = 8 (N = 256), any reduction k = 7 (N = 128).
int SubPixelBits(float sourceWidth, float sourceHeight, int destinationWidth, int destinationHeight);

// Band width in pixels: trunc(source width) + 64, rounded up to a multiple
// of 8.
int BandWidth(float sourceWidth);
// Band height in rows: m = min(floor(source height) + 64, 262144 / (4 W));
// 80 when m <= 75, 240 when m > 240, else m rounded up to a multiple of 8.
int BandHeight(float sourceHeight, int bandWidth);

// One axis of the output positions, in 1/N source pixels: output pixel j
// lies at start + floor(G j / count) with G = round(N span). This is the
// position the engine's step (G 2^(k-4) / count) j >> (k - 4) gives when
// that step is exact, and stays exact where it is not: no error builds up
// along a row.
class PositionAxis {
public:
    // origin and span in source pixels, count output pixels (at least 1).
    PositionAxis(double origin, double span, int64_t count, int subPixelBits);
    // round((origin + (span / count - 1) / 2) N).
    int64_t GetStart() const { return m_start; }
    // round(N span).
    int64_t GetSpan() const { return m_span; }
    // Exact for any index of 0..count-1: the quotient and remainder of G /
    // count are multiplied apart, so nothing overflows 64 bits.
    int64_t Position(int64_t index) const
    {
        return m_start + m_span / m_count * index + m_span % m_count * index / m_count;
    }

private:
    int64_t m_start = 0;
    int64_t m_span = 0;
    int64_t m_count = 1;
};

// The weight tables of one run.
struct WeightTables {
    int subPixelBits = 0;  // k
    int fractions = 0;     // N
    int fractionMask = 0;  // N - 1
    // N rows of taps weights each.
    std::vector<int32_t> cubic;
    std::vector<int32_t> bspline;
    std::vector<int32_t> lanczos;
    // N + 1 entries from 0 to 16384.
    std::vector<int32_t> ease;
    // falloff[(j + 2) * 5 + (i + 2)] for offsets i (column) and j (row).
    int32_t falloff[kFalloffSize * kFalloffSize] = {};
    // The contrast step of each edge byte e: n = (64 e + 1638) (64 e +
    // 32768) >> 14 taken apart into whole pushes along the ease curve and
    // the rest (at most 16384).
    int32_t contrastPushes[kByteValues] = {};
    int32_t contrastRest[kByteValues] = {};
    // ceil(2^32 / m) for m = 1..255: (d << 14) / m for 0 <= d <= m is
    // (d << 14) x reciprocal[m] >> 32, exactly.
    uint64_t reciprocal[kByteValues] = {};
    // The ease curve applied p = 1..kMaxEasePushes + 1 times to the value
    // of entry i: easePowers[(p - 1) (N + 1) + i], so that eased p times,
    // v becomes EasePower(p, v >> (14 - k)) in one look-up.
    std::vector<int32_t> easePowers;

    // Builds the tables for k and the fixed-point sensitivity factor; false
    // when memory runs out.
    bool Build(int k, int32_t sensitivity);

    const int32_t* CubicRow(int fraction) const { return cubic.data() + fraction * kCubicTaps; }
    const int32_t* BsplineRow(int fraction) const { return bspline.data() + fraction * kCubicTaps; }
    const int32_t* LanczosRow(int fraction) const { return lanczos.data() + fraction * kLanczosTaps; }
    // ease[v >> (14 - k)] for a fraction v of 0..16384 in 1/16384.
    int32_t Ease(int64_t v) const { return ease[static_cast<size_t>(v >> (kWeightBits - subPixelBits))]; }
    int32_t EasePower(int power, int index) const
    {
        return easePowers[static_cast<size_t>(power - 1) * static_cast<size_t>(fractions + 1) + static_cast<size_t>(index)];
    }
};

// The single weights, for tests and the tables: the cubic weight of tap j
// (0..3) at sub-pixel fraction i / N, and so on.
int32_t CubicWeight(int tap, int fraction, int fractions);
int32_t BsplineWeight(int tap, int fraction, int fractions);
// Before the row is normalised.
int32_t LanczosRawWeight(int tap, int fraction, int fractions);
int32_t EaseValue(int i, int fractions);
int32_t FalloffValue(int i, int j, int32_t sensitivity);

// The gradient table of the noise: kGradientCount unit vectors with 14
// fraction bits, drawn from a generator with a fixed seed, so that every
// run (a preview and the save of the same settings) gets the same noise.
struct GradientVector {
    int32_t x;
    int32_t y;
};
const GradientVector* GetGradientTable();

} // namespace lattix
