// The unsharp mask: its kernel (size, exact sum, the Gaussian taps), what
// it does to flat areas, impulses and edges (against a plain reference with
// the edge rows and columns repeated), the vector and portable span loops
// against a per-sample loop, byte for byte, the row flow (R rows late, the
// last row flushing the rest, nothing after a failed write, rows out of
// order refused), the pass-through cases, and the grain on colour samples
// only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/resamplers/unsharpmask.h"
#include "common/tests/memoryaccessor.h"
#include "foundation/random.h"

namespace {

// The formats are kept as plain ints so that one table of cases can hold them and a trace can
// print them; each use wraps the number in PixelFormat again.
constexpr int kGray16 = kPixelFormatGray16;
constexpr int kGray8 = kPixelFormatGray8;
constexpr int kRgb48 = kPixelFormatRgb48;
constexpr int kArgb64 = kPixelFormatArgb64;
constexpr int kBgr24 = kPixelFormatBgr24;
constexpr int kArgb32 = kPixelFormatArgb32;
// The fixed-point 1.0 of the kernel taps, 4096. That is why the loops below bring a sum of tap
// times sample back to sample range with a division by kOne or a shift by 12.
constexpr int kOne = UnsharpMaskPostProcess::kOne;

// A picture of 16- or 8-bit samples, row by row.
struct Plane {
    // MakePlane fills these fields by position, so a change in their order or number must be
    // repeated there. Samples counts the values of one pixel, bits the size of each value, 8 or
    // 16.
    int width, height, samples, bits;
    // Samples are held as 16-bit numbers whatever bits says. With 8 bits the values must stay
    // below 256, since Row packs the low byte alone.
    std::vector<uint16_t> v;
    // Pixels lie row after row with their samples side by side. In a plane 23 wide with 3 samples,
    // sample 1 of pixel (2, 1) is at (1 * 23 + 2) * 3 + 1 = 76. Coordinates are not checked, so
    // callers clamp them first.
    uint16_t& At(int x, int y, int c) { return v[(static_cast<size_t>(y) * width + x) * samples + c]; }
    uint16_t At(int x, int y, int c) const { return v[(static_cast<size_t>(y) * width + x) * samples + c]; }
    // One row packed in the format's sample size.
    std::vector<uint8_t> Row(int y) const
    {
        std::vector<uint8_t> row;
        // The low byte goes first, so a 16-bit 0x1234 becomes 34 12. ReadSample puts the two bytes
        // together in the same order.
        for (int i = 0; i < width * samples; ++i) {
            const uint16_t s = v[static_cast<size_t>(y) * width * samples + i];
            row.push_back(static_cast<uint8_t>(s));
            if (bits == 16)
                row.push_back(static_cast<uint8_t>(s >> 8));
        }
        return row;
    }
};

Plane MakePlane(int width, int height, int samples, int bits, uint16_t value)
{
    return Plane{width, height, samples, bits, std::vector<uint16_t>(static_cast<size_t>(width) * height * samples, value)};
}

// Takes coordinates of the whole destination, so a test whose rectangle starts at (kX, kY) has to
// add that offset itself. The sample is assembled from single bytes, which avoids any demand on
// the alignment of the row.
uint16_t ReadSample(MemoryAccessor& image, int x, int y, int c, int bits)
{
    const uint8_t* p = image.Pixel(x, y) + c * (bits / 8);
    return bits == 16 ? static_cast<uint16_t>(p[0] | p[1] << 8) : p[0];
}

// Sends every row of the plane through a mask set up over the whole
// destination and answers the mask's last ProcessRow result.
bool RunMask(UnsharpMaskPostProcess& mask, const Plane& plane)
{
    bool ok = true;
    // Rows are numbered from 0, which fits only a rectangle whose top is row 0; tests with an
    // offset run their own loop. Keeping just the last result is enough for a failed write,
    // because the mask goes on answering false after one.
    for (int y = 0; y < plane.height; ++y) {
        const std::vector<uint8_t> row = plane.Row(y);
        ok = mask.ProcessRow(y, plane.width, row.data());
    }
    return ok;
}

// The sharpened sample by the rule, computed plainly: clamped coordinates,
// the whole kernel, the 5 x 5 bounds.
int64_t Reference(const Plane& in, const std::vector<int32_t>& kernel, int r, int x, int y, int c)
{
    // The kernel is a square of side k stored row by row, so offset (dx, dy) is found at (dy + r)
    // * k + (dx + r). With r = 3 the centre tap is at 3 * 7 + 3 = 24.
    const int k = 2 * r + 1;
    const int64_t maximum = (int64_t{1} << in.bits) - 1;
    // The bounds start at the opposite ends of the range, so the first tap inside the 5 x 5 square
    // replaces both. The centre pixel always lies in that square, so they never stay unset.
    int64_t acc = 0, lo = maximum, hi = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            // Clamping the coordinates is what repeats the border: at x = 0 the offsets -3 to 0
            // all read column 0.
            const int sx = std::min(std::max(x + dx, 0), in.width - 1);
            const int sy = std::min(std::max(y + dy, 0), in.height - 1);
            const int64_t t = in.At(sx, sy, c);
            acc += kernel[static_cast<size_t>(dy + r) * k + (dx + r)] * t;
            // The bounds come from at most two pixels to each side, however large the kernel is.
            // With r = 1 the kernel itself is smaller, which leaves a 3 x 3 square.
            if (std::abs(dx) <= 2 && std::abs(dy) <= 2) {
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
        }
    // Floor matters for negative sums: an acc of -1 gives -1, where integer division would give 0.
    // The double is exact here, since the sums stay far below 2^53.
    const int64_t value = static_cast<int64_t>(std::floor(static_cast<double>(acc) / kOne));
    // The result may fall to about 0.8 of the darkest neighbour and no lower. With lo = 1000 this
    // is 3276000 >> 12 = 799.
    const int64_t low = (3276 * lo) >> 12;
    if (value < low)
        return low;
    // The upper bound lies about a fifth of the way from the brightest neighbour to the largest
    // value. For 8 bits and hi = 100 it is (327600 + 820 * 255) >> 12 = 131. With hi = 255 it is
    // exactly 255, so the result can't leave the sample range.
    return std::min(value, (3276 * hi + (kOne - 3276) * maximum) >> 12);
}

TEST(UnsharpMask, KernelSizeFollowsTheRadiusAndSumsToExactlyOne)
{
    // Half is the R of a kernel with 2R + 1 taps a side. The radius 0.02 still gives R = 1, but
    // its Gaussian is 0 everywhere except at the centre, so that kernel is a lone 4096 in the
    // middle.
    struct Case {
        double radius, intensity;
        int half;
    } cases[] = {{2.5, 1, 3}, {1.0, 1, 1}, {1.875, 0.75, 2}, {0.5, 5, 1}, {7.5, 3.75, 8}, {10, 5, 10}, {0.02, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        MemoryAccessor destination(40, 40, PixelFormat(kGray16));
        UnsharpMaskPostProcess mask(destination);
        mask.SetRadius(c.radius);
        mask.SetIntensity(c.intensity);
        ASSERT_TRUE(mask.SetUp(IntRect(0, 0, 40, 40), PixelFormat(kGray16)));
        ASSERT_TRUE(mask.IsActive());
        EXPECT_EQ(mask.GetHalfSize(), c.half);
        const int k = 2 * c.half + 1;
        ASSERT_EQ(mask.GetKernelSize(), k);
        ASSERT_EQ(mask.GetKernel().size(), static_cast<size_t>(k * k));
        // After SetUp the getter answers the intensity plus one, not the number that was set.
        EXPECT_DOUBLE_EQ(mask.GetIntensity(), c.intensity + 1);

        // Every tap but the centre is the truncated negative Gaussian; the
        // centre takes what makes the sum exactly 4096.
        double s = 0;
        // Sums the Gaussian over the square window alone, not over its infinite tail; every tap is
        // divided by this s.
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                s += std::exp(-3.0 / (c.radius * c.radius) * ((i - c.half) * (i - c.half) + (j - c.half) * (j - c.half)));
        int64_t sum = 0;
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
                const int32_t tap = mask.GetKernel()[static_cast<size_t>(i) * k + j];
                sum += tap;
                if (i == c.half && j == c.half)
                    continue;
                // Two exponentials multiplied may differ in the last bit from one exponential of
                // the added squares. The tap is truncated and compared exactly below, where such a
                // bit could move it by one.
                const double p = std::exp(-3.0 / (c.radius * c.radius) * ((i - c.half) * (i - c.half))) *
                                 std::exp(-3.0 / (c.radius * c.radius) * ((j - c.half) * (j - c.half)));
                // The cast truncates toward zero, so a tap of -3.7 becomes -3. Each truncated tap
                // is therefore less negative than the ideal one, by less than 1.
                EXPECT_EQ(tap, static_cast<int32_t>(-c.intensity * p / s * kOne)) << i << "," << j;
            }
        EXPECT_EQ(sum, kOne);
        const double centre = (c.intensity + 1 - c.intensity / s) * kOne;
        // The centre makes up for what the other k * k - 1 taps lost by truncation, less than 1
        // each, so it can differ from the ideal value by less than k * k, which is 49 for R = 3.
        EXPECT_NEAR(mask.GetKernel()[static_cast<size_t>(c.half) * k + c.half], centre, k * k);
    }
}

// Each case switches the sharpening off for one reason: a tiny radius, no or a tiny intensity, or
// a picture with no more rows than R (3 rows with R = 3, 1 row with R = 1). SetUp still succeeds,
// and the rows have to arrive unchanged.
TEST(UnsharpMask, SmallRadiusIntensityOrHeightPassesRowsThrough)
{
    struct Case {
        double radius, intensity;
        int height;
    } cases[] = {{0.005, 1, 20}, {2.5, 0, 20}, {2.5, 0.005, 20}, {2.5, 1, 3}, {1.0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.radius << " " << c.intensity << " " << c.height);
        Plane plane = MakePlane(6, c.height, 1, 16, 0);
        // Neighbouring samples differ strongly, so any sharpening would show. The mask wraps the
        // larger sums: x = 5, y = 2 gives 79000, stored as 13464.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < 6; ++x)
                plane.At(x, y, 0) = static_cast<uint16_t>((x * 9000 + y * 17000) & 0xFFFF);
        MemoryAccessor destination(6, c.height, PixelFormat(kGray16));
        UnsharpMaskPostProcess mask(destination);
        mask.SetRadius(c.radius);
        mask.SetIntensity(c.intensity);
        ASSERT_TRUE(mask.SetUp(IntRect(0, 0, 6, c.height), PixelFormat(kGray16)));
        EXPECT_FALSE(mask.IsActive());
        for (int y = 0; y < c.height; ++y) {
            const std::vector<uint8_t> row = plane.Row(y);
            ASSERT_TRUE(mask.ProcessRow(y, 6, row.data()));
            // Each row leaves at once.
            ASSERT_EQ(destination.writeCalls, y + 1);
        }
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(ReadSample(destination, x, y, 0, 16), plane.At(x, y, 0));
    }
}

// On a flat picture each sum is 4096 times the value, and the shift gives the value back. That
// holds only while the taps add up to exactly 4096. The bounds can't hide an error at mid values,
// since they lie well below and above the value there.
TEST(UnsharpMask, AFlatImageStaysFlat)
{
    // Without the centre taking the truncation residual, 128 became 129.
    struct Case {
        // The values include the top of each range, where the upper bound equals the value itself,
        // and a 1, whose lower bound rounds down to 0. The last case has a kernel of 21 rows over
        // a picture of 19, so border rows are repeated on both sides at once.
        int format, samples, bits;
        uint16_t value;
        double radius, intensity;
    } cases[] = {{kGray8, 1, 8, 128, 2.5, 1},      {kGray8, 1, 8, 255, 1.875, 0.75}, {kRgb48, 3, 16, 128 * 257, 2.5, 1},
                 {kRgb48, 3, 16, 65535, 7.5, 3.75}, {kArgb64, 4, 16, 1000, 3, 5},     {kGray16, 1, 16, 1, 10, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format << " " << c.value << " " << c.radius);
        const Plane plane = MakePlane(23, 19, c.samples, c.bits, c.value);
        MemoryAccessor destination(23, 19, PixelFormat(c.format));
        UnsharpMaskPostProcess mask(destination);
        mask.SetRadius(c.radius);
        mask.SetIntensity(c.intensity);
        ASSERT_TRUE(mask.SetUp(IntRect(0, 0, 23, 19), PixelFormat(c.format)));
        ASSERT_TRUE(mask.IsActive());
        ASSERT_TRUE(RunMask(mask, plane));
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 23; ++x)
                for (int s = 0; s < c.samples; ++s)
                    ASSERT_EQ(ReadSample(destination, x, y, s, c.bits), c.value) << x << "," << y << " " << s;
    }
}

TEST(UnsharpMask, AnImpulseOnMidGreyIsTheKernelAndOnBlackLosesItsNegativeLobes)
{
    // With R = 3 the impulse at 7 reaches only the pixels 4 to 10 of 15, so the repeated borders
    // never take part.
    constexpr int kSize = 15, kCentre = 7;
    // The first background leaves room on both sides: the lower bound for 32768 is 26208 and the
    // upper one 39327, so an impulse of 1000 meets neither. On black the lower bound is 0 and cuts
    // off every negative result.
    for (uint16_t background : {uint16_t{32768}, uint16_t{0}}) {
        SCOPED_TRACE(background);
        Plane plane = MakePlane(kSize, kSize, 1, 16, background);
        constexpr int kImpulse = 1000;
        plane.At(kCentre, kCentre, 0) = static_cast<uint16_t>(background + kImpulse);
        MemoryAccessor destination(kSize, kSize, PixelFormat(kGray16));
        UnsharpMaskPostProcess mask(destination);
        mask.SetRadius(2.5);
        mask.SetIntensity(1);
        ASSERT_TRUE(mask.SetUp(IntRect(0, 0, kSize, kSize), PixelFormat(kGray16)));
        ASSERT_TRUE(RunMask(mask, plane));
        const int r = mask.GetHalfSize();
        const int k = mask.GetKernelSize();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The offset runs from the output pixel to the impulse, since that is the tap
                // which meets the impulse when the kernel is centred on (x, y).
                const int dx = kCentre - x, dy = kCentre - y;
                int64_t want = background;
                if (std::abs(dx) <= r && std::abs(dy) <= r) {
                    const int32_t tap = mask.GetKernel()[static_cast<size_t>(dy + r) * k + (dx + r)];
                    // The background adds exactly itself because the taps sum to 4096, so only the
                    // impulse times its tap is left. A tap of -100 gives -100000 / 4096 = -24.4,
                    // rounded down to -25.
                    want += static_cast<int64_t>(std::floor(static_cast<double>(kImpulse) * tap / kOne));
                }
                if (background == 0)
                    want = std::max<int64_t>(want, 0);
                ASSERT_EQ(ReadSample(destination, x, y, 0, 16), want) << x << "," << y;
            }
        // The centre is sharpened above the impulse; on black the lobes
        // around it are clipped to 0 instead of going negative.
        EXPECT_GT(ReadSample(destination, kCentre, kCentre, 0, 16), background + kImpulse);
        if (background == 0) {
            EXPECT_EQ(ReadSample(destination, kCentre + 1, kCentre, 0, 16), 0);
        } else {
            EXPECT_LT(ReadSample(destination, kCentre + 1, kCentre, 0, 16), background);
        }
    }
}

// Reference is given the mask's own kernel, so this test checks the sums, the bounds and the
// borders; whether the taps are right is left to the kernel test.
TEST(UnsharpMask, EdgesMatchThePlainRuleWithTheBordersRepeated)
{
    // Strong random detail, so that both bounds and every border row and
    // column matter; 8 and 16 bits, several radii, a destination rectangle
    // that does not start at 0.
    struct Case {
        int format, samples, bits;
        double radius, intensity;
        int width, height;
    } cases[] = {{kGray8, 1, 8, 2.5, 1, 17, 13}, {kRgb48, 3, 16, 1.0, 2, 9, 4},  {kRgb48, 3, 16, 1.875, 3.75, 12, 11},
                 {kArgb64, 4, 16, 4.2, 5, 11, 10}, {kGray16, 1, 16, 7.5, 3.75, 20, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format << " radius " << c.radius);
        Plane plane = MakePlane(c.width, c.height, c.samples, c.bits, 0);
        RandomState random;
        // A fixed seed gives the same picture in every run, so a failure can be repeated.
        SeedRandom(random, 77);
        for (uint16_t& s : plane.v)
            s = static_cast<uint16_t>(RandomBelow(random, 1u << c.bits));
        // Rows are handed over by their number in the destination, so the first is row 5, while
        // the plane and Reference count from 0. The offset has to be added again when the result
        // is read.
        constexpr int kX = 3, kY = 5;
        MemoryAccessor destination(c.width + kX, c.height + kY, PixelFormat(c.format));
        UnsharpMaskPostProcess mask(destination);
        mask.SetRadius(c.radius);
        mask.SetIntensity(c.intensity);
        ASSERT_TRUE(mask.SetUp(IntRect(kX, kY, c.width, c.height), PixelFormat(c.format)));
        ASSERT_TRUE(mask.IsActive());
        for (int y = 0; y < c.height; ++y) {
            const std::vector<uint8_t> row = plane.Row(y);
            ASSERT_TRUE(mask.ProcessRow(y + kY, c.width, row.data()));
        }
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int s = 0; s < c.samples; ++s)
                    ASSERT_EQ(ReadSample(destination, x + kX, y + kY, s, c.bits),
                              Reference(plane, mask.GetKernel(), mask.GetHalfSize(), x, y, s))
                        << x << "," << y << " sample " << s;
    }
}

// The sharpening as one loop per sample over the whole kernel, with 64-bit
// sums and the bounds tested tap by tap, over the rows padded by repeating
// their edge pixels: the mask's span loops must give these bytes.
std::vector<uint16_t> SharpenPerSample(const Plane& in, const std::vector<int32_t>& kernel, int r)
{
    // Works from padded rows where Reference clamps each coordinate, so the inner loop can step
    // through the samples without a test for the border.
    const int size = 2 * r + 1, spp = in.samples;
    const int64_t maximum = (int64_t{1} << in.bits) - 1;
    // The kernel rows and columns that count for the bounds. With r = 3 they are 1 to 5 of 0 to 6;
    // with r = 1 the limits stop at 0 and 2, the whole kernel.
    const int boundFirst = std::max(0, r - 2), boundLast = std::min(size - 1, r + 2);
    const int64_t upperRest = (kOne - 3276) * maximum;
    const size_t paddedWidth = static_cast<size_t>(in.width + 2 * r) * spp;
    std::vector<std::vector<uint16_t>> padded;
    // The first padded row stands for y = -r, so padded[y + k] is input row y + k - r, the one
    // that kernel row k covers for output row y.
    for (int y = -r; y < in.height + r; ++y) {
        std::vector<uint16_t> row(paddedWidth);
        const int sy = std::min(std::max(y, 0), in.height - 1);
        for (int x = -r; x < in.width + r; ++x)
            for (int c = 0; c < spp; ++c)
                row[static_cast<size_t>(x + r) * spp + c] = in.At(std::min(std::max(x, 0), in.width - 1), sy, c);
        padded.push_back(std::move(row));
    }
    std::vector<uint16_t> out(in.v.size());
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < spp; ++c) {
                int64_t acc = 0, lo = maximum, hi = 0;
                const int32_t* taps = kernel.data();
                for (int k = 0; k < size; ++k) {
                    // Points at the leftmost tap's sample: the padding moves column x - r to index
                    // x. Steps of spp then stay on the same sample of each following pixel.
                    const uint16_t* t = padded[static_cast<size_t>(y + k)].data() + static_cast<size_t>(x) * spp + c;
                    const bool boundRow = k >= boundFirst && k <= boundLast;
                    // The taps pointer moves on through the whole kernel and is not reset for each
                    // row, so it relies on both loops running their full size.
                    for (int i = 0; i < size; ++i, ++taps) {
                        const int64_t sample = t[static_cast<size_t>(i) * spp];
                        acc += static_cast<int64_t>(*taps) * sample;
                        if (boundRow && i >= boundFirst && i <= boundLast) {
                            lo = std::min(lo, sample);
                            hi = std::max(hi, sample);
                        }
                    }
                }
                // The arithmetic shift rounds down for negative sums too, which matches the floor
                // in Reference.
                const int64_t value = acc >> 12;
                const int64_t low = (3276 * lo) >> 12;
                const int64_t result = value < low ? low : std::min(value, (3276 * hi + upperRest) >> 12);
                // The cast loses nothing: the result is at least the lower bound, which is not
                // negative, and at most the upper one, which never passes the largest value.
                out[(static_cast<size_t>(y) * in.width + x) * spp + c] = static_cast<uint16_t>(result);
            }
    return out;
}

TEST(UnsharpMask, TheSpanLoopsGiveThePerSampleLoopsBytes)
{
    // Every sample layout of 8 and 16 bits, radii from the smallest kernel
    // (R = 1 with 3 x 3 bounds) to the largest the settings allow, the
    // weakest and the strongest intensity of the settings and ones beyond
    // them whose sums no longer fit 32 bits, rows narrower than R, rows
    // whose last span of 256 columns holds fewer samples than a vector
    // block, several spans and threads. The picture mixes random samples
    // with runs of 0 and of the largest value, so that the sums reach their
    // extremes and the bounds clip often.
    struct Case {
        int format, samples, bits;
        double radius, intensity;
        int width, height, threads;
    };
    std::vector<Case> cases;
    struct Layout {
        int format, samples, bits;
    } layouts[] = {{kGray8, 1, 8}, {kBgr24, 3, 8}, {kArgb32, 4, 8}, {kGray16, 1, 16}, {kRgb48, 3, 16}, {kArgb64, 4, 16}};
    const int threadCounts[] = {1, 2, 3, 7};
    int turn = 0;
    // The height is 2R + 4, so a radius of 7.5 gives 20 rows, three more than its kernel. The
    // thread count changes with every case; as the two intensities alternate, the weak one meets 1
    // and 3 threads and the strong one 2 and 7.
    for (const Layout& layout : layouts)
        for (double radius : {0.5, 1.0, 2.5, 7.5})
            for (double intensity : {0.05, 5.0})
                cases.push_back(Case{layout.format, layout.samples, layout.bits, radius, intensity, 300,
                                     2 * static_cast<int>(radius + 0.99) + 4, threadCounts[turn++ % 4]});
    // The intensities 8 and 9 at radius 2.5 lie on either side of the 32-bit limit for 16-bit
    // samples. The centre tap is about 31800 for the first and 35300 for the second; times 65535
    // that is about 2.08 and 2.31 billion, against a limit of 2.147 billion.
    const Case special[] = {
        {kGray8, 1, 8, 7.5, 3.75, 3, 20, 1},      {kRgb48, 3, 16, 7.5, 3.75, 5, 19, 2},
        {kArgb64, 4, 16, 2.5, 1, 1, 9, 1},        {kGray16, 1, 16, 10, 5, 300, 23, 3},
        {kGray8, 1, 8, 2.5, 1, 257, 9, 2},        {kGray16, 1, 16, 1.0, 2, 259, 5, 1},
        {kBgr24, 3, 8, 2.5, 1, 1100, 8, 5},       {kRgb48, 3, 16, 2.5, 1, 1100, 8, 7},
        {kGray16, 1, 16, 2.5, 8, 300, 10, 2},     {kRgb48, 3, 16, 2.5, 8, 40, 10, 1},
        {kGray16, 1, 16, 2.5, 9, 300, 10, 2},     {kArgb64, 4, 16, 2.5, 9, 40, 10, 1},
        {kGray16, 1, 16, 7.5, 12, 70, 20, 2},     {kGray8, 1, 8, 2.5, 9, 300, 10, 3},
        {kArgb32, 4, 8, 1.0, 40, 50, 6, 1},
    };
    cases.insert(cases.end(), std::begin(special), std::end(special));

    // These gather over all cases and are tested after the loop, so that a change to the table
    // can't quietly drop one side of the limit.
    bool narrow = false, wide = false, vectorRan = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << ", radius " << c.radius << ", intensity "
                                          << c.intensity << ", " << c.width << " x " << c.height << ", "
                                          << c.threads << " threads");
        Plane plane = MakePlane(c.width, c.height, c.samples, c.bits, 0);
        RandomState random;
        SeedRandom(random, static_cast<uint32_t>(c.width * 31 + c.format));
        const uint32_t top = (1u << c.bits) - 1;
        for (uint16_t& s : plane.v) {
            // Roughly a quarter of the samples are 0, a quarter are the largest value and the rest
            // are random.
            const uint32_t kind = RandomBelow(random, 4);
            s = static_cast<uint16_t>(kind == 0 ? 0 : kind == 1 ? top : RandomBelow(random, top + 1));
        }
        // A new mask and destination for each kind of loop, both held against the same per-sample
        // result, so the two kinds also have to agree with each other.
        for (bool portable : {false, true}) {
            SCOPED_TRACE(portable ? "portable loops" : "vector loops");
            constexpr int kX = 2, kY = 1;
            MemoryAccessor destination(c.width + kX, c.height + kY, PixelFormat(c.format));
            UnsharpMaskPostProcess mask(destination);
            mask.SetRadius(c.radius);
            mask.SetIntensity(c.intensity);
            mask.SetRowThreadCount(c.threads);
            // The settings are all made before SetUp, as in the other tests here; the kernel and
            // the choice of loops are read only after it.
            mask.SetWorkPerRowThread(1);
            mask.SetPortableLoops(portable);
            ASSERT_TRUE(mask.SetUp(IntRect(kX, kY, c.width, c.height), PixelFormat(c.format)));
            ASSERT_TRUE(mask.IsActive());
            if (portable) {
                EXPECT_FALSE(mask.UsesVectorLoops());
            }
            vectorRan = vectorRan || mask.UsesVectorLoops();
            for (int y = 0; y < c.height; ++y)
                ASSERT_TRUE(mask.ProcessRow(y + kY, c.width, plane.Row(y).data()));

            // A sum is largest when every positive tap meets the top value and every negative one
            // meets 0, and lowest the other way round. For 16 bits, taps adding up to 32768 still
            // fit (2147450880), while 32769 would not.
            int64_t positive = 0, negative = 0;
            for (int32_t tap : mask.GetKernel())
                (tap > 0 ? positive : negative) += tap;
            (std::max(positive, -negative) * top > INT32_MAX ? wide : narrow) = true;

            const std::vector<uint16_t> want = SharpenPerSample(plane, mask.GetKernel(), mask.GetHalfSize());
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    for (int s = 0; s < c.samples; ++s)
                        ASSERT_EQ(ReadSample(destination, x + kX, y + kY, s, c.bits),
                                  want[(static_cast<size_t>(y) * c.width + x) * c.samples + s])
                            << x << "," << y << " sample " << s;
        }
    }
    // The table reaches both sides of the 32-bit limit of the sums.
    EXPECT_TRUE(narrow);
    EXPECT_TRUE(wide);
#if defined(__SSE2__)
    // Else both runs of each case took the portable loops.
    EXPECT_TRUE(vectorRan);
#endif
}

TEST(UnsharpMask, AnyNumberOfThreadsGivesTheSameRows)
{
    // Rows wide enough to be shared out among several workers.
    constexpr int kWidth = 1100, kHeight = 9;
    Plane plane = MakePlane(kWidth, kHeight, 3, 16, 0);
    RandomState random;
    SeedRandom(random, 5);
    for (uint16_t& s : plane.v)
        s = static_cast<uint16_t>(RandomBelow(random, 65536));
    // The destination is declared outside the block so that its pixels outlive the mask and can be
    // compared with each shared run.
    MemoryAccessor single(kWidth, kHeight, PixelFormat(kRgb48));
    {
        UnsharpMaskPostProcess mask(single);
        mask.SetRadius(2.5);
        mask.SetIntensity(2);
        ASSERT_TRUE(mask.SetUp(IntRect(0, 0, kWidth, kHeight), PixelFormat(kRgb48)));
        ASSERT_TRUE(RunMask(mask, plane));
    }
    // Only the thread settings differ from the first run. Whole rows are compared, 1100 pixels of
    // 6 bytes each, so a seam between two workers' parts would show at any column.
    for (int threads : {2, 5}) {
        SCOPED_TRACE(threads);
        MemoryAccessor shared(kWidth, kHeight, PixelFormat(kRgb48));
        UnsharpMaskPostProcess mask(shared);
        mask.SetRadius(2.5);
        mask.SetIntensity(2);
        mask.SetRowThreadCount(threads);
        mask.SetWorkPerRowThread(1);
        ASSERT_TRUE(mask.SetUp(IntRect(0, 0, kWidth, kHeight), PixelFormat(kRgb48)));
        ASSERT_TRUE(RunMask(mask, plane));
        for (int y = 0; y < kHeight; ++y)
            ASSERT_EQ(std::memcmp(shared.Pixel(0, y), single.Pixel(0, y), kWidth * 6), 0) << "row " << y;
    }
}

// An output row needs R rows below it, so row y can complete only row y - R. After the last row no
// more input is due, and the rows still waiting take the repeated border instead.
TEST(UnsharpMask, RowsLeaveRRowsLateAndTheLastRowFlushesTheRest)
{
    constexpr int kHeight = 9;
    const Plane plane = MakePlane(5, kHeight, 1, 16, 4000);
    MemoryAccessor destination(5, kHeight, PixelFormat(kGray16));
    UnsharpMaskPostProcess mask(destination);
    mask.SetRadius(2.5);
    mask.SetIntensity(1);
    ASSERT_TRUE(mask.SetUp(IntRect(0, 0, 5, kHeight), PixelFormat(kGray16)));
    const int r = mask.GetHalfSize();
    ASSERT_EQ(r, 3);
    for (int y = 0; y < kHeight; ++y) {
        const std::vector<uint8_t> row = plane.Row(y);
        ASSERT_TRUE(mask.ProcessRow(y, 5, row.data()));
        // With R = 3 nothing is written after rows 0 to 2, one row after row 3 and five after row
        // 7; row 8 then writes the remaining four to reach nine.
        const int expected = y == kHeight - 1 ? kHeight : std::max(0, y - r + 1);
        EXPECT_EQ(destination.writeCalls, expected) << "after row " << y;
    }
    std::vector<int> order;
    for (int y = 0; y < kHeight; ++y)
        order.push_back(y);
    // The count alone would not notice a row written twice in place of another, so the row numbers
    // are compared as well.
    EXPECT_EQ(destination.writtenRows, order);
}

TEST(UnsharpMask, NothingIsWrittenAfterAFailedWrite)
{
    const Plane plane = MakePlane(5, 12, 1, 16, 4000);
    MemoryAccessor destination(5, 12, PixelFormat(kGray16));
    UnsharpMaskPostProcess mask(destination);
    mask.SetRadius(1.0);
    mask.SetIntensity(1);
    ASSERT_TRUE(mask.SetUp(IntRect(0, 0, 5, 12), PixelFormat(kGray16)));
    for (int y = 0; y < 4; ++y) {
        const std::vector<uint8_t> row = plane.Row(y);
        ASSERT_TRUE(mask.ProcessRow(y, 5, row.data()));
    }
    // With R = 1, input row 4 completes output row 3, so the next call does try to write and meets
    // the failure.
    destination.failWrites = true;
    const std::vector<uint8_t> row = plane.Row(4);
    EXPECT_FALSE(mask.ProcessRow(4, 5, row.data()));
    EXPECT_TRUE(mask.HasFailed());
    // Counted after the failed call, so the test holds whether or not the destination counts a
    // write that fails. Writes work again from here on; what stops the later rows is the failure
    // the mask remembers.
    const int calls = destination.writeCalls;
    // Later rows, the last one included, neither write nor flush.
    destination.failWrites = false;
    for (int y = 5; y < 12; ++y) {
        const std::vector<uint8_t> next = plane.Row(y);
        EXPECT_FALSE(mask.ProcessRow(y, 5, next.data()));
    }
    EXPECT_EQ(destination.writeCalls, calls);
}

// Unlike a failed write, a refused row leaves the mask as it was: row 0 is still accepted after
// row 1 came too early, and the right row 1 after a skipped and a narrower one.
TEST(UnsharpMask, RowsOutOfOrderOrOfAnotherWidthAreRefused)
{
    const Plane plane = MakePlane(5, 12, 1, 16, 4000);
    MemoryAccessor destination(5, 12, PixelFormat(kGray16));
    UnsharpMaskPostProcess mask(destination);
    EXPECT_FALSE(mask.ProcessRow(0, 5, plane.Row(0).data())) << "before set-up";
    mask.SetRadius(2.0);
    mask.SetIntensity(1);
    ASSERT_TRUE(mask.SetUp(IntRect(0, 0, 5, 12), PixelFormat(kGray16)));
    EXPECT_FALSE(mask.ProcessRow(1, 5, plane.Row(1).data())) << "the first row must be row 0";
    ASSERT_TRUE(mask.ProcessRow(0, 5, plane.Row(0).data()));
    EXPECT_FALSE(mask.ProcessRow(2, 5, plane.Row(2).data())) << "a skipped row";
    EXPECT_FALSE(mask.ProcessRow(1, 4, plane.Row(1).data())) << "a narrower row";
    EXPECT_TRUE(mask.ProcessRow(1, 5, plane.Row(1).data()));
    // Output row 0 needs input row 2 at this radius, and only rows 0 and 1 were accepted, so
    // nothing may have been written.
    EXPECT_EQ(destination.writeCalls, 0);
}

TEST(UnsharpMask, SetUpRefusesFormatsWithoutWholeByteSamples)
{
    // The samples of this format are five bits wide and share bytes, so they can't be read as
    // whole 8- or 16-bit values.
    MemoryAccessor destination(5, 12, PixelFormat(kPixelFormatRgb555));
    UnsharpMaskPostProcess mask(destination);
    mask.SetRadius(2.0);
    mask.SetIntensity(1);
    EXPECT_FALSE(mask.SetUp(IntRect(0, 0, 5, 12), PixelFormat(kPixelFormatRgb555)));  // 15 bit RGB (555)
}

TEST(UnsharpMask, GrainTableComesFromTheFixedSeed)
{
    // Draws the numbers again from the same seed and in the same order. An extra draw or another
    // order in building the table would shift every entry after it.
    RandomState state;
    SeedRandom(state, 2060344349u);
    const int32_t* table = GetGrainTable();
    int lowest = 0, highest = 0;
    for (int i = 0; i < kGrainTableSize; ++i) {
        ASSERT_EQ(table[i], RandomInRange(state, -4000, 4001)) << i;
        lowest = std::min(lowest, table[i]);
        highest = std::max(highest, table[i]);
    }
    // Both ends of the range occur in the table. The 4001 in the draw is exclusive, so 4000 is the
    // highest entry.
    EXPECT_EQ(lowest, -4000);
    EXPECT_EQ(highest, 4000);
    // A second call must answer the same array, not a new copy.
    EXPECT_EQ(GetGrainTable(), table);
}

TEST(UnsharpMask, GrainGoesToTheColourSamplesOnly)
{
    // "Photo - Soft" sends 0.2 of grain: 13107 in 16-bit units. Alpha keeps
    // its value; the colours of a pixel move together by the pixel's grain,
    // which depends on the absolute row and the rectangle's first column.
    constexpr int kX = 2, kY = 7, kWidth = 40, kHeight = 3;
    // Radius 0 turns the sharpening off and 1.875 turns it on, so the grain is checked on both
    // paths.
    for (double radius : {0.0, 1.875}) {
        SCOPED_TRACE(radius);
        // The colours are flat, which sharpening leaves alone, so any change in them is grain. At
        // this amplitude the grain stays within -800 to 799, so 30000 is never clamped. Alpha is a
        // ramp, so that sharpening does have an effect on it.
        Plane plane = MakePlane(kWidth, kHeight, 4, 16, 30000);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                plane.At(x, y, 3) = static_cast<uint16_t>(x * 1000);
        MemoryAccessor destination(kWidth + kX, kHeight + kY, PixelFormat(kArgb64));
        UnsharpMaskPostProcess mask(destination);
        mask.SetRadius(radius);
        mask.SetIntensity(radius > 0 ? 0.75 : 0);
        mask.SetGrainAmount(0.2f);
        ASSERT_TRUE(mask.SetUp(IntRect(kX, kY, kWidth, kHeight), PixelFormat(kArgb64)));
        EXPECT_EQ(mask.GetGrainAmplitude(), 13107);
        for (int y = 0; y < kHeight; ++y)
            ASSERT_TRUE(mask.ProcessRow(y + kY, kWidth, plane.Row(y).data()));
        int moved = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The seed takes the destination row and the first column of the rectangle, here 7
                // * 139 + 2 = 975 for the first row; x then counts from the rectangle's left edge.
                const int grain = GrainValue(13107, GrainSeed(y + kY, kX), x);
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(ReadSample(destination, x + kX, y + kY, c, 16), 30000 + grain) << x << "," << y;
                moved += grain != 0;
                // Alpha is sharpened like any sample but gets no grain.
                const int64_t alpha = radius == 0 ? x * 1000 : Reference(plane, mask.GetKernel(), mask.GetHalfSize(), x, y, 3);
                ASSERT_EQ(ReadSample(destination, x + kX, y + kY, 3, 16), alpha) << "alpha " << x;
            }
        // Makes sure that grain was really there: with every grain at 0 the comparisons above
        // would pass without testing it.
        EXPECT_GT(moved, kWidth * kHeight / 2);
    }
}

TEST(UnsharpMask, GrainClampsToTheSampleRange)
{
    const SampleLayout layout = GetSampleLayout(PixelFormat(kGray8));
    // Samples at both ends of the range, since there any grain pointing outward has to be cut off.
    // At amplitude 256 the grain runs from -16 to 15.
    std::vector<uint8_t> row = {0, 255, 0, 255, 0, 255, 0, 255};
    std::vector<uint8_t> out(row.size());
    CopyRowWithGrain(row.data(), out.data(), 8, layout, 256, GrainSeed(3, 0));
    for (int n = 0; n < 8; ++n) {
        const int want = std::min(255, std::max(0, row[n] + GrainValue(256, GrainSeed(3, 0), n)));
        EXPECT_EQ(out[n], want) << n;
    }
    // The grain of a pixel is (amplitude x table value) >> 16, rounded down.
    const int32_t* table = GetGrainTable();
    const uint32_t seed = GrainSeed(5, 9);
    EXPECT_EQ(seed, 5u * 139u + 9u);
    // The table index starts one past the seed, here 705, and the mask keeps it within 0 to 32767.
    const int32_t t = table[(seed + 1) & 32767];
    // Rounding down shows for negative entries: 51 * -1 / 65536 becomes -1, not 0, while an entry
    // of 4000 gives 3.
    EXPECT_EQ(GrainValue(51, seed, 0), static_cast<int>(std::floor(51.0 * t / 65536.0)));
}

} // namespace
