// Built with full optimisation (see common/CMakeLists.txt); on x86-64 the
// row loop is also compiled for AVX2 and chosen at run time. Both forms
// give the same integers.
#include "common/resamplers/kernelrow.h"

#include <algorithm>
#include <cstdlib>

namespace kernel {

namespace {

// Samples are multiplied as signed 16-bit values.
constexpr int kSampleBias = 32768;
// What the biased samples take from the sum: 32768 x 8192.
constexpr int32_t kBiasTimesWeight = static_cast<int32_t>(kSampleBias) * kWeightOne;
// The largest sum of weight magnitudes whose biased sum, with the bias
// added back, stays inside 32 bits.
constexpr int64_t kMaxWeightMagnitude = (int64_t{INT32_MAX} - kBiasTimesWeight) / kSampleBias;

#if defined(__GNUC__) && defined(__x86_64__)
// Forced inlining puts the row loop's whole body into each form of RowDispatch. A helper left as a
// separate function would be compiled once, for the default target, and the AVX2 form would only
// call it.
#define KERNEL_ROW_INLINE inline __attribute__((always_inline))
#define KERNEL_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KERNEL_ROW_INLINE inline
#define KERNEL_ROW_CLONES
#endif

// L is the padded count of WeightStride, a multiple of 8, so the loop has no remainder to handle.
// The sum cannot overflow in whatever order the products are added: biased samples are at most
// 32768 in magnitude and the accepted weights of a pixel total at most 57343, giving 1879015424 at
// the most.
template <int L>
KERNEL_ROW_INLINE int32_t Dot(const int16_t* __restrict weights, const int16_t* __restrict samples)
{
    int32_t sum = 0;
    // Unrolled in full, short sums are left to scalar code: kept as a loop
    // they become vector multiply-adds.
#pragma GCC unroll 0
    for (int t = 0; t < L; ++t)
        sum += static_cast<int32_t>(weights[t]) * static_cast<int32_t>(samples[t]);
    return sum;
}

// Removes the bias after the shift: 32768 x 8192 shifted right by 13 is exactly 32768, so no low
// bits are lost. A flat area of 40000 is summed as 7232 x 8192, shifts to 7232 and returns to
// 40000. The clamp is needed because negative weights can push the result past either end of the
// range.
KERNEL_ROW_INLINE uint16_t Finish(int32_t biasedSum)
{
    const int32_t value = (biasedSum >> kWeightBits) + kSampleBias;
    return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, kSampleMax));
}

// Slots known at compile time (S > 0) or given (S = 0).
template <int Taps, int S>
KERNEL_ROW_INLINE void RowLoop(const int16_t* planes, size_t planeStride, int givenSlots,
                               const int16_t* phaseWeights, const int32_t* firstTap, const int32_t* phase,
                               int64_t count, uint16_t* out)
{
    constexpr int L = WeightStride(Taps);
    const int slots = S > 0 ? S : givenSlots;
    for (int64_t j = 0; j < count; ++j) {
        const int16_t* weights = phaseWeights + static_cast<size_t>(phase[j]) * L;
        // The dot product reads L values from here, more than the taps x taps real ones when
        // padded. With 3 taps it reads 16 for 9: the other 7 meet zero weights, and for a first
        // tap at width - 3 they end exactly at the plane's 3 x width + 7 values.
        const int16_t* samples = planes + static_cast<size_t>(firstTap[j]) * Taps;
        uint16_t* pixel = out + j * slots;
        for (int s = 0; s < slots; ++s)
            pixel[s] = Finish(Dot<L>(weights, samples + s * planeStride));
    }
}

template <int Taps>
KERNEL_ROW_INLINE void RowForTaps(const int16_t* planes, size_t planeStride, int slots, const int16_t* phaseWeights,
                                  const int32_t* firstTap, const int32_t* phase, int64_t count, uint16_t* out)
{
    // A constant slot count lets the compiler unroll the slot loop for the common layouts; other
    // counts take the same loop with the count given at run time.
    switch (slots) {
    case 1: RowLoop<Taps, 1>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    case 2: RowLoop<Taps, 2>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    case 3: RowLoop<Taps, 3>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    case 4: RowLoop<Taps, 4>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    default: RowLoop<Taps, 0>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    }
}

KERNEL_ROW_CLONES
void RowDispatch(const int16_t* planes, size_t planeStride, int slots, const int16_t* phaseWeights,
                 const int32_t* firstTap, const int32_t* phase, int taps, int64_t count, uint16_t* out)
{
    // The tap count becomes a template argument here, once per row, so the dot product has a fixed
    // length. Six taps use the default branch, and callers keep taps within 1..kMaxTaps.
    switch (taps) {
    case 1: RowForTaps<1>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    case 2: RowForTaps<2>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    case 3: RowForTaps<3>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    case 4: RowForTaps<4>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    case 5: RowForTaps<5>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    default: RowForTaps<6>(planes, planeStride, slots, phaseWeights, firstTap, phase, count, out); break;
    }
}

} // namespace

// Run this before the first PutTapRow: that function fills one ring slot in each column and never
// touches the padding, which the dot products do read.
void ClearTapPlanes(int taps, int width, int slots, int16_t* planes)
{
    std::fill(planes, planes + PlaneStride(width, taps) * slots, int16_t{0});
}

// Splits interleaved samples into planes and leaves the other ring slots as they are. With 4 taps,
// ring slot 1 and 3 slots per pixel, sample 2 of pixel 5 goes from row[17] to index 21 of plane 2.
// Subtracting the bias maps 0..65535 onto -32768..32767.
void PutTapRow(const uint16_t* row, int ringSlot, int taps, int width, int slots, int16_t* planes)
{
    const size_t stride = PlaneStride(width, taps);
    for (int s = 0; s < slots; ++s) {
        int16_t* plane = planes + s * stride + ringSlot;
        const uint16_t* samples = row + s;
        for (int x = 0; x < width; ++x)
            plane[static_cast<size_t>(x) * taps] =
                static_cast<int16_t>(static_cast<int>(samples[static_cast<size_t>(x) * slots]) - kSampleBias);
    }
}

// Out must hold WeightStride values for every phase of columns. After a false return it is only
// partly filled and must not be used.
bool BuildPhaseWeights(const double* rowWeights, const AxisTable& columns, int taps, int rotation, int16_t* out)
{
    const int stride = WeightStride(taps);
    int weights[kMaxTaps * kMaxTaps];
    const size_t phases = columns.phaseFraction.size();
    for (size_t p = 0; p < phases; ++p) {
        PixelWeights(rowWeights, columns.weights.data() + p * taps, taps, weights);
        int16_t* target = out + p * stride;
        int64_t magnitude = 0;
        for (int k = 0; k < taps; ++k) {
            for (int l = 0; l < taps; ++l) {
                const int w = weights[k * taps + l];
                if (w < INT16_MIN || w > INT16_MAX)
                    return false;
                magnitude += std::abs(w);
                // Transposes the weights to column order and turns the rows to match the ring.
                // With 4 taps and a top row in ring slot 2, tap rows 0, 1, 2, 3 go to places 2, 3,
                // 0, 1.
                target[l * taps + (k + rotation) % taps] = static_cast<int16_t>(w);
            }
        }
        if (magnitude > kMaxWeightMagnitude)
            return false;
        // These zeros cancel the samples of neighbouring columns that the padded dot product also
        // reads, so they are written for every phase and not left to the caller.
        std::fill(target + taps * taps, target + stride, int16_t{0});
    }
    return true;
}

// Width and taps must be those given to PutTapRow, since both derive the plane stride from them,
// and phaseWeights must come from the same columns table, whose phase numbers index it.
void ComputeRow(const int16_t* planes, int width, int slots, const int16_t* phaseWeights, const AxisTable& columns,
                int taps, int64_t count, uint16_t* out)
{
    RowDispatch(planes, PlaneStride(width, taps), slots, phaseWeights, columns.firstTap.data(), columns.phase.data(),
                taps, count, out);
}

} // namespace kernel
