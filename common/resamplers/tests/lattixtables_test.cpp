// The Lattix engine's sizes, positions, tables, staircase templates and
// band steps, checked against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "common/resamplers/lattixbands.h"
#include "common/resamplers/lattixengine.h"
#include "common/resamplers/lattixrows.h"
#include "common/resamplers/lattixtables.h"
#include "common/resamplers/lattixtemplates.h"

using namespace lattix;

namespace {

constexpr int kEaseSensitivity = 3604;  // round(0.22 x 16384)

TEST(LattixSizes, SubPixelResolutionFollowsTheEnlargement)
{
    struct Case {
        float srcW, srcH;
        int dstW, dstH;
        int k;
    } cases[] = {
        {100, 100, 200, 200, 8},      // x2: s0 = 128, N = 256
        {100, 100, 400, 400, 9},      // x4: s0 = 256
        {100, 100, 150, 150, 7},      // x1.5: s0 = 96
        {100, 100, 50, 50, 7},        // reduction: s0 = 64, N = 128
        {100, 100, 100, 100, 7},      // same size
        {100, 100, 50, 1000, 10},     // narrower but 10 times higher: 16 x 10 > 64, s0 = 640
        {100, 100, 50, 400, 7},       // 16 x 4 = 64 is not above 64
        {100, 100, 101, 101, 7},      // s0 = 64
        {1, 1, 300000, 300000, 14},   // capped
        {3, 3, 1000, 1000, 14},       // s0 = 21333, capped
        {100, 100, 25500, 100, 14},   // s0 = 16320 has 14 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubPixelBits(c.srcW, c.srcH, c.dstW, c.dstH), c.k) << c.srcW << " -> " << c.dstW << " x " << c.dstH;
}

TEST(LattixSizes, BandWidthAndHeight)
{
    EXPECT_EQ(BandWidth(10000), 10064);
    EXPECT_EQ(BandHeight(5000, 10064), 80);  // 262144 / 40256 = 6, raised to 80
    EXPECT_EQ(BandWidth(500), 568);           // 564 rounded up
    EXPECT_EQ(BandHeight(1000, 568), 120);    // 115 rounded up
    EXPECT_EQ(BandWidth(500.9f), 568);
    EXPECT_EQ(BandHeight(10, 568), 80);       // 74 rows in all
    EXPECT_EQ(BandHeight(14, 568), 80);       // 78 rounded up
    EXPECT_EQ(BandHeight(100000, 72), 240);   // 910 cut to 240
    EXPECT_EQ(BandHeight(170, 72), 240);      // 234 rounded up
    EXPECT_EQ(BandHeight(171, 72), 240);      // 235: above 240 only after rounding
}

TEST(LattixSizes, PositionsStartHalfAStepInAndRoundHalfAway)
{
    // x2, N = 256: pixel 0 at -0.25 source pixel, one step = half a pixel.
    const PositionAxis twice(0, 100, 200, 8);
    EXPECT_EQ(twice.GetStart(), -64);
    EXPECT_EQ(twice.Position(1), 64);
    EXPECT_EQ(twice.Position(199), -64 + 199 * 128);
    // A region of the same ratio starts where the whole row has it.
    const PositionAxis region(10, 20, 40, 8);
    for (int j = 0; j < 40; ++j)
        EXPECT_EQ(region.Position(j), twice.Position(20 + j));

    // Midpoints go away from zero.
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(-0.4999), 0);
    EXPECT_EQ(RoundHalfAwayF(0.5f), 1.0f);
    // (127 / 128 - 1) / 2 x 128 = -0.5 exactly: -1, not 0.
    EXPECT_EQ(PositionAxis(0, 127, 128, 7).GetStart(), -1);
    // 128 x (100 + 1/256) = 12800.5: 12801.
    EXPECT_EQ(PositionAxis(0, 100.00390625, 100, 7).GetSpan(), 12801);
}

TEST(LattixSizes, PositionsStayExactWhereTheShiftedStepDrifts)
{
    struct Case {
        int64_t source, destination;
    } cases[] = {{30000, 30001}, {300000, 300001}, {300000, 7}, {1000, 2999}};
    for (const Case& c : cases) {
        const int k = SubPixelBits(static_cast<float>(c.source), 1.0f, static_cast<int>(c.destination), 1);
        const PositionAxis axis(0, static_cast<double>(c.source), c.destination, k);
        const int64_t n = int64_t{1} << k;
        // The centre of the last output pixel in 1/N source pixels.
        const double ideal = ((c.destination - 0.5) * static_cast<double>(c.source) / c.destination - 0.5) * n;
        EXPECT_NEAR(static_cast<double>(axis.Position(c.destination - 1)), ideal, 1.0) << c.source;
    }
    // Where the step 2^(k-4) G / count is exact the shifted step gives the
    // same positions: x2 and x4 of any width, x1/2.
    struct Exact {
        double source;
        int64_t destination;
    } exact[] = {{100, 200}, {300, 1200}, {400, 200}, {4000, 8000}};
    for (const Exact& e : exact) {
        const int k = SubPixelBits(static_cast<float>(e.source), 1.0f, static_cast<int>(e.destination), 1);
        const int s = k - kStepShiftOffset;
        const PositionAxis axis(0, e.source, e.destination, k);
        const int64_t step = (axis.GetSpan() << s) / e.destination;
        ASSERT_EQ(step * e.destination, axis.GetSpan() << s);
        for (int64_t j = 0; j < e.destination; ++j)
            ASSERT_EQ(axis.Position(j), axis.GetStart() + ((step * j) >> s)) << e.source << " " << j;
    }
}

TEST(LattixTables, WeightRowsFromTheFormulas)
{
    WeightTables t;
    ASSERT_TRUE(t.Build(8, kEaseSensitivity));
    ASSERT_EQ(t.fractions, 256);
    const int half = 128;
    // At fraction 0 each table picks the pixel itself (B-spline 1/6, 2/3,
    // 1/6).
    EXPECT_EQ(std::vector<int32_t>(t.CubicRow(0), t.CubicRow(0) + 4), (std::vector<int32_t>{0, 16384, 0, 0}));
    EXPECT_EQ(std::vector<int32_t>(t.BsplineRow(0), t.BsplineRow(0) + 4),
              (std::vector<int32_t>{2731, 10923, 2731, 0}));
    EXPECT_EQ(std::vector<int32_t>(t.LanczosRow(0), t.LanczosRow(0) + 6),
              (std::vector<int32_t>{0, 0, 16384, 0, 0, 0}));
    // Half way: cubic 9/16 and -1/16; Lanczos raw 398, -2213, 9960 summing
    // to 16290, normalised by 2^30 / 16290 = 65914 and >> 16 (flooring the
    // negative lobes).
    EXPECT_EQ(std::vector<int32_t>(t.CubicRow(half), t.CubicRow(half) + 4),
              (std::vector<int32_t>{-1024, 9216, 9216, -1024}));
    EXPECT_EQ(LanczosRawWeight(1, half, 256), -2213);
    EXPECT_EQ(LanczosRawWeight(2, half, 256), 9960);
    EXPECT_EQ(std::vector<int32_t>(t.LanczosRow(half), t.LanczosRow(half) + 6),
              (std::vector<int32_t>{400, -2226, 10017, 10017, -2226, 400}));
    // Rows mirror each other and sum to one, up to truncation.
    for (int i = 1; i < t.fractions; ++i) {
        int64_t cubic = 0, spline = 0, lanczos = 0;
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(t.CubicRow(i)[j], t.CubicRow(t.fractions - i)[3 - j]) << i;
            cubic += t.CubicRow(i)[j];
            spline += t.BsplineRow(i)[j];
        }
        for (int j = 0; j < 6; ++j)
            lanczos += t.LanczosRow(i)[j];
        EXPECT_NEAR(cubic, 16384, 2) << i;
        EXPECT_NEAR(spline, 16384, 2) << i;
        EXPECT_LE(lanczos, 16384) << i;
        EXPECT_GE(lanczos, 16384 - 6) << i;
    }
}

TEST(LattixTables, EaseAndFalloff)
{
    WeightTables t;
    ASSERT_TRUE(t.Build(8, kEaseSensitivity));
    ASSERT_EQ(t.ease.size(), 257u);
    EXPECT_EQ(t.ease[0], 0);
    EXPECT_EQ(t.ease[64], 2399);  // (sin(-pi/4) + 1) / 2
    EXPECT_EQ(t.ease[128], 8192);
    EXPECT_EQ(t.ease[256], 16384);
    for (int i = 1; i <= 256; ++i)
        EXPECT_GE(t.ease[i], t.ease[i - 1]);
    EXPECT_EQ(t.Ease(16384), 16384);  // r >> (14 - k)

    // 16384 - trunc(distance x Ws), never below 0.
    EXPECT_EQ(t.falloff[2 * 5 + 2], 16384);
    EXPECT_EQ(t.falloff[2 * 5 + 3], 16384 - 3604);
    EXPECT_EQ(t.falloff[3 * 5 + 3], 16384 - 5096);                         // sqrt 2 x 3604 = 5096.8
    EXPECT_EQ(t.falloff[0], 16384 - static_cast<int>(std::sqrt(8.0) * 3604));  // corner
    EXPECT_EQ(FalloffValue(2, 2, 16384), 0);
    EXPECT_EQ(FalloffValue(1, 0, 16384), 0);
}

TEST(LattixTables, GradientVectorsAreUnitLengthAndSpread)
{
    const GradientVector* table = GetGradientTable();
    ASSERT_EQ(table, GetGradientTable());
    int64_t sumX = 0, sumY = 0;
    int quadrants[4] = {};
    for (int i = 0; i < kGradientCount; ++i) {
        const double length = std::hypot(table[i].x, table[i].y);
        ASSERT_NEAR(length, 16384.0, 1.0) << i;
        sumX += table[i].x;
        sumY += table[i].y;
        ++quadrants[(table[i].x < 0 ? 1 : 0) + (table[i].y < 0 ? 2 : 0)];
    }
    // Uniform directions: a mean close to 0, every quadrant about a quarter.
    EXPECT_LT(std::abs(sumX / kGradientCount), 600);
    EXPECT_LT(std::abs(sumY / kGradientCount), 600);
    for (int q : quadrants)
        EXPECT_GT(q, kGradientCount / 5);
}

TEST(LattixTemplates, ClassesCountsThresholdsAndTheFilterOfClassTwo)
{
    const StaircaseClass* classes = GetStaircaseClasses();
    const int bases[kStaircaseClasses] = {1, 2, 2, 3, 3, 4};
    for (int i = 0; i < kStaircaseClasses; ++i) {
        EXPECT_EQ(classes[i].threshold, 510 * i + 1275);
        ASSERT_EQ(classes[i].templates.size(), static_cast<size_t>(8 * bases[i]));
        for (const StaircaseTemplate& t : classes[i].templates) {
            int sum = 0;
            for (int n = 0; n < t.width * t.height; ++n)
                sum += t.pattern[n];
            EXPECT_EQ(sum, 0);
            int filter = 0;
            for (int n = 0; n < kFilterCells; ++n)
                filter += t.filter[n];
            EXPECT_LE(filter, 512);
            EXPECT_GE(filter, 510);
        }
    }
    // Class 2, b = 0: g = 0.9 (1 - (0.5 + 0.25) / 2) 256 = 144.
    int column[3];
    BaseFilterColumn(2, 0, column);
    EXPECT_EQ(column[0], 224);
    EXPECT_EQ(column[1], 144);
    EXPECT_EQ(column[2], 144);
    const StaircaseTemplate& t = classes[2].templates[0];
    EXPECT_EQ(t.width, 5);
    EXPECT_EQ(t.height, 3);
    EXPECT_EQ(t.anchorX, 3);
    EXPECT_EQ(t.anchorY, 1);
    EXPECT_EQ(std::vector<int>(t.filter, t.filter + 9), (std::vector<int>{0, 224, 0, 0, 144, 0, 0, 144, 0}));
    EXPECT_EQ(std::vector<int>(t.pattern, t.pattern + 15),
              (std::vector<int>{-2, -2, -2, -2, 0, 1, 1, 1, 1, -1, 1, 1, 1, 1, 1}));
    // Base 1 of class 2 sits one column further left: g1 = 0, g0 = 0.25,
    // g = 0.9 x 0.875 x 256 = 201.6.
    EXPECT_EQ(classes[2].templates[1].anchorX, 2);
    BaseFilterColumn(2, 1, column);
    EXPECT_EQ(column[0], 108);
    EXPECT_EQ(column[1], 201);
    // Class 3, b = 2: g1 = -0.1 < 0 halves g0 = 0.1 and drops g1:
    // 0.9 x 0.975 x 256 = 224.64.
    BaseFilterColumn(3, 2, column);
    EXPECT_EQ(column[0], 62);
    EXPECT_EQ(column[1], 224);
}

TEST(LattixTemplates, MirrorsThenQuarterTurnsInOrder)
{
    const StaircaseClass& c = GetStaircaseClasses()[0];
    // Base, mirror, then the turns of both.
    const StaircaseTemplate& base = c.templates[0];
    const StaircaseTemplate& mirror = c.templates[1];
    EXPECT_EQ(std::vector<int>(base.pattern, base.pattern + 9), (std::vector<int>{-2, -2, 0, 1, 1, -1, 1, 1, 1}));
    EXPECT_EQ(std::vector<int>(mirror.pattern, mirror.pattern + 9), (std::vector<int>{0, -2, -2, -1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(mirror.anchorX, 1);
    // A quarter turn: cell (x, y) to (y, 2 - x).
    const StaircaseTemplate& turned = c.templates[2];
    EXPECT_EQ(std::vector<int>(turned.pattern, turned.pattern + 9), (std::vector<int>{0, -1, 1, -2, 1, 1, -2, 1, 1}));
    EXPECT_EQ(std::vector<int>(turned.filter, turned.filter + 9),
              (std::vector<int>{0, 0, 0, base.filter[1], base.filter[4], base.filter[7], 0, 0, 0}));
    // Class 5's turned templates are 3 wide and 8 high, anchors moved with
    // them: base b anchored at (6 - b, 1) turns to (1, 7 - (6 - b)).
    const StaircaseClass& big = GetStaircaseClasses()[5];
    for (int b = 0; b < 4; ++b) {
        const StaircaseTemplate& t = big.templates[8 + b];
        EXPECT_EQ(t.width, 3);
        EXPECT_EQ(t.height, 8);
        EXPECT_EQ(t.anchorX, 1);
        EXPECT_EQ(t.anchorY, 1 + b);
    }
}

// Bands of a few pixels for the row steps.
struct TestBand {
    TestBand(int w, int h) : words(static_cast<size_t>(w) * h, 0), plane{words.data(), w, h} {}
    void Set(int x, int y, int c, int v) { plane.Row(y)[x] = WithChannel(plane.Row(y)[x], c, v); }
    int Get(int x, int y, int c) const { return Channel(plane.Row(y)[x], c); }
    std::vector<uint32_t> words;
    Plane plane;
};

TEST(LattixBands, EdgeStrengthLimitAndDiagonalWeights)
{
    const EdgeWeights w = MakeEdgeWeights(8090, 10);
    EXPECT_EQ(w.diagonalGradient, 5663);  // seven tenths exactly
    EXPECT_EQ(w.diagonalCurvature, 7);

    TestBand source(5, 3);
    TestBand edge(5, 3);
    // A bright pixel in channel 0 of the middle row; channel 1 a vertical
    // step between columns 1 and 2.
    source.Set(2, 1, 0, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 2; x < 5; ++x)
            source.Set(x, y, 1, 100);
    const EdgeWeights full = MakeEdgeWeights(16384, 16384);
    EdgeRow(source.plane, edge.plane, 1, 2, full);
    // Laplacian of the point: 4 (c + cd) 255 = 4 x 27852 x 255, far above
    // 255 x 16384: limited.
    EXPECT_EQ(edge.Get(2, 1, 0), 255);
    // Next to it: c x 255 = 4177920 exactly, also 255.
    EXPECT_EQ(edge.Get(1, 1, 0), 255);
    // Channel 1 at column 1: gradient g (100) + gd (100 + 100) = 16384 x 100
    // + 11468 x 200; the Laplacian c 100 + cd 200 is the same.
    EXPECT_EQ(edge.Get(1, 1, 1), (16384 * 100 + 11468 * 200) >> 14);
    EXPECT_EQ(edge.Get(2, 1, 1), (16384 * 100 + 11468 * 200) >> 14);
    // Columns 0 and 4 and rows 0 and 2 are not computed; channel 2 neither.
    EXPECT_EQ(edge.Get(0, 1, 0), 0);
    EXPECT_EQ(edge.Get(4, 1, 1), 0);
    EXPECT_EQ(edge.Get(2, 0, 0), 0);
    EXPECT_EQ(edge.Get(2, 1, 2), 0);
}

TEST(LattixBands, MinimumAndMaximumWithFalloff)
{
    WeightTables t;
    ASSERT_TRUE(t.Build(7, 8192));  // falloff 16384, 8192 at 1, 4799 at sqrt 2, 0 from 2 on
    TestBand working(7, 7);
    TestBand low(7, 7);
    TestBand high(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            working.Set(x, y, 0, 100);
    working.Set(3, 2, 0, 200);  // straight neighbour of (3, 3)
    working.Set(1, 1, 0, 0);    // two away diagonally: weight 0, skipped
    working.Set(2, 4, 0, 40);   // diagonal neighbour
    MinMaxRow(working.plane, low.plane, high.plane, 3, 1, t.falloff);
    // 100 + (200 - 100) x 8192 / 16384 = 150; 100 - 60 x 4799 / 16384.
    EXPECT_EQ(high.Get(3, 3, 0), 150);
    const int diagonal = t.falloff[1 * 5 + 1];
    EXPECT_EQ(diagonal, 16384 - static_cast<int>(std::sqrt(2.0) * 8192));
    EXPECT_EQ(low.Get(3, 3, 0), (16384 * 100 - 60 * diagonal) >> 14);
    // Columns 2..W-3 only.
    EXPECT_EQ(high.Get(1, 3, 0), 0);
    EXPECT_EQ(high.Get(5, 3, 0), 0);
    // (4, 3) sees 200 diagonally and 40 not at all (two columns away).
    EXPECT_EQ(high.Get(4, 3, 0), (16384 * 100 + 100 * diagonal) >> 14);
    EXPECT_EQ(low.Get(4, 3, 0), 100);
}

TEST(LattixBands, MinimumAndMaximumInVectorsAndInThePlainLoopAgree)
{
    std::mt19937 random(7);
    for (int32_t sensitivity : {0, 1, 3604, 8192, 11585, 16384}) {
        WeightTables t;
        ASSERT_TRUE(t.Build(7, sensitivity));
        for (int channels = 1; channels <= 4; ++channels) {
            const int w = 37, h = 5;
            TestBand working(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < channels; ++c)
                        working.Set(x, y, c, static_cast<int>(random() % 4 == 0 ? random() % 2 * 255 : random() % 256));
            TestBand low(w, h), high(w, h), lowPlain(w, h), highPlain(w, h);
            MinMaxRow(working.plane, low.plane, high.plane, 2, channels, t.falloff);
            MinMaxRowReference(working.plane, lowPlain.plane, highPlain.plane, 2, channels, t.falloff);
            EXPECT_EQ(low.words, lowPlain.words) << sensitivity << " " << channels;
            EXPECT_EQ(high.words, highPlain.words) << sensitivity << " " << channels;
        }
    }
}

TEST(LattixBands, DetailOfExactlySixtyFourStoresZero)
{
    TestBand fine(4, 2);
    TestBand coarse(2, 1);
    // Left 2 x 2: 0, 32, 32, 32 -> mean 24, s = 24 + 8 + 8 + 8 = 48 -> 192.
    fine.Set(0, 0, 0, 0);
    fine.Set(1, 0, 0, 32);
    fine.Set(0, 1, 0, 32);
    fine.Set(1, 1, 0, 32);
    // Right 2 x 2: 0, 0, 32, 32 -> mean 16, s = 64 -> 0; channel 1 s = 63.
    fine.Set(2, 1, 0, 32);
    fine.Set(3, 1, 0, 32);
    fine.Set(2, 0, 1, 10);
    fine.Set(3, 0, 1, 10);
    fine.Set(2, 1, 1, 41);
    fine.Set(3, 1, 1, 42);
    BoxReduceRow(fine.plane, coarse.plane, 0, 2);
    EXPECT_EQ(coarse.Get(0, 0, 0), 24);
    EXPECT_EQ(coarse.Get(1, 0, 0), 16);
    EXPECT_EQ(coarse.Get(1, 0, 1), 25);  // 103 >> 2
    DetailRow(fine.plane, coarse.plane, 0, 2);
    EXPECT_EQ(coarse.Get(0, 0, 0), 192);
    EXPECT_EQ(coarse.Get(1, 0, 0), 0);
    EXPECT_EQ(coarse.Get(1, 0, 1), 4 * (15 + 15 + 16 + 17));
}

TEST(LattixBands, AntiAliasingSmoothsAStaircaseAndMarksTheEdge)
{
    // A dark field over a bright one whose boundary steps down by one row
    // after four columns: a class 2 (L = 4) staircase in channel 0.
    const int w = 16, h = 9;
    TestBand source(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.Set(x, y, 0, (y >= (x < 8 ? 4 : 5)) ? 220 : 20);
    TestBand edge(w, h);
    TestBand aa(w, h);
    const EdgeWeights weights = MakeEdgeWeights(11468, 6554);
    for (int y = 1; y < h - 1; ++y)
        EdgeRow(source.plane, edge.plane, y, 1, weights);
    for (int y = 2; y < h - 2; ++y)
        AntiAliasRow(source.plane, edge.plane, aa.plane, y, 1);
    // Away from the step the boundary is a straight line: no template of
    // any class matches it, the bytes stay.
    int changed = 0;
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 0; x < w; ++x) {
            if (aa.Get(x, y, 0) != source.Get(x, y, 0)) {
                ++changed;
                EXPECT_EQ(edge.Get(x, y, 0), 255) << x << "," << y;
                // A blend of the pixel and its neighbours above and below.
                EXPECT_GT(aa.Get(x, y, 0), 20);
                EXPECT_LT(aa.Get(x, y, 0), 220);
            }
        }
    }
    EXPECT_GT(changed, 0);
    // Far from the step nothing changes.
    for (int y = 2; y < h - 2; ++y) {
        EXPECT_EQ(aa.Get(1, y, 0), source.Get(1, y, 0));
        EXPECT_EQ(aa.Get(14, y, 0), source.Get(14, y, 0));
    }
    // Channels beyond the count are copied.
    EXPECT_EQ(aa.Get(3, 4, 1), 0);
}

TEST(LattixPixel, ContrastShapingInsideTheRangeOnly)
{
    WeightTables t;
    ASSERT_TRUE(t.Build(8, kEaseSensitivity));
    // e = 0: n = 1638 x 32768 >> 14 = 3276. v = 16 of 0..64: r = 4096,
    // ease[64] = 2399, pushed = ((2399 - 4096) 3276 >> 14) + 4096 = 3756,
    // v = 3756 x 64 >> 14 = 14.
    EXPECT_EQ(ShapeContrast(16, 0, 64, 0, t), 14);
    // The middle stays, the ends stay.
    EXPECT_EQ(ShapeContrast(32, 0, 64, 0, t), 32);
    EXPECT_EQ(ShapeContrast(0, 0, 64, 200, t), 0);
    EXPECT_EQ(ShapeContrast(64, 0, 64, 200, t), 64);
    // Outside the range, or an empty range: unchanged.
    EXPECT_EQ(ShapeContrast(10, 20, 30, 100, t), 10);
    EXPECT_EQ(ShapeContrast(31, 20, 30, 100, t), 31);
    EXPECT_EQ(ShapeContrast(25, 25, 25, 100, t), 25);
    // lo > hi: both become their mean, 25, so 25 stays and 24 is outside.
    EXPECT_EQ(ShapeContrast(24, 30, 20, 100, t), 24);
    // A strong edge pushes further: n > 16384 eases r more than once.
    const int weak = ShapeContrast(16, 0, 64, 0, t);
    const int strong = ShapeContrast(16, 0, 64, 255, t);
    EXPECT_LT(strong, weak);
    EXPECT_GE(strong, 0);

    // The composed ease tables and the reciprocal give what the step by
    // step form gives: r = ((v - lo) << 14) / m; n = (64 e + 1638) (64 e +
    // 32768) >> 14; while n > 16384, r = ease(r) and n -= 16384; then
    // lo + ((((ease(r) - r) n >> 14) + r) m >> 14).
    for (int k : {7, 8, 11, 14}) {
        WeightTables tk;
        ASSERT_TRUE(tk.Build(k, kEaseSensitivity));
        for (int lo = 0; lo < 256; lo += 17) {
            for (int hi = lo + 1; hi < 256; hi += 13) {
                for (int v = lo; v <= hi; v += 3) {
                    for (int e = 0; e < 256; e += 5) {
                        const int32_t m = hi - lo;
                        int32_t r = ((v - lo) << 14) / m;
                        int32_t n = (64 * e + 1638) * (64 * e + 32768) >> 14;
                        while (n > 16384) {
                            r = tk.Ease(r);
                            n -= 16384;
                        }
                        const int want = std::clamp(lo + (((((tk.Ease(r) - r) * n) >> 14) + r) * m >> 14), 0, 255);
                        ASSERT_EQ(ShapeContrast(v, lo, hi, e, tk), want) << k << ": " << v << " in " << lo << ".." << hi
                                                                          << ", e " << e;
                    }
                }
            }
        }
    }
}

TEST(LattixPixel, ContrastStepsAndTheExactReciprocal)
{
    WeightTables t;
    ASSERT_TRUE(t.Build(8, kEaseSensitivity));
    // e = 0: n = 1638 x 32768 >> 14 = 3276, no whole push; e = 255: n =
    // 17958 x 49088 >> 14 = 53803, three pushes and 4651.
    EXPECT_EQ(t.contrastPushes[0], 0);
    EXPECT_EQ(t.contrastRest[0], 3276);
    EXPECT_EQ(t.contrastPushes[255], 3);
    EXPECT_EQ(t.contrastRest[255], 4651);
    for (int e = 0; e < 256; ++e) {
        const int64_t n = (int64_t{64} * e + 1638) * (int64_t{64} * e + 32768) >> 14;
        EXPECT_EQ(t.contrastPushes[e] * 16384 + t.contrastRest[e], n) << e;
        EXPECT_GT(t.contrastRest[e], 0);
        EXPECT_LE(t.contrastRest[e], 16384);
    }
    // (d << 14) / m through the reciprocal, for every d and m it meets.
    for (uint64_t m = 1; m < 256; ++m)
        for (uint64_t d = 0; d <= m; ++d)
            ASSERT_EQ((d << 14) * t.reciprocal[m] >> 32, (d << 14) / m) << d << " / " << m;
}

TEST(LattixPixel, NoiseLatticeHashAndZeros)
{
    EXPECT_EQ(GradientIndex(0, 0), 0);
    EXPECT_EQ(GradientIndex(1, 0), 2476);   // 14629 mod 4051
    EXPECT_EQ(GradientIndex(0, 1), 2480);   // 14633 mod 4051
    EXPECT_EQ(GradientIndex(-1, 0), 1575);  // -2476 made non-negative
    EXPECT_EQ(GradientIndex(0, 146764), 600);  // wraps past 2^31 to negative
    EXPECT_EQ(GradientIndex(300000, 300000), 2236);
    EXPECT_EQ(GradientIndex(-5, -7), 2668);

    WeightTables t;
    ASSERT_TRUE(t.Build(9, kEaseSensitivity));
    // On lattice points every corner's weight or offset is 0.
    for (int64_t i : {-3, 0, 1, 7, 100000})
        EXPECT_EQ(GradientNoise(i * 16384, (i + 2) * 16384, t), 0) << i;
    // Bounded by four corners of 16384 x 32768 >> 14.
    int64_t largest = 0;
    for (int64_t y = 0; y < 4 * 16384; y += 1013)
        for (int64_t x = 0; x < 4 * 16384; x += 977)
            largest = std::max<int64_t>(largest, std::abs(GradientNoise(x, y, t)));
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, 4 * 32768);
}

} // namespace
