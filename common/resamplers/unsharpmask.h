// Unsharp masking and film grain for the rows that leave a resampler.
//
// What it computes: each output row is convolved with a K x K integer
// kernel (K = 2R + 1, R = trunc(radius + 0.99)) that is (intensity + 1)
// times the identity minus intensity times a normalised Gaussian
// exp(-3 d^2 / radius^2), in fixed point with 12 fraction bits (4096 = 1.0).
// The kernel's truncation residual goes to its centre tap, so the kernel
// sums to exactly 4096 and a flat image stays flat. A sharpened sample is
// kept between 80 % of the minimum of the 5 x 5 cells around it and its
// maximum plus 20 % of the remaining range (with R = 1 the bounds see the
// 3 x 3 cells the kernel covers). Optional grain adds one value
// of a fixed noise table to the colour samples of each pixel (never to
// alpha or padding), so the same pixel of the same output always gets the
// same grain.
//
// Support: R rows above and below, R columns left and right. Edge rule:
// the edge pixel repeats (R copies of the first and last pixel pad each
// row; R copies of row 0 stand above the image and R copies of the last
// row below it).
//
// Row flow: the filter hands over the destination rows in order from the
// first; a sharpened row leaves R rows late, and the last row flushes the
// remaining R. A destination of at most R rows, a radius below 0.01 or an
// intensity below 0.01 passes rows through (with grain when asked for).
// After a failed write nothing more is written.
//
// Threads: with more than one row thread (SetRowThreadCount) the columns of
// each sharpened row are shared out among workers of the mask's own, one
// for each 2^20 sample-tap products of a row at most (fewer rows get none);
// the result does not depend on the number of threads.
//
// Precision: samples of 8 or 16 bits; exact integer sums, so the result is
// the same however the sums are grouped. Set-up decides once whether 32
// bits hold every sum: the larger of the positive and the negative tap sums
// times the largest sample must stay below 2^31 (always true for 8-bit
// samples; for 16-bit ones up to an intensity of 7 at least, beyond the
// settings' 5); otherwise the sums take 64 bits.
//
// How it runs: the columns of a row go in spans of 256 pixels; along a span
// the samples under a tap are contiguous whatever the samples per pixel, so
// each tap adds tap x row over the whole span at once (taps of 0 are
// skipped). With the SSE2 vector unit, 32-bit sums and taps of 16 bits
// (true up to an intensity of 7 at least), two taps at a time are
// multiplied and added in pairs of 16-bit values; 16-bit samples are held
// in the ring offset by 32768 for that, the offset times the taps' sum
// added back at the end. The bounds are a minimum and maximum down the
// bound rows, then along the bound columns. Otherwise portable loops give
// the same integers. Limits: the ring holds K + 1 rows of width + 2R
// pixels, allocated once at set-up (about 40 MB for a 300000-pixel row of
// four 16-bit samples and radius 7.5), beside 10-20 KB of scratch for each
// row thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/resamplers/samplelayout.h"
#include "foundation/geometry.h"
#include "foundation/pixelformat.h"

class ImageAccessor;
class RowParallel;

// The process-wide grain table: kGrainTableSize values in -4000..4000,
// built once on first use from a fixed seed.
constexpr int kGrainTableSize = 32768;
const int32_t* GetGrainTable();

// The grain of pixel n of a row whose seed is (absolute row) x 139 +
// (first column): (amplitude x table[(seed + n + 1) & 32767]) >> 16, the
// shift rounding towards minus infinity.
int GrainValue(int amplitude, uint32_t seed, int n);
uint32_t GrainSeed(int row, int column);
// Copies count pixels with the grain of each pixel added to its colour
// samples, clamped to the sample range. Samples of 8 or 16 bits.
void CopyRowWithGrain(const void* row, void* out, int count, const SampleLayout& layout, int amplitude,
                      uint32_t seed);

class UnsharpMaskPostProcess {
public:
    static constexpr int kFractionBits = 12;
    static constexpr int kOne = 1 << kFractionBits;
    // Last row received before the first one.
    static constexpr int kNoRow = -123456;

    // The destination is not owned; it must outlive this object.
    explicit UnsharpMaskPostProcess(ImageAccessor& destination);
    UnsharpMaskPostProcess(const UnsharpMaskPostProcess&) = delete;
    UnsharpMaskPostProcess& operator=(const UnsharpMaskPostProcess&) = delete;
    virtual ~UnsharpMaskPostProcess();

    // Plain stores, before SetUp.
    void SetRadius(double radius) { m_radius = radius; }
    void SetIntensity(double intensity) { m_intensity = intensity; }
    // 0..1 of the sample range (clamped at set-up).
    void SetGrainAmount(double amount) { m_grainAmount = amount; }
    // Threads that sharpen a row (1 = the calling thread alone).
    void SetRowThreadCount(int threads) { m_rowThreads = threads; }
    // The least work (samples x nonzero taps of a row) that makes set-up
    // give the row another thread: waking a worker costs more than a
    // narrow row with a small kernel takes. Tests lower it to run the
    // workers on small images.
    static constexpr int64_t kWorkPerRowThread = int64_t{1} << 20;
    void SetWorkPerRowThread(int64_t work) { m_workPerRowThread = work; }
    // The portable loops in place of the vector loops, for the tests that
    // compare the two (both give the same bytes).
    void SetPortableLoops(bool portable) { m_portableLoops = portable; }
    // Whether set-up chose the vector loops.
    bool UsesVectorLoops() const { return m_vectorLoops; }
    // The threads that share each row's columns after set-up: at most the
    // row thread count, fewer when a row has too little work for them.
    int GetRowThreadsInUse() const;

    // Prepares a run over the destination rectangle (absolute destination
    // rows and columns) with rows in the given format. False when the
    // format has no 8- or 16-bit samples or the ring cannot be allocated;
    // the run must then fail.
    bool SetUp(const IntRect& destinationRect, const PixelFormat& format);
    // Output row y (absolute) of `width` pixels in the set-up format. Rows
    // must come in order from the rectangle's first row. False when a
    // write failed (now or before), when the row is not the next one or is
    // not as wide as the rectangle, or before SetUp.
    bool ProcessRow(int y, int width, const void* samples);
    // Frees the ring and the kernel.
    void Release();

    bool IsActive() const { return m_active; }
    // R and K of the active kernel (0 when inactive).
    int GetHalfSize() const { return m_halfSize; }
    int GetKernelSize() const { return m_kernelSize; }
    // K x K taps, row by row (empty when inactive).
    const std::vector<int32_t>& GetKernel() const { return m_kernel; }
    // The intensity plus one after an active set-up.
    double GetIntensity() const { return m_intensity; }
    int GetGrainAmplitude() const { return m_grainAmplitude; }
    bool HasFailed() const { return m_failed; }

private:
    // Two taps multiplied and summed at once by the vector loops: tap a
    // at row rowA and sample offset offsetA, tap b likewise, packed as two
    // 16-bit values (a in the low half).
    struct TapPair {
        int rowA, offsetA, rowB, offsetB;
        int32_t taps;
    };

    template <class Sample>
    void SharpenRow();
    // Output pixels first..last-1 of the row, with the scratch of a worker.
    template <class Sample>
    void SharpenSpan(int first, int last, uint8_t* scratch);
    template <class Sample, class Sum>
    void SharpenSpanPortable(int first, int last, uint8_t* scratch);
    template <class Sample>
    void SharpenSpanVector(int first, int last, uint8_t* scratch);
    template <class Sample>
    void EnterRow(uint8_t* padded, const void* samples);
    void RotateWindow();
    // Picks the loops and sums for the kernel and format, and pairs the taps.
    void ChooseLoops();
    // Writes output row j (relative to the rectangle).
    bool WriteOutputRow(int j, const void* row);

    ImageAccessor& m_destination;
    double m_radius = 0;
    double m_intensity = 0;
    double m_grainAmount = 0;
    int m_grainAmplitude = 0;
    int m_rowThreads = 1;
    int64_t m_workPerRowThread = kWorkPerRowThread;
    bool m_portableLoops = false;
    std::unique_ptr<RowParallel> m_pool;

    bool m_setUp = false;
    bool m_active = false;
    bool m_failed = false;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    SampleLayout m_layout;
    int m_bytesPerPixel = 0;
    int m_lastRow = kNoRow;

    int m_halfSize = 0;
    int m_kernelSize = 0;
    std::vector<int32_t> m_kernel;
    // K + 1 padded rows: window rows 0..K-1 (row R is the centre), then the
    // output row.
    size_t m_paddedRowBytes = 0;
    std::unique_ptr<uint8_t[]> m_ringBlock;
    std::vector<uint8_t*> m_ring;
    std::unique_ptr<uint8_t[]> m_grainRow;

    // The sums fit 32 bits; the vector loops run (then 16-bit samples are
    // held offset by 32768 in the ring).
    bool m_narrowSums = false;
    bool m_vectorLoops = false;
    uint16_t m_sampleOffset = 0;
    // What the offset takes from every sum: offset x the taps' sum
    // (modulo 2^32).
    uint32_t m_offsetSum = 0;
    // The nonzero taps in pairs, for the vector loops.
    std::vector<TapPair> m_pairs;
    // The bound rows and columns: boundFirst..boundLast of the kernel's.
    int m_boundFirst = 0;
    int m_boundLast = 0;
    // Scratch of each worker, m_scratchBytes apart.
    size_t m_scratchBytes = 0;
    std::unique_ptr<uint8_t[]> m_scratch;
};
