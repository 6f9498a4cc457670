/*
 * Turns each band of source pixels into the per-pixel data the estimator and the detail step
 * sample later. The engine calls EdgeRow over the new rows first, then AntiAliasRow, which reads
 * and marks those edge bytes, then MinMaxRow on the working plane. BoxReduceRow then builds all
 * the averages from fine to coarse, and DetailRow replaces them from coarse to fine. Nothing is
 * kept between calls: the planes passed in hold all the state, and a call writes only its own row,
 * so the rows of one step can run on several threads.
 */
#include "common/resamplers/lattixbands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "common/resamplers/lattixtables.h"
#include "common/resamplers/lattixtemplates.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lattix {

namespace {

// 255 x 16384: the largest edge value kept.
constexpr int32_t kEdgeLimit = kByteMax * kWeightOne;
constexpr int kDiagonalTenths = 7;
constexpr int kTenths = 10;
constexpr int kLaplaceNeighbours = 4;
// Quantised levels of a template window.
constexpr int kLevelLow = 0;
constexpr int kLevelMiddle = 128;
constexpr int kLevelHigh = 255;
// A detail sum at or above this stores 0; below it 4 times the sum.
constexpr int kDetailLimit = 64;
constexpr int kDetailGain = 4;
constexpr int kBoxShift = 2;

// Reads rows y - 1 to y + 1, so the first and last band rows cannot be passed. The first and last
// columns are not written and keep the value the plane already had.
template <int Channels>
void EdgeRowOf(const Plane& source, const Plane& edge, int y, const EdgeWeights& w)
{
    const uint32_t* above = source.Row(y - 1);
    const uint32_t* middle = source.Row(y);
    const uint32_t* below = source.Row(y + 1);
    uint32_t* out = edge.Row(y);
    // The centre weighs as much as its eight neighbours together, so a flat area gives exactly 0.
    // With curvature 1000 and diagonal 700 it is 6800; nine bytes of 10 give 40000 + 28000 - 68000
    // = 0.
    const int32_t centreWeight = kLaplaceNeighbours * (w.curvature + w.diagonalCurvature);
    for (int x = 1; x < source.width - 1; ++x) {
        uint32_t word = 0;
        for (int c = 0; c < Channels; ++c) {
            const int32_t a1 = Channel(above[x - 1], c), a2 = Channel(above[x], c), a3 = Channel(above[x + 1], c);
            const int32_t b1 = Channel(middle[x - 1], c), b2 = Channel(middle[x], c), b3 = Channel(middle[x + 1], c);
            const int32_t c1 = Channel(below[x - 1], c), c2 = Channel(below[x], c), c3 = Channel(below[x + 1], c);
            const int32_t laplace = std::abs(w.curvature * (a2 + b1 + b3 + c2) +
                                             w.diagonalCurvature * (a1 + a3 + c1 + c3) - centreWeight * b2);
            const int32_t gradient = w.gradient * (std::abs(a2 - c2) + std::abs(b1 - b3)) +
                                     w.diagonalGradient * (std::abs(a1 - c3) + std::abs(a3 - c1));
            // The cap comes before the shift: the largest value kept, 255 x 16384, shifts down to
            // exactly 255, so a channel cannot spill into the next channel's bits of the word.
            const int32_t e = std::min(std::max(laplace, gradient), kEdgeLimit);
            word |= static_cast<uint32_t>(e >> kWeightBits) << (kChannelBits * c);
        }
        out[x] = word;
    }
}

// Computes the columns from `from` up to width - 3. Each column depends only on the input plane,
// so a row may be split at any column between this loop and the vector form without changing the
// result.
template <int Channels>
void MinMaxRowOf(const Plane& working, const Plane& minimum, const Plane& maximum, int y, const int32_t* falloff,
                 int from)
{
    // The cells that take part (falloff above 0).
    int cellX[kFalloffSize * kFalloffSize];
    // The cells are gathered once per row, so the pixel loop neither visits cells of weight 0 nor
    // tests for them.
    int cellY[kFalloffSize * kFalloffSize];
    int32_t cellW[kFalloffSize * kFalloffSize];
    int cells = 0;
    for (int j = -kFalloffRadius; j <= kFalloffRadius; ++j) {
        for (int i = -kFalloffRadius; i <= kFalloffRadius; ++i) {
            const int32_t w = falloff[(j + kFalloffRadius) * kFalloffSize + (i + kFalloffRadius)];
            if (w == 0)
                continue;
            cellX[cells] = i;
            cellY[cells] = j;
            cellW[cells] = w;
            ++cells;
        }
    }
    const uint32_t* rows[kFalloffSize];
    for (int j = 0; j < kFalloffSize; ++j)
        rows[j] = working.Row(y + j - kFalloffRadius);
    uint32_t* low = minimum.Row(y);
    uint32_t* high = maximum.Row(y);
    for (int x = from; x < working.width - kFalloffRadius; ++x) {
        const uint32_t centre = rows[kFalloffRadius][x];
        int32_t lo[Channels];
        int32_t hi[Channels];
        int32_t f[Channels];
        for (int c = 0; c < Channels; ++c) {
            f[c] = Channel(centre, c);
            lo[c] = INT32_MAX;
            hi[c] = INT32_MIN;
        }
        for (int n = 0; n < cells; ++n) {
            const uint32_t word = rows[cellY[n] + kFalloffRadius][x + cellX[n]];
            for (int c = 0; c < Channels; ++c) {
                // Moves from the centre toward the neighbour by w / 16384 of their difference.
                // With f = 100, neighbour 50 and w = 8192: 1638400 - 409600 = 1228800, which
                // shifts down to 75. For weights up to 16384 the value stays between the two
                // bytes, so it is not negative and fits its 8 bits.
                const int32_t u = kWeightOne * f[c] + (Channel(word, c) - f[c]) * cellW[n];
                lo[c] = std::min(lo[c], u);
                hi[c] = std::max(hi[c], u);
            }
        }
        uint32_t lowWord = 0;
        uint32_t highWord = 0;
        for (int c = 0; c < Channels; ++c) {
            // Both bounds are rounded down, the maximum too. The vector form rounds the same way,
            // which keeps the two forms equal.
            lowWord |= static_cast<uint32_t>(lo[c] >> kWeightBits) << (kChannelBits * c);
            highWord |= static_cast<uint32_t>(hi[c] >> kWeightBits) << (kChannelBits * c);
        }
        low[x] = lowWord;
        high[x] = highWord;
    }
}

// Turns the channel count known at run time into a compile-time constant, handed to f as a type,
// so that the inner channel loops have a fixed length. Any count other than 1, 2 or 3 runs as 4;
// the engine refuses counts outside 1 to 4 beforehand.
template <class F>
void ForChannels(int channels, F f)
{
    switch (channels) {
    case 1: f(std::integral_constant<int, 1>()); break;
    case 2: f(std::integral_constant<int, 2>()); break;
    case 3: f(std::integral_constant<int, 3>()); break;
    default: f(std::integral_constant<int, 4>()); break;
    }
}

// The template's window at (x, y) inside the band, and the bytes of one
// channel in it.
bool WindowFits(const StaircaseTemplate& t, int x, int y, int width, int height)
{
    // The template is placed so that its anchor cell lies on the pixel; the window may therefore
    // reach further to one side than to the other.
    const int left = x - t.anchorX;
    const int top = y - t.anchorY;
    return left >= 0 && top >= 0 && left + t.width <= width && top + t.height <= height;
}

// |pattern . quantised window| and |pattern . raw window| of one channel.
void TestTemplate(const StaircaseTemplate& t, const Plane& source, int x, int y, int c, int& quantised, int& raw)
{
    const int left = x - t.anchorX;
    const int top = y - t.anchorY;
    int bytes[kMaxTemplateCells];
    int count = 0;
    int low = kByteMax;
    int high = 0;
    int sum = 0;
    for (int j = 0; j < t.height; ++j) {
        const uint32_t* row = source.Row(top + j) + left;
        for (int i = 0; i < t.width; ++i) {
            const int b = Channel(row[i], c);
            bytes[count++] = b;
            low = std::min(low, b);
            high = std::max(high, b);
            sum += b;
        }
    }
    // The cuts lie halfway from the mean to the darkest and to the brightest byte, so the levels
    // adapt to the window's own contrast. Bytes 0, 0, 200, 200 have mean 100 and cuts 50 and 150,
    // and become 0, 0, 255, 255. In a flat window both cuts equal the byte, and the strict
    // comparisons make every cell the middle level.
    const int mean = sum / count;
    const int lowCut = (low + mean) / 2;
    const int highCut = (high + mean) / 2;
    int q = 0;
    int r = 0;
    for (int n = 0; n < count; ++n) {
        const int b = bytes[n];
        const int level = b < lowCut ? kLevelLow : (b > highCut ? kLevelHigh : kLevelMiddle);
        q += t.pattern[n] * level;
        r += t.pattern[n] * b;
    }
    // The signs are dropped, so a window whose sums are negative is tested by size alone, like one
    // with positive sums.
    quantised = std::abs(q);
    raw = std::abs(r);
}

// The anti-aliased byte of channel c at (x, y), or -1 to keep the source.
int AntiAliasByte(const Plane& source, int x, int y, int c)
{
    const StaircaseClass* classes = GetStaircaseClasses();
    // Runs from the last class to the first and stops at the first class with a match, so a lower
    // class is consulted only when no template of the higher ones matches.
    for (int i = kStaircaseClasses - 1; i >= 0; --i) {
        const StaircaseClass& sizeClass = classes[i];
        const StaircaseTemplate* best = nullptr;
        int bestRaw = -1;
        for (const StaircaseTemplate& t : sizeClass.templates) {
            if (!WindowFits(t, x, y, source.width, source.height))
                continue;
            int quantised = 0;
            int raw = 0;
            TestTemplate(t, source, x, y, c, quantised, raw);
            // The quantised sum must equal the threshold exactly; coming close is no match. Raw
            // sums are never negative, so the first match always beats the starting -1, and the
            // strict comparison keeps the earlier template on a tie.
            if (quantised == sizeClass.threshold && raw > bestRaw) {
                best = &t;
                bestRaw = raw;
            }
        }
        if (!best)
            continue;
        // The first class with a match decides, filtered or not.
        if (bestRaw <= (sizeClass.threshold >> 4))
            return -1;
        int sum = 0;
        for (int j = 0; j < kFilterSize; ++j) {
            const uint32_t* row = source.Row(y + j - 1);
            for (int i = 0; i < kFilterSize; ++i)
                sum += best->filter[j * kFilterSize + i] * Channel(row[x + i - 1], c);
        }
        return sum / kFilterScale;
    }
    return -1;
}

} // namespace

// A weight of 16384 gives a diagonal weight of 114688 / 10 = 11468. The product is taken in 64
// bits because seven times a large 32-bit weight would overflow.
EdgeWeights MakeEdgeWeights(int32_t gradient, int32_t curvature)
{
    EdgeWeights w;
    w.gradient = gradient;
    w.curvature = curvature;
    // Seven tenths, truncated: in integers, so that a multiple of ten gives
    // its exact seven tenths.
    w.diagonalGradient = static_cast<int32_t>(static_cast<int64_t>(gradient) * kDiagonalTenths / kTenths);
    w.diagonalCurvature = static_cast<int32_t>(static_cast<int64_t>(curvature) * kDiagonalTenths / kTenths);
    return w;
}

void EdgeRow(const Plane& source, const Plane& edge, int y, int channels, const EdgeWeights& weights)
{
    ForChannels(channels, [&](auto n) { EdgeRowOf<decltype(n)::value>(source, edge, y, weights); });
}

#if defined(__SSE2__)

// Four pixels at a time in 16-bit lanes. With d = n - f and w <= 16384,
// (16384 f + d w) >> 14 = f + floor(d w / 16384), and floor(d w / 16384)
// is the high half of the signed product (4 d) x w; the minimum and the
// maximum of those over the cells (the centre gives 0) are the same as
// those of the full sums.
void MinMaxRowVector(const Plane& working, const Plane& minimum, const Plane& maximum, int y, int channels,
                     const int32_t* falloff, int& done)
{
    constexpr int kPixels = 4;
    int cellX[kFalloffSize * kFalloffSize];
    const uint32_t* cellRow[kFalloffSize * kFalloffSize];
    __m128i cellW[kFalloffSize * kFalloffSize];
    int cells = 0;
    for (int j = -kFalloffRadius; j <= kFalloffRadius; ++j) {
        for (int i = -kFalloffRadius; i <= kFalloffRadius; ++i) {
            const int32_t w = falloff[(j + kFalloffRadius) * kFalloffSize + (i + kFalloffRadius)];
            if (w == 0 || (i == 0 && j == 0))
                continue;
            cellX[cells] = i;
            cellRow[cells] = working.Row(y + j);
            cellW[cells] = _mm_set1_epi16(static_cast<int16_t>(w));
            ++cells;
        }
    }
    // The lanes compute all four bytes of a word; the mask clears those beyond the image's
    // channels, which the plain loop leaves 0. Four channels need their own case because shifting
    // a 32-bit value by 32 is undefined.
    const uint32_t keep = channels >= kMaxChannels ? 0xffffffffu : (1u << (kChannelBits * channels)) - 1;
    const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(keep));
    const __m128i zero = _mm_setzero_si128();
    const uint32_t* centreRow = working.Row(y);
    uint32_t* low = minimum.Row(y);
    uint32_t* high = maximum.Row(y);
    int x = kFalloffRadius;
    // The furthest load starts two columns to the right and takes four words, so it ends at column
    // x + 5; the condition keeps that within the row.
    for (; x + kPixels <= working.width - kFalloffRadius; x += kPixels) {
        const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centreRow + x));
        const __m128i f0 = _mm_unpacklo_epi8(centre, zero);
        const __m128i f1 = _mm_unpackhi_epi8(centre, zero);
        // Starting from 0 stands for the skipped centre cell, so the minimum never rises above the
        // centre byte and the maximum never falls below it.
        __m128i lo0 = zero, lo1 = zero, hi0 = zero, hi1 = zero;
        for (int n = 0; n < cells; ++n) {
            const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cellRow[n] + x + cellX[n]));
            // The differences lie in -255 to 255, so four times them still fits a signed 16-bit
            // lane. A difference of -50 with weight 8192 becomes -200 x 8192, whose high half is
            // -25, the same step as in the plain form.
            const __m128i d0 = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(words, zero), f0), 2);
            const __m128i d1 = _mm_slli_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(words, zero), f1), 2);
            const __m128i t0 = _mm_mulhi_epi16(d0, cellW[n]);
            const __m128i t1 = _mm_mulhi_epi16(d1, cellW[n]);
            lo0 = _mm_min_epi16(lo0, t0);
            lo1 = _mm_min_epi16(lo1, t1);
            hi0 = _mm_max_epi16(hi0, t0);
            hi1 = _mm_max_epi16(hi1, t1);
        }
        const __m128i lows = _mm_packus_epi16(_mm_add_epi16(f0, lo0), _mm_add_epi16(f1, lo1));
        const __m128i highs = _mm_packus_epi16(_mm_add_epi16(f0, hi0), _mm_add_epi16(f1, hi1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(low + x), _mm_and_si128(lows, mask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(high + x), _mm_and_si128(highs, mask));
    }
    // The first column not computed yet, where the plain loop takes over. A row under 8 pixels
    // wide has no full group, and this stays 2.
    done = x;
}

#endif

// Without SSE2 the plain loop does the whole row from column 2; with it, only the up to three
// columns left after the last group of four. The two outermost columns on each side are not
// written.
void MinMaxRow(const Plane& working, const Plane& minimum, const Plane& maximum, int y, int channels,
               const int32_t* falloff)
{
    int from = kFalloffRadius;
#if defined(__SSE2__)
    MinMaxRowVector(working, minimum, maximum, y, channels, falloff, from);
#endif
    ForChannels(channels, [&](auto n) { MinMaxRowOf<decltype(n)::value>(working, minimum, maximum, y, falloff, from); });
}

void MinMaxRowReference(const Plane& working, const Plane& minimum, const Plane& maximum, int y, int channels,
                        const int32_t* falloff)
{
    ForChannels(channels, [&](auto n) {
        MinMaxRowOf<decltype(n)::value>(working, minimum, maximum, y, falloff, kFalloffRadius);
    });
}

// Needs EdgeRow to have finished this row, and a row done again needs its edges computed again
// first, because the marks overwrite them. Pixels are read from the source and written to another
// plane, so replaced bytes never feed into a neighbour's result.
void AntiAliasRow(const Plane& source, const Plane& edge, const Plane& antiAliased, int y, int channels)
{
    const uint32_t* in = source.Row(y);
    uint32_t* edges = edge.Row(y);
    uint32_t* out = antiAliased.Row(y);
    // The filter reaches one pixel to each side; the edge columns are never
    // computed (their edge bytes stay 0), so they keep the source.
    out[0] = in[0];
    out[source.width - 1] = in[source.width - 1];
    for (int x = 1; x < source.width - 1; ++x) {
        uint32_t word = in[x];
        uint32_t edgeWord = edges[x];
        for (int c = 0; c < channels; ++c) {
            // Each channel is judged by its own edge byte, so one channel of a pixel may be
            // replaced while the others keep the source. The test also spares the template search
            // on weak edges.
            if (Channel(edgeWord, c) <= kAntiAliasEdgeFloor)
                continue;
            const int value = AntiAliasByte(source, x, y, c);
            if (value < 0)
                continue;
            word = WithChannel(word, c, value);
            // The mark raises the edge to its highest value in the plane that the estimator
            // samples afterwards.
            edgeWord = WithChannel(edgeWord, c, kEdgeMarked);
        }
        out[x] = word;
        edges[x] = edgeWord;
    }
}

// The fine plane must have at least twice the coarse width and height; an odd last row or column
// is left out. The average is truncated: 10, 11, 11, 11 sum to 43 and give 10.
void BoxReduceRow(const Plane& fine, const Plane& coarse, int y, int channels)
{
    const uint32_t* top = fine.Row(2 * y);
    const uint32_t* bottom = fine.Row(2 * y + 1);
    uint32_t* out = coarse.Row(y);
    for (int x = 0; x < coarse.width; ++x) {
        uint32_t word = 0;
        for (int c = 0; c < channels; ++c) {
            const int sum = Channel(top[2 * x], c) + Channel(top[2 * x + 1], c) + Channel(bottom[2 * x], c) +
                            Channel(bottom[2 * x + 1], c);
            word |= static_cast<uint32_t>(sum >> kBoxShift) << (kChannelBits * c);
        }
        out[x] = word;
    }
}

// Works in place: each word is read as the average, then overwritten. A second call on the same
// row would take the detail for an average, and the next coarser level must be done first because
// it still needs these averages.
void DetailRow(const Plane& fine, const Plane& coarse, int y, int channels)
{
    const uint32_t* top = fine.Row(2 * y);
    const uint32_t* bottom = fine.Row(2 * y + 1);
    uint32_t* out = coarse.Row(y);
    for (int x = 0; x < coarse.width; ++x) {
        const uint32_t mean = out[x];
        uint32_t word = 0;
        for (int c = 0; c < channels; ++c) {
            const int m = Channel(mean, c);
            const int s = std::abs(Channel(top[2 * x], c) - m) + std::abs(Channel(top[2 * x + 1], c) - m) +
                          std::abs(Channel(bottom[2 * x], c) - m) + std::abs(Channel(bottom[2 * x + 1], c) - m);
            // Only faint texture counts. Bytes 10, 20, 10, 20 around the mean 15 give s = 20 and
            // store 80. The largest sum that passes, 63, stores 252, so the result fits a byte,
            // while 64 already stores 0.
            const int detail = s < kDetailLimit ? kDetailGain * s : 0;
            word |= static_cast<uint32_t>(detail) << (kChannelBits * c);
        }
        out[x] = word;
    }
}

} // namespace lattix
