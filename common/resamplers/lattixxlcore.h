// The resampling core of the "Lattix XL" method.
//
// What it computes: every destination sample starts as a Mitchell-Netravali
// cubic whose sharpness is a setting (0 = cubic B-spline, 1.5 = Catmull-
// Rom). Where the neighbourhood of a colour sample has contrast, it is
// replaced by an edge-adaptive estimate: a Lanczos3 estimate, corrected
// along the local edge direction, kept inside the local minimum and maximum
// with a soft overshoot, reshaped inside that range by an easing curve
// (edge boost), and finally given a local contrast curve against a cubic
// B-spline estimate (detail boost). Skin-coloured pixels get higher
// thresholds and so are treated more gently. Samples that are not colour
// (alpha, padding) keep the Mitchell estimate.
//
// Support: 4 x 4 cubic taps; 6 x 6 Lanczos taps (the five nearest columns
// and rows plus the far one on the side of the sample position); a 5 x 5
// neighbourhood for the range, the gradients and the edge resampling.
// Source column i of the destination sits at i * sx + (sx - 1) / 2 + srcX
// (sx = srcW / dstW), row j at (j - dstY) * sy + (sy - 1) / 2 + srcY.
//
// Edge rule: the source rows come from per-call windows of the source
// accessor (GetRows), whose border rule extends the image; the 8-bit views
// of the Lattix XL filter repeat the edge pixel.
//
// Precision (decided once, the same in every run and on every machine):
// - Cubic, Lanczos and Bell weights are integers x1024 per axis, rounded as
//   floor(w * 1024 + 0.5). The Mitchell and the cubic B-spline weights of
//   each axis get their rounding residual on their largest tap (the first
//   when equal), so each axis sums to exactly 1024 and a flat area keeps
//   its value. Bell and Lanczos weights are used as rounded.
// - The Lanczos weights come from a 768-entry table (entry floor(256 t +
//   0.5) for a distance t); the five central column weights are looked up
//   once per call with the other per-column weights, the row weights once
//   per row.
// - The Mitchell, B-spline, Lanczos and gradient sums, the range blend (its
//   bilinear weights x1024) and the detail boost are integer arithmetic.
// - Everything else is single precision, evaluated in the order the
//   formulas are written, left to right; an integer sum times 2^-20 is
//   formed in double and rounded once to float. The few constants noted as
//   double (the edge threshold, the direction gain, the cubic B-spline and
//   the easing curve) are computed in double and rounded to float where
//   they meet the per-pixel values. The Bell interpolation of the edge
//   resampling sums rows outer, columns inner.
//
// Threads: with more than one row thread the columns of each row are
// shared out among workers, while the calling thread reads the source
// windows and writes the rows in order; every pixel is computed the same
// way whichever thread computes it, so the result does not depend on the
// number of threads.
//
// Limits: samples of 8 bits (any number per pixel; at most 8 colour
// samples are refined); source and destination views of the same layout;
// coordinates within +/-2^30.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/geometry.h"

class ImageAccessor;

// The scratch area the caller may pass: this many int arrays of the
// destination width.
constexpr int kLattixXlScratchArrays = 13;

enum class LattixXlResult {
    kDone,     // every row written (or nothing to do)
    kAborted,  // the abort test answered true; the rows so far stay
    kFailed,   // a window, row buffer or write failed, or the views do not fit
};

// Resizes sourceRect of the source view onto destinationRect of the
// destination view, row by row from row dstY + rowsDone / dstW, asking the
// abort test before every row and advancing rowsDone by dstW per row
// written. Scratch may be null (the core then allocates its own). Up to
// rowThreads threads compute each row.
LattixXlResult LattixXlCore(ImageAccessor& source, ImageAccessor& destination, const DoubleRect& sourceRect,
                            const IntRect& destinationRect, bool skinDetection, int32_t* scratch, float sharpness,
                            float edgeBoost, float detailBoost, std::atomic<uint64_t>* rowsDone,
                            bool (*abortTest)(void*), void* abortArgument, int rowThreads = 1);

// The pieces of the core, for tests.
namespace lattixxl {

constexpr int kWeightOne = 1024;
constexpr int kLanczosTableSize = 768;

// The Lanczos3 table (entry 0 is 1024).
const int32_t* GetLanczosTable();
// The table weight of a distance (0 beyond the table).
int32_t LanczosWeight(float distance);
// Weights x1024 of the taps at distances 1 + g, g, 1 - g, 2 - g (g in
// [0, 1)), summing to exactly 1024.
void MitchellWeights(float g, float sharpness, int32_t out[4]);
void BSplineWeights(float g, int32_t out[4]);
// The quadratic B-spline.
float Bell(float t);
// 1 for colours far from skin, up to 3 for a skin colour (red share 0.42,
// blue share 0.26 of a sum 130..750).
float SkinFactor(int red, int green, int blue);
// x reshaped by the cosine ease, b times (fractional b blends).
float EaseCurve(double x, double b);
// An overshoot beyond [lo, hi] kept to 25/256 of itself.
int SoftenOvershoot(int w, int lo, int hi);
// The final step of a colour sample: estimate e, B-spline sum s (x2^20),
// detail gain, range.
int DetailBoost(float e, int32_t bsplineSum, int detailGain, int lo, int hi);

// The values a call derives from its settings and rectangles.
struct Tuning {
    float sharpness = 0;       // clamped to [0, 1.5]
    float boostScale = 1;      // applied to both boosts for reductions
    float edgeThreshold = 0;   // T0
    float edgeRamp = 0;        // 0.7 T0
    float extraThreshold = 0;  // added to the low threshold
    float highThreshold = 0;   // T2
    float directionGain = 0;   // P
    float easingLimit = 0;     // 2.6 x edge boost
    int detailGain = 0;        // 0..640
};
Tuning DeriveTuning(const DoubleRect& sourceRect, const IntRect& destinationRect, float sharpness, float edgeBoost,
                    float detailBoost);

} // namespace lattixxl
