#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/blitflags.h"
#include "foundation/qelimage.h"
#include "foundation/tests/tightimage.h"

namespace {

constexpr unsigned kNearest = 0;

// A one-row "32 bit ARGB" image with the given values.
void SetRow(QelImage& image, std::initializer_list<uint32_t> values)
{
    int x = 0;
    for (uint32_t v : values)
        image.SetPixelValue(x++, 0, v);
}

}  // namespace

// Expected weights worked out with exact fractions from the kernel
// polynomials (t = |d| / 65536, times 16384, truncated toward zero).
TEST(SampleKernelWeight, EachKernelAtKnownDistances)
{
    struct Case {
        int distance;
        unsigned selector;
        int weight;
    };
    const Case cases[] = {
        // Nearest: the interval -0x7FFF .. 0x8000 inclusive.
        {0, kNearest, 16384}, {0x8000, kNearest, 16384}, {-0x7FFF, kNearest, 16384},
        {0x8001, kNearest, 0}, {-0x8000, kNearest, 0}, {0x10000, 31, 0},
        // Linear: (65536 - |d|) / 4 up to 0xFFFF.
        {0, kSampleLinear, 16384}, {0x8000, kSampleLinear, 8192}, {-0x4001, 63, 12287},
        {0xFFFF, kSampleLinear, 0}, {0x10000, kSampleLinear, 0},
        // Cubic Lagrange: 9/16 at a half, -1/16 at one and a half.
        {0, kSampleCubic, 16384}, {0x4000, kSampleCubic, 13440}, {0x8000, kSampleCubic, 9216},
        {-0x8000, 95, 9216}, {0xC000, kSampleCubic, 4480}, {0x10000, kSampleCubic, 0},
        {0x18000, kSampleCubic, -1024}, {0x20000, kSampleCubic, 0}, {0x30000, kSampleCubic, 0},
        // B-spline: 2/3 at 0, 1/6 at 1, 1/48 at one and a half.
        {0, kSampleBSpline, 10922}, {0x8000, kSampleBSpline, 7850}, {0x10000, kSampleBSpline, 2730},
        {-0x18000, 0xFF, 341}, {0x20000, kSampleBSpline, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " selector " << c.selector);
        EXPECT_EQ(SampleKernelWeight(c.distance, c.selector), c.weight);
    }
}

// The four taps around any position make one whole (16384). Each of the
// four truncations moves the sum by less than one, so it may miss by at
// most 3; nearest never misses, and linear only loses the quarter units
// of fractions that are not multiples of 4.
TEST(SampleKernelWeight, FourTapsSumToOne)
{
    for (unsigned selector : {kNearest, kSampleLinear, kSampleCubic, kSampleBSpline}) {
        for (int fraction = 0; fraction < 65536; ++fraction) {
            int sum = 0, nonZero = 0;
            for (int j = -1; j <= 2; ++j) {
                int w = SampleKernelWeight(j * 65536 - fraction, selector);
                sum += w;
                nonZero += w != 0;
            }
            if (selector == kNearest) {
                ASSERT_EQ(sum, 16384) << fraction;
                ASSERT_EQ(nonZero, 1) << fraction;
            } else if (selector == kSampleLinear) {
                ASSERT_EQ(sum, fraction % 4 == 0 ? 16384 : 16383) << fraction;
            } else {
                ASSERT_LE(std::abs(sum - 16384), 3) << "selector " << selector << " fraction " << fraction;
            }
        }
    }
}

// Weights per pixel are wy x wx / 1024, so a row at a whole y and linear
// weights 8192 / 8192 (a half) or 12288 / 4096 (a quarter) give the
// truncated means below, per channel.
TEST(InterpolateArgb, LinearAndNearestBetweenPixels)
{
    QelImage image(4, 1, PixelFormat(22));
    SetRow(image, {0xFF000000, 0x80204060, 0x40604020, 0xFFFFFFFF});

    EXPECT_EQ(image.InterpolateArgb(1 << 16, 0, kNearest), 0x80204060u);
    EXPECT_EQ(image.InterpolateArgb((1 << 16) + 0x7FFF, 0, kNearest), 0x80204060u);
    EXPECT_EQ(image.InterpolateArgb((1 << 16) + 0x8000, 0, kNearest), 0x40604020u);

    // Halfway between pixels 1 and 2: (0x80+0x40)/2, (0x20+0x60)/2, ...
    EXPECT_EQ(image.InterpolateArgb(0x18000, 0, kSampleLinear), 0x60404040u);
    // A quarter of the way: (3 a + b) / 4.
    EXPECT_EQ(image.InterpolateArgb(0x14000, 0, kSampleLinear), 0x70304050u);
    // Blend-mode bits in the low byte do not change the kernel.
    EXPECT_EQ(image.InterpolateArgb(0x18000, 0, kSampleLinear | BlendXor | kBlendAlpha), 0x60404040u);
    // At a whole position the pixel itself.
    EXPECT_EQ(image.InterpolateArgb(2 << 16, 0, kSampleLinear), 0x40604020u);
}

TEST(InterpolateArgb, EdgesClampOrWrap)
{
    QelImage image(4, 1, PixelFormat(22));
    SetRow(image, {0xFF000000, 0x80204060, 0x40604020, 0xFF0080FE});
    // Half a pixel left of pixel 0: the missing neighbour is pixel 0 itself
    // when clamping, the last pixel when wrapping.
    EXPECT_EQ(image.InterpolateArgb(-0x8000, 0, kSampleLinear), 0xFF000000u);
    EXPECT_EQ(image.InterpolateArgb(-0x8000, 0, kSampleLinear | kQelImageWrapEdges), 0xFF00407Fu);
    // Far outside, vertically too.
    EXPECT_EQ(image.InterpolateArgb(int64_t(100000) << 16, -(int64_t(70000) << 16), kSampleCubic), 0xFF0080FEu);

    QelImage empty(PixelFormat(22));
    EXPECT_EQ(empty.InterpolateArgb(0, 0, kSampleCubic), 0u);
    EXPECT_EQ(empty.InterpolatePixel(0, 0, kSampleCubic), 0u);
}

// Cubic weights at a half: -1024, 9216, 9216, -1024 (times 16 on a whole
// row). A ramp 0, 40, 80, 120 gives 60 exactly; a dip 255, 0, 0, 255 would
// go below zero and a bump 0, 255, 255, 0 above 255 without the clamp.
// The B-spline at a whole position weighs 2730, 10922, 2730 in each
// direction: 16382 of 16384, and the products lose a little more in the
// division by 1024, so an opaque alpha comes out as 254 and the ramp's 60
// as 59 (summed with a separate script).
TEST(InterpolateArgb, CubicKernelsReproduceRampsAndClamp)
{
    QelImage image(4, 1, PixelFormat(22));
    SetRow(image, {0xFFFF0000, 0xFF0000FF + (40u << 8), 0xFF0000FF + (80u << 8), 0xFFFF0000 + (120u << 8)});
    // Red: the dip; green: the ramp; blue: the bump.
    EXPECT_EQ(image.InterpolateArgb(0x18000, 0, kSampleCubic), 0xFF003CFFu);

    QelImage ramp(4, 1, PixelFormat(22));
    SetRow(ramp, {0xFF000000, 0xFF000000 + 60, 0xFF000000 + 120, 0xFF000000 + 180});
    EXPECT_EQ(ramp.InterpolateArgb(1 << 16, 0, kSampleBSpline), 0xFE00003Bu);
}

// Full-depth interpolation sums the 16-bit fields with weights wx x wy and
// divides by 2^28: halfway between two format-27 pixels each field is the
// truncated mean.
TEST(InterpolatePixel, SixteenBitFieldsAtFullDepth)
{
    QelImage image(2, 1, PixelFormat(27));
    image.SetPixelValue64(0, 0, 0xFFFF'1000'2000'0001ull);
    image.SetPixelValue64(1, 0, 0xFFFF'3000'2001'FFFFull);
    EXPECT_EQ(image.InterpolatePixel(0x8000, 0, kSampleLinear), 0xFFFF'2000'2000'8000ull);

    // Shallower formats go through 8-bit ARGB and back into the format.
    QelImage narrow(2, 1, PixelFormat(20));
    narrow.SetPixelValue(0, 0, 0x102030);
    narrow.SetPixelValue(1, 0, 0x305070);
    EXPECT_EQ(narrow.InterpolatePixel(0x8000, 0, kSampleLinear) & 0xFFFFFF, 0x203850u);
    EXPECT_EQ(narrow.InterpolatePixel8(0x8000, 0, kSampleLinear) & 0xFFFFFF, 0x203850u);
}

// Pixels (0,0) = a, (1,0) = b, (0,1) = c, (1,1) = d. Expected means worked
// out by hand from the covers: half pixels give (a + b) / 2; the square
// from (1/4, 1/4) weighs the four pixels 9 : 3 : 3 : 1 (sixteenths).
TEST(AverageArea, WholeHalfAndQuarterPixels)
{
    TightImage image(2, 2, PixelFormat(22));
    image->SetPixelValue(0, 0, 0xFF102030);
    image->SetPixelValue(1, 0, 0xFF305070);
    image->SetPixelValue(0, 1, 0x80000000);
    image->SetPixelValue(1, 1, 0x00FFFFFF);

    struct Case {
        int x, y, width, height;
        uint32_t mean;
    };
    const Case cases[] = {
        {0, 0, 1024, 1024, 0xFF102030},
        {1024, 1024, 1024, 1024, 0x00FFFFFF},
        {512, 0, 1024, 1024, 0xFF203850},   // (a + b) / 2
        {0, 512, 1024, 1024, 0xBF081018},   // (a + c) / 2
        {256, 256, 1024, 1024, 0xD721303F}, // (9a + 3b + 3c + d) / 16
        {0, 0, 2048, 1024, 0xFF203850},     // two whole pixels
        {256, 0, 256, 256, 0xFF102030},     // inside one pixel
        // Reads are clamped to the image: left of it is pixel (0, 0).
        {-2048, 0, 1024, 1024, 0xFF102030},
        {-512, -512, 1024, 1024, 0xFF102030},
        {4096, 4096, 1024, 1024, 0x00FFFFFF},
        // No area, no colour.
        {0, 0, 0, 1024, 0},
        {0, 0, 1024, 0, 0},
        {0, 0, -1024, 1024, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.width << " x " << c.height);
        EXPECT_EQ(image->AverageArea(c.x, c.y, c.width, c.height), c.mean);
    }
}

TEST(AverageArea, OtherFormatsAndSixteenBitChannels)
{
    // Format 20 (24 bits, no alpha): read in place, alpha opaque.
    TightImage rgb(2, 1, PixelFormat(20));
    rgb->SetPixelValue(0, 0, 0x102030);
    rgb->SetPixelValue(1, 0, 0x305070);
    EXPECT_EQ(rgb->AverageArea(512, 0, 1024, 1024), 0xFF203850u);

    // 8-bit gray through the colour rule: levels 10 and 31 give 20.
    TightImage gray(2, 1, PixelFormat(10));
    gray->SetPixelValue(0, 0, 10);
    gray->SetPixelValue(1, 0, 31);
    EXPECT_EQ(gray->AverageArea(512, 0, 1024, 1024), 0xFF141414u);

    TightImage deep(2, 1, PixelFormat(27));
    deep->SetPixelValue64(0, 0, 0xFFFF'1000'2000'0001ull);
    deep->SetPixelValue64(1, 0, 0xFFFF'3000'2001'FFFFull);
    EXPECT_EQ(deep->AverageArea64(512, 0, 1024, 1024), 0xFFFF'2000'2000'8000ull);
    EXPECT_EQ(deep->AverageArea64(1024, 0, 1024, 1024), 0xFFFF'3000'2001'FFFFull);
    EXPECT_EQ(deep->AverageArea64(0, 0, 0, 0), 0u);
    // The 8-bit average of a 16-bit image averages the high bytes: blue
    // 0x00 and 0xFF give 0x7F.
    EXPECT_EQ(deep->AverageArea(512, 0, 1024, 1024), 0xFF20207Fu);

    // "48 bit RGB": words blue, green, red; alpha comes out opaque.
    TightImage rgb48(2, 1, PixelFormat(25));
    rgb48->SetPixelValue64(0, 0, 0x1000'2000'0001ull);
    rgb48->SetPixelValue64(1, 0, 0x3000'2001'FFFFull);
    EXPECT_EQ(rgb48->AverageArea64(512, 0, 1024, 1024), 0xFFFF'2000'2000'8000ull);

    QelImage empty(PixelFormat(22));
    EXPECT_EQ(empty.AverageArea(0, 0, 1024, 1024), 0u);
}

TEST(BlendArgb, WeighsEachChannel)
{
    // (a * (256 - w) + b * w) / 256 per channel, by hand.
    EXPECT_EQ(BlendArgb(0xFF000080, 0x00FF0080, 0), 0xFF000080u);
    EXPECT_EQ(BlendArgb(0xFF000080, 0x00FF0080, 256), 0x00FF0080u);
    EXPECT_EQ(BlendArgb(0xFF000000, 0x00FF00FF, 128), 0x7F7F007Fu);
    EXPECT_EQ(BlendArgb(0x40404040, 0xC0C0C0C0, 64), 0x60606060u);
}
