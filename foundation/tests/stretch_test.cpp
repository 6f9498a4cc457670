#include <gtest/gtest.h>

#include <vector>

#include "foundation/blitflags.h"
#include "foundation/qelimage.h"
#include "foundation/tests/tightimage.h"

namespace {

uint32_t Channel(uint32_t v, int n)
{
    return (v >> (8 * n)) & 0xFF;
}

// Reference box mean of a block of 32-bit pixels: per byte, the sum shifted
// right by log2 of the block's pixel count.
uint32_t BoxMean(const QelImage& image, int x, int y, int w, int h, int shift)
{
    uint32_t result = 0;
    for (int n = 0; n < 4; ++n) {
        uint32_t sum = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                sum += Channel(image.GetPixelValue(x + i, y + j), n);
        result |= (sum >> shift) << (8 * n);
    }
    return result;
}

}  // namespace

// At whole pixels and the same size a stretch is a blit, blend mode
// included: mode 1 adds the source once, min(255, s + d) per byte.
TEST(StretchRect, OneToOneIsABlit)
{
    QelImage source(100, 100, PixelFormat(21));
    FillPattern(source);
    for (unsigned flags : {0u, unsigned(BlendAdd)}) {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        QelImage stretched(120, 110, PixelFormat(21));
        QelImage blitted(120, 110, PixelFormat(21));
        for (QelImage* image : {&stretched, &blitted})
            for (int y = 0; y < 110; ++y)
                for (int x = 0; x < 120; ++x)
                    image->SetPixelValue(x, y, 0x40302010u + static_cast<uint32_t>(x));
        // Within the 1e-5 tolerance of whole pixels.
        source.StretchRect(DoubleRect(3.000001, 2.999999, 100, 100), stretched, 10, 5, 100, 100, flags);
        source.BlitRect(IntRect(3, 3, 100, 100), blitted, 10, 5, flags);
        for (int y = 0; y < 110; ++y)
            for (int x = 0; x < 120; ++x) {
                ASSERT_EQ(stretched.GetPixelValue(x, y), blitted.GetPixelValue(x, y)) << x << ", " << y;
                const bool inside = x >= 10 && x < 107 && y >= 5 && y < 102;
                const uint32_t d = 0x40302010u + static_cast<uint32_t>(x);
                uint32_t expected = d;
                if (inside) {
                    const uint32_t s = PatternArgb(x - 10 + 3, y - 5 + 3);
                    expected = s;
                    if (flags == BlendAdd) {
                        expected = 0;
                        for (int n = 0; n < 4; ++n) {
                            uint32_t c = Channel(s, n) + Channel(d, n);
                            expected |= (c > 255 ? 255 : c) << (8 * n);
                        }
                    }
                }
                ASSERT_EQ(stretched.GetPixelValue(x, y), expected) << x << ", " << y;
            }
    }
}

// Halving averages each 2 x 2 block; the other power-of-two reductions (per
// direction 1, 2, 4 or 8) average blocks of that size. The truncated means
// of the first case are worked out by hand: red (0x10 + 0x30 + 0x50 + 0x71)
// / 4 = 0x40, etc.
TEST(StretchRect, PowerOfTwoReductionsAverageBlocks)
{
    QelImage small(2, 2, PixelFormat(22));
    small.SetPixelValue(0, 0, 0xFF100000);
    small.SetPixelValue(1, 0, 0xFF3000FF);
    small.SetPixelValue(0, 1, 0x805000FF);
    small.SetPixelValue(1, 1, 0x007101FF);
    QelImage one(1, 1, PixelFormat(22));
    small.StretchTo(one, 0, 0, 1, 1);
    EXPECT_EQ(one.GetPixelValue(0, 0), 0x9F4000BFu);

    struct Case {
        int width, height;  // destination size for a 16 x 8 source
        int blockW, blockH;
    };
    const Case cases[] = {{8, 4, 2, 2}, {4, 2, 4, 4}, {2, 1, 8, 8}, {16, 4, 1, 2}, {2, 8, 8, 1}, {4, 1, 4, 8}};
    QelImage source(16, 8, PixelFormat(22));
    FillPattern(source);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            source.SetPixelValue(x, y, source.GetPixelValue(x, y) - static_cast<uint32_t>(x * 13 + y) * 0x01000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TightImage destination(c.width, c.height, PixelFormat(22));
        source.StretchTo(*destination, 0, 0, c.width, c.height);
        int shift = 0;
        while ((1 << shift) < c.blockW * c.blockH)
            ++shift;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(destination->GetPixelValue(x, y),
                          BoxMean(source, x * c.blockW, y * c.blockH, c.blockW, c.blockH, shift))
                    << x << ", " << y;
    }
}

// With alpha weighting a block whose mean alpha is 0 leaves the destination;
// otherwise the mean is blended with weight mean alpha + 1. By hand (and
// with a script): the block below has mean 0x6F, 0x58, 0x68, 0x78, over
// 0xFF804020 that gives 0xC06E5146.
TEST(StretchRect, BoxReductionWithAlpha)
{
    QelImage source(4, 2, PixelFormat(22));
    source.SetPixelValue(0, 0, 0x00102030);
    source.SetPixelValue(1, 0, 0x40405060);
    source.SetPixelValue(0, 1, 0x80708090);
    source.SetPixelValue(1, 1, 0xFFA0B0C0);
    for (int x = 2; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            source.SetPixelValue(x, y, 0x00FFFFFF);
    QelImage destination(2, 1, PixelFormat(22));
    destination.SetPixelValue(0, 0, 0xFF804020);
    destination.SetPixelValue(1, 0, 0x12345678);
    source.StretchTo(destination, 0, 0, 2, 1, kBlendAlpha);
    EXPECT_EQ(destination.GetPixelValue(0, 0), 0xC06E5146u);
    EXPECT_EQ(destination.GetPixelValue(1, 0), 0x12345678u);
}

// Other reductions average areas: 3 pixels into 2 cover 1.5 pixels each,
// so the means are (2a + b) / 3 and (b + 2c) / 3 per channel, by hand.
TEST(StretchRect, OtherReductionsAverageAreas)
{
    TightImage source(3, 1, PixelFormat(20));
    source->SetPixelValue(0, 0, 0x0000FF);
    source->SetPixelValue(1, 0, 0x3000C0);
    source->SetPixelValue(2, 0, 0x600000);
    TightImage destination(2, 1, PixelFormat(20));
    source->StretchTo(*destination, 0, 0, 2, 1);
    EXPECT_EQ(destination->GetPixelValue(0, 0), 0x1000EAu);  // red 0x30/3, blue (0x1FE + 0xC0)/3
    EXPECT_EQ(destination->GetPixelValue(1, 0), 0x500040u);  // red (0x30 + 0xC0)/3, blue 0xC0/3

    // The same in 16-bit channels through the 64-bit average.
    TightImage deep(3, 1, PixelFormat(27));
    deep->SetPixelValue64(0, 0, 0xFFFF'0000'0000'FFFFull);
    deep->SetPixelValue64(1, 0, 0xFFFF'3000'0000'C000ull);
    deep->SetPixelValue64(2, 0, 0xFFFF'6000'0000'0000ull);
    TightImage out(2, 1, PixelFormat(27));
    deep->StretchTo(*out, 0, 0, 2, 1);
    EXPECT_EQ(out->GetPixelValue64(0, 0), 0xFFFF'1000'0000'EAAAull);
    EXPECT_EQ(out->GetPixelValue64(1, 0), 0xFFFF'5000'0000'4000ull);

    // A power-of-two ratio whose rectangle reaches outside the source is
    // averaged with reads clamped to the edge: the centre of a 3 x 3 result
    // covers the 2 x 2 source exactly.
    TightImage square(2, 2, PixelFormat(22));
    square->SetPixelValue(0, 0, 0xFF000000);
    square->SetPixelValue(1, 0, 0xFF000040);
    square->SetPixelValue(0, 1, 0xFF004000);
    square->SetPixelValue(1, 1, 0xFF400000);
    TightImage result(3, 3, PixelFormat(22));
    square->StretchRect(DoubleRect(-2, -2, 6, 6), *result, 0, 0, 3, 3, 0);
    EXPECT_EQ(result->GetPixelValue(1, 1), 0xFF101010u);
    EXPECT_EQ(result->GetPixelValue(0, 0), 0xFF000000u);
    EXPECT_EQ(result->GetPixelValue(2, 2), 0xFF400000u);
}

// Enlarging takes the nearest pixel: positions x + j x (w / width) in 16.16,
// so 3 pixels into 7 sample 0, 0, 0, 1, 1, 2, 2 (step 196608 / 7 = 28086,
// worked out by hand), on every path.
TEST(StretchRectNearest, SamplesAtFixedPointSteps)
{
    struct Path {
        PixelFormat in, out;
        unsigned flags;
    };
    const Path paths[] = {{21, 21, 0}, {20, 20, 0}, {27, 27, 0}, {22, 22, BlendAdd},
                          {21, 19, 0}, {21, 20, 0}, {7, 7, 0}};
    const int expectedColumn[7] = {0, 0, 0, 1, 1, 2, 2};
    for (const Path& p : paths) {
        SCOPED_TRACE(testing::Message() << "format " << p.in.GetCode() << " to " << p.out.GetCode());
        TightImage source(3, 2, p.in);
        TightImage reference(3, 2, p.out);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                source->SetPixelArgb(x, y, PatternArgb(x, y * 7));
                reference->SetPixelArgb(x, y, PatternArgb(x, y * 7));
            }
        TightImage destination(7, 4, p.out);
        source->StretchTo(*destination, 0, 0, 7, 4, p.flags);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(destination->GetPixelValue64(x, y), reference->GetPixelValue64(expectedColumn[x], y / 2))
                    << x << ", " << y;
    }
}

// A source rectangle that reaches outside the source samples outside it:
// reads never fail, so those samples take the nearest edge pixel and every
// destination pixel is drawn (the byte-copy paths must not read before or
// after the source's block either). (-1, -1, 4, 4) onto 8 x 8: origin
// -65535 (x * 65536 + 0.5, truncated), step 32768, so columns 0-1 and 6-7
// sample pixels -1 and 2, clamped to 0 and 1; 2-5 sample 0, 0, 1, 1.
TEST(StretchRectNearest, SamplesOutsideTheSourceTakeTheNearestEdgePixel)
{
    struct Path {
        const char* name;
        PixelFormat in, out;
        unsigned flags;
    };
    const Path paths[] = {
        {"nearest copy", 21, 21, 0},          {"nearest copy 24", 20, 20, 0},
        {"nearest copy 64", 27, 27, 0},       {"32-bit loop", 22, 22, BlendAdd},
        {"swap into BGR", 21, 19, 0},         {"per pixel", 21, 16, 0},
        {"interpolated", 21, 21, kSampleLinear}, {"interpolated 64", 27, 27, kSampleCubic},
        {"packed", 9, 9, 0},
    };
    const int sample[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        const bool interpolated = (p.flags & kSampleInterpolate) != 0;
        TightImage source(2, 2, p.in);
        TightImage reference(2, 2, p.out);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const uint32_t colour = 0xFF000000u | 0x303030u * static_cast<uint32_t>(1 + x + 2 * y);
                source->SetPixelArgb(x, y, colour);
                reference->SetPixelArgb(x, y, colour);
            }
        TightImage destination(8, 8, p.out);
        const uint64_t background = destination->GetPixelValue64(0, 0);
        source->StretchRectNearest(DoubleRect(-1, -1, 4, 4), *destination, 0, 0, 8, 8, p.flags);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                if (interpolated)
                    EXPECT_NE(destination->GetPixelValue64(x, y), background) << x << ", " << y;
                else
                    EXPECT_EQ(destination->GetPixelValue64(x, y), reference->GetPixelValue64(sample[x], sample[y]))
                        << x << ", " << y;
            }
        // Samples just past the last pixel: (0.5, 0, 2, 1) onto 4 x 1 samples
        // 0.5, 1, 1.5 and 2; the last one takes pixel 1.
        TightImage row(4, 1, p.out);
        const uint64_t empty = row->GetPixelValue64(3, 0);
        source->StretchRectNearest(DoubleRect(0.5, 0, 2, 1), *row, 0, 0, 4, 1, p.flags);
        EXPECT_NE(row->GetPixelValue64(3, 0), empty);
        if (!interpolated) {
            EXPECT_EQ(row->GetPixelValue64(3, 0), reference->GetPixelValue64(1, 0));
        }
    }

    // Through StretchRect: enlarging a rectangle that starts left of the
    // image leaves no pixel of the destination as it was.
    TightImage small(2, 1, PixelFormat(kPixelFormatRgb32));
    small->SetPixelValue(0, 0, 0xFF102030);
    small->SetPixelValue(1, 0, 0xFF405060);
    TightImage wide(6, 2, PixelFormat(kPixelFormatRgb32), 0xEE);
    small->StretchRect(DoubleRect(-1, 0, 3, 1), *wide, 0, 0, 6, 2, 0);
    const uint32_t expected[6] = {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030, 0xFF405060, 0xFF405060};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(wide->GetPixelValue(x, y), expected[x]) << x << ", " << y;
}

TEST(StretchRectNearest, WrappingEdgesAndDestinationClipping)
{
    TightImage source(2, 1, PixelFormat(21));
    source->SetPixelValue(0, 0, 0xAA);
    source->SetPixelValue(1, 0, 0xBB);
    // Wrapping: pixel -1 is pixel 1, pixel 2 is pixel 0.
    TightImage wrapped(8, 1, PixelFormat(21));
    source->StretchRectNearest(DoubleRect(-1, 0, 4, 1), *wrapped, 0, 0, 8, 1, kQelImageWrapEdges);
    const uint32_t expected[8] = {0xBB, 0xBB, 0xAA, 0xAA, 0xBB, 0xBB, 0xAA, 0xAA};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(wrapped->GetPixelValue(x, 0), expected[x]) << x;

    // A destination origin left of the image skips the first samples; one
    // right of it draws nothing.
    TightImage shifted(3, 1, PixelFormat(21));
    source->StretchRectNearest(DoubleRect(0, 0, 2, 1), *shifted, -2, 0, 4, 1, 0);
    EXPECT_EQ(shifted->GetPixelValue(0, 0), 0xBBu);
    EXPECT_EQ(shifted->GetPixelValue(1, 0), 0xBBu);
    EXPECT_EQ(shifted->GetPixelValue(2, 0), 0u);
    source->StretchRectNearest(DoubleRect(0, 0, 2, 1), *shifted, 3, 0, 4, 1, 0);
    source->StretchRectNearest(DoubleRect(0, 0, 2, 1), *shifted, 0, 1, 4, 1, 0);
    EXPECT_EQ(shifted->GetPixelValue(2, 0), 0u);
}

// Interpolated enlarging: linear weights at positions 0, 0.5, 1 and 1.5;
// the last reads its right neighbour clamped to pixel 1.
TEST(StretchRectNearest, InterpolatedSampling)
{
    TightImage source(2, 1, PixelFormat(22));
    source->SetPixelValue(0, 0, 0xFF000000);
    source->SetPixelValue(1, 0, 0xFF8040FE);
    TightImage destination(4, 1, PixelFormat(22));
    source->StretchTo(*destination, 0, 0, 4, 2, kSampleLinear);
    const uint32_t expected[4] = {0xFF000000, 0xFF40207F, 0xFF8040FE, 0xFF8040FE};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(destination->GetPixelValue(x, 0), expected[x]) << x;

    TightImage deep(2, 1, PixelFormat(27));
    deep->SetPixelValue64(0, 0, 0xFFFF'1000'2000'0001ull);
    deep->SetPixelValue64(1, 0, 0xFFFF'3000'2001'FFFFull);
    TightImage deepOut(4, 1, PixelFormat(27));
    deep->StretchTo(*deepOut, 0, 0, 4, 2, kSampleLinear);
    EXPECT_EQ(deepOut->GetPixelValue64(1, 0), 0xFFFF'2000'2000'8000ull);
}

TEST(StretchRect, Transparency256AndDegenerateSizes)
{
    TightImage source(8, 8, PixelFormat(22), 0x77);
    TightImage destination(6, 6, PixelFormat(22), 0x11);
    const unsigned flags[] = {0, BlendAdd, kBlendAlpha, kSampleCubic, kQelImageWrapEdges};
    for (unsigned f : flags) {
        source->StretchTo(*destination, 0, 0, 6, 6, f | kDrawNothing);          // area
        source->StretchTo(*destination, 0, 0, 4, 4, f | kDrawNothing);          // box
        source->StretchTo(*destination, -3, -3, 20, 20, f | kDrawNothing);      // nearest
        source->StretchTo(*destination, 1, 1, 8, 8, f | kDrawNothing);          // blit
        source->StretchRectNearest(DoubleRect(0, 0, 8, 8), *destination, 0, 0, 3, 3, f | kDrawNothing);
    }
    source->StretchTo(*destination, 0, 0, 0, 5);
    source->StretchTo(*destination, 0, 0, 5, -1);
    source->StretchRect(DoubleRect(0, 0, 0, 8), *destination, 0, 0, 5, 5, 0);
    source->StretchRect(DoubleRect(), *destination, 0, 0, 5, 5, 0);
    source->StretchRect(DoubleRect(1e300, 0, 8, 8), *destination, 0, 0, 5, 5, 0);
    source->StretchRectNearest(DoubleRect(0, 0, -8, 8), *destination, 0, 0, 5, 5, 0);
    source->StretchTo(*destination, 6, 0, 5, 5);
    source->StretchTo(*destination, 0, -5, 5, 5);
    for (uint8_t b : destination.Bytes())
        EXPECT_EQ(b, 0x11);

    QelImage empty(PixelFormat(22));
    source->StretchTo(empty, 0, 0, 4, 4);
    empty.StretchTo(*destination, 0, 0, 4, 4);
    empty.StretchRectNearest(DoubleRect(0, 0, 1, 1), *destination, 0, 0, 4, 4, 0);
    for (uint8_t b : destination.Bytes())
        EXPECT_EQ(b, 0x11);
}

// Destination clipping of the reductions moves the source by the cut.
TEST(StretchRect, ReductionsClipTheDestination)
{
    QelImage source(8, 4, PixelFormat(22));
    FillPattern(source);
    TightImage destination(3, 2, PixelFormat(22));
    // Halving into (-1, 0): destination 0 shows block 1.
    source.StretchTo(*destination, -1, 0, 4, 2);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(destination->GetPixelValue(x, 1), BoxMean(source, 2 * (x + 1), 2, 2, 2, 2)) << x;

    // Area path (format 20) at (1, -1): destination (0, 0) stays.
    QelImage rgb(6, 3, PixelFormat(20));
    FillPattern(rgb);
    TightImage small(3, 2, PixelFormat(20), 0x33);
    rgb.StretchTo(*small, 1, -1, 4, 2);
    EXPECT_EQ(small->GetPixelValue(0, 0), 0x333333u);
    EXPECT_NE(small->GetPixelValue(1, 0), 0x333333u);
}
