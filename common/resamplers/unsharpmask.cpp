/*
 * Turns rows arriving top to bottom into sharpened, optionally grained rows for the destination.
 * SetUp builds the integer kernel, a ring of padded rows, the scratch and perhaps a worker pool,
 * and must succeed before ProcessRow accepts a row. ProcessRow then rotates the ring, enters the
 * new row, lets SharpenRow split the columns into spans and passes the finished row to
 * WriteOutputRow, which adds the grain last so that it is not sharpened. Spans read the shared
 * window and write disjoint parts of one output row, each with scratch of its own. Vector and
 * portable loops must stay bit-identical, as one row can mix both.
 */
#include "common/resamplers/unsharpmask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "common/imageaccessor.h"
#include "common/resamplers/rowparallel.h"
#include "foundation/random.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kGrainSeed = 2060344349u;
constexpr int32_t kGrainLow = -4000;
constexpr int32_t kGrainHigh = 4001;  // exclusive
// Works as a modulo only because the table size is a power of two; another size would leave some
// entries out of reach.
constexpr uint32_t kGrainIndexMask = kGrainTableSize - 1;
constexpr int kGrainShift = 16;
constexpr uint32_t kGrainRowStride = 139;

// The sharpened sample stays between kBoundFraction of the local minimum
// and the local maximum plus the rest of the range above it.
constexpr int32_t kBoundFraction = static_cast<int32_t>(UnsharpMaskPostProcess::kOne * 0.8);  // 3276
// The bounds look at the 5 x 5 cells around the centre.
constexpr int kBoundReach = 2;
// Below these the mask does nothing.
constexpr double kMinimumRadius = 0.01;
constexpr double kMinimumIntensity = 0.01;
// R = trunc(radius + kRadiusRoundUp).
constexpr double kRadiusRoundUp = 0.99;
// The Gaussian's exponent factor: exp(-3 d^2 / radius^2).
constexpr double kGaussianFactor = -3.0;
// A worker's share of a row is at least this many columns.
constexpr int kColumnsPerTask = 256;

// Sums and grain products can be negative, and FloorShift relies on this rounding for them: -1 >>
// 12 has to give -1, not 0.
static_assert((-1 >> 1) == -1, "right shifts of negative values must round towards minus infinity");

template <class T>
inline T FloorShift(T value, int bits)
{
    return value >> bits;
}

#if defined(__SSE2__)
constexpr bool kVectorUnit = true;
#else
constexpr bool kVectorUnit = false;
#endif
// The vector loops multiply taps as signed 16-bit values.
constexpr int32_t kShortTapLow = std::numeric_limits<int16_t>::min();
constexpr int32_t kShortTapHigh = std::numeric_limits<int16_t>::max();
// 16-bit samples move into the signed 16-bit range for the vector loops.
constexpr uint16_t kWordOffset = 0x8000;
// The worker scratch areas start on their own cache lines.
constexpr size_t kScratchAlign = 64;

// The 32-bit sums wrap around, which is exact as long as the final sum
// fits (the set-up checks it); 64-bit sums hold anything.
inline int64_t SumValue(int64_t sum)
{
    return sum;
}
// Reads the wrapped sum as signed again: 4294963200 stands for -4096. Without this step a negative
// sum would look like a huge positive one and end at the high bound instead of the low one.
inline int64_t SumValue(uint32_t sum)
{
    return static_cast<int32_t>(sum);
}

// Rounds up to a multiple of unit: 100 bytes with a unit of 64 become 128, and 0 stays 0.
inline size_t RoundUp(size_t bytes, size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// Where a worker's scratch keeps the sums of a span (portable loops), the
// bounds down the bound rows (at most 2 kBoundReach columns more than the
// span) and the pairs' row pointers and taps (vector loops).
struct ScratchLayout {
    size_t sums = 0, lows = 0, highs = 0, pointers = 0, bytes = 0;
    // SetUp uses this layout to size the scratch and each span builds it again to find its areas,
    // so both must pass the same sample and pair counts. With 3 samples per pixel the sums take
    // 256 x 3 x 8 = 6144 bytes and each bound area 1560, rounded to 1600, which puts lows at 6144,
    // highs at 7744 and pointers at 9344.
    ScratchLayout(int samples, size_t pairs)
    {
        const size_t spp = static_cast<size_t>(samples);
        size_t at = 0;
        auto take = [&at](size_t size) {
            const size_t here = at;
            at += RoundUp(size, kScratchAlign);
            return here;
        };
        // Sized for the widest sum and, below, the widest sample, so one layout serves every loop
        // variant.
        sums = take(kColumnsPerTask * spp * sizeof(int64_t));
        const size_t bound = (kColumnsPerTask + 2 * kBoundReach) * spp * sizeof(uint16_t);
        lows = take(bound);
        highs = take(bound);
        // Two pointer arrays come first and the 32-bit taps last, so that the pointers keep their
        // alignment.
        pointers = take(pairs * (2 * sizeof(void*) + sizeof(int32_t)));
        bytes = std::max(at, kScratchAlign);
    }
};

#if defined(__SSE2__)
// Samples a block of the vector loops takes: four vectors of 32-bit sums.
constexpr size_t kVectorBlock = 16;

// Spans and tap offsets start at arbitrary samples, so the addresses have no 16-byte alignment and
// the unaligned load is required.
inline __m128i Load(const void* at)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

inline void Store(void* at, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i*>(at), v);
}

// Bytes compare as they are; words, offset into the signed range, as
// signed values.
template <class Sample>
__m128i Min(__m128i a, __m128i b);
template <class Sample>
__m128i Max(__m128i a, __m128i b);
template <>
inline __m128i Min<uint8_t>(__m128i a, __m128i b)
{
    return _mm_min_epu8(a, b);
}
template <>
inline __m128i Max<uint8_t>(__m128i a, __m128i b)
{
    return _mm_max_epu8(a, b);
}
// SSE2 has no unsigned 16-bit minimum. The offset maps 0 to -32768 and 65535 to 32767, which keeps
// the order, so the signed comparison picks the right sample.
template <>
inline __m128i Min<uint16_t>(__m128i a, __m128i b)
{
    return _mm_min_epi16(a, b);
}
template <>
inline __m128i Max<uint16_t>(__m128i a, __m128i b)
{
    return _mm_max_epi16(a, b);
}

// Sixteen samples of tap a and of tap b, interleaved as 16-bit pairs (a
// first) in four vectors: samples 0-3, 4-7, 8-11, 12-15.
inline void Interleave(const uint8_t* a, const uint8_t* b, __m128i out[4])
{
    // Unpacking against zero widens the bytes to 16 bits without a sign, so 200 stays 200 in the
    // signed multiply-add.
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = Load(a), y = Load(b);
    const __m128i low = _mm_unpacklo_epi8(x, y), high = _mm_unpackhi_epi8(x, y);
    out[0] = _mm_unpacklo_epi8(low, zero);
    out[1] = _mm_unpackhi_epi8(low, zero);
    out[2] = _mm_unpacklo_epi8(high, zero);
    out[3] = _mm_unpackhi_epi8(high, zero);
}

inline void Interleave(const uint16_t* a, const uint16_t* b, __m128i out[4])
{
    // These samples already hold 16 bits in the signed range, so they need no widening, but
    // sixteen of them take two loads per tap.
    const __m128i x0 = Load(a), x1 = Load(a + 8), y0 = Load(b), y1 = Load(b + 8);
    out[0] = _mm_unpacklo_epi16(x0, y0);
    out[1] = _mm_unpackhi_epi16(x0, y0);
    out[2] = _mm_unpacklo_epi16(x1, y1);
    out[3] = _mm_unpackhi_epi16(x1, y1);
}

// The sums of samples n..n+15 over all pairs of taps: one multiply-add of
// 16-bit pairs gives tap a x sample a + tap b x sample b.
template <class Sample>
inline void SumPairs(const Sample* const* a, const Sample* const* b, const int32_t* taps, size_t pairs, size_t n,
                     __m128i sums[4])
{
    __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
    for (size_t p = 0; p < pairs; ++p) {
        // Each 32-bit lane carries both taps, the first in its low half, matching the order in
        // which Interleave lays out the samples.
        const __m128i t = _mm_set1_epi32(taps[p]);
        __m128i w[4];
        Interleave(a[p] + n, b[p] + n, w);
        // The additions wrap modulo 2^32. Intermediate sums may therefore leave the signed range,
        // as long as the final sum fits once the offset is added back.
        s0 = _mm_add_epi32(s0, _mm_madd_epi16(w[0], t));
        s1 = _mm_add_epi32(s1, _mm_madd_epi16(w[1], t));
        s2 = _mm_add_epi32(s2, _mm_madd_epi16(w[2], t));
        s3 = _mm_add_epi32(s3, _mm_madd_epi16(w[3], t));
    }
    sums[0] = s0;
    sums[1] = s1;
    sums[2] = s2;
    sums[3] = s3;
}

// The bounds of sixteen samples along the bound columns, from the bounds
// down the bound rows, as plain 16-bit values: samples 0-7 and 8-15.
inline void BoundsAlong(const uint8_t* lows, const uint8_t* highs, size_t spp, int reach, __m128i lo[2],
                        __m128i hi[2])
{
    // Entry n of lows and highs belongs to the first bound column of output sample n, and the same
    // channel of the next column lies spp entries on. The loop thus reads reach x spp samples past
    // the block, which is why the bound areas are longer than the span.
    __m128i l = Load(lows), h = Load(highs);
    for (int b = 1; b <= reach; ++b) {
        l = _mm_min_epu8(l, Load(lows + static_cast<size_t>(b) * spp));
        h = _mm_max_epu8(h, Load(highs + static_cast<size_t>(b) * spp));
    }
    const __m128i zero = _mm_setzero_si128();
    lo[0] = _mm_unpacklo_epi8(l, zero);
    lo[1] = _mm_unpackhi_epi8(l, zero);
    hi[0] = _mm_unpacklo_epi8(h, zero);
    hi[1] = _mm_unpackhi_epi8(h, zero);
}

inline void BoundsAlong(const uint16_t* lows, const uint16_t* highs, size_t spp, int reach, __m128i lo[2],
                        __m128i hi[2])
{
    __m128i l0 = Load(lows), l1 = Load(lows + 8), h0 = Load(highs), h1 = Load(highs + 8);
    for (int b = 1; b <= reach; ++b) {
        const size_t at = static_cast<size_t>(b) * spp;
        l0 = _mm_min_epi16(l0, Load(lows + at));
        l1 = _mm_min_epi16(l1, Load(lows + at + 8));
        h0 = _mm_max_epi16(h0, Load(highs + at));
        h1 = _mm_max_epi16(h1, Load(highs + at + 8));
    }
    // Flipping the top bit again restores plain unsigned values, which the unsigned high multiply
    // in Finish needs.
    const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(kWordOffset));
    lo[0] = _mm_xor_si128(l0, offset);
    lo[1] = _mm_xor_si128(l1, offset);
    hi[0] = _mm_xor_si128(h0, offset);
    hi[1] = _mm_xor_si128(h1, offset);
}

// Sixteen clamped results as samples.
inline void StoreSamples(const __m128i r[4], uint8_t* out)
{
    // Both packs saturate, but the results are already within 0..255 and pass unchanged.
    Store(out, _mm_packus_epi16(_mm_packs_epi32(r[0], r[1]), _mm_packs_epi32(r[2], r[3])));
}

inline void StoreSamples(const __m128i r[4], uint16_t* out)
{
    // 0..65535 through the signed saturating pack: offset, pack, back.
    const __m128i wide = _mm_set1_epi32(kWordOffset);
    // For example 65535 becomes 32767, survives the signed pack and returns to 65535 when the top
    // bit is flipped; packed directly it would have saturated to 32767.
    const __m128i narrow = _mm_set1_epi16(static_cast<int16_t>(kWordOffset));
    Store(out, _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(r[0], wide), _mm_sub_epi32(r[1], wide)), narrow));
    Store(out + 8, _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(r[2], wide), _mm_sub_epi32(r[3], wide)), narrow));
}

// a where the mask is set, else b.
inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The sums shifted down and kept between the bounds, as the portable loops
// do: below the low bound the low bound, else at most the high bound.
class Finisher {
public:
    // offsetSum is the constant that ChooseLoops derived for samples held with an offset, 0
    // otherwise. For 8 bits the rest term is 820 x 255 = 209100.
    Finisher(int bits, uint32_t offsetSum)
        : m_offsetSum(_mm_set1_epi32(static_cast<int32_t>(offsetSum))),
          m_fraction(_mm_set1_epi16(static_cast<int16_t>(kBoundFraction))),
          m_upperRest(_mm_set1_epi32((UnsharpMaskPostProcess::kOne - kBoundFraction) * ((1 << bits) - 1)))
    {
    }

    // Takes sixteen sums to sixteen stored samples. With 8 bits, a local minimum of 100 and a
    // maximum of 200, the low bound is 327600 >> 12 = 79 and the high bound (655200 + 209100) >>
    // 12 = 211, so a sharpened value of 230 is stored as 211 and one of 60 as 79.
    template <class Sample>
    void Finish(const __m128i sums[4], const Sample* lows, const Sample* highs, size_t spp, int reach,
                Sample* out) const
    {
        __m128i lo[2], hi[2];
        BoundsAlong(lows, highs, spp, reach, lo, hi);
        // kBoundFraction x bound in 32 bits, from the low and high halves
        // of the 16-bit products.
        const __m128i loLow = _mm_mullo_epi16(lo[0], m_fraction), loHigh = _mm_mulhi_epu16(lo[0], m_fraction);
        const __m128i loLow1 = _mm_mullo_epi16(lo[1], m_fraction), loHigh1 = _mm_mulhi_epu16(lo[1], m_fraction);
        const __m128i hiLow = _mm_mullo_epi16(hi[0], m_fraction), hiHigh = _mm_mulhi_epu16(hi[0], m_fraction);
        const __m128i hiLow1 = _mm_mullo_epi16(hi[1], m_fraction), hiHigh1 = _mm_mulhi_epu16(hi[1], m_fraction);
        // Interleaving the low and high halves of each product rebuilds it in 32 bits. The
        // largest, 3276 x 65535 plus the rest term, equals 4096 x 65535 and stays below 2^31, so
        // the signed comparisons below hold.
        const __m128i lows32[4] = {_mm_unpacklo_epi16(loLow, loHigh), _mm_unpackhi_epi16(loLow, loHigh),
                                   _mm_unpacklo_epi16(loLow1, loHigh1), _mm_unpackhi_epi16(loLow1, loHigh1)};
        const __m128i highs32[4] = {_mm_unpacklo_epi16(hiLow, hiHigh), _mm_unpackhi_epi16(hiLow, hiHigh),
                                    _mm_unpacklo_epi16(hiLow1, hiHigh1), _mm_unpackhi_epi16(hiLow1, hiHigh1)};
        __m128i r[4];
        for (int g = 0; g < 4; ++g) {
            // The offset goes back in before the shift, since it belongs to the unshifted sum. The
            // shift is arithmetic because sums can be negative; the bounds never are, so they take
            // the logical one.
            const __m128i value =
                _mm_srai_epi32(_mm_add_epi32(sums[g], m_offsetSum), UnsharpMaskPostProcess::kFractionBits);
            const __m128i low = _mm_srli_epi32(lows32[g], UnsharpMaskPostProcess::kFractionBits);
            const __m128i high =
                _mm_srli_epi32(_mm_add_epi32(highs32[g], m_upperRest), UnsharpMaskPostProcess::kFractionBits);
            // The high bound is never below the low one, as the maximum is at least the minimum.
            // Capping first and raising afterwards therefore matches the order of tests in the
            // portable loop.
            const __m128i capped = Select(_mm_cmpgt_epi32(value, high), high, value);
            r[g] = Select(_mm_cmpgt_epi32(low, capped), low, capped);
        }
        StoreSamples(r, out);
    }

private:
    __m128i m_offsetSum;
    __m128i m_fraction;
    __m128i m_upperRest;
};
#endif

// The values depend on the order of the draws: changing the seed, the range or the way the table
// is filled changes the grain of every image.
struct GrainTable {
    int32_t values[kGrainTableSize];
    GrainTable()
    {
        RandomState state;
        SeedRandom(state, kGrainSeed);
        for (int32_t& v : values)
            v = RandomInRange(state, kGrainLow, kGrainHigh);
    }
};

// The whole row is copied first, so samples outside the colour range keep their values; the colour
// samples are then rewritten in place. As memcpy is used, the input and output must not overlap.
template <class Sample>
void CopyWithGrain(const Sample* in, Sample* out, int count, const SampleLayout& layout, int amplitude, uint32_t seed)
{
    const int maximum = (1 << layout.bits) - 1;
    const int samples = layout.samples;
    std::memcpy(out, in, static_cast<size_t>(count) * samples * sizeof(Sample));
    for (int n = 0; n < count; ++n) {
        // One value serves all colour samples of the pixel, so they move up or down together.
        const int grain = GrainValue(amplitude, seed, n);
        Sample* pixel = out + static_cast<size_t>(n) * samples;
        for (int c = layout.firstColor; c < layout.firstColor + layout.colors; ++c)
            pixel[c] = static_cast<Sample>(std::min(maximum, std::max(0, pixel[c] + grain)));
    }
}

} // namespace

const int32_t* GetGrainTable()
{
    // The language guarantees that a local static is initialised once, even when several threads
    // arrive here together.
    static const GrainTable table;
    return table.values;
}

// The seed and pixel number add modulo 2^32 before the mask, so large seeds wrap around the table.
// With an amplitude of 256, a noise of 4000 gives 1024000 >> 16 = 15, while -4000 gives -16
// because the shift rounds down. The product is formed in 64 bits so that no amplitude overflows
// it.
int GrainValue(int amplitude, uint32_t seed, int n)
{
    const int32_t noise = GetGrainTable()[(seed + static_cast<uint32_t>(n) + 1u) & kGrainIndexMask];
    return static_cast<int>(FloorShift(static_cast<int64_t>(amplitude) * noise, kGrainShift));
}

// Adding the first column ties the grain to the absolute position: in row 2, pixel 0 of a row
// starting at column 10 and pixel 5 of one starting at column 5 both read table entry 289.
// Unsigned arithmetic lets negative rows wrap without undefined behaviour.
uint32_t GrainSeed(int row, int column)
{
    return static_cast<uint32_t>(row) * kGrainRowStride + static_cast<uint32_t>(column);
}

void CopyRowWithGrain(const void* row, void* out, int count, const SampleLayout& layout, int amplitude,
                      uint32_t seed)
{
    // An empty row leaves the output untouched, and the check keeps a negative count from becoming
    // a huge size in memcpy.
    if (count <= 0 || layout.samples <= 0)
        return;
    if (layout.bits == 16)
        CopyWithGrain(static_cast<const uint16_t*>(row), static_cast<uint16_t*>(out), count, layout, amplitude, seed);
    else
        CopyWithGrain(static_cast<const uint8_t*>(row), static_cast<uint8_t*>(out), count, layout, amplitude, seed);
}

UnsharpMaskPostProcess::UnsharpMaskPostProcess(ImageAccessor& destination) : m_destination(destination)
{
    // Builds the table now, so that the first grained row does not have to wait for it.
    GetGrainTable();
}

// Defined here because the header only declares RowParallel, and destroying the unique_ptr to it
// needs the complete type.
UnsharpMaskPostProcess::~UnsharpMaskPostProcess() = default;

int UnsharpMaskPostProcess::GetRowThreadsInUse() const
{
    return m_pool ? m_pool->GetSlotCount() : 1;
}

// Decides between sharpening and passing rows through, and allocates everything the rows will
// need. A false return leaves m_setUp false, so ProcessRow refuses rows until a later call
// succeeds.
bool UnsharpMaskPostProcess::SetUp(const IntRect& destinationRect, const PixelFormat& format)
{
    // Drops the state of an earlier run first; otherwise a pass-through run after a sharpened one
    // would still find m_active set.
    Release();
    m_failed = false;
    m_setUp = false;
    m_layout = GetSampleLayout(format);
    m_bytesPerPixel = format.GetBytesPerPixel();
    const double grain = std::min(1.0, std::max(0.0, m_grainAmount));
    // The factor is 2^bits, so an amount of 1 with 8 bits gives 256. Truncation turns small
    // amounts into 0, such as 0.001 x 256, and the run then has no grain and needs no grain row.
    m_grainAmplitude = m_layout.bits > 0 ? static_cast<int>(grain * static_cast<double>(1 << m_layout.bits)) : 0;
    m_x = destinationRect.x;
    m_y = destinationRect.y;
    m_width = std::max(0, destinationRect.width);
    m_height = std::max(0, destinationRect.height);
    m_lastRow = kNoRow;

    const size_t rowBytes = static_cast<size_t>(m_width) * static_cast<size_t>(std::max(0, m_bytesPerPixel));
    if (m_grainAmplitude != 0) {
        // The nothrow form makes a failed allocation a false return instead of an exception; at
        // least one byte is requested for rows of zero width.
        m_grainRow.reset(new (std::nothrow) uint8_t[std::max<size_t>(rowBytes, 1)]);
        if (!m_grainRow)
            return false;
    }

    if (m_radius >= kMinimumRadius && m_intensity >= kMinimumIntensity) {
        // A radius of 1.0 gives 1 and one of 1.5 gives trunc(2.49) = 2.
        const int halfSize = static_cast<int>(m_radius + kRadiusRoundUp);
        // Output starts once row R has arrived. An image of R rows or fewer would never get that
        // far and nothing would be written, so it is passed through instead.
        if (m_height > halfSize) {
            if (m_layout.samples == 0)
                return false;
            const int size = 2 * halfSize + 1;
            // The normalised Gaussian.
            const double h = kGaussianFactor / (m_radius * m_radius);
            std::vector<double> gaussian(static_cast<size_t>(size) * size);
            // The centre alone contributes exp(0) = 1, so the sum is at least 1 and the division
            // below cannot meet a zero, even when a tiny radius makes the other cells underflow.
            // The sum must be complete before a tap can be normalised, hence the second pair of
            // loops.
            double sum = 0;
            for (int i = 0; i < size; ++i)
                for (int j = 0; j < size; ++j) {
                    const double di = i - halfSize, dj = j - halfSize;
                    const double p = std::exp(h * dj * dj) * std::exp(h * di * di);
                    gaussian[static_cast<size_t>(i) * size + j] = p;
                    sum += p;
                }
            const double g = m_intensity;
            m_kernel.assign(static_cast<size_t>(size) * size, 0);
            int64_t total = 0;
            for (int i = 0; i < size; ++i)
                for (int j = 0; j < size; ++j) {
                    const size_t at = static_cast<size_t>(i) * size + j;
                    const double identity = (i == halfSize && j == halfSize) ? g + 1 : 0;
                    // The cast truncates towards zero. With radius 1 and intensity 1 the corners
                    // become -8, the edges -168 and the centre 4804, a total of 4100; the
                    // correction below then lowers the centre to 4800, so that the taps sum to
                    // 4096.
                    m_kernel[at] = static_cast<int32_t>((-g * gaussian[at] / sum + identity) * kOne);
                    total += m_kernel[at];
                }
            // Truncation leaves the taps summing above 1.0; the centre takes
            // the difference, so that a flat area keeps its value.
            m_kernel[static_cast<size_t>(halfSize) * size + halfSize] += static_cast<int32_t>(kOne - total);

            m_paddedRowBytes = (static_cast<size_t>(m_width) + 2 * static_cast<size_t>(halfSize)) *
                               static_cast<size_t>(m_bytesPerPixel);
            // One row more than the kernel has, for the output, which cannot overwrite a window
            // row that later output rows still read.
            const size_t rows = static_cast<size_t>(size) + 1;
            m_ringBlock.reset(new (std::nothrow) uint8_t[rows * m_paddedRowBytes]);
            if (!m_ringBlock) {
                m_kernel.clear();
                return false;
            }
            m_ring.resize(rows);
            // From here on rows move by exchanging these pointers; the block itself stays in place
            // and owns the memory.
            for (size_t r = 0; r < rows; ++r)
                m_ring[r] = m_ringBlock.get() + r * m_paddedRowBytes;
            m_halfSize = halfSize;
            m_kernelSize = size;
            // With R = 1 the bound range is 0..2, the whole kernel; with R = 3 it is 1..5, the
            // five central rows and columns.
            m_boundFirst = std::max(0, halfSize - kBoundReach);
            m_boundLast = std::min(size - 1, halfSize + kBoundReach);
            // Needs the finished kernel and its size, and must come before the scratch is sized,
            // because the number of pairs is part of the scratch layout.
            ChooseLoops();
            const int tasks = (m_width + kColumnsPerTask - 1) / kColumnsPerTask;
            const int64_t taps = std::count_if(m_kernel.begin(), m_kernel.end(), [](int32_t t) { return t != 0; });
            const int64_t work = static_cast<int64_t>(m_width) * m_layout.samples * taps;
            // For example 20000 pixels x 4 samples x 49 nonzero taps make 3920000 products, which
            // at 2^20 for each thread justify 3 threads. The inner maximum guards against a work
            // setting of 0 or less.
            const int64_t worth = std::max<int64_t>(1, work / std::max<int64_t>(1, m_workPerRowThread));
            const int threads = static_cast<int>(std::min<int64_t>({m_rowThreads, tasks, worth}));
            // The calling thread takes a share of each row beside the
            // workers.
            if (threads > 1)
                m_pool = std::make_unique<RowParallel>(threads - 1);
            // Each slot gets a scratch area of its own, so spans running at the same time do not
            // share sums or bounds.
            const size_t slots = m_pool ? static_cast<size_t>(m_pool->GetSlotCount()) : 1;
            m_scratchBytes = ScratchLayout(m_layout.samples, m_pairs.size()).bytes;
            m_scratch.reset(new (std::nothrow) uint8_t[slots * m_scratchBytes]);
            if (!m_scratch) {
                Release();
                return false;
            }
            // From now on the field holds the factor of the identity, which GetIntensity reports.
            // SetUp reads the same field, so a further run needs SetIntensity first.
            m_intensity = g + 1;
            m_active = true;
        }
    }
    // Also reached when the mask stays inactive: passing rows through counts as a successful
    // set-up.
    m_setUp = true;
    return true;
}

// Its choices bind the rest of the run: EnterRow stores samples with the chosen offset, and both
// span loops undo that same offset.
void UnsharpMaskPostProcess::ChooseLoops()
{
    // Samples are never negative, so a sum lies between the negative taps'
    // sum and the positive taps' sum, each times the largest sample.
    int64_t positive = 0, negative = 0;
    bool shortTaps = true;
    for (const int32_t tap : m_kernel) {
        (tap > 0 ? positive : negative) += tap;
        shortTaps = shortTaps && tap >= kShortTapLow && tap <= kShortTapHigh;
    }
    const int64_t maximum = (int64_t{1} << m_layout.bits) - 1;
    // For 16-bit samples the limit is a tap sum of 32768 on either side, as 32768 x 65535 =
    // 2147450880 still fits. The example kernel with a centre of 4800 stays far below it.
    m_narrowSums = std::max(positive, -negative) * maximum <= std::numeric_limits<int32_t>::max();
    m_vectorLoops = kVectorUnit && !m_portableLoops && m_narrowSums && shortTaps;
    m_sampleOffset = m_vectorLoops && m_layout.bits == 16 ? kWordOffset : 0;
    // Each stored sample is 32768 too low, so a sum lacks 32768 times the sum of the taps. With
    // taps summing to 4096 that is 134217728.
    m_offsetSum = static_cast<uint32_t>(m_sampleOffset) * static_cast<uint32_t>(positive + negative);

    // The nonzero taps, two by two in the kernel's order; an odd one out
    // pairs with a tap of 0.
    m_pairs.clear();
    if (!m_vectorLoops)
        return;
    const int size = m_kernelSize;
    const int spp = m_layout.samples;
    // True while the last pair still waits for its second tap.
    bool open = false;
    for (int k = 0; k < size; ++k)
        for (int i = 0; i < size; ++i) {
            const int32_t tap = m_kernel[static_cast<size_t>(k) * size + i];
            if (tap == 0)
                continue;
            // Going through 16 unsigned bits keeps the sign of a negative tap out of the other
            // half: -8 becomes 0xFFF8, not 0xFFFFFFF8.
            const uint32_t bits = static_cast<uint16_t>(static_cast<int16_t>(tap));
            if (!open) {
                // The second tap starts as 0 at the position of the first, so a pair left half
                // filled still reads valid samples and adds nothing. Nine nonzero taps make five
                // pairs.
                m_pairs.push_back(TapPair{k, i * spp, k, i * spp, static_cast<int32_t>(bits)});
            } else {
                TapPair& pair = m_pairs.back();
                pair.rowB = k;
                pair.offsetB = i * spp;
                // With 4800 in the low half and -168 in the high half, the packed value is
                // 0xFF5812C0.
                pair.taps = static_cast<int32_t>(static_cast<uint32_t>(pair.taps) | bits << 16);
            }
            open = !open;
        }
}

// Frees the buffers and workers and returns to the inactive state. The settings, m_setUp and
// m_failed stay as they are; SetUp resets those two itself.
void UnsharpMaskPostProcess::Release()
{
    m_ringBlock.reset();
    m_ring.clear();
    m_kernel.clear();
    m_grainRow.reset();
    m_pool.reset();
    m_scratch.reset();
    m_scratchBytes = 0;
    m_pairs.clear();
    m_narrowSums = false;
    m_vectorLoops = false;
    m_sampleOffset = 0;
    m_offsetSum = 0;
    m_active = false;
    m_halfSize = 0;
    m_kernelSize = 0;
    m_paddedRowBytes = 0;
}

// A failed write is remembered in m_failed, which makes this method and ProcessRow refuse
// everything until the next SetUp.
bool UnsharpMaskPostProcess::WriteOutputRow(int j, const void* row)
{
    if (m_failed)
        return false;
    const void* data = row;
    if (m_grainAmplitude != 0 && m_grainRow) {
        // The grain goes into a separate buffer because the row may be the caller's, which is
        // const. The seed takes the absolute row and column, so the rectangle's position decides
        // the grain.
        CopyRowWithGrain(row, m_grainRow.get(), m_width, m_layout, m_grainAmplitude, GrainSeed(j + m_y, m_x));
        data = m_grainRow.get();
    }
    if (!m_destination.WriteRow(m_x, j + m_y, m_width, data, this)) {
        m_failed = true;
        return false;
    }
    return true;
}

// Only the K window pointers turn; the last pointer, the output row, stays put. With K = 3 the
// rows 0, 1, 2 become 1, 2, 0, and the oldest row, now at the end, is the one to overwrite.
void UnsharpMaskPostProcess::RotateWindow()
{
    std::rotate(m_ring.begin(), m_ring.begin() + 1, m_ring.begin() + m_kernelSize);
}

// Stores a row with R pixels of padding on each side, so the span loops can read every tap without
// testing for the image edge.
template <class Sample>
void UnsharpMaskPostProcess::EnterRow(uint8_t* padded, const void* samples)
{
    const int spp = m_layout.samples;
    auto* out = reinterpret_cast<Sample*>(padded);
    const auto* in = static_cast<const Sample*>(samples);
    const size_t pixelSamples = static_cast<size_t>(spp);
    const size_t count = static_cast<size_t>(m_width) * pixelSamples;
    Sample* row = out + m_halfSize * pixelSamples;
    if (m_sampleOffset != 0) {
        const auto offset = static_cast<Sample>(m_sampleOffset);
        // Flipping the top bit equals subtracting 32768 modulo 2^16, so the stored words can be
        // read as signed values.
        for (size_t n = 0; n < count; ++n)
            row[n] = static_cast<Sample>(in[n] ^ offset);
    } else {
        std::memcpy(row, in, count * sizeof(Sample));
    }
    const Sample* first = row;
    const Sample* last = row + count - pixelSamples;
    Sample* right = row + count;
    // Whole pixels are copied, not single samples, so that each channel in the padding repeats its
    // own edge value.
    for (int i = 0; i < m_halfSize; ++i) {
        std::memcpy(out + static_cast<size_t>(i) * pixelSamples, first, pixelSamples * sizeof(Sample));
        std::memcpy(right + static_cast<size_t>(i) * pixelSamples, last, pixelSamples * sizeof(Sample));
    }
}

// Sum is uint32_t when ChooseLoops found that the final sums fit, else int64_t. The span may hold
// any number of pixels up to kColumnsPerTask, the capacity of the scratch areas.
template <class Sample, class Sum>
void UnsharpMaskPostProcess::SharpenSpanPortable(int first, int last, uint8_t* scratch)
{
    const size_t spp = static_cast<size_t>(m_layout.samples);
    const size_t count = static_cast<size_t>(last - first) * spp;
    const size_t start = static_cast<size_t>(first) * spp;
    const int size = m_kernelSize;
    const ScratchLayout layout(m_layout.samples, m_pairs.size());
    const auto offset = static_cast<Sample>(m_sampleOffset);

    // The sums, tap by tap along the span.
    Sum* sums = reinterpret_cast<Sum*>(scratch + layout.sums);
    std::fill(sums, sums + count, Sum{0});
    const int32_t* taps = m_kernel.data();
    for (int k = 0; k < size; ++k) {
        // The window rows carry R pixels of padding but the output row has none. Kernel column 0
        // of output pixel 0 therefore reads padded pixel 0, and column R reads the pixel itself.
        const Sample* row = reinterpret_cast<const Sample*>(m_ring[k]) + start;
        for (int i = 0; i < size; ++i, ++taps) {
            if (*taps == 0)
                continue;
            // With 32-bit sums a negative tap wraps, -168 becoming 4294967128, and the sum comes
            // out right modulo 2^32.
            const auto tap = static_cast<Sum>(*taps);
            const Sample* t = row + static_cast<size_t>(i) * spp;
            for (size_t n = 0; n < count; ++n)
                sums[n] += tap * static_cast<Sum>(static_cast<Sample>(t[n] ^ offset));
        }
    }

    // The bounds: down the bound rows, then along the bound columns.
    const int reach = m_boundLast - m_boundFirst;
    // Ten pixels with a reach of 4 need the bounds of 14 columns, since the last pixel looks at
    // four columns beyond its first.
    const size_t boundCount = count + static_cast<size_t>(reach) * spp;
    const size_t boundStart = start + static_cast<size_t>(m_boundFirst) * spp;
    Sample* lows = reinterpret_cast<Sample*>(scratch + layout.lows);
    Sample* highs = reinterpret_cast<Sample*>(scratch + layout.highs);
    // Neighbouring pixels share these column results, so a 5 x 5 neighbourhood costs five rows
    // here and five columns below instead of 25 cells for each sample.
    for (size_t j = 0; j < boundCount; ++j) {
        Sample lo = std::numeric_limits<Sample>::max(), hi = 0;
        for (int k = m_boundFirst; k <= m_boundLast; ++k) {
            // The offset is undone before comparing, because here the samples compare as unsigned
            // values.
            const auto v = static_cast<Sample>(reinterpret_cast<const Sample*>(m_ring[k])[boundStart + j] ^ offset);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        lows[j] = lo;
        highs[j] = hi;
    }

    const int64_t maximum = (int64_t{1} << m_layout.bits) - 1;
    const int64_t upperRest = (kOne - kBoundFraction) * maximum;
    Sample* out = reinterpret_cast<Sample*>(m_ring[size]) + start;
    for (size_t n = 0; n < count; ++n) {
        int64_t lo = lows[n], hi = highs[n];
        for (int b = 1; b <= reach; ++b) {
            lo = std::min<int64_t>(lo, lows[n + static_cast<size_t>(b) * spp]);
            hi = std::max<int64_t>(hi, highs[n + static_cast<size_t>(b) * spp]);
        }
        const int64_t value = FloorShift(SumValue(sums[n]), kFractionBits);
        const int64_t low = FloorShift(kBoundFraction * lo, kFractionBits);
        int64_t result;
        // The low bound is at least 0 and the high bound at most the largest sample, so the
        // narrowing cast that stores the result loses nothing.
        if (value < low)
            result = low;
        else
            result = std::min(value, FloorShift(kBoundFraction * hi + upperRest, kFractionBits));
        out[n] = static_cast<Sample>(result);
    }
}

template <class Sample>
void UnsharpMaskPostProcess::SharpenSpanVector(int first, int last, uint8_t* scratch)
{
#if defined(__SSE2__)
    const size_t spp = static_cast<size_t>(m_layout.samples);
    const size_t count = static_cast<size_t>(last - first) * spp;
    // The last block below is moved back to end at the span's end, which takes at least sixteen
    // samples. Shorter spans go to the portable loop, which undoes the sample offset and uses the
    // same scratch layout.
    if (count < kVectorBlock) {
        SharpenSpanPortable<Sample, uint32_t>(first, last, scratch);
        return;
    }
    const size_t start = static_cast<size_t>(first) * spp;
    const ScratchLayout layout(m_layout.samples, m_pairs.size());

    // The bounds down the bound rows, a vector at a time (the last one
    // overlapping the one before).
    const int reach = m_boundLast - m_boundFirst;
    const size_t boundCount = count + static_cast<size_t>(reach) * spp;
    const size_t boundStart = start + static_cast<size_t>(m_boundFirst) * spp;
    Sample* lows = reinterpret_cast<Sample*>(scratch + layout.lows);
    Sample* highs = reinterpret_cast<Sample*>(scratch + layout.highs);
    constexpr size_t kLanes = sizeof(__m128i) / sizeof(Sample);
    for (size_t j = 0;; j += kLanes) {
        // With 44 entries and 16 lanes the vectors start at 0, 16 and 28. The overlapped entries
        // are computed twice with equal results, and nothing past the end is touched.
        if (j + kLanes > boundCount)
            j = boundCount - kLanes;
        // For 16-bit samples the bounds keep their offset in the scratch; BoundsAlong removes it.
        __m128i lo = Load(reinterpret_cast<const Sample*>(m_ring[m_boundFirst]) + boundStart + j);
        __m128i hi = lo;
        for (int k = m_boundFirst + 1; k <= m_boundLast; ++k) {
            const __m128i v = Load(reinterpret_cast<const Sample*>(m_ring[k]) + boundStart + j);
            lo = Min<Sample>(lo, v);
            hi = Max<Sample>(hi, v);
        }
        Store(lows + j, lo);
        Store(highs + j, hi);
        if (j + kLanes >= boundCount)
            break;
    }

    // Where each pair of taps reads this span.
    const size_t pairs = m_pairs.size();
    const Sample** a = reinterpret_cast<const Sample**>(scratch + layout.pointers);
    const Sample** b = a + pairs;
    int32_t* taps = reinterpret_cast<int32_t*>(b + pairs);
    for (size_t p = 0; p < pairs; ++p) {
        const TapPair& pair = m_pairs[p];
        // The pairs hold row indices, not addresses, because the ring rotates between rows. The
        // addresses are worked out anew for each span.
        a[p] = reinterpret_cast<const Sample*>(m_ring[pair.rowA]) + start + pair.offsetA;
        b[p] = reinterpret_cast<const Sample*>(m_ring[pair.rowB]) + start + pair.offsetB;
        taps[p] = pair.taps;
    }

    const Finisher finisher(m_layout.bits, m_offsetSum);
    Sample* out = reinterpret_cast<Sample*>(m_ring[m_kernelSize]) + start;
    for (size_t n = 0;; n += kVectorBlock) {
        // A span of 40 samples runs in blocks at 0, 16 and 24. Writing samples 24 to 31 twice is
        // harmless, as the output row is not among the rows read.
        if (n + kVectorBlock > count)
            n = count - kVectorBlock;
        __m128i sums[4];
        SumPairs(a, b, taps, pairs, n, sums);
        finisher.Finish(sums, lows + n, highs + n, spp, reach, out + n);
        if (n + kVectorBlock >= count)
            break;
    }
#else
    // Without SSE2 kVectorUnit is false, so SharpenSpan does not choose this path; the body keeps
    // the template complete.
    SharpenSpanPortable<Sample, uint32_t>(first, last, scratch);
#endif
}

template <class Sample>
void UnsharpMaskPostProcess::SharpenSpan(int first, int last, uint8_t* scratch)
{
    if (m_vectorLoops)
        SharpenSpanVector<Sample>(first, last, scratch);
    else if (m_narrowSums)
        SharpenSpanPortable<Sample, uint32_t>(first, last, scratch);
    else
        SharpenSpanPortable<Sample, int64_t>(first, last, scratch);
}

template <class Sample>
void UnsharpMaskPostProcess::SharpenRow()
{
    const int tasks = (m_width + kColumnsPerTask - 1) / kColumnsPerTask;
    // A width of 600 gives the spans 0-255, 256-511 and 512-599. The task number picks the columns
    // and the worker number picks the scratch, so which worker takes a span has no influence on
    // the result.
    auto span = [this](int64_t task, int worker) {
        const int first = static_cast<int>(task * kColumnsPerTask);
        SharpenSpan<Sample>(first, std::min(m_width, first + kColumnsPerTask),
                            m_scratch.get() + static_cast<size_t>(worker) * m_scratchBytes);
    };
    if (!m_pool || m_pool->GetWorkerCount() == 0) {
        for (int task = 0; task < tasks; ++task)
            span(task, 0);
        return;
    }
    m_pool->Start(tasks, span);
    // The row must be complete before the caller writes it and rotates the ring, and span is a
    // local object that the workers may still be using until then.
    m_pool->Wait();
}

// A true return means the row was accepted, not that an output row was written: while the window
// fills, nothing leaves.
bool UnsharpMaskPostProcess::ProcessRow(int y, int width, const void* samples)
{
    if (!m_setUp || m_failed || !samples)
        return false;
    const int r = y - m_y;
    // Without the window rows do not depend on each other, so only the width and the range are
    // checked here, not the order.
    if (!m_active)
        return width == m_width && r >= 0 && r < m_height && WriteOutputRow(r, samples);

    // Rows must come in order: the window holds the rows above the new one.
    const int previous = m_lastRow;
    if (width != m_width || r != (previous == kNoRow ? 0 : previous + 1) || r >= m_height)
        return false;
    m_lastRow = r;
    // The last row has to release its own output and the R rows still held back: with 5 rows and R
    // = 2, row 4 runs three passes and writes rows 2, 3 and 4.
    const int passes = r == m_height - 1 ? m_halfSize + 1 : 1;
    const bool sixteen = m_layout.bits == 16;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 0) {
            // The very first row stands R + 1 times in the window: once as
            // itself and R times as the rows above the image.
            const int rotations = previous == kNoRow ? m_halfSize + 1 : 1;
            // With R = 1 row 0 is entered twice, and row 1 then completes the window 0, 0, 1 with
            // row 0 in the centre.
            for (int t = 0; t < rotations; ++t) {
                RotateWindow();
                if (sixteen)
                    EnterRow<uint16_t>(m_ring[m_kernelSize - 1], samples);
                else
                    EnterRow<uint8_t>(m_ring[m_kernelSize - 1], samples);
            }
        } else {
            // Below the image the last row repeats.
            RotateWindow();
            // The copy includes the padding and the sample offset, so the repeated row needs no
            // EnterRow.
            std::memcpy(m_ring[m_kernelSize - 1], m_ring[m_kernelSize - 2], m_paddedRowBytes);
        }
        // The centre is still above the first image row, so there is nothing to write. The last
        // row cannot end here, because SetUp activates the mask only when the height exceeds R.
        if (r < m_halfSize)
            return true;
        if (sixteen)
            SharpenRow<uint16_t>();
        else
            SharpenRow<uint8_t>();
        // After row r the centre of the window is row r - R, and each further pass moves it down
        // by one.
        if (!WriteOutputRow(r + pass - m_halfSize, m_ring[m_kernelSize]))
            return false;
    }
    return true;
}
