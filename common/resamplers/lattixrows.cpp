/*
 * Keeps copies of the band rows under a tile's taps as interleaved 16-bit pairs and sums them with
 * packed weight pairs into finished output words. Allocate comes first, then Begin for a tile,
 * Need for the sample row of an output row, and last EstimateRow, which reads what Need has put in
 * place. MakePixelWeights has to be given the same sample row as Need, since both derive a tap's
 * place from the row number modulo the tap count. The held rows and their numbers are state of the
 * object, so an instance works on one tile at a time.
 */
#include "common/resamplers/lattixrows.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "common/resamplers/lattixengine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lattix {

namespace {

// Pairs of rows: two for the B-spline's four, three for the Lanczos six.
constexpr int kBsplinePairs = 2;
constexpr int kLanczosPairs = 3;
// The planes hold four channels whatever the image has.
constexpr int kLanes = 4;
// Marks a ring place as empty. It has to differ from any row number Need can ask for, or a stale
// row would pass as held.
constexpr int kNoRow = -1000000;
constexpr int kPlanes = 4;  // maximum, minimum, edge, working

// The % operator takes the sign of the dividend, so -5 % 4 is -1; adding n gives 3 and keeps the
// result a valid ring place.
inline int Modulo(int a, int n)
{
    const int m = a % n;
    return m < 0 ? m + n : m;
}

// Going through uint16_t keeps a negative first weight from spreading its sign bits over the
// second: Pair(-1, 2) gives 0x0002FFFF.
inline int32_t Pair(int32_t first, int32_t second)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(first))) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16));
}

} // namespace

void MakePixelWeights(const int32_t* bsplineY, const int32_t* bsplineX, const int32_t* lanczosY,
                      const int32_t* lanczosX, int row, PixelWeights& out)
{
    // Place s of the ring holds the tap row whose number is s modulo the
    // taps: tap a = (s - first tap row) mod taps.
    for (int b = 0; b < kCubicTaps; ++b) {
        for (int q = 0; q < kBsplinePairs; ++q) {
            // With row = 6 the four tap rows are 5..8. Place 0 holds row 8, and (0 - 5) mod 4 = 3
            // names it as the last tap.
            const int a0 = Modulo(2 * q - (row - 1), kCubicTaps);
            const int a1 = Modulo(2 * q + 1 - (row - 1), kCubicTaps);
            // The two weights are multiplied and shifted before any sample comes in. Shifting
            // after the multiplication by the sample instead would round differently and break the
            // match with the plain loop.
            out.bspline[b * kBsplinePairs + q] =
                Pair((bsplineY[a0] * bsplineX[b]) >> kWeightBits, (bsplineY[a1] * bsplineX[b]) >> kWeightBits);
        }
    }
    for (int b = 0; b < kLanczosTaps; ++b) {
        for (int q = 0; q < kLanczosPairs; ++q) {
            const int a0 = Modulo(2 * q - (row - 2), kLanczosTaps);
            const int a1 = Modulo(2 * q + 1 - (row - 2), kLanczosTaps);
            out.lanczos[b * kLanczosPairs + q] =
                Pair((lanczosY[a0] * lanczosX[b]) >> kWeightBits, (lanczosY[a1] * lanczosX[b]) >> kWeightBits);
        }
    }
}

// Takes 64 B-spline and 24 Lanczos values per band column. The trailing () zeroes them, which
// matters for images of fewer than four channels: the Put methods never write the unused lanes,
// yet the vector sums read them.
bool EstimatorTaps::Allocate(int columns, int channels)
{
    m_channels = channels;
    m_capacity = columns;
    const size_t bspline = static_cast<size_t>(columns) * kBsplinePairs * kPlanes * kLanes * 2;
    const size_t lanczos = static_cast<size_t>(columns) * kLanczosPairs * kLanes * 2;
    m_bspline.reset(new (std::nothrow) int16_t[bspline]());
    m_lanczos.reset(new (std::nothrow) int16_t[lanczos]());
    m_bytes = (bspline + lanczos) * sizeof(int16_t);
    return m_bspline && m_lanczos;
}

// Forgets only the row numbers; the old samples stay until Need overwrites them. A new first
// column makes the held rows useless, because the copies start at that column.
void EstimatorTaps::Begin(int firstColumn, int count)
{
    m_firstColumn = firstColumn;
    m_count = std::min(count, m_capacity);
    std::fill(std::begin(m_bsplineRow), std::end(m_bsplineRow), kNoRow);
    std::fill(std::begin(m_lanczosRow), std::end(m_lanczosRow), kNoRow);
}

void EstimatorTaps::PutBspline(const Plane& maximum, const Plane& minimum, const Plane& edge, const Plane& working,
                               int row)
{
    // Row 6 goes to place 2, the first half of pair 1, and row 7 to place 3, its second half. Row
    // 10 would later replace row 6.
    const int slot = Modulo(row, kCubicTaps);
    const int q = slot / 2;
    const int s = slot % 2;
    constexpr int kValues = kPlanes * kLanes;
    const uint32_t* rows[kPlanes] = {maximum.Row(row) + m_firstColumn, minimum.Row(row) + m_firstColumn,
                                     edge.Row(row) + m_firstColumn, working.Row(row) + m_firstColumn};
    for (int x = 0; x < m_count; ++x) {
        int16_t* column = m_bspline.get() + (static_cast<size_t>(x) * kBsplinePairs + q) * kValues * 2 + s;
        for (int p = 0; p < kPlanes; ++p) {
            const uint32_t word = rows[p][x];
            // The step of 2 leaves the other row of the pair untouched, so a single row can be
            // replaced without copying its neighbour again.
            for (int c = 0; c < m_channels; ++c)
                column[(p * kLanes + c) * 2] = static_cast<int16_t>(Channel(word, c));
        }
    }
    m_bsplineRow[slot] = row;
}

void EstimatorTaps::PutLanczos(const Plane& working, int row)
{
    const int slot = Modulo(row, kLanczosTaps);
    const int q = slot / 2;
    const int s = slot % 2;
    const uint32_t* in = working.Row(row) + m_firstColumn;
    for (int x = 0; x < m_count; ++x) {
        int16_t* column = m_lanczos.get() + (static_cast<size_t>(x) * kLanczosPairs + q) * kLanes * 2 + s;
        const uint32_t word = in[x];
        for (int c = 0; c < m_channels; ++c)
            column[c * 2] = static_cast<int16_t>(Channel(word, c));
    }
    m_lanczosRow[slot] = row;
}

// The rows asked for are consecutive and as many as the ring has places, so each has a place of
// its own and loading one never evicts another still needed. Rows row-2 to row+3 must exist in the
// planes.
void EstimatorTaps::Need(const Plane& maximum, const Plane& minimum, const Plane& edge, const Plane& working, int row)
{
    for (int r = row - 1; r <= row + 2; ++r)
        if (m_bsplineRow[Modulo(r, kCubicTaps)] != r)
            PutBspline(maximum, minimum, edge, working, r);
    for (int r = row - 2; r <= row + 3; ++r)
        if (m_lanczosRow[Modulo(r, kLanczosTaps)] != r)
            PutLanczos(working, r);
}

#if defined(__SSE2__)

// Each column needs two held columns to its left and three to its right, because the taps are read
// without a bounds check. The channel count C only limits the shaping at the end; the sums run
// over four lanes in any case.
template <int C>
void EstimatorTaps::EstimateRowOf(const int32_t* columns, const PixelWeights* const* weights, int count,
                                  const WeightTables& tables, uint32_t* out) const
{
    const __m128i* bspline = reinterpret_cast<const __m128i*>(m_bspline.get());
    const __m128i* lanczos = reinterpret_cast<const __m128i*>(m_lanczos.get());
    const __m128i half = _mm_set1_epi32(kWeightHalf);
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi16(kByteMax);
    alignas(16) int16_t bounds[8];   // high, then low, per channel
    alignas(16) int16_t values[8];   // blended value, then edge, per channel
    for (int i = 0; i < count; ++i) {
        const int o = columns[i] - m_firstColumn;
        const PixelWeights& w = *weights[i];
        // One vector per plane (maximum, minimum, edge, working), a lane
        // per channel. The pixel's taps lie in one run: columns o-1..o+2,
        // each its pairs of rows, each its planes.
        __m128i acc[kPlanes] = {zero, zero, zero, zero};
        const __m128i* taps = bspline + static_cast<size_t>(o - 1) * kBsplinePairs * kPlanes;
#pragma GCC unroll 8
        for (int t = 0; t < kCubicTaps * kBsplinePairs; ++t) {
            // Index t runs over tap column, then pair, the order in which MakePixelWeights filled
            // the weights and the Put methods laid out the samples. Changing one order means
            // changing the other two.
            const __m128i pair = _mm_set1_epi32(w.bspline[t]);
#pragma GCC unroll 4
            for (int p = 0; p < kPlanes; ++p)
                acc[p] = _mm_add_epi32(acc[p], _mm_madd_epi16(_mm_loadu_si128(taps + t * kPlanes + p), pair));
        }
        __m128i sl = zero;
        const __m128i* sharpTaps = lanczos + static_cast<size_t>(o - 2) * kLanczosPairs;
#pragma GCC unroll 18
        for (int t = 0; t < kLanczosTaps * kLanczosPairs; ++t)
            sl = _mm_add_epi32(sl, _mm_madd_epi16(_mm_loadu_si128(sharpTaps + t), _mm_set1_epi32(w.lanczos[t])));
        // The five samples' bytes: (sum + 8192) >> 14, clamped to 0..255
        // (packing saturates to 16 bits first, which keeps the clamp).
        auto bytes = [&](__m128i a, __m128i b) {
            const __m128i packed = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(a, half), kWeightBits),
                                                   _mm_srai_epi32(_mm_add_epi32(b, half), kWeightBits));
            return _mm_min_epi16(_mm_max_epi16(packed, zero), top);
        };
        const __m128i highLow = bytes(acc[0], acc[1]);
        const __m128i edgeSpline = bytes(acc[2], acc[3]);
        const __m128i sharp = bytes(sl, sl);
        // v = sl + floor((sb - sl) e / 256): the high half of (d << 7) x
        // (e << 1), both inside 16 bits.
        const __m128i spline = _mm_srli_si128(edgeSpline, 8);
        // For sharp = 100, spline = 60 and edge = 128, the factors are -5120 and 256; the high
        // half of their product is -20, so the value becomes 80. The high half rounds toward minus
        // infinity, as the shift in FinishChannel does.
        const __m128i blend = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(spline, sharp), 7),
                                              _mm_slli_epi16(edgeSpline, 1));
        const __m128i value = _mm_add_epi16(sharp, blend);
        _mm_store_si128(reinterpret_cast<__m128i*>(bounds), highLow);
        _mm_store_si128(reinterpret_cast<__m128i*>(values), _mm_unpacklo_epi64(value, edgeSpline));
        uint32_t word = 0;
        // Shaping goes channel by channel because it branches and looks up tables. Bytes of
        // channels from C on stay 0 in the word.
        for (int c = 0; c < C; ++c) {
            const int shaped = ShapeContrast(values[c], bounds[4 + c], bounds[c], values[4 + c], tables);
            word |= static_cast<uint32_t>(shaped) << (kChannelBits * c);
        }
        out[i] = word;
    }
}

void EstimatorTaps::EstimateRow(const int32_t* columns, const PixelWeights* const* weights, int count,
                                const WeightTables& tables, uint32_t* out) const
{
    switch (m_channels) {
    case 1: EstimateRowOf<1>(columns, weights, count, tables, out); break;
    case 2: EstimateRowOf<2>(columns, weights, count, tables, out); break;
    case 3: EstimateRowOf<3>(columns, weights, count, tables, out); break;
    default: EstimateRowOf<4>(columns, weights, count, tables, out); break;
    }
}

#else

// Leaves the output untouched. kVectorEstimator is false in this build, so a caller has to test it
// before relying on this method.
void EstimatorTaps::EstimateRow(const int32_t*, const PixelWeights* const*, int, const WeightTables&, uint32_t*) const
{
}

#endif

} // namespace lattix
