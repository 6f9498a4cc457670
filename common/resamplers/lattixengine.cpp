#include "common/resamplers/lattixengine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "common/resamplers/lattixrows.h"
#include "common/resamplers/rowparallel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The fixed-point arithmetic shifts negative values down and relies on the
// shift rounding toward minus infinity.
static_assert((-3 >> 1) == -2 && (int64_t{-3} >> 1) == -2, "right shifts must be arithmetic");

using namespace lattix;

namespace {

constexpr int64_t kTwoTo31 = int64_t{1} << 31;
constexpr int64_t kTwoTo32 = int64_t{1} << 32;
// The artificial detail: three levels, each level's sample times 64 summed
// over the channels and divided by 4.
constexpr int kDetailLevels = 3;
constexpr int kDetailSampleGain = 64;
constexpr int kDetailChannelShift = 2;
constexpr int kDetailNoiseGain = 2;
// A column's four B-spline weights of a level, twice, as 16-bit values.
constexpr int kPackedWeights = 2 * kCubicTaps;
// The first band row and column any step computes.
constexpr int kFirstComputedRow = 2;

// Source rectangles beyond this many pixels (position or size) are
// refused, so that positions in 1/16384 pixel and the band fit their
// integers.
constexpr double kMaxSourceExtent = double(1 << 30);
// Row threads beyond this many bring nothing.
constexpr int kMaxRowThreads = 64;
// Output rows of a task, tasks of each thread in a batch, and the most
// memory a batch's rows may take.
constexpr int64_t kRowsPerTask = 8;
constexpr int64_t kTasksPerThread = 2;
constexpr size_t kBatchBytes = size_t{4} << 20;
// Distinct column fractions up to which a row's pixel weights are tables.
constexpr int kMaxTablePhases = 64;
// Row tables a worker keeps; a table is for a row fraction and the row's
// place in the rings of 4 and 6 tap rows (which repeat every 12 rows).
constexpr int kCachedTables = 8;
constexpr int kRingPeriod = 12;

template <class F>
void ForChannelCount(int channels, F f)
{
    switch (channels) {
    case 1: f(std::integral_constant<int, 1>()); break;
    case 2: f(std::integral_constant<int, 2>()); break;
    case 3: f(std::integral_constant<int, 3>()); break;
    default: f(std::integral_constant<int, 4>()); break;
    }
}

bool Finite(float v)
{
    return std::isfinite(v) && std::fabs(static_cast<double>(v)) <= kMaxSourceExtent;
}

// trunc(a / b) in single precision, cut to 0..2^31 - 1.
int64_t NoiseScale(int destination, float source)
{
    const float q = static_cast<float>(destination) / source;
    if (!(q < static_cast<float>(kTwoTo31)))
        return kTwoTo31 - 1;
    return q > 0.0f ? static_cast<int64_t>(q) : 0;
}

// a x b in 64-bit wrapping arithmetic.
inline int64_t WrappingProduct(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// The sum over the channels of a level's B-spline sample bytes: from the
// words at `at` (the first tap), the row weights wy and column weights wx.
template <int C>
int32_t LevelSamplePlain(const uint32_t* at, size_t stride, const int32_t* wy, const int32_t* wx)
{
    int32_t sum[C] = {};
    for (int a = 0; a < kCubicTaps; ++a) {
        const uint32_t* row = at + a * stride;
        for (int b = 0; b < kCubicTaps; ++b) {
            const int32_t w = (wy[a] * wx[b]) >> kWeightBits;
            for (int c = 0; c < C; ++c)
                sum[c] += w * Channel(row[b], c);
        }
    }
    int32_t total = 0;
    for (int c = 0; c < C; ++c)
        total += SampleByte(sum[c]);
    return total;
}

#if defined(__SSE2__)
// The same sum, four channels at once, with the row weights wy01 (wy[0]
// four times, then wy[1] four times, as 16-bit values), wy23 (the same of
// wy[2], wy[3]) and the column weights wx (wx[0..3] twice). The weights
// lie in 0..2^14, so each product (wy wx) >> 14 is the high 16 bits of the
// 32-bit product shifted up by 2 joined with the top 2 bits of its low 16
// bits, and fits a signed 16-bit lane. Each channel's bytes of taps 0 and
// 1, then of taps 2 and 3, side by side for the pairwise multiply-add. The
// level's words hold 0 beyond the image's channels.
inline __m128i PackedProducts(__m128i a, __m128i b)
{
    return _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(a, b), 16 - kWeightBits),
                        _mm_srli_epi16(_mm_mullo_epi16(a, b), kWeightBits));
}

// A level's 4 x 4 taps unpacked for the multiply-add, kept while the
// pixels of a row sample the same taps.
struct LevelTaps {
    const uint32_t* at = nullptr;
    __m128i first[kCubicTaps];
    __m128i second[kCubicTaps];

    void Load(const uint32_t* taps, size_t stride)
    {
        const __m128i zero = _mm_setzero_si128();
        for (int a = 0; a < kCubicTaps; ++a) {
            const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps + a * stride));
            const __m128i next = _mm_srli_si128(words, 4);
            first[a] = _mm_unpacklo_epi8(_mm_unpacklo_epi8(words, next), zero);
            second[a] = _mm_unpacklo_epi8(_mm_unpackhi_epi8(words, next), zero);
        }
        at = taps;
    }
};

inline int32_t LevelSampleVector(const LevelTaps& taps, __m128i wy01, __m128i wy23, __m128i wx)
{
    const __m128i w01 = PackedProducts(wy01, wx);
    const __m128i w23 = PackedProducts(wy23, wx);
    // Lane pairs (32-bit lanes): row 0 taps 0-1, row 0 taps 2-3, row 1
    // taps 0-1, row 1 taps 2-3; the same of rows 2 and 3.
    __m128i acc = _mm_madd_epi16(taps.first[0], _mm_shuffle_epi32(w01, 0x00));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(taps.second[0], _mm_shuffle_epi32(w01, 0x55)));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(taps.first[1], _mm_shuffle_epi32(w01, 0xAA)));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(taps.second[1], _mm_shuffle_epi32(w01, 0xFF)));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(taps.first[2], _mm_shuffle_epi32(w23, 0x00)));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(taps.second[2], _mm_shuffle_epi32(w23, 0x55)));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(taps.first[3], _mm_shuffle_epi32(w23, 0xAA)));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(taps.second[3], _mm_shuffle_epi32(w23, 0xFF)));
    // B-spline weights are not negative: no byte needs clamping.
    __m128i bytes = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(kWeightHalf)), kWeightBits);
    bytes = _mm_add_epi32(bytes, _mm_shuffle_epi32(bytes, 0x4E));
    bytes = _mm_add_epi32(bytes, _mm_shuffle_epi32(bytes, 0xB1));
    return _mm_cvtsi128_si32(bytes);
}

// wy[a] four times, then wy[b] four times.
inline __m128i RowWeightPair(const int32_t* wy, int a, int b)
{
    const short x = static_cast<short>(wy[a]);
    const short y = static_cast<short>(wy[b]);
    return _mm_setr_epi16(x, x, x, x, y, y, y, y);
}
#endif

} // namespace

namespace lattix {

namespace {

// The table index of a hash: read as a signed 32-bit value, the remainder
// made non-negative.
inline int HashIndex(uint32_t h)
{
    const int32_t m = static_cast<int32_t>(h) % kGradientCount;
    return m < 0 ? m + kGradientCount : m;
}

// The noise from the gradients at the cell's four corners (x, y), (x + 1,
// y), (x, y + 1) and (x + 1, y + 1).
inline int64_t CornerNoise(const GradientVector& g00, const GradientVector& g10, const GradientVector& g01,
                           const GradientVector& g11, const NoiseAxis& x, const NoiseAxis& y)
{
    const int64_t fx = x.fraction;
    const int64_t fy = y.fraction;
    const int64_t ex = x.eased;
    const int64_t ey = y.eased;
    auto dot = [](const GradientVector& g, int64_t dx, int64_t dy) {
        return ((dy * g.y) >> kWeightBits) + ((dx * g.x) >> kWeightBits);
    };
    auto corner = [](int64_t a, int64_t b, int64_t d) { return (((a * b) >> kWeightBits) * d) >> kWeightBits; };
    return corner(fy - kWeightOne, fx - kWeightOne, dot(g00, fx, fy)) +
           corner(kWeightOne - fy, ex, dot(g10, fx - kWeightOne, fy)) +
           corner(kWeightOne - fx, ey, dot(g01, fx, fy - kWeightOne)) +
           corner(ex, ey, dot(g11, fx - kWeightOne, fy - kWeightOne));
}

// The noise along one row of one level, the terms of CornerNoise
// regrouped: consecutive pixels in the same lattice cell share its four
// gradients and their products with the row's fraction, and a pixel in the
// next cell shares two of them (the hash terms say which cell: the prime
// is odd, so the term of a lattice column is that column's alone).
class NoiseCells {
public:
    NoiseCells(const NoiseAxis& y, const GradientVector* table)
        : m_y(y), m_table(table), m_fy(y.fraction), m_ey(y.eased)
    {
    }

    int64_t Noise(const NoiseAxis& x)
    {
        if (!m_bValid || x.hash != m_hash || x.nextHash != m_nextHash) {
            if (m_bValid && x.hash == m_nextHash) {
                m_corner[k00] = m_corner[k10];
                m_corner[k01] = m_corner[k11];
            } else {
                m_corner[k00] = Corner(x.hash + m_y.hash, m_fy);
                m_corner[k01] = Corner(x.hash + m_y.nextHash, m_fy - kWeightOne);
            }
            m_corner[k10] = Corner(x.nextHash + m_y.hash, m_fy);
            m_corner[k11] = Corner(x.nextHash + m_y.nextHash, m_fy - kWeightOne);
            m_hash = x.hash;
            m_nextHash = x.nextHash;
            m_bValid = true;
        }
        const int64_t fx = x.fraction;
        const int64_t ex = x.eased;
        const int64_t d00 = m_corner[k00].dy + ((fx * m_corner[k00].gx) >> kWeightBits);
        const int64_t d10 = m_corner[k10].dy + (((fx - kWeightOne) * m_corner[k10].gx) >> kWeightBits);
        const int64_t d01 = m_corner[k01].dy + ((fx * m_corner[k01].gx) >> kWeightBits);
        const int64_t d11 = m_corner[k11].dy + (((fx - kWeightOne) * m_corner[k11].gx) >> kWeightBits);
        return (((((m_fy - kWeightOne) * (fx - kWeightOne)) >> kWeightBits) * d00) >> kWeightBits) +
               (((((kWeightOne - m_fy) * ex) >> kWeightBits) * d10) >> kWeightBits) +
               (((((kWeightOne - fx) * m_ey) >> kWeightBits) * d01) >> kWeightBits) +
               ((((ex * m_ey) >> kWeightBits) * d11) >> kWeightBits);
    }

private:
    // A corner's gradient x and its y times the row's distance to it.
    struct CornerTerms {
        int64_t gx = 0;
        int64_t dy = 0;
    };
    enum { k00, k10, k01, k11 };

    CornerTerms Corner(uint32_t hash, int64_t dy) const
    {
        const GradientVector& g = m_table[HashIndex(hash)];
        return {g.x, (dy * g.y) >> kWeightBits};
    }

    NoiseAxis m_y;
    const GradientVector* m_table;
    int64_t m_fy;
    int64_t m_ey;
    bool m_bValid = false;
    uint32_t m_hash = 0;
    uint32_t m_nextHash = 0;
    CornerTerms m_corner[4];
};

} // namespace

int GradientIndex(int64_t i, int64_t j)
{
    // 32-bit wrapping.
    return HashIndex(kNoisePrimeRow * static_cast<uint32_t>(j) + kNoisePrimeColumn * static_cast<uint32_t>(i));
}

NoiseAxis NoiseAxisOf(int64_t v, uint32_t prime, const WeightTables& tables)
{
    NoiseAxis axis;
    const int64_t i = v >> kWeightBits;
    axis.hash = prime * static_cast<uint32_t>(i);
    axis.nextHash = prime * static_cast<uint32_t>(i + 1);
    axis.fraction = static_cast<int32_t>(v & (kWeightOne - 1));
    axis.eased = tables.Ease(axis.fraction);
    return axis;
}

int64_t GradientNoise(const NoiseAxis& x, const NoiseAxis& y)
{
    const GradientVector* table = GetGradientTable();
    return CornerNoise(table[HashIndex(x.hash + y.hash)], table[HashIndex(x.nextHash + y.hash)],
                       table[HashIndex(x.hash + y.nextHash)], table[HashIndex(x.nextHash + y.nextHash)], x, y);
}

int64_t GradientNoise(int64_t x, int64_t y, const WeightTables& tables)
{
    return GradientNoise(NoiseAxisOf(x, kNoisePrimeColumn, tables), NoiseAxisOf(y, kNoisePrimeRow, tables));
}

} // namespace lattix

LattixParams::~LattixParams() = default;

struct LattixEngine::Batch {
    int64_t first = 0;
    int64_t end = 0;
    std::unique_ptr<uint32_t[]> out;
};

// The vertical half of the detail step for one output row.
struct LattixEngine::DetailRowData {
    int tap[kDetailLevels];
    int fraction[kDetailLevels];
    NoiseAxis noiseY[kDetailLevels];
};

// A worker's tap planes, pixel weights and recent row tables.
struct LattixEngine::WorkerScratch {
    struct Table {
        int key = -1;
        std::unique_ptr<PixelWeights[]> weights;
    };
    EstimatorTaps taps;
    std::unique_ptr<PixelWeights[]> weights;
    std::unique_ptr<const PixelWeights*[]> pointers;
    Table tables[kCachedTables];
    int nextTable = 0;
};

LattixEngine::LattixEngine(LattixParams& params) : m_params(params) {}

LattixEngine::~LattixEngine() = default;

bool LattixEngine::Charge(size_t bytes)
{
    if (m_params.memoryLimit > 0 && bytes > m_params.memoryLimit - std::min(m_bytesTaken, m_params.memoryLimit))
        return false;
    m_bytesTaken += bytes;
    return true;
}

template <class T>
bool LattixEngine::AllocateArray(std::unique_ptr<T[]>& array, size_t count)
{
    if (count > SIZE_MAX / sizeof(T) || !Charge(count * sizeof(T)))
        return false;
    array.reset(new (std::nothrow) T[count]());
    return array != nullptr;
}

bool LattixEngine::AllocatePlane(Plane& plane, int width, int height)
{
    std::unique_ptr<uint32_t[]> words;
    if (!AllocateArray(words, static_cast<size_t>(width) * static_cast<size_t>(height)))
        return false;
    try {
        m_storage.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    plane.words = words.get();
    plane.width = width;
    plane.height = height;
    m_storage.back() = std::move(words);
    return true;
}

bool LattixEngine::SetUp(LattixResult& result)
{
    const FloatRect& source = m_params.sourceRect;
    const IntRect& destination = m_params.destinationRect;
    result = LattixResult::kInvalid;
    m_channels = m_params.channelCount;
    if (m_channels < 1 || m_channels > kMaxChannels)
        return false;
    if (!Finite(source.x) || !Finite(source.y) || !Finite(source.width) || !Finite(source.height) ||
        !(source.width > 0.0f) || !(source.height > 0.0f) ||
        std::fabs(static_cast<double>(source.x)) + source.width > kMaxSourceExtent ||
        std::fabs(static_cast<double>(source.y)) + source.height > kMaxSourceExtent)
        return false;
    result = LattixResult::kFinished;
    m_params.rowsDone = std::max(0, m_params.rowsDone);
    if (destination.width <= 0 || destination.height <= 0 || m_params.rowsDone >= destination.height)
        return false;

    // Sizes and modes.
    const int k = SubPixelBits(source.width, source.height, destination.width, destination.height);
    m_bEstimator = !(source.width > static_cast<float>(destination.width));
    m_bAntiAliasing = m_params.antiAliasing;
    // The cubic sampler reads no edges: they are computed only for the
    // anti-aliasing then.
    m_bEdges = m_bEstimator || m_bAntiAliasing;
    m_detail = std::max(0, m_params.artificialDetail);
    m_bandWidth = BandWidth(source.width);
    m_bandHeight = BandHeight(source.height, m_bandWidth);
    m_x0 = static_cast<int>(std::floor(source.x)) - kBandMargin;
    m_y0 = static_cast<int>(std::floor(source.y)) - kBandMargin;
    m_windowHeight = static_cast<int>(std::floor(2.0f * kBandMargin + source.height));

    // Fixed-point parameters, rounded half away from zero in single
    // precision.
    const float one = static_cast<float>(kWeightOne);
    const int32_t gradient = static_cast<int32_t>(RoundHalfAwayF(m_params.gradientWeight * one));
    const int32_t curvature = static_cast<int32_t>(RoundHalfAwayF(m_params.curvatureWeight * one));
    m_sensitivity = static_cast<int32_t>(RoundHalfAwayF(m_params.sensitivityFactor * one));
    m_edgeWeights = MakeEdgeWeights(gradient, curvature);

    result = LattixResult::kOutOfMemory;
    if (!m_tables.Build(k, m_sensitivity))
        return false;

    // The planes, zeroed: the rows and columns no step computes read 0.
    const int w = m_bandWidth;
    const int h = m_bandHeight;
    if (!AllocatePlane(m_source, w, h))
        return false;
    if (m_bAntiAliasing && !AllocatePlane(m_antiAliased, w, h))
        return false;
    if (m_bEdges && !AllocatePlane(m_edge, w, h))
        return false;
    if (m_bEstimator && (!AllocatePlane(m_minimum, w, h) || !AllocatePlane(m_maximum, w, h)))
        return false;
    if (m_detail > 0) {
        for (int l = 0; l < kDetailLevels; ++l)
            if (!AllocatePlane(m_levels[l], w >> (l + 1), h >> (l + 1)))
                return false;
    }

    // Output positions and the columns' taps.
    const PositionAxis columns(source.x, source.width, destination.width, k);
    const PositionAxis rows(source.y, source.height, destination.height, k);
    m_startX = columns.GetStart();
    m_spanX = columns.GetSpan();
    m_startY = rows.GetStart();
    m_spanY = rows.GetSpan();
    const size_t count = static_cast<size_t>(destination.width);
    if (!AllocateArray(m_columnX, count) || !AllocateArray(m_columnTap, count) ||
        !AllocateArray(m_columnFraction, count))
        return false;
    for (size_t j = 0; j < count; ++j) {
        const int64_t x = columns.Position(static_cast<int64_t>(j));
        m_columnX[j] = x;
        m_columnTap[j] = static_cast<int32_t>((x >> k) - m_x0);
        m_columnFraction[j] = static_cast<int32_t>(x & m_tables.fractionMask);
    }
    // The distinct fractions of the columns: an exact ratio has a few.
    m_bVector = kVectorEstimator && !m_params.referenceSampling;
    if (m_bVector && m_bEstimator) {
        if (!AllocateArray(m_columnPhase, count))
            return false;
        std::vector<int32_t> phaseOf;
        try {
            phaseOf.assign(static_cast<size_t>(m_tables.fractions), -1);
            for (size_t j = 0; j < count && m_phaseFractions.size() <= static_cast<size_t>(kMaxTablePhases); ++j) {
                int32_t& phase = phaseOf[static_cast<size_t>(m_columnFraction[j])];
                if (phase < 0) {
                    phase = static_cast<int32_t>(m_phaseFractions.size());
                    m_phaseFractions.push_back(m_columnFraction[j]);
                }
                m_columnPhase[j] = phase;
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_bPhaseTables = m_phaseFractions.size() <= static_cast<size_t>(kMaxTablePhases);
    }
    m_noiseScaleX = NoiseScale(destination.width, source.width);
    m_noiseScaleY = NoiseScale(destination.height, source.height);
    if (m_detail > 0) {
        for (int l = 0; l < kDetailLevels; ++l) {
            if (!AllocateArray(m_levelTap[l], count) || !AllocateArray(m_levelFraction[l], count) ||
                !AllocateArray(m_noiseX[l], count))
                return false;
        }
        // The band is a multiple of 8 wide, so level l's column wl x rx / W
        // is exactly rx >> (l + 1): computed that way it cannot overflow.
        const int64_t origin = static_cast<int64_t>(m_x0) * m_tables.fractions;
        const int64_t toNoise = int64_t{1} << (kWeightBits - k);
        for (size_t j = 0; j < count; ++j) {
            const int64_t rx = m_columnX[j] - origin;
            const int64_t noise = WrappingProduct(WrappingProduct(m_noiseScaleX, m_columnX[j]), toNoise);
            for (int l = 0; l < kDetailLevels; ++l) {
                const int64_t gx = rx >> (l + 1);
                m_levelTap[l][j] = static_cast<int32_t>((gx >> k) - 1);
                m_levelFraction[l][j] = static_cast<int32_t>(gx & m_tables.fractionMask);
                m_noiseX[l][j] = NoiseAxisOf(noise >> l, kNoisePrimeColumn, m_tables);
            }
        }
        // The row by row form packs the weights in 16 bits: it needs them
        // in 0..2^14 (the B-spline's are).
        m_bDetailRows = !m_params.referenceSampling &&
                        std::all_of(m_tables.bspline.begin(), m_tables.bspline.end(),
                                    [](int32_t w) { return w >= 0 && w <= kWeightOne; });
        if (m_bDetailRows) {
            for (int l = 0; l < kDetailLevels; ++l) {
                if (!AllocateArray(m_levelWeightsX[l], count * kPackedWeights))
                    return false;
                for (size_t j = 0; j < count; ++j) {
                    const int32_t* wx = m_tables.BsplineRow(m_levelFraction[l][j]);
                    uint16_t* packed = m_levelWeightsX[l].get() + j * kPackedWeights;
                    for (int b = 0; b < kPackedWeights; ++b)
                        packed[b] = static_cast<uint16_t>(wx[b % kCubicTaps]);
                }
            }
        }
    }
    return true;
}

int64_t LattixEngine::RowPosition(int64_t row) const
{
    const int64_t count = m_params.destinationRect.height;
    return m_startY + m_spanY / count * row + m_spanY % count * row / count;
}

bool LattixEngine::NeedsMove(int64_t top) const
{
    return m_bBandEmpty || top + kBandMargin >= m_bandFirstRow + m_bandHeight;
}

template <class F>
bool LattixEngine::ForRows(RowParallel& pool, int begin, int end, F step)
{
    // One row per thread at a time, so that the abort poll between them
    // comes soon even on the widest rows.
    const int chunk = pool.GetSlotCount();
    for (int first = begin; first < end; first += chunk) {
        const int last = std::min(end, first + chunk);
        pool.Start(last - first, [&step, first](int64_t i, int) { step(first + static_cast<int>(i)); });
        pool.Wait();
        if (m_params.IsAborted()) {
            m_bStop = true;
            return false;
        }
    }
    return true;
}

bool LattixEngine::PrepareBand(int64_t top, RowParallel& pool)
{
    const int w = m_bandWidth;
    const int h = m_bandHeight;
    const int64_t first = top - kBandMargin;
    int kept = 0;
    if (!m_bBandEmpty) {
        const int64_t d = first - m_bandFirstRow;
        kept = d >= h ? 0 : static_cast<int>(h - d);
        if (kept > 0) {
            const size_t bytes = static_cast<size_t>(kept) * static_cast<size_t>(w) * sizeof(uint32_t);
            for (const Plane* plane : {&m_source, &m_antiAliased, &m_edge, &m_minimum, &m_maximum}) {
                if (plane->words)
                    std::memmove(plane->Row(0), plane->Row(static_cast<int>(d)), bytes);
            }
        }
    }
    m_bandFirstRow = first;
    m_bBandEmpty = false;
    ++m_bandMoves;
    for (int j = kept; j < h; ++j) {
        if (!m_params.ReadSourceRows(static_cast<int>(first + j - m_y0), m_source.Row(j))) {
            m_bStop = true;
            return false;
        }
        ++m_rowsRead;
    }

    // The rows to compute: from two above the first new row (the last two
    // kept rows could not be computed before), never the outermost two.
    const int r0 = std::max(kFirstComputedRow, kept - 2);
    const int r1 = std::max(kFirstComputedRow, h - 2);
    const int channels = m_channels;
    if (m_bEdges &&
        !ForRows(pool, r0, r1, [this, channels](int y) { EdgeRow(m_source, m_edge, y, channels, m_edgeWeights); }))
        return false;
    if (m_bAntiAliasing &&
        !ForRows(pool, r0, r1, [this, channels](int y) { AntiAliasRow(m_source, m_edge, m_antiAliased, y, channels); }))
        return false;
    if (m_bEstimator) {
        const int r2 = (r1 - 3 < 1) ? kFirstComputedRow : r1 - 2;
        const Plane& working = Working();
        if (!ForRows(pool, std::max(kFirstComputedRow, r0 - 2), r2, [this, &working, channels](int y) {
                MinMaxRow(working, m_minimum, m_maximum, y, channels, m_tables.falloff);
            }))
            return false;
    }
    if (m_detail > 0)
        return BuildDetailLevels(pool);
    return true;
}

bool LattixEngine::BuildDetailLevels(RowParallel& pool)
{
    const int channels = m_channels;
    const Plane* finer = &Working();
    for (int l = 0; l < kDetailLevels; ++l) {
        const Plane& coarse = m_levels[l];
        if (!ForRows(pool, 0, coarse.height,
                     [finer, &coarse, channels](int y) { BoxReduceRow(*finer, coarse, y, channels); }))
            return false;
        finer = &coarse;
    }
    // Coarsest first: each level's detail needs the averages of the level
    // below it, which are replaced after it.
    for (int l = kDetailLevels - 1; l >= 0; --l) {
        const Plane& fine = l == 0 ? Working() : m_levels[l - 1];
        const Plane& coarse = m_levels[l];
        if (!ForRows(pool, 0, coarse.height, [&fine, &coarse, channels](int y) { DetailRow(fine, coarse, y, channels); }))
            return false;
    }
    return true;
}

template <int C>
uint32_t LattixEngine::Estimate(int column, int fx, int bandRow, int fy) const
{
    const size_t stride = static_cast<size_t>(m_bandWidth);
    int32_t weights[kCubicTaps * kCubicTaps];
    {
        const int32_t* wx = m_tables.BsplineRow(fx);
        const int32_t* wy = m_tables.BsplineRow(fy);
        for (int a = 0; a < kCubicTaps; ++a)
            for (int b = 0; b < kCubicTaps; ++b)
                weights[a * kCubicTaps + b] = (wy[a] * wx[b]) >> kWeightBits;
    }
    int32_t hi[C] = {};
    int32_t lo[C] = {};
    int32_t ed[C] = {};
    int32_t sb[C] = {};
    const Plane& working = Working();
    size_t at = static_cast<size_t>(bandRow - 1) * stride + static_cast<size_t>(column - 1);
    for (int a = 0; a < kCubicTaps; ++a, at += stride) {
        const uint32_t* maximum = m_maximum.words + at;
        const uint32_t* minimum = m_minimum.words + at;
        const uint32_t* edge = m_edge.words + at;
        const uint32_t* band = working.words + at;
        for (int b = 0; b < kCubicTaps; ++b) {
            const int32_t w = weights[a * kCubicTaps + b];
            const uint32_t mx = maximum[b], mn = minimum[b], e = edge[b], s = band[b];
            for (int c = 0; c < C; ++c) {
                hi[c] += w * Channel(mx, c);
                lo[c] += w * Channel(mn, c);
                ed[c] += w * Channel(e, c);
                sb[c] += w * Channel(s, c);
            }
        }
    }
    int32_t lanczos[kLanczosTaps * kLanczosTaps];
    {
        const int32_t* wx = m_tables.LanczosRow(fx);
        const int32_t* wy = m_tables.LanczosRow(fy);
        for (int a = 0; a < kLanczosTaps; ++a)
            for (int b = 0; b < kLanczosTaps; ++b)
                lanczos[a * kLanczosTaps + b] = (wy[a] * wx[b]) >> kWeightBits;
    }
    int32_t sl[C] = {};
    at = static_cast<size_t>(bandRow - 2) * stride + static_cast<size_t>(column - 2);
    for (int a = 0; a < kLanczosTaps; ++a, at += stride) {
        const uint32_t* band = working.words + at;
        for (int b = 0; b < kLanczosTaps; ++b) {
            const int32_t w = lanczos[a * kLanczosTaps + b];
            const uint32_t s = band[b];
            for (int c = 0; c < C; ++c)
                sl[c] += w * Channel(s, c);
        }
    }
    uint32_t word = 0;
    for (int c = 0; c < C; ++c)
        word |= static_cast<uint32_t>(FinishChannel(hi[c], lo[c], ed[c], sb[c], sl[c], m_tables)) << (kChannelBits * c);
    return word;
}

template <int C>
uint32_t LattixEngine::Cubic(int column, int fx, int bandRow, int fy) const
{
    const size_t stride = static_cast<size_t>(m_bandWidth);
    const int32_t* wx = m_tables.CubicRow(fx);
    const int32_t* wy = m_tables.CubicRow(fy);
    int32_t sum[C] = {};
    const Plane& working = Working();
    size_t at = static_cast<size_t>(bandRow - 1) * stride + static_cast<size_t>(column - 1);
    for (int a = 0; a < kCubicTaps; ++a, at += stride) {
        const uint32_t* band = working.words + at;
        for (int b = 0; b < kCubicTaps; ++b) {
            const int32_t w = (wy[a] * wx[b]) >> kWeightBits;
            const uint32_t s = band[b];
            for (int c = 0; c < C; ++c)
                sum[c] += w * Channel(s, c);
        }
    }
    uint32_t word = 0;
    for (int c = 0; c < C; ++c)
        word |= static_cast<uint32_t>(SampleByte(sum[c])) << (kChannelBits * c);
    return word;
}

template <int C>
uint32_t LattixEngine::AddDetail(uint32_t word, size_t column, const DetailRowData& row) const
{
    int64_t acc = 0;
    for (int l = 0; l < kDetailLevels; ++l) {
        const Plane& level = m_levels[l];
        const uint32_t* at = level.Row(row.tap[l]) + m_levelTap[l][column];
        const size_t stride = static_cast<size_t>(level.width);
        const int32_t* wy = m_tables.BsplineRow(row.fraction[l]);
        const int32_t* wx = m_tables.BsplineRow(m_levelFraction[l][column]);
        const int32_t bytes = LevelSamplePlain<C>(at, stride, wy, wx);
        const int64_t amount = (int64_t{kDetailSampleGain} * bytes) >> kDetailChannelShift;
        const int64_t noise = GradientNoise(m_noiseX[l][column], row.noiseY[l]);
        acc += (noise * amount * kDetailNoiseGain) >> kWeightBits;
    }
    return WithDetail<C>(word, acc);
}

template <int C>
uint32_t LattixEngine::WithDetail(uint32_t word, int64_t acc) const
{
    // 64-bit throughout. For the filter's strengths (at most 40) the final
    // sum stays far inside 32 bits, so it equals the 32-bit sum; a larger
    // strength saturates at 0 or 255 instead of wrapping.
    const int64_t strength = m_detail;
    for (int c = 0; c < C; ++c) {
        if ((m_params.noiseChannels & (1u << c)) == 0)
            continue;
        const int64_t v = ((static_cast<int64_t>(Channel(word, c)) << kWeightBits) + strength * acc) >> kWeightBits;
        word = WithChannel(word, c, static_cast<int>(std::clamp<int64_t>(v, 0, kByteMax)));
    }
    return word;
}

template <int C>
void LattixEngine::AddDetailRow(uint32_t* words, int j0, int count, const DetailRowData& row) const
{
    const GradientVector* table = GetGradientTable();
    const uint32_t* rowAt[kDetailLevels];
    size_t stride[kDetailLevels];
    const int32_t* wy[kDetailLevels];
    NoiseCells cells[kDetailLevels] = {{row.noiseY[0], table}, {row.noiseY[1], table}, {row.noiseY[2], table}};
#if defined(__SSE2__)
    __m128i wy01[kDetailLevels];
    __m128i wy23[kDetailLevels];
    LevelTaps taps[kDetailLevels];
#endif
    for (int l = 0; l < kDetailLevels; ++l) {
        const Plane& level = m_levels[l];
        rowAt[l] = level.Row(row.tap[l]);
        stride[l] = static_cast<size_t>(level.width);
        wy[l] = m_tables.BsplineRow(row.fraction[l]);
#if defined(__SSE2__)
        wy01[l] = RowWeightPair(wy[l], 0, 1);
        wy23[l] = RowWeightPair(wy[l], 2, 3);
#endif
    }
    for (int i = 0; i < count; ++i) {
        const size_t j = static_cast<size_t>(j0 + i);
        int64_t acc = 0;
        for (int l = 0; l < kDetailLevels; ++l) {
            const uint32_t* at = rowAt[l] + m_levelTap[l][j];
#if defined(__SSE2__)
            const __m128i wx =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_levelWeightsX[l].get() + j * kPackedWeights));
            if (at != taps[l].at)
                taps[l].Load(at, stride[l]);
            const int32_t bytes = LevelSampleVector(taps[l], wy01[l], wy23[l], wx);
#else
            const int32_t bytes = LevelSamplePlain<C>(at, stride[l], wy[l], m_tables.BsplineRow(m_levelFraction[l][j]));
#endif
            const int64_t amount = (int64_t{kDetailSampleGain} * bytes) >> kDetailChannelShift;
            const int64_t noise = cells[l].Noise(m_noiseX[l][j]);
            acc += (noise * amount * kDetailNoiseGain) >> kWeightBits;
        }
        words[i] = WithDetail<C>(words[i], acc);
    }
}

LattixEngine::DetailRowData LattixEngine::RowDetail(int64_t y) const
{
    DetailRowData detail{};
    const int k = m_tables.subPixelBits;
    const int64_t ry = y - m_bandFirstRow * m_tables.fractions;
    const int64_t noise = WrappingProduct(WrappingProduct(m_noiseScaleY, y), int64_t{1} << (kWeightBits - k));
    for (int l = 0; l < kDetailLevels; ++l) {
        // As for the columns: hl x ry / Hb is exactly ry >> (l + 1).
        const int64_t gy = ry >> (l + 1);
        detail.tap[l] = static_cast<int>((gy >> k) - 1);
        detail.fraction[l] = static_cast<int>(gy & m_tables.fractionMask);
        detail.noiseY[l] = NoiseAxisOf(noise >> l, kNoisePrimeRow, m_tables);
    }
    return detail;
}

const PixelWeights* LattixEngine::RowWeights(WorkerScratch& scratch, int fy, int bandRow) const
{
    // Exact ratios come back to a few row fractions and ring places again
    // and again: a worker keeps the tables of the recent ones.
    const int key = fy * kRingPeriod + bandRow % kRingPeriod;
    for (const WorkerScratch::Table& table : scratch.tables)
        if (table.key == key)
            return table.weights.get();
    WorkerScratch::Table& table = scratch.tables[static_cast<size_t>(scratch.nextTable)];
    scratch.nextTable = (scratch.nextTable + 1) % kCachedTables;
    for (size_t p = 0; p < m_phaseFractions.size(); ++p)
        MakePixelWeights(m_tables.BsplineRow(fy), m_tables.BsplineRow(m_phaseFractions[p]), m_tables.LanczosRow(fy),
                         m_tables.LanczosRow(m_phaseFractions[p]), bandRow, table.weights[p]);
    table.key = key;
    return table.weights.get();
}

template <int C>
void LattixEngine::ComputeTileOf(int64_t firstRow, int64_t endRow, int tile, WorkerScratch& scratch,
                                 uint32_t* rows) const
{
    const int k = m_tables.subPixelBits;
    const int width = m_params.destinationRect.width;
    const int j0 = tile * kTileColumns;
    const int count = std::min(width - j0, kTileColumns);
    const bool vector = m_bVector && m_bEstimator;
    if (vector)
        scratch.taps.Begin(m_columnTap[j0] - 2, m_columnTap[j0 + count - 1] - m_columnTap[j0] + kTileMargin);
    for (int64_t row = firstRow; row < endRow; ++row) {
        const int64_t y = RowPosition(row);
        const int bandRow = static_cast<int>((y >> k) - m_bandFirstRow);
        const int fy = static_cast<int>(y & m_tables.fractionMask);
        uint32_t* out = rows + static_cast<size_t>(row - firstRow) * static_cast<size_t>(width) + j0;
        if (vector) {
            scratch.taps.Need(m_maximum, m_minimum, m_edge, Working(), bandRow);
            if (m_bPhaseTables) {
                const PixelWeights* table = RowWeights(scratch, fy, bandRow);
                for (int i = 0; i < count; ++i)
                    scratch.pointers[static_cast<size_t>(i)] = table + m_columnPhase[static_cast<size_t>(j0 + i)];
            } else {
                for (int i = 0; i < count; ++i) {
                    const int fx = m_columnFraction[static_cast<size_t>(j0 + i)];
                    MakePixelWeights(m_tables.BsplineRow(fy), m_tables.BsplineRow(fx), m_tables.LanczosRow(fy),
                                     m_tables.LanczosRow(fx), bandRow, scratch.weights[static_cast<size_t>(i)]);
                    scratch.pointers[static_cast<size_t>(i)] = &scratch.weights[static_cast<size_t>(i)];
                }
            }
            scratch.taps.EstimateRow(m_columnTap.get() + j0, scratch.pointers.get(), count, m_tables, out);
        } else {
            for (int i = 0; i < count; ++i) {
                const size_t j = static_cast<size_t>(j0 + i);
                out[i] = m_bEstimator ? Estimate<C>(m_columnTap[j], m_columnFraction[j], bandRow, fy)
                                      : Cubic<C>(m_columnTap[j], m_columnFraction[j], bandRow, fy);
            }
        }
        if (m_detail > 0) {
            const DetailRowData detail = RowDetail(y);
            if (m_bDetailRows) {
                AddDetailRow<C>(out, j0, count, detail);
            } else {
                for (int i = 0; i < count; ++i)
                    out[i] = AddDetail<C>(out[i], static_cast<size_t>(j0 + i), detail);
            }
        }
    }
}

void LattixEngine::ComputeTile(int64_t firstRow, int64_t endRow, int tile, WorkerScratch& scratch,
                               uint32_t* rows) const
{
    ForChannelCount(m_channels, [&](auto n) { ComputeTileOf<decltype(n)::value>(firstRow, endRow, tile, scratch, rows); });
}

bool LattixEngine::AllocateScratch(int slots)
{
    try {
        m_scratch.resize(static_cast<size_t>(slots));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool vector = m_bVector && m_bEstimator;
    for (std::unique_ptr<WorkerScratch>& scratch : m_scratch) {
        scratch.reset(new (std::nothrow) WorkerScratch);
        if (!scratch)
            return false;
        if (!vector)
            continue;
        if (!scratch->taps.Allocate(kTileColumns + kTileMargin, m_channels) ||
            !Charge(scratch->taps.GetBytes()) || !AllocateArray(scratch->weights, kTileColumns) ||
            !AllocateArray(scratch->pointers, kTileColumns))
            return false;
        if (m_bPhaseTables) {
            for (WorkerScratch::Table& table : scratch->tables)
                if (!AllocateArray(table.weights, m_phaseFractions.size()))
                    return false;
        }
    }
    return true;
}

LattixResult LattixEngine::Run()
{
    LattixResult result = LattixResult::kFinished;
    if (!SetUp(result))
        return result;
    const IntRect& destination = m_params.destinationRect;
    const int64_t width = destination.width;
    const int64_t height = destination.height;
    m_params.progressTotal = width * height;
    m_params.progressDone = m_params.rowsDone * width;
    m_params.OnProgress();

    // Threads, batches of output rows, and the tasks of a batch: a few
    // rows of one tile of columns each.
    const int64_t remaining = height - m_params.rowsDone;
    const int threads =
        static_cast<int>(std::clamp<int64_t>(m_params.threadCount, 1, std::min<int64_t>(kMaxRowThreads, remaining)));
    int64_t batchRows = int64_t{threads} * kRowsPerTask * kTasksPerThread;
    const int64_t rowBytes = width * static_cast<int64_t>(sizeof(uint32_t));
    batchRows = std::max<int64_t>(1, std::min<int64_t>(batchRows, static_cast<int64_t>(kBatchBytes) / rowBytes));
    batchRows = std::min(batchRows, remaining);
    const int tiles = static_cast<int>((width + kTileColumns - 1) / kTileColumns);
    Batch batches[2];
    for (Batch& batch : batches) {
        if (!AllocateArray(batch.out, static_cast<size_t>(batchRows * width)))
            return LattixResult::kOutOfMemory;
    }
    // The run's own thread computes beside the workers while it waits.
    RowParallel pool(threads > 1 ? threads - 1 : 0);
    m_threadsUsed = pool.GetSlotCount();
    if (!AllocateScratch(pool.GetSlotCount()))
        return LattixResult::kOutOfMemory;

    m_params.SetSourceRegion(m_x0, m_y0, m_bandWidth, m_windowHeight);
    int64_t next = m_params.rowsDone;
    int64_t written = m_params.rowsDone;
    Batch* computing = nullptr;
    int nextBatch = 0;
    while (true) {
        Batch* planned = nullptr;
        if (!m_bStop && next < height) {
            if (m_params.IsAborted()) {
                m_bStop = true;
            } else {
                const int64_t top = RowTop(next);
                if (NeedsMove(top)) {
                    // The rows being computed read the band.
                    pool.Wait();
                    PrepareBand(top, pool);
                }
                if (!m_bStop) {
                    planned = &batches[nextBatch];
                    nextBatch ^= 1;
                    planned->first = next;
                    int64_t end = next + 1;
                    while (end < height && end - next < batchRows && !NeedsMove(RowTop(end)))
                        ++end;
                    planned->end = end;
                    next = end;
                }
            }
        }
        pool.Wait();
        Batch* done = computing;
        computing = planned;
        if (computing) {
            const Batch& batch = *computing;
            // A band position of a wide image holds few rows: the tasks
            // shrink so that every thread gets some.
            const int64_t rows = batch.end - batch.first;
            const int64_t rowsPerTask =
                std::clamp<int64_t>(rows * tiles / (int64_t{threads} * kTasksPerThread), 1, kRowsPerTask);
            const int64_t chunks = (rows + rowsPerTask - 1) / rowsPerTask;
            pool.Start(chunks * tiles, [this, &batch, tiles, rowsPerTask, width](int64_t index, int worker) {
                const int64_t first = batch.first + index / tiles * rowsPerTask;
                const int64_t end = std::min(first + rowsPerTask, batch.end);
                ComputeTile(first, end, static_cast<int>(index % tiles), *m_scratch[static_cast<size_t>(worker)],
                            batch.out.get() + static_cast<size_t>((first - batch.first) * width));
            });
        }
        if (done) {
            for (int64_t i = done->first; i < done->end && !m_bStop; ++i) {
                if (m_params.IsAborted()) {
                    m_bStop = true;
                    break;
                }
                // The row counts as done as it is handed out.
                m_params.progressDone = (i + 1) * width;
                m_params.OnProgress();
                const uint32_t* words = done->out.get() + static_cast<size_t>((i - done->first) * width);
                if (!m_params.WriteOutputRow(static_cast<int>(i), words, static_cast<int>(width))) {
                    m_bStop = true;
                    break;
                }
                written = i + 1;
            }
        }
        if (!computing)
            break;
    }
    pool.Cancel();
    pool.Wait();
    m_params.rowsDone = static_cast<int>(written);
    return m_bStop ? LattixResult::kStopped : LattixResult::kFinished;
}
