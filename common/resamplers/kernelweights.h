// Fixed-point positions and weights shared by the kernel filters.
//
// Positions are 64-bit fixed point with 12 fraction bits: 4096 is one
// source pixel and pixel i's centre lies at i. Output pixel j of a run that
// maps a source span of `span` pixels from `origin` onto `count` output
// pixels sits at
//     floor(origin x 4096) + ((2j + 1) S - 4096 count) / (2 count),
// S = trunc(span x 4096), the division rounding toward zero. Each position
// comes from its index, so no step error builds up along a 300000-pixel
// row; where the step S / count is exact and even this equals a start of
// floor(origin x 4096) + (step - 4096) / 2 advanced by one step a pixel.
//
// A kernel of n taps (at most kMaxTaps) reads, for a position p, the n
// pixels from (p >> 12) + o, o = -((n - 1) >> 1), with the weights
// k(i + o - f), f = (p & 4095) / 4096, computed in double precision and
// scaled by 1 / sum when the sum is at least 0.0001.
//
// The two axes meet in 13-bit integer weights: w = trunc(8192 wy wx) for
// each tap row and column. The truncation leaves the sum a little off 8192
// (B-spline falls short, kernels with negative lobes can exceed it), so the
// difference 8192 - sum is added to the tap of the largest weight, the first
// in row order and then column order among equals. Every output pixel's
// weights then sum to exactly 8192, and a flat image stays flat.
#pragma once

#include <cstdint>
#include <vector>

class FilterGeneralInterpolation;

namespace kernel {

// One source pixel in position units.
constexpr int kPositionBits = 12;
constexpr int64_t kPositionOne = int64_t{1} << kPositionBits;
constexpr int64_t kPositionFractionMask = kPositionOne - 1;
// Number of distinct fractions of a position.
constexpr int kFractionCount = 1 << kPositionBits;
// 1.0 of the integer two-dimensional weights.
constexpr int kWeightBits = 13;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kMaxTaps = 6;
// Below this weight sum the weights of an axis are left as they are.
constexpr double kNormaliseFloor = 0.0001;
// Largest sample of the 16-bit working format.
constexpr int kSampleMax = 65535;

// Offset of the first tap from the pixel a position falls in.
constexpr int FirstTapOffset(int taps) { return -((taps - 1) >> 1); }

// The positions of one axis of a run.
class Axis {
public:
    // origin and span in source pixels, count output pixels (at least 1).
    Axis(double origin, double span, int64_t count, int taps);

    // False when the origin or the span is not a finite number, the span
    // is negative, or the positions leave the 64-bit range.
    bool IsValid() const { return m_valid; }
    int64_t GetCount() const { return m_count; }

    // Position of output pixel index (0-based), in 1/4096 source pixel.
    int64_t Position(int64_t index) const;
    // The source pixel of its first tap.
    int64_t FirstTap(int64_t index) const { return (Position(index) >> kPositionBits) + m_firstTapOffset; }
    // Its fraction, 0..4095.
    int Fraction(int64_t index) const { return static_cast<int>(Position(index) & kPositionFractionMask); }

    // The source pixels that the taps of all output pixels cover: from the
    // first tap of pixel 0 to the last tap of the last pixel.
    int64_t WindowStart() const { return FirstTap(0); }
    int64_t WindowEnd() const { return FirstTap(m_count - 1) + m_taps; }

private:
    int64_t m_base = 0;
    int64_t m_span = 0;
    int64_t m_count = 1;
    int m_taps = 1;
    int m_firstTapOffset = 0;
    bool m_valid = false;
};

// The normalised weights of one axis for a fraction (0..4095): taps values
// into weights.
void AxisWeights(const FilterGeneralInterpolation& kernel, int fraction, double* weights);

// The integer weights of one output pixel: taps x taps values in row order
// (tap row k, tap column l at k x taps + l), summing to exactly kWeightOne.
void PixelWeights(const double* rowWeights, const double* columnWeights, int taps, int* weights);

// The distinct fractions of an axis: each output pixel's first tap
// relative to the window start, the index of its fraction among the
// distinct ones, and those fractions' normalised weights.
struct AxisTable {
    std::vector<int32_t> firstTap;   // per output pixel, from the window start
    std::vector<int32_t> phase;      // per output pixel
    std::vector<int> phaseFraction;  // per phase
    std::vector<double> weights;     // per phase, taps values
};

// False when the window is wider than an int or memory runs out.
bool BuildAxisTable(const Axis& axis, const FilterGeneralInterpolation& kernel, AxisTable& table);

} // namespace kernel
