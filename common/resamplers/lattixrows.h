// The inner loops of the Lattix engine's estimator: the four B-spline
// samples (maximum, minimum, edge and working band) and the Lanczos3
// sample of every output pixel of a row, then the blend and the contrast
// shaping (lattixengine.h).
//
// What it computes: exactly the engine's sums, sum over the taps of ((wy x
// wx) >> 14) x byte, with the 14-bit table weights; the integers are the
// same as a plain loop over the band's words gives (the tests compare the
// two).
//
// Layout: a worker copies the band rows under the taps of a tile of
// columns into tap planes of 16-bit values, the rows side by side: the two
// (or three) pairs of rows of a column lie next to each other for every
// plane and channel, so that one multiply-add of pairs of 16-bit values
// sums two tap rows of four values at once and the sums land in their
// channels without a horizontal step. Rows keep their place by their
// number (row mod 4 for the B-spline taps, mod 6 for the Lanczos taps), so
// that an output row whose taps move down by one row copies one new row.
//
// Precision: 16-bit samples (the bytes) and weights (the products of two
// 14-bit weights shifted by 14 stay within -32768..32767), 32-bit sums.
// On processors without the SSE2 vector unit the engine takes its plain
// loop instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/resamplers/lattixbands.h"
#include "common/resamplers/lattixtables.h"

namespace lattix {

#if defined(__SSE2__)
constexpr bool kVectorEstimator = true;
#else
constexpr bool kVectorEstimator = false;
#endif

// Output columns a worker takes at once: the tap planes of a tile stay in
// the processor's cache.
constexpr int kTileColumns = 1024;
// Band columns the taps of a tile reach beyond its sample columns: from 2
// left of the first to 3 right of the last.
constexpr int kTileMargin = kLanczosTaps;

// The weights of one output pixel as the tap planes want them: for each
// tap column and pair of row places, the two 16-bit weights packed into 32
// bits (the first in the low half).
struct PixelWeights {
    int32_t bspline[kCubicTaps * 2];
    int32_t lanczos[kLanczosTaps * 3];
};

// The weights of a pixel whose sample row (in the band) is `row`, from the
// row's vertical and the pixel's horizontal table rows.
void MakePixelWeights(const int32_t* bsplineY, const int32_t* bsplineX, const int32_t* lanczosY,
                      const int32_t* lanczosX, int row, PixelWeights& out);

// Contrast shaping of value v inside [lo, hi] with the sampled edge byte e:
// unchanged outside the range or when lo = hi; lo > hi is first replaced
// by their mean. Inside, r = (v - lo) / (hi - lo) is pushed along the ease
// curve by n = (64 e + 1638) (64 e + 32768) >> 14 sixteenths of 16384: the
// whole pushes ease r again, the rest blends r towards its eased value.
inline int ShapeContrast(int v, int lo, int hi, int e, const WeightTables& tables)
{
    if (lo > hi)
        lo = hi = (lo + hi) >> 1;
    if (v < lo || v > hi || lo == hi)
        return v;
    const int32_t m = hi - lo;
    // r = ((v - lo) << 14) / m, through the exact reciprocal.
    const int32_t r = static_cast<int32_t>((static_cast<uint64_t>(v - lo) << kWeightBits) * tables.reciprocal[m] >>
                                           kReciprocalBits);
    // Eased p times and once more, each in one look-up: after the first
    // ease the value only depends on r >> (14 - k).
    const int p = tables.contrastPushes[e];
    const int index = r >> (kWeightBits - tables.subPixelBits);
    const int32_t eased = p == 0 ? r : tables.EasePower(p, index);
    const int32_t further = tables.EasePower(p + 1, index);
    const int32_t n = tables.contrastRest[e];
    const int32_t pushed = (((further - eased) * n) >> kWeightBits) + eased;
    const int32_t out = lo + ((pushed * m) >> kWeightBits);
    return out < 0 ? 0 : (out > kByteMax ? kByteMax : out);
}

// The byte of a 14-bit weighted sum: rounded, clamped to 0..255.
inline int SampleByte(int32_t sum)
{
    const int32_t v = (sum + kWeightHalf) >> kWeightBits;
    return v < 0 ? 0 : (v > kByteMax ? kByteMax : v);
}

// The blend of the Lanczos and B-spline samples (weighted by the edge
// byte, 8 fraction bits) and the contrast shaping of one channel, from the
// five sums.
inline int FinishChannel(int32_t high, int32_t low, int32_t edge, int32_t spline, int32_t sharp,
                         const WeightTables& tables)
{
    constexpr int kBlendBits = 8;
    const int hi = SampleByte(high);
    const int lo = SampleByte(low);
    const int e = SampleByte(edge);
    const int sb = SampleByte(spline);
    const int sl = SampleByte(sharp);
    const int v = ((sl << kBlendBits) + (sb - sl) * e) >> kBlendBits;
    return ShapeContrast(v, lo, hi, e, tables);
}

// A worker's tap planes for one tile.
class EstimatorTaps {
public:
    // Room for tiles of up to `columns` band columns; false when memory
    // runs out.
    bool Allocate(int columns, int channels);
    size_t GetBytes() const { return m_bytes; }

    // A new tile from band column firstColumn, count columns; forgets the
    // rows held.
    void Begin(int firstColumn, int count);
    // Holds the B-spline rows row-1..row+2 and the Lanczos rows
    // row-2..row+3 of the planes (band rows), copying those not held yet.
    void Need(const Plane& maximum, const Plane& minimum, const Plane& edge, const Plane& working, int row);

    // count output pixels: the band column of each pixel's sample and its
    // weights (weights[i] for pixel i), into words.
    void EstimateRow(const int32_t* columns, const PixelWeights* const* weights, int count, const WeightTables& tables,
                     uint32_t* out) const;

private:
    template <int C>
    void EstimateRowOf(const int32_t* columns, const PixelWeights* const* weights, int count,
                       const WeightTables& tables, uint32_t* out) const;
    void PutBspline(const Plane& maximum, const Plane& minimum, const Plane& edge, const Plane& working, int row);
    void PutLanczos(const Plane& working, int row);

    int m_channels = 0;
    int m_capacity = 0;
    int m_firstColumn = 0;
    int m_count = 0;
    size_t m_bytes = 0;
    // B-spline: column x, pair q, value k = plane x 4 + channel, row of
    // the pair s at ((x x 2 + q) x 16 + k) x 2 + s. Lanczos: column x,
    // pair q of three, channel c of 4, s at ((x x 3 + q) x 4 + c) x 2 + s.
    // Channels beyond the image's stay 0.
    std::unique_ptr<int16_t[]> m_bspline;
    std::unique_ptr<int16_t[]> m_lanczos;
    int m_bsplineRow[kCubicTaps] = {};
    int m_lanczosRow[kLanczosTaps] = {};
};

} // namespace lattix
