// The nine kernel filters against a plain implementation of the same
// formulas (kernelreference.h): a table of sizes, ratios, fractional source
// rectangles and working formats; hand values of a 2 x 2 bilinear
// enlargement; the identity, flat images at all 256 levels, clamped
// overshoot and repeated edges; positions along a 300000-pixel row; the
// same bytes from 1 and from many threads and from two runs at once;
// aborts, progress, preview resumption and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/filterregistry.h"
#include "common/previewcache.h"
#include "common/resamplers/bicubic.h"
#include "common/resamplers/kernelresampler.h"
#include "common/resamplers/kernelweights.h"
#include "common/resamplers/tests/kernelreference.h"
#include "common/tests/memoryaccessor.h"
#include "common/tests/registryfixture.h"
#include "common/tests/testjob.h"
#include "foundation/qelthread.h"

namespace {

using reference::Samples;

// A test job with a thread count and an abort after a number of written
// rows.
class KernelJob : public TestJob {
public:
    int GetRowThreadCount() const override { return threads; }
    bool CheckAbort() override
    {
        ++polls;
        if (abortWhen && abortWhen())
            stopped = true;
        // Once the condition has held, the flag stays set, so a later poll still reports the abort
        // even if abortWhen would by then return false.
        return stopped;
    }

    int threads = 1;
    int polls = 0;
    // Left empty, it tests as false and the job does not stop itself. The tests' lambdas capture
    // the output accessor by reference, so that accessor must outlive the run.
    std::function<bool()> abortWhen;
};

// Builds new filter objects on each call, so progress or settings left by one test cannot reach
// the next.
std::vector<std::unique_ptr<FilterGeneralInterpolation>> AllKernels()
{
    std::vector<std::unique_ptr<FilterGeneralInterpolation>> kernels;
    kernels.push_back(std::make_unique<FilterNearest>());
    kernels.push_back(std::make_unique<FilterBilinear>());
    kernels.push_back(std::make_unique<FilterHermite>());
    kernels.push_back(std::make_unique<FilterBell>());
    kernels.push_back(std::make_unique<FilterMitchell>());
    kernels.push_back(std::make_unique<FilterCatmullRom>());
    kernels.push_back(std::make_unique<FilterBSpline>());
    kernels.push_back(std::make_unique<FilterBicubic>());
    kernels.push_back(std::make_unique<FilterLanczos>());
    return kernels;
}

// The reference implementation picks its formula by this key; some tests pass the same keys as
// literals, such as "bilinear" or "lanczos".
std::string Key(const Filter& filter)
{
    return filter.GetKey().ToStdString();
}

// Counts 16-bit words per pixel, unused ones included: a 48-bit format gives 6 / 2 = 3 slots, a
// 64-bit one 4. It holds only for 16-bit formats.
int SlotsOf(int format)
{
    return PixelFormat(format).GetBytesPerPixel() / 2;
}

// Uses the generator's raw output, cut to its low 16 bits. The standard fixes that sequence for a
// given seed, so the samples are the same with every standard library, which a distribution would
// not promise.
Samples RandomSamples(int width, int height, int slots, uint32_t seed)
{
    std::mt19937 random(seed);
    Samples samples{width, height, slots, {}};
    // The cast comes first so that the whole product is computed in size_t rather than in int.
    samples.data.resize(static_cast<size_t>(width) * height * slots);
    for (uint16_t& v : samples.data)
        v = static_cast<uint16_t>(random());
    return samples;
}

Samples FlatSamples(int width, int height, int slots, uint16_t value)
{
    Samples samples{width, height, slots, {}};
    samples.data.assign(static_cast<size_t>(width) * height * slots, value);
    return samples;
}

// Copies row by row through Pixel, so nothing here depends on how the accessor places one row
// after another. The factor 2 is the bytes per sample; format must have the slot count of the
// samples, or the row lengths disagree.
std::unique_ptr<MemoryAccessor> SourceOf(const Samples& samples, int format)
{
    auto accessor = std::make_unique<MemoryAccessor>(samples.width, samples.height, PixelFormat(format));
    for (int y = 0; y < samples.height; ++y)
        std::memcpy(accessor->Pixel(0, y), samples.data.data() + static_cast<size_t>(y) * samples.width * samples.slots,
                    static_cast<size_t>(samples.width) * samples.slots * 2);
    return accessor;
}

// The result is packed and indexed from 0 wherever rect lies, so it can be compared directly with
// a reference image of the same size. The rectangle must lie inside the accessor.
Samples SamplesOf(MemoryAccessor& accessor, const IntRect& rect)
{
    const int slots = accessor.GetBytesPerPixel() / 2;
    Samples samples{rect.width, rect.height, slots, {}};
    samples.data.resize(static_cast<size_t>(rect.width) * rect.height * slots);
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(samples.data.data() + static_cast<size_t>(y) * rect.width * slots,
                    accessor.Pixel(rect.x, rect.y + y), static_cast<size_t>(rect.width) * slots * 2);
    return samples;
}

// Handed around by unique_ptr, so the job inside is neither copied nor moved after the run.
struct FilterRun {
    bool result = false;
    Samples samples;
    KernelJob job;
};

// Resizes the whole rectangle into a destination of its size.
std::unique_ptr<FilterRun> Resize(FilterGeneralInterpolation& filter, const Samples& source, int format,
                            const FloatRect& rect, int width, int height, int threads = 1)
{
    auto run = std::make_unique<FilterRun>();
    run->job.threads = threads;
    auto input = SourceOf(source, format);
    MemoryAccessor output(width, height, PixelFormat(format));
    // The final false and 0 ask for an ordinary run; the KernelPreview test passes true and a key
    // there instead.
    run->result = filter.Process(*input, rect, output, IntRect(0, 0, width, height), run->job, false, 0);
    // Filled even when the run failed, so a test has to check result before it trusts the samples.
    run->samples = SamplesOf(output, IntRect(0, 0, width, height));
    return run;
}

FloatRect Whole(const Samples& samples)
{
    return FloatRect(0, 0, static_cast<float>(samples.width), static_cast<float>(samples.height));
}

// The first differing sample, for the failure message.
std::string FirstDifference(const Samples& got, const Samples& expected)
{
    // Without this check the loop could index past the end of the shorter image.
    if (got.data.size() != expected.data.size())
        return "sizes differ";
    for (size_t i = 0; i < got.data.size(); ++i) {
        if (got.data[i] != expected.data[i]) {
            // Undoes the row-major, slot-interleaved index. With 3 slots and a width of 14, index
            // 100 is pixel 33, slot 1, which is column 5 of row 2.
            const size_t pixel = i / got.slots;
            return "pixel (" + std::to_string(pixel % got.width) + ", " + std::to_string(pixel / got.width) +
                   ") slot " + std::to_string(i % got.slots) + ": " + std::to_string(got.data[i]) + " instead of " +
                   std::to_string(expected.data[i]);
        }
    }
    // An empty string means equal. Tests compare against "" rather than a bool so that a failure
    // prints the position and both values.
    return "";
}

struct SizeCase {
    const char* name;
    int sourceWidth;
    int sourceHeight;
    FloatRect rect;  // width 0: the whole source
    int width;
    int height;
};

// Covers enlargement, reduction, the same size, a different ratio on each axis and sources one
// pixel wide. The fractional rectangle ends inside its source (1.3 + 7.45 = 8.75 of 11), while the
// next one ends exactly on both far edges (0.5 + 7.5 = 8), where taps must repeat the border.
const SizeCase kSizeCases[] = {
    {"x2", 7, 5, {}, 14, 10},
    {"x4", 5, 4, {}, 20, 16},
    {"half", 12, 10, {}, 6, 5},
    {"quarter", 16, 12, {}, 4, 3},
    {"one to one", 9, 6, {}, 9, 6},
    {"uneven ratios", 7, 5, {}, 19, 8},
    {"fractional rectangle", 11, 9, {1.3f, 2.7f, 7.45f, 5.2f}, 17, 9},
    {"rectangle to the far edges", 8, 8, {0.5f, 0.25f, 7.5f, 7.75f}, 13, 21},
    {"one pixel up", 1, 1, {}, 5, 3},
    {"down to one pixel", 9, 7, {}, 1, 1},
    {"one column", 1, 9, {}, 3, 4},
};

// gray, gray + alpha, RGB, RGB with an unused word, ARGB
const int kWorkingFormats[] = {kPixelFormatGray16, kPixelFormatGrayAlpha16, kPixelFormatBgr48, kPixelFormatRgb64,
                               kPixelFormatArgb64};

// Nine kernels, eleven cases, five formats and two thread counts make 990 runs. The reference is
// computed once per combination and serves both thread counts, so a difference on 3 threads alone
// points at the parallel path rather than the formula.
TEST(KernelFilters, EveryKernelMatchesThePlainFormulasOnEveryCaseAndFormat)
{
    for (const auto& filter : AllKernels()) {
        for (const SizeCase& c : kSizeCases) {
            for (int format : kWorkingFormats) {
                // The seed depends on the case and format but not on the kernel, so the kernels
                // see the same source and a failure can be repeated.
                const Samples source = RandomSamples(c.sourceWidth, c.sourceHeight, SlotsOf(format),
                                                     static_cast<uint32_t>(c.width * 131 + format));
                const FloatRect rect = c.rect.width > 0 ? c.rect : Whole(source);
                const reference::Result expected = reference::Resize(source, Key(*filter), rect, c.width, c.height);
                for (int threads : {1, 3}) {
                    auto run = Resize(*filter, source, format, rect, c.width, c.height, threads);
                    ASSERT_TRUE(run->result);
                    EXPECT_TRUE(run->job.succeeded);
                    EXPECT_EQ(FirstDifference(run->samples, expected.samples), "")
                        << Key(*filter) << ", " << c.name << ", format " << format << ", " << threads << " threads";
                }
            }
        }
    }
}

TEST(KernelFilters, RandomFractionalRectanglesReadOnlyTheirWindowAndMatchThePlainFormulas)
{
    // Lanczos has the widest window; the sanitizer tree checks every read.
    FilterLanczos lanczos;
    FilterBicubic bicubic;
    std::mt19937 random(20);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Samples source = RandomSamples(23, 17, 3, 7);
    for (int i = 0; i < 150; ++i) {
        // The origin stays within 20 by 14 to leave room for a rectangle. From x = 20 the width is
        // 0.2 plus up to 2.8, which ends at the source's edge, 23. The 0.2 keeps the rectangle
        // from becoming empty.
        const float x = unit(random) * 20;
        const float y = unit(random) * 14;
        const FloatRect rect(x, y, 0.2f + unit(random) * (23 - x - 0.2f), 0.2f + unit(random) * (17 - y - 0.2f));
        // The added 1 keeps the size from being 0 after truncation.
        const int width = 1 + static_cast<int>(unit(random) * 40);
        const int height = 1 + static_cast<int>(unit(random) * 40);
        // The casts give both list elements one type; without them the loop could not deduce the
        // type of the braced list.
        for (FilterGeneralInterpolation* filter : {static_cast<FilterGeneralInterpolation*>(&lanczos),
                                                   static_cast<FilterGeneralInterpolation*>(&bicubic)}) {
            auto run = Resize(*filter, source, kPixelFormatBgr48, rect, width, height, 2);
            ASSERT_TRUE(run->result);
            const reference::Result expected = reference::Resize(source, Key(*filter), rect, width, height);
            EXPECT_EQ(FirstDifference(run->samples, expected.samples), "")
                << Key(*filter) << " (" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height
                << ") to " << width << " x " << height;
        }
    }
}

TEST(KernelFilters, BilinearDoublingOfTwoByTwoGivesTheHandValues)
{
    // Output pixel 0 sits at source -0.25 (column -1 reads column 0), the
    // others a half pixel apart: the mixtures 1, 3/4 + 1/4, 1/4 + 3/4, 1
    // in both directions, truncated.
    const Samples source{2, 2, 1, {1000, 2000, 3000, 5000}};
    // Entry (1, 1) mixes 9/16 of 1000, 3/16 of 2000, 3/16 of 3000 and 1/16 of 5000: 1812.5,
    // truncated to 1812. The source's last value is 5000 and not 4000 so that the four pixels do
    // not lie on one plane and the product of both axes matters.
    const uint16_t expected[4][4] = {
        {1000, 1250, 1750, 2000},
        {1500, 1812, 2437, 2750},
        {2500, 2937, 3812, 4250},
        {3000, 3500, 4500, 5000},
    };
    FilterBilinear bilinear;
    auto run = Resize(bilinear, source, kPixelFormatGray16, Whole(source), 4, 4);
    ASSERT_TRUE(run->result);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(run->samples.At(x, y, 0), expected[y][x]) << "(" << x << ", " << y << ")";
    // Checks the reference too, tying it to numbers worked out by hand; otherwise a mistake shared
    // by both implementations could pass the other tests.
    EXPECT_EQ(reference::Resize(source, "bilinear", Whole(source), 4, 4).samples.data, run->samples.data);
}

// With equal sizes each output position falls exactly on a source pixel, so every bit of the
// random samples must survive. An offset of a single row or column shows at once.
TEST(KernelFilters, NearestAtTheSourceSizeIsTheIdentity)
{
    FilterNearest nearest;
    for (int format : kWorkingFormats) {
        const Samples source = RandomSamples(31, 17, SlotsOf(format), 3);
        for (int threads : {1, 4}) {
            auto run = Resize(nearest, source, format, Whole(source), 31, 17, threads);
            ASSERT_TRUE(run->result);
            EXPECT_EQ(run->samples.data, source.data) << "format " << format << ", " << threads << " threads";
        }
    }
}

TEST(KernelFilters, NearestTakesTheLeftAndUpperPixelAtAFractionOfOneHalf)
{
    FilterNearest nearest;
    const Samples source{2, 2, 1, {10, 20, 30, 40}};
    // Two source pixels onto one: the centre falls on 0.5 on both axes.
    auto run = Resize(nearest, source, kPixelFormatGray16, Whole(source), 1, 1);
    ASSERT_TRUE(run->result);
    // Each wrong choice has a value of its own: 20 for the right pixel, 30 for the lower, 40 for
    // both.
    EXPECT_EQ(run->samples.At(0, 0, 0), 10);
}

TEST(KernelFilters, AFlatImageStaysFlatForEveryKernelRatioAndLevel)
{
    // B-spline weights truncate below 8192 and Catmull-Rom's above it:
    // without the residual rule levels drift by one or more.
    struct Ratio {
        int sourceWidth, sourceHeight;
        FloatRect rect;
        int width, height;
    };
    // Same size, whole enlargements, whole reductions, then an uneven ratio and a fractional
    // rectangle, so that the fractions met range from none to irregular ones.
    const Ratio ratios[] = {
        {5, 4, {}, 5, 4},   {5, 4, {}, 10, 8},  {5, 4, {}, 20, 16}, {5, 4, {}, 15, 12},
        {8, 8, {}, 4, 4},   {8, 8, {}, 2, 2},   {7, 5, {}, 13, 11}, {9, 7, {1.3f, 0.7f, 5.9f, 4.1f}, 11, 6},
    };
    for (const auto& filter : AllKernels()) {
        for (const Ratio& r : ratios) {
            for (int level = 0; level < 256; ++level) {
                // Multiplying by 257 repeats the byte in both halves and spans the whole range:
                // level 128 gives 32896 and level 255 gives 65535.
                const uint16_t value = static_cast<uint16_t>(level * 257);
                const Samples source = FlatSamples(r.sourceWidth, r.sourceHeight, 1, value);
                const FloatRect rect = r.rect.width > 0 ? r.rect : Whole(source);
                auto run = Resize(*filter, source, kPixelFormatGray16, rect, r.width, r.height);
                ASSERT_TRUE(run->result);
                // An assertion that stops at the first difference: with 9 kernels, 8 ratios and
                // 256 levels there are 18432 runs, and one wrong weight could fail thousands of
                // them.
                ASSERT_EQ(run->samples.data, FlatSamples(r.width, r.height, 1, value).data)
                    << Key(*filter) << " " << r.sourceWidth << " x " << r.sourceHeight << " to " << r.width << " x "
                    << r.height << " at level " << level;
            }
        }
    }
}

// Works on the weights directly. With bilinear weights of 4095/4096 and 1/4096 on both axes, the
// four products truncate to 8188, 1, 1 and 0. They sum to 8190, so the missing 2 go to the first,
// which becomes 8190.
TEST(KernelFilters, EveryPixelsWeightsSumToOneAndTheResidualGoesToTheFirstLargest)
{
    for (const auto& filter : AllKernels()) {
        const int taps = filter->GetTapCount();
        // Steps of 97 and 89 sample the fractions instead of trying every pair, and being unequal
        // they do not visit the same values on both axes.
        for (int fy = 0; fy < kernel::kFractionCount; fy += 97) {
            for (int fx = 0; fx < kernel::kFractionCount; fx += 89) {
                double wy[kernel::kMaxTaps], wx[kernel::kMaxTaps];
                kernel::AxisWeights(*filter, fy, wy);
                kernel::AxisWeights(*filter, fx, wx);
                int weights[kernel::kMaxTaps * kernel::kMaxTaps];
                kernel::PixelWeights(wy, wx, taps, weights);
                int sum = 0, largest = 0;
                std::vector<int> truncated(taps * taps);
                for (int t = 0; t < taps * taps; ++t) {
                    sum += weights[t];
                    // Taps are stored row by row: with 4 taps per axis, t = 6 is row 1, column 2.
                    // The cast drops the fraction toward zero, for negative weights as well, and
                    // the exact comparison below depends on the same rounding.
                    truncated[t] = static_cast<int>(8192 * wy[t / taps] * wx[t % taps]);
                    // The strict comparison keeps the first of several equal weights. With >= the
                    // last would win, and the residual would be expected on the wrong tap.
                    if (truncated[t] > truncated[largest])
                        largest = t;
                }
                ASSERT_EQ(sum, kernel::kWeightOne) << Key(*filter) << " at " << fy << ", " << fx;
                // The other taps must be exactly their truncated values. Together with the fixed
                // sum this proves that the whole residual sits on the largest tap, without stating
                // its size.
                for (int t = 0; t < taps * taps; ++t) {
                    if (t != largest) {
                        ASSERT_EQ(weights[t], truncated[t]) << Key(*filter) << " tap " << t;
                    }
                }
            }
        }
    }
}

TEST(KernelFilters, LanczosOvershootClampsToTheSampleRange)
{
    // A hard step rings on both sides.
    Samples source{12, 3, 1, {}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x)
            source.data.push_back(x < 6 ? 0 : 65535);
    FilterLanczos lanczos;
    auto run = Resize(lanczos, source, kPixelFormatGray16, Whole(source), 48, 3);
    ASSERT_TRUE(run->result);
    // The reference also keeps its values before clamping, which shows where the filter must have
    // clamped. Storing 65636 in 16 bits without a clamp would give 100, a dark dot beside a white
    // edge.
    const reference::Result expected = reference::Resize(source, "lanczos", Whole(source), 48, 3);
    bool above = false, below = false;
    for (size_t i = 0; i < expected.unclamped.size(); ++i) {
        if (expected.unclamped[i] > 65535) {
            above = true;
            EXPECT_EQ(run->samples.data[i], 65535);
        }
        if (expected.unclamped[i] < 0) {
            below = true;
            EXPECT_EQ(run->samples.data[i], 0);
        }
    }
    // Both flags must be set, or the checks in the loop may never have run and the test would
    // prove nothing about clamping.
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
    EXPECT_EQ(run->samples.data, expected.samples.data);
}

TEST(KernelFilters, EdgesRepeatTheBorderPixels)
{
    // Taps outside the source read its edge pixels: the same as resizing
    // a copy of the source padded with repeated edge pixels, over the
    // padded copy's inner rectangle.
    constexpr int kPad = 4;
    const Samples source = RandomSamples(5, 4, 1, 21);
    // The padded copy is 13 x 12. Four pixels suffice: at these enlargements a six-tap window
    // reaches at most three pixels past an edge, so the padded run never needs its own border
    // rule.
    Samples padded{5 + 2 * kPad, 4 + 2 * kPad, 1, {}};
    // Clamping builds the repeated edge: padded column 2 maps to -2 and so to column 0, and padded
    // column 11 maps to 7 and so to column 4.
    for (int y = 0; y < padded.height; ++y)
        for (int x = 0; x < padded.width; ++x)
            padded.data.push_back(source.At(std::clamp(x - kPad, 0, 4), std::clamp(y - kPad, 0, 3), 0));
    for (const auto& filter : AllKernels()) {
        for (const FloatRect& rect : {Whole(source), FloatRect(0.3f, 0.6f, 4.5f, 3.1f)}) {
            auto plain = Resize(*filter, source, kPixelFormatGray16, rect, 17, 11);
            // Shifts by whole pixels only, so each position keeps its fraction and its weights and
            // only the pixels' indices change.
            const FloatRect inner(rect.x + kPad, rect.y + kPad, rect.width, rect.height);
            auto extended = Resize(*filter, padded, kPixelFormatGray16, inner, 17, 11);
            ASSERT_TRUE(plain->result);
            ASSERT_TRUE(extended->result);
            EXPECT_EQ(FirstDifference(plain->samples, extended->samples), "") << Key(*filter);
        }
    }
}

TEST(KernelPositions, ExactEvenStepsKeepTheSimpleStartAndStep)
{
    // Where the step is exact and even, each position is the start plus j
    // steps, the start half a step less half a pixel from the origin.
    struct Step {
        float origin, span;
        int count;
    };
    // In each case span * 4096 / count is a whole, even number, which the formula below needs. The
    // last two have an origin other than 0, one of them fractional.
    const Step steps[] = {{0, 100, 200}, {0, 100, 400}, {0, 100, 50}, {0, 100, 100}, {3, 64, 128}, {2.5f, 80, 40}};
    for (const Step& s : steps) {
        const kernel::Axis axis(s.origin, s.span, s.count, 4);
        ASSERT_TRUE(axis.IsValid());
        const int64_t step = static_cast<int64_t>(s.span * 4096.0 / s.count);
        // 100 onto 200 gives a step of 2048 and a start of -1024, a quarter pixel left of the
        // first centre. 80 onto 40 from 2.5 gives a step of 8192 and a start of 10240 + 2048 =
        // 12288, exactly pixel 3.
        const int64_t start = static_cast<int64_t>(std::floor(s.origin * 4096.0)) + (step - 4096) / 2;
        for (int j = 0; j < s.count; ++j)
            ASSERT_EQ(axis.Position(j), start + j * step) << s.span << " onto " << s.count << ", pixel " << j;
    }
}

TEST(KernelPositions, A300000PixelRowReachesTheRightEdge)
{
    // 3000 onto 300000: a truncated step of 40/4096 would end some 70
    // pixels short; positions from the index end in the last pixel.
    const kernel::Axis axis(0, 3000, 300000, 6);
    ASSERT_TRUE(axis.IsValid());
    // The exact value is -2027.52, so rounding down to -2028 would fail here and would also break
    // the symmetry checked below.
    EXPECT_EQ(axis.Position(0), -2027);          // -0.495 pixels
    EXPECT_EQ(axis.Position(299999), 12285931);  // 2999.495 pixels
    // Position -2027 lies in pixel -1, and six taps begin two pixels before it.
    EXPECT_EQ(axis.WindowStart(), -3);
    // One past the last tap: the last position lies in pixel 2999 and its taps reach 3002.
    EXPECT_EQ(axis.WindowEnd(), 3003);
    // Symmetric about the source's centre, 1499.5.
    EXPECT_EQ(axis.Position(0) + axis.Position(299999), 2 * 1499 * 4096 + 4096);

    // And the pixels themselves: a ramp's last sample arrives.
    Samples source{3000, 1, 1, {}};
    // The ramp ends at 2999 * 20 = 59980, which still fits in 16 bits, so no value wraps and each
    // column is distinct.
    for (int x = 0; x < 3000; ++x)
        source.data.push_back(static_cast<uint16_t>(x * 20));
    FilterBilinear bilinear;
    auto run = Resize(bilinear, source, kPixelFormatGray16, Whole(source), 300000, 1, 4);
    ASSERT_TRUE(run->result);
    // At 2999.495 the filter mixes column 2999 with its repeated copy, so the value must be exact.
    // A row that ended short would give a smaller number.
    EXPECT_EQ(run->samples.At(299999, 0, 0), 2999 * 20);
    EXPECT_EQ(run->samples.At(0, 0, 0), 0);
}

TEST(KernelPositions, BadRectanglesFailBeforeAnyPixel)
{
    const Samples source = RandomSamples(8, 8, 1, 1);
    FilterBicubic bicubic;
    const float nan = std::nanf("");
    // A negative width, a NaN origin and a height far beyond what a position can hold. Ordered
    // comparisons with NaN are false, so a check that only asks whether a value is too small would
    // let it through.
    for (const FloatRect& rect : {FloatRect(0, 0, -4, 8), FloatRect(nan, 0, 8, 8), FloatRect(0, 0, 8, 1e30f)}) {
        KernelJob job;
        auto input = SourceOf(source, kPixelFormatGray16);
        MemoryAccessor output(4, 4, PixelFormat(kPixelFormatGray16));
        EXPECT_FALSE(bicubic.Process(*input, rect, output, IntRect(0, 0, 4, 4), job, false, 0));
        EXPECT_FALSE(job.succeeded);
        // No reads and no writes show that the rectangle was refused before any pixel work,
        // leaving the destination untouched.
        EXPECT_EQ(input->readCalls, 0);
        EXPECT_EQ(output.writeCalls, 0);
    }
}

TEST(KernelThreads, OneThreadAndManyGiveTheSameBytes)
{
    const Samples source = RandomSamples(157, 93, 4, 11);
    struct Target {
        FloatRect rect;
        int width, height;
    };
    // An enlargement, a reduction and a fractional rectangle with different ratios on each axis.
    const Target targets[] = {{Whole(source), 401, 287}, {Whole(source), 39, 23}, {{3.3f, 1.9f, 120.4f, 80.2f}, 333, 97}};
    for (const auto& filter : AllKernels()) {
        for (const Target& t : targets) {
            // The single-thread run is the yardstick. This test compares runs with one another
            // only; whether the values are right is the business of the comparison with the plain
            // formulas.
            auto single = Resize(*filter, source, kPixelFormatArgb64, t.rect, t.width, t.height, 1);
            ASSERT_TRUE(single->result);
            for (int threads : {2, 3, 8, 16}) {
                auto many = Resize(*filter, source, kPixelFormatArgb64, t.rect, t.width, t.height, threads);
                ASSERT_TRUE(many->result);
                EXPECT_EQ(FirstDifference(many->samples, single->samples), "")
                    << Key(*filter) << " to " << t.width << " x " << t.height << " on " << threads << " threads";
            }
        }
    }
}

TEST(KernelThreads, TheRunUsesTheJobsThreadsAndReadsEachSourceRowOnce)
{
    const Samples source = RandomSamples(64, 100, 3, 5);
    FilterBilinear bilinear;
    for (int threads : {1, 6}) {
        KernelJob job;
        job.threads = threads;
        auto input = SourceOf(source, kPixelFormatBgr48);
        MemoryAccessor output(128, 200, PixelFormat(kPixelFormatBgr48));
        // Builds the resampler directly instead of calling Process, to reach its counters for
        // threads and source rows.
        KernelResampler run(bilinear, job);
        ASSERT_TRUE(run.Run(*input, Whole(source), output, IntRect(0, 0, 128, 200), 0, &bilinear, nullptr));
        EXPECT_EQ(run.GetThreadsUsed(), threads);
        // Rows -1 to 100 (the outer two read as the edge rows).
        EXPECT_EQ(run.GetSourceRowsRead(), 102);
        EXPECT_EQ(output.writtenRows.size(), 200u);
        // Rows have to arrive in ascending order with none repeated, however many threads computed
        // them.
        for (int y = 0; y < 200; ++y)
            ASSERT_EQ(output.writtenRows[y], y);
    }
}

TEST(KernelThreads, AReductionReadsOnlyTheRowsUnderItsTaps)
{
    // 1000 rows onto 10: each output row needs two, the rows between none.
    const Samples source = RandomSamples(4, 1000, 1, 2);
    FilterBilinear bilinear;
    KernelJob job;
    job.threads = 3;
    auto input = SourceOf(source, kPixelFormatGray16);
    MemoryAccessor output(4, 10, PixelFormat(kPixelFormatGray16));
    KernelResampler run(bilinear, job);
    ASSERT_TRUE(run.Run(*input, Whole(source), output, IntRect(0, 0, 4, 10), 0, &bilinear, nullptr));
    // The step is 100 source rows, so the first output row sits at 49.5 and takes rows 49 and 50,
    // the next takes 149 and 150, and so on: ten times two.
    EXPECT_EQ(run.GetSourceRowsRead(), 20);
}

TEST(KernelThreads, APreviewAndASaveCanRunAtOnce)
{
    const Samples source = RandomSamples(120, 90, 3, 9);
    FilterLanczos forSave;
    FilterCatmullRom forPreview;
    // The yardsticks are made one at a time, before any overlap. The two jobs then differ in
    // filter, rectangle, size and thread count, so rows or weights that leaked from one into the
    // other would show.
    auto saveAlone = Resize(forSave, source, kPixelFormatBgr48, Whole(source), 300, 200, 3);
    auto previewAlone = Resize(forPreview, source, kPixelFormatBgr48, FloatRect(10, 10, 50, 40), 200, 160, 2);
    // Jobs run on the program's threads, whose start switches the lock
    // system on; threads of the standard library must do it themselves.
    EnableThreadLocks();
    // Nothing forces the two threads to overlap, so several rounds give them more chances to. The
    // jobs share just the read-only samples, as Resize makes its own accessors and job for each.
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<FilterRun> save, preview;
        std::thread saveThread([&] { save = Resize(forSave, source, kPixelFormatBgr48, Whole(source), 300, 200, 3); });
        std::thread previewThread(
            [&] { preview = Resize(forPreview, source, kPixelFormatBgr48, FloatRect(10, 10, 50, 40), 200, 160, 2); });
        // Both joins must come before the comparisons: each thread fills its own pointer, and the
        // join makes that result visible here.
        saveThread.join();
        previewThread.join();
        EXPECT_EQ(save->samples.data, saveAlone->samples.data);
        EXPECT_EQ(preview->samples.data, previewAlone->samples.data);
    }
}

TEST(KernelJobs, AnAbortKeepsTheRowsWrittenAndProgressTellsHowFar)
{
    const Samples source = RandomSamples(20, 10, 1, 4);
    for (int threads : {1, 4}) {
        FilterMitchell mitchell;
        EXPECT_EQ(mitchell.GetProgress(), 0.0f);
        KernelJob job;
        job.threads = threads;
        auto input = SourceOf(source, kPixelFormatGray16);
        MemoryAccessor output(40, 20, PixelFormat(kPixelFormatGray16));
        // Tied to the rows written and not to the number of polls, so the test does not depend on
        // how often the run asks. Exactly 7 rows then means that it asks before each further
        // write.
        job.abortWhen = [&] { return output.writtenRows.size() >= 7; };
        // An abort is not a failure: Process returns true and the job counts as succeeded, with
        // progress left at the part done.
        EXPECT_TRUE(mitchell.Process(*input, Whole(source), output, IntRect(0, 0, 40, 20), job, false, 0));
        EXPECT_EQ(output.writtenRows.size(), 7u);
        EXPECT_TRUE(job.succeeded);
        EXPECT_FLOAT_EQ(mitchell.GetProgress(), 7.0f / 20.0f);

        // The rows that were written are the full run's rows.
        auto full = Resize(mitchell, source, kPixelFormatGray16, Whole(source), 40, 20, threads);
        // The same filter object ran the aborted job, so this also shows that a new run starts its
        // progress afresh.
        EXPECT_EQ(mitchell.GetProgress(), 1.0f);
        // The partial image has the full width and packed rows, so its 280 samples must equal the
        // first 280 of the full run.
        const Samples partial = SamplesOf(output, IntRect(0, 0, 40, 7));
        EXPECT_TRUE(std::equal(partial.data.begin(), partial.data.end(), full->samples.data.begin()));
    }
}

TEST(KernelJobs, AFailedWriteOrAWrongFormatFailsTheJob)
{
    const Samples source = RandomSamples(6, 6, 3, 8);
    FilterHermite hermite;
    {
        KernelJob job;
        auto input = SourceOf(source, kPixelFormatBgr48);
        MemoryAccessor output(12, 12, PixelFormat(kPixelFormatBgr48));
        output.failWrites = true;
        EXPECT_FALSE(hermite.Process(*input, Whole(source), output, IntRect(0, 0, 12, 12), job, false, 0));
        EXPECT_FALSE(job.succeeded);
        // A single call shows that the run gives up at the first failed write and does not go on
        // to the remaining rows.
        EXPECT_EQ(output.writeCalls, 1);
    }
    {
        // The filters work in the 16-bit working format only.
        KernelJob job;
        // Source and destination agree here, so the 8-bit samples are the only reason left for the
        // refusal.
        MemoryAccessor input(6, 6, PixelFormat(kPixelFormatBgr24));
        MemoryAccessor output(12, 12, PixelFormat(kPixelFormatBgr24));
        EXPECT_FALSE(hermite.Process(input, Whole(source), output, IntRect(0, 0, 12, 12), job, false, 0));
        EXPECT_FALSE(job.succeeded);
        EXPECT_EQ(input.readCalls, 0);
        EXPECT_EQ(output.writeCalls, 0);
    }
    {
        // Source and destination must agree on the pixel size.
        KernelJob job;
        // Both formats have 16-bit samples, but a pixel takes 6 bytes in one and 8 in the other.
        auto input = SourceOf(source, kPixelFormatBgr48);
        MemoryAccessor output(12, 12, PixelFormat(kPixelFormatArgb64));
        EXPECT_FALSE(hermite.Process(*input, Whole(source), output, IntRect(0, 0, 12, 12), job, false, 0));
        EXPECT_EQ(output.writeCalls, 0);
    }
}

TEST(KernelJobs, TheDestinationRectangleIsWrittenWhereItLies)
{
    const Samples source = RandomSamples(9, 7, 1, 12);
    FilterCatmullRom catmullRom;
    KernelJob job;
    job.threads = 2;
    auto input = SourceOf(source, kPixelFormatGray16);
    MemoryAccessor output(30, 30, PixelFormat(kPixelFormatGray16));
    // Fills byte by byte, so each untouched 16-bit sample reads 0xABAB.
    output.Fill([](int, int, int) { return 0xAB; });
    ASSERT_TRUE(catmullRom.Process(*input, Whole(source), output, IntRect(5, 3, 18, 14), job, false, 0));
    const reference::Result expected = reference::Resize(source, "catmullrom", Whole(source), 18, 14);
    EXPECT_EQ(SamplesOf(output, IntRect(5, 3, 18, 14)).data, expected.samples.data);
    // The rectangle covers rows 3 to 16. Above it lie 3 rows of 30 samples (90) and below it 13
    // rows (390), which must keep the fill.
    EXPECT_EQ(SamplesOf(output, IntRect(0, 0, 30, 3)).data, std::vector<uint16_t>(90, 0xABAB));
    EXPECT_EQ(SamplesOf(output, IntRect(0, 17, 30, 13)).data, std::vector<uint16_t>(390, 0xABAB));
}

class KernelPreview : public RegisteredMethods {};

TEST_F(KernelPreview, AnAbortedPreviewIsStoredAndTheNextOneResumesAtItsFirstMissingRow)
{
    const Samples source = RandomSamples(16, 12, 3, 6);
    // The three runs share this key, the filter, the source and the sizes, so that a later run can
    // find what an earlier one stored.
    const uint32_t key = 0x5EED;
    FilterBSpline bspline;
    auto input = SourceOf(source, kPixelFormatBgr48);

    KernelJob first;
    first.threads = 3;
    MemoryAccessor firstOutput(32, 24, PixelFormat(kPixelFormatBgr48));
    first.abortWhen = [&] { return firstOutput.writtenRows.size() >= 10; };
    ASSERT_TRUE(bspline.Process(*input, Whole(source), firstOutput, IntRect(0, 0, 32, 24), first, true, key));
    // Pins down where the first run stopped; the count of reads in the second run rests on exactly
    // 10 finished rows.
    EXPECT_EQ(firstOutput.writtenRows.size(), 10u);

    KernelJob second;
    MemoryAccessor secondOutput(32, 24, PixelFormat(kPixelFormatBgr48));
    // The accessor's counter runs on across the three jobs, so each run is judged by the
    // difference. Output row 10 sits at 4.75 and its taps start at source row 3, which is why a
    // resumed run needs fewer reads than the source's 12 rows.
    const int readsBefore = input->readCalls;
    ASSERT_TRUE(bspline.Process(*input, Whole(source), secondOutput, IntRect(0, 0, 32, 24), second, true, key));
    ASSERT_EQ(secondOutput.writtenRows.size(), 24u);
    // Restored rows are written to the new destination as well, so all 24 appear in order and not
    // just the 14 that were missing.
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(secondOutput.writtenRows[y], y);
    const reference::Result expected = reference::Resize(source, "bspline", Whole(source), 32, 24);
    EXPECT_EQ(SamplesOf(secondOutput, IntRect(0, 0, 32, 24)).data, expected.samples.data);
    // Rows 10 to 23 need source rows from 4 on (with one row of taps above).
    EXPECT_LT(input->readCalls - readsBefore, 12);

    // The finished preview is stored whole: a third run only restores.
    KernelJob third;
    MemoryAccessor thirdOutput(32, 24, PixelFormat(kPixelFormatBgr48));
    const int readsBeforeThird = input->readCalls;
    ASSERT_TRUE(bspline.Process(*input, Whole(source), thirdOutput, IntRect(0, 0, 32, 24), third, true, key));
    // Equal counters mean that no source row was read, so the matching pixels below can only come
    // from the stored preview.
    EXPECT_EQ(input->readCalls, readsBeforeThird);
    EXPECT_EQ(SamplesOf(thirdOutput, IntRect(0, 0, 32, 24)).data, expected.samples.data);
    // A run that only restores must still report itself as finished.
    EXPECT_EQ(bspline.GetProgress(), 1.0f);
}

} // namespace
