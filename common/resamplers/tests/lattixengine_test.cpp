// The Lattix engine on images in memory: its modes, the band's moves, flat
// and smooth images, regions and resumed runs against the whole run,
// threads, abort, failures and memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "common/resamplers/lattixengine.h"

using namespace lattix;

namespace {

// A source image of pixel words and the rows the engine writes.
class ImageParams : public LattixParams {
public:
    ImageParams(int width, int height, int channels, const std::function<int(int x, int y, int c)>& value)
        : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, 0)
    {
        channelCount = channels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                    m_pixels[static_cast<size_t>(y) * width + x] =
                        WithChannel(m_pixels[static_cast<size_t>(y) * width + x], c, value(x, y, c));
        sourceRect = FloatRect(0, 0, static_cast<float>(width), static_cast<float>(height));
    }

    // The whole image onto width x height.
    void Whole(int width, int height) { destinationRect = IntRect(0, 0, width, height); }

    void SetSourceRegion(int x0, int y0, int width, int height) override
    {
        regionX = x0;
        regionY = y0;
        regionWidth = width;
        regionHeight = height;
    }
    bool ReadSourceRows(int row, uint32_t* words) override
    {
        readRows.push_back(row);
        if (failReadAt >= 0 && static_cast<int>(readRows.size()) > failReadAt)
            return false;
        const int y = std::clamp(row + regionY, 0, m_height - 1);
        for (int i = 0; i < regionWidth; ++i)
            words[i] = m_pixels[static_cast<size_t>(y) * m_width + std::clamp(regionX + i, 0, m_width - 1)];
        return true;
    }
    bool WriteOutputRow(int row, const uint32_t* words, int count) override
    {
        if (failWriteAt >= 0 && row >= failWriteAt)
            return false;
        if (output.size() < static_cast<size_t>(destinationRect.height))
            output.resize(static_cast<size_t>(destinationRect.height));
        output[static_cast<size_t>(row)].assign(words, words + count);
        writtenRows.push_back(row);
        return true;
    }
    bool IsAborted() override
    {
        ++polls;
        return abortAfterRows >= 0 && static_cast<int>(writtenRows.size()) >= abortAfterRows;
    }
    void OnProgress() override { progress.push_back(progressDone); }

    int Out(int x, int y, int c) const { return Channel(output[static_cast<size_t>(y)][static_cast<size_t>(x)], c); }

    int regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
    int failReadAt = -1;
    int failWriteAt = -1;
    int abortAfterRows = -1;
    int polls = 0;
    std::vector<int> readRows;
    std::vector<int> writtenRows;
    std::vector<int64_t> progress;
    std::vector<std::vector<uint32_t>> output;

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

// A photograph-like test image: smooth shading, a hard-edged disc, fine
// texture and a slanted line, per channel a little different.
int Picture(int x, int y, int c)
{
    const int shade = (x * 3 + y * 2 + c * 40) % 256;
    const int dx = x - 20, dy = y - 17;
    const bool disc = dx * dx + dy * dy < 120;
    const int texture = ((x * 7 + y * 13) ^ (x * y)) % 23;
    const bool line = std::abs(2 * x - 3 * y + 10) < 2;
    int v = disc ? 230 - c * 30 : shade / 2 + texture * 3;
    if (line)
        v = 15;
    return std::clamp(v, 0, 255);
}

LattixResult RunEngine(ImageParams& params)
{
    LattixEngine engine(params);
    return engine.Run();
}

TEST(LattixEngine, ModesAndResolutionOfARun)
{
    struct Case {
        int dstW, dstH;
        bool estimator;
        int k;
    } cases[] = {
        {80, 60, true, 8},    // x2
        {40, 30, true, 7},    // same size
        {20, 15, false, 7},   // reduction: cubic sampler
        {20, 300, false, 10}, // narrower, ten times higher
        {41, 10, true, 7},    // wider, lower: the estimator
    };
    for (const Case& c : cases) {
        ImageParams params(40, 30, 3, Picture);
        params.Whole(c.dstW, c.dstH);
        LattixEngine engine(params);
        ASSERT_EQ(engine.Run(), LattixResult::kFinished) << c.dstW;
        EXPECT_EQ(engine.UsesEstimator(), c.estimator) << c.dstW;
        EXPECT_EQ(engine.GetSubPixelBits(), c.k) << c.dstW;
        EXPECT_EQ(params.rowsDone, c.dstH);
        EXPECT_EQ(params.writtenRows.size(), static_cast<size_t>(c.dstH));
        EXPECT_EQ(params.progress.back(), static_cast<int64_t>(c.dstW) * c.dstH);
        EXPECT_EQ(params.progressTotal, static_cast<int64_t>(c.dstW) * c.dstH);
    }
}

TEST(LattixEngine, FlatImagesStayFlat)
{
    struct Size {
        int w, h, dstW, dstH;
    } sizes[] = {{30, 20, 60, 40}, {30, 20, 111, 74}, {30, 20, 12, 8}, {30, 20, 30, 20}, {30, 20, 31, 90}};
    for (const Size& s : sizes) {
        for (int value : {0, 1, 128, 254, 255}) {
            for (int channels : {1, 3, 4}) {
                for (bool antiAliasing : {false, true}) {
                    ImageParams params(s.w, s.h, channels, [value](int, int, int) { return value; });
                    params.Whole(s.dstW, s.dstH);
                    params.antiAliasing = antiAliasing;
                    params.artificialDetail = 20;  // a flat image has no texture to modulate
                    params.gradientWeight = 0.9f;
                    params.curvatureWeight = 0.8f;
                    ASSERT_EQ(RunEngine(params), LattixResult::kFinished);
                    for (int y = 0; y < s.dstH; ++y)
                        for (int x = 0; x < s.dstW; ++x)
                            for (int c = 0; c < channels; ++c)
                                ASSERT_EQ(params.Out(x, y, c), value)
                                    << s.dstW << "x" << s.dstH << " at " << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

TEST(LattixEngine, SmoothGradientEnlargesWithoutRinging)
{
    // Ramps across and down; x4 with no edge weight (pure Lanczos inside
    // the contrast shaping) and with the weights of Strength 50.
    for (float weight : {0.0f, 0.375f}) {
        ImageParams params(48, 40, 2, [](int x, int y, int c) { return c == 0 ? 20 + 4 * x : 30 + 5 * y; });
        params.Whole(192, 160);
        params.curvatureWeight = weight;
        params.gradientWeight = weight == 0 ? 0.0f : 0.4937f;
        ASSERT_EQ(RunEngine(params), LattixResult::kFinished);
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 192; ++x) {
                const int across = params.Out(x, y, 0);
                const int down = params.Out(x, y, 1);
                ASSERT_GE(across, 20);
                ASSERT_LE(across, 20 + 4 * 47);
                ASSERT_GE(down, 30);
                ASSERT_LE(down, 30 + 5 * 39);
                if (x > 0) {
                    ASSERT_GE(across, params.Out(x - 1, y, 0)) << weight << " at " << x << "," << y;
                }
                if (y > 0) {
                    ASSERT_GE(down, params.Out(x, y - 1, 1)) << weight << " at " << x << "," << y;
                }
            }
        }
        // The ramp's ends are reached: the output spans the source's range.
        EXPECT_LE(params.Out(0, 80, 0), 22);
        EXPECT_GE(params.Out(191, 80, 0), 20 + 4 * 47 - 2);
    }
}

TEST(LattixEngine, TheBandMovesOnlyWhenTheRowsLeaveItAndReadsOnlyNewRows)
{
    // 100 x 300 at x2: W = 168, Hb = 240 (m = 364). The first band starts
    // 32 rows above row -1 (the first output row's top, -0.25 rounded
    // down), at -33; it moves when a row's top + 32 reaches -33 + 240, at
    // top 175, to 143, keeping 64 rows and reading 176.
    ImageParams params(100, 300, 3, Picture);
    params.Whole(200, 600);
    LattixEngine engine(params);
    ASSERT_EQ(engine.Run(), LattixResult::kFinished);
    EXPECT_EQ(engine.GetBandWidth(), 168);
    EXPECT_EQ(engine.GetBandHeight(), 240);
    EXPECT_EQ(engine.GetBandMoves(), 2);
    EXPECT_EQ(engine.GetRowsRead(), 240 + 176);
    EXPECT_EQ(params.regionX, -32);
    EXPECT_EQ(params.regionY, -32);
    EXPECT_EQ(params.regionWidth, 168);
    EXPECT_EQ(params.regionHeight, 364);
    // Window rows, counted from y0 = -32: -1 .. 238, then 239 .. 414, each
    // once and in order.
    ASSERT_EQ(params.readRows.size(), 416u);
    for (size_t i = 0; i < params.readRows.size(); ++i)
        EXPECT_EQ(params.readRows[i], static_cast<int>(i) - 1);
}

// Runs the engine on the whole picture and on a region of it, with the same
// settings, and compares the region's rows.
void ExpectRegionMatchesWhole(bool antiAliasing, int detail, int regionX, int regionY, int regionW, int regionH,
                              int scale, int threads)
{
    const int w = 72, h = 64;
    ImageParams whole(w, h, 3, Picture);
    whole.Whole(w * scale, h * scale);
    whole.antiAliasing = antiAliasing;
    whole.artificialDetail = detail;
    ASSERT_EQ(RunEngine(whole), LattixResult::kFinished);

    ImageParams part(w, h, 3, Picture);
    part.sourceRect = FloatRect(static_cast<float>(regionX), static_cast<float>(regionY), static_cast<float>(regionW),
                                static_cast<float>(regionH));
    part.destinationRect = IntRect(0, 0, regionW * scale, regionH * scale);
    part.antiAliasing = antiAliasing;
    part.artificialDetail = detail;
    part.threadCount = threads;
    ASSERT_EQ(RunEngine(part), LattixResult::kFinished);
    for (int y = 0; y < regionH * scale; ++y)
        for (int x = 0; x < regionW * scale; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(part.Out(x, y, c), whole.Out(x + regionX * scale, y + regionY * scale, c))
                    << "region at " << x << "," << y << " channel " << c;
}

TEST(LattixEngine, ARegionEqualsTheSameRegionOfTheWholeImage)
{
    ExpectRegionMatchesWhole(false, 0, 13, 9, 30, 41, 2, 1);
    ExpectRegionMatchesWhole(false, 0, 5, 22, 50, 17, 3, 4);
    // Anti-aliasing and detail too where the band sits alike: the detail
    // levels pair the band's columns and rows by eights from its edge, and
    // the anti-aliasing of the rows near a band's end sees only the
    // templates that fit in the band. Here every row lies in the first
    // band position and the region's band starts 8 or 16 columns in.
    ExpectRegionMatchesWhole(true, 8, 16, 0, 40, 64, 2, 1);
    ExpectRegionMatchesWhole(true, 8, 8, 0, 56, 64, 4, 3);
    ExpectRegionMatchesWhole(true, 0, 8, 5, 56, 40, 2, 1);
}

TEST(LattixEngine, ARunResumedAtALaterRowWritesTheSameRows)
{
    ImageParams whole(60, 50, 3, Picture);
    whole.Whole(150, 125);
    ASSERT_EQ(RunEngine(whole), LattixResult::kFinished);

    ImageParams resumed(60, 50, 3, Picture);
    resumed.Whole(150, 125);
    resumed.rowsDone = 37;
    ASSERT_EQ(RunEngine(resumed), LattixResult::kFinished);
    EXPECT_EQ(resumed.writtenRows.front(), 37);
    EXPECT_EQ(resumed.writtenRows.size(), 125u - 37u);
    EXPECT_EQ(resumed.progress.front(), 37 * 150);
    for (int y = 37; y < 125; ++y)
        EXPECT_EQ(resumed.output[static_cast<size_t>(y)], whole.output[static_cast<size_t>(y)]) << y;
}

TEST(LattixEngine, AnyNumberOfThreadsGivesTheSameBytes)
{
    struct Case {
        int dstW, dstH;
        bool antiAliasing;
        int detail;
    } cases[] = {{150, 125, true, 12}, {241, 333, false, 4}, {31, 20, true, 0}};
    for (const Case& c : cases) {
        std::vector<std::vector<uint32_t>> first;
        for (int threads : {1, 2, 3, 8}) {
            ImageParams params(60, 50, 4, Picture);
            params.Whole(c.dstW, c.dstH);
            params.antiAliasing = c.antiAliasing;
            params.artificialDetail = c.detail;
            params.threadCount = threads;
            LattixEngine engine(params);
            ASSERT_EQ(engine.Run(), LattixResult::kFinished);
            EXPECT_GE(engine.GetThreadsUsed(), threads > 1 ? 2 : 1);
            // Rows arrive in order.
            for (size_t i = 0; i < params.writtenRows.size(); ++i)
                ASSERT_EQ(params.writtenRows[i], static_cast<int>(i));
            if (threads == 1)
                first = params.output;
            else
                EXPECT_EQ(params.output, first) << threads << " threads, " << c.dstW << " x " << c.dstH;
        }
    }
}

TEST(LattixEngine, StopsAtAnAbortOrAFailedReadOrWrite)
{
    for (int threads : {1, 4}) {
        // Abort after five rows: nothing more is written, and the block was
        // asked at least once per row.
        ImageParams aborted(60, 50, 3, Picture);
        aborted.Whole(120, 100);
        aborted.threadCount = threads;
        aborted.abortAfterRows = 5;
        EXPECT_EQ(RunEngine(aborted), LattixResult::kStopped);
        EXPECT_EQ(aborted.rowsDone, 5);
        EXPECT_EQ(aborted.writtenRows.size(), 5u);
        EXPECT_GE(aborted.polls, 6);
        EXPECT_EQ(aborted.progress.back(), 5 * 120);

        ImageParams failedWrite(60, 50, 3, Picture);
        failedWrite.Whole(120, 100);
        failedWrite.threadCount = threads;
        failedWrite.failWriteAt = 3;
        EXPECT_EQ(RunEngine(failedWrite), LattixResult::kStopped);
        EXPECT_EQ(failedWrite.rowsDone, 3);

        ImageParams failedRead(60, 50, 3, Picture);
        failedRead.Whole(120, 100);
        failedRead.threadCount = threads;
        failedRead.failReadAt = 10;
        EXPECT_EQ(RunEngine(failedRead), LattixResult::kStopped);
        EXPECT_EQ(failedRead.rowsDone, 0);
        EXPECT_TRUE(failedRead.writtenRows.empty());
        EXPECT_EQ(failedRead.readRows.size(), 11u);
    }
    // An abort while the band is prepared (anti-aliasing asks between
    // rows) ends the run before any row.
    ImageParams preparing(60, 50, 3, Picture);
    preparing.Whole(120, 100);
    preparing.antiAliasing = true;
    preparing.abortAfterRows = 0;
    EXPECT_EQ(RunEngine(preparing), LattixResult::kStopped);
    EXPECT_TRUE(preparing.writtenRows.empty());
}

TEST(LattixEngine, RefusesWhatItCannotRunBeforeReadingAnything)
{
    // Too little memory for the planes: nothing read, nothing written.
    ImageParams starved(60, 50, 3, Picture);
    starved.Whole(120, 100);
    starved.memoryLimit = 100000;
    EXPECT_EQ(RunEngine(starved), LattixResult::kOutOfMemory);
    EXPECT_TRUE(starved.readRows.empty());
    EXPECT_TRUE(starved.writtenRows.empty());
    EXPECT_EQ(starved.regionWidth, 0);
    // Enough for everything.
    ImageParams fed(60, 50, 3, Picture);
    fed.Whole(120, 100);
    fed.memoryLimit = 4 << 20;
    EXPECT_EQ(RunEngine(fed), LattixResult::kFinished);

    auto refused = [](const std::function<void(ImageParams&)>& change) {
        ImageParams params(20, 20, 3, Picture);
        params.Whole(40, 40);
        change(params);
        const LattixResult result = RunEngine(params);
        EXPECT_TRUE(params.readRows.empty());
        EXPECT_TRUE(params.writtenRows.empty());
        return result;
    };
    EXPECT_EQ(refused([](ImageParams& p) { p.channelCount = 5; }), LattixResult::kInvalid);
    EXPECT_EQ(refused([](ImageParams& p) { p.channelCount = 0; }), LattixResult::kInvalid);
    EXPECT_EQ(refused([](ImageParams& p) { p.sourceRect.width = 0; }), LattixResult::kInvalid);
    EXPECT_EQ(refused([](ImageParams& p) { p.sourceRect.height = -3; }), LattixResult::kInvalid);
    EXPECT_EQ(refused([](ImageParams& p) { p.sourceRect.x = std::nanf(""); }), LattixResult::kInvalid);
    EXPECT_EQ(refused([](ImageParams& p) { p.sourceRect.width = 3e9f; }), LattixResult::kInvalid);
    // Nothing to do is done at once.
    EXPECT_EQ(refused([](ImageParams& p) { p.destinationRect.width = 0; }), LattixResult::kFinished);
    EXPECT_EQ(refused([](ImageParams& p) { p.rowsDone = 40; }), LattixResult::kFinished);
}

TEST(LattixEngine, ArtificialDetailNoisesOnlyTheChosenChannels)
{
    ImageParams plain(60, 50, 4, Picture);
    plain.Whole(150, 125);
    ASSERT_EQ(RunEngine(plain), LattixResult::kFinished);

    ImageParams detailed(60, 50, 4, Picture);
    detailed.Whole(150, 125);
    detailed.artificialDetail = 40;
    detailed.noiseChannels = 0x7;  // channel 3 is alpha
    ASSERT_EQ(RunEngine(detailed), LattixResult::kFinished);
    int changed[4] = {};
    for (int y = 0; y < 125; ++y)
        for (int x = 0; x < 150; ++x)
            for (int c = 0; c < 4; ++c)
                changed[c] += detailed.Out(x, y, c) != plain.Out(x, y, c);
    EXPECT_GT(changed[0], 150 * 125 / 10);
    EXPECT_GT(changed[1], 150 * 125 / 10);
    EXPECT_GT(changed[2], 150 * 125 / 10);
    EXPECT_EQ(changed[3], 0);

    // A strength far beyond the settings' 40 saturates instead of wrapping:
    // every pixel is unchanged, black or white.
    ImageParams huge(60, 50, 3, Picture);
    huge.Whole(150, 125);
    huge.artificialDetail = 1 << 24;
    ASSERT_EQ(RunEngine(huge), LattixResult::kFinished);
    int saturated = 0;
    for (int y = 0; y < 125; ++y) {
        for (int x = 0; x < 150; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int v = huge.Out(x, y, c);
                ASSERT_TRUE(v == 0 || v == 255 || v == plain.Out(x, y, c)) << x << "," << y;
                saturated += v == 0 || v == 255;
            }
        }
    }
    EXPECT_GT(saturated, 150 * 125);
}

TEST(LattixEngine, TheVectorEstimatorGivesThePlainLoopsBytes)
{
    // Ratios with few column fractions (row tables) and with many (weights
    // per pixel), every channel count, with and without anti-aliasing and
    // detail, tiles of columns and threads.
    struct Case {
        int w, h, dstW, dstH, channels;
        bool antiAliasing;
        int detail;
        int threads;
    } cases[] = {
        {60, 50, 120, 100, 3, false, 0, 1}, {60, 50, 240, 200, 4, true, 7, 3},  {37, 29, 101, 77, 1, false, 3, 2},
        {37, 29, 111, 29, 2, true, 0, 1},   {700, 20, 2113, 41, 3, false, 5, 4}, {50, 40, 50, 40, 4, false, 0, 1},
        {23, 61, 23, 200, 3, true, 2, 2},   {60, 50, 31, 26, 4, false, 6, 2},
    };
    for (const Case& c : cases) {
        ImageParams plain(c.w, c.h, c.channels, Picture);
        plain.Whole(c.dstW, c.dstH);
        plain.antiAliasing = c.antiAliasing;
        plain.artificialDetail = c.detail;
        plain.referenceSampling = true;
        ASSERT_EQ(RunEngine(plain), LattixResult::kFinished);
        ImageParams vector(c.w, c.h, c.channels, Picture);
        vector.Whole(c.dstW, c.dstH);
        vector.antiAliasing = c.antiAliasing;
        vector.artificialDetail = c.detail;
        vector.threadCount = c.threads;
        ASSERT_EQ(RunEngine(vector), LattixResult::kFinished);
        for (int y = 0; y < c.dstH; ++y)
            ASSERT_EQ(vector.output[static_cast<size_t>(y)], plain.output[static_cast<size_t>(y)])
                << c.w << " -> " << c.dstW << " x " << c.dstH << ", " << c.channels << " channels, row " << y;
    }
}

// The artificial detail row by row (gradients shared along a noise cell,
// weights packed once per column) against the same formula pixel by pixel:
// random images, the filter's strengths and one far beyond, exact and
// inexact ratios, rows wider than a tile of columns, regions at fractional
// positions and resumed runs, any number of threads.
TEST(LattixEngine, TheDetailRowByRowGivesThePixelFormulasBytes)
{
    struct Case {
        int w, h;
        FloatRect source;  // empty: the whole image
        int dstW, dstH, channels, detail, rowsDone;
        bool antiAliasing;
        uint32_t noiseChannels;
    } cases[] = {
        {61, 47, {}, 122, 94, 3, 2, 0, false, 0x7},
        {61, 47, {}, 226, 174, 3, 5, 0, false, 0x7},
        {61, 47, {}, 244, 188, 4, 40, 0, true, 0x7},
        {61, 47, {}, 244, 188, 3, 1, 0, false, 0x5},
        {530, 12, {}, 1060, 24, 3, 2, 0, false, 0x7},
        {530, 12, {}, 1961, 44, 2, 40, 0, false, 0x3},
        {61, 47, {10.3f, 7.6f, 40.5f, 30.2f}, 150, 112, 3, 5, 0, false, 0x7},
        {61, 47, {8.0f, 5.0f, 40.0f, 30.0f}, 160, 120, 4, 40, 0, true, 0xF},
        {61, 47, {}, 226, 174, 3, 2, 101, false, 0x7},
        {61, 47, {}, 122, 94, 1, 1 << 20, 0, false, 0x1},
    };
    std::mt19937 random(20261219);
    for (const Case& c : cases) {
        std::vector<int> values(static_cast<size_t>(c.w * c.h * c.channels));
        for (int& v : values)
            v = static_cast<int>(random() % 256);
        // Half the image smooth, so that the levels' texture varies.
        const auto value = [&values, &c](int x, int y, int ch) {
            const int noisy = values[(static_cast<size_t>(y) * c.w + x) * c.channels + ch];
            return x < c.w / 2 ? noisy : (noisy + 7 * (x + y + ch * 30)) / 8 % 256;
        };
        auto setUp = [&](ImageParams& params) {
            params.Whole(c.dstW, c.dstH);
            if (c.source.width > 0.0f)
                params.sourceRect = c.source;
            params.artificialDetail = c.detail;
            params.antiAliasing = c.antiAliasing;
            params.noiseChannels = c.noiseChannels;
            params.rowsDone = c.rowsDone;
        };
        ImageParams plain(c.w, c.h, c.channels, value);
        setUp(plain);
        plain.referenceSampling = true;
        ASSERT_EQ(RunEngine(plain), LattixResult::kFinished);
        ImageParams plainWithout(c.w, c.h, c.channels, value);
        setUp(plainWithout);
        plainWithout.artificialDetail = 0;
        plainWithout.referenceSampling = true;
        ASSERT_EQ(RunEngine(plainWithout), LattixResult::kFinished);
        int noised = 0;
        for (int y = c.rowsDone; y < c.dstH; ++y)
            noised += plain.output[static_cast<size_t>(y)] != plainWithout.output[static_cast<size_t>(y)];
        // Else the comparison would prove nothing about the detail.
        EXPECT_GT(noised, (c.dstH - c.rowsDone) / 2) << c.w << " -> " << c.dstW << ", detail " << c.detail;
        for (int threads : {1, 3, 8}) {
            ImageParams rows(c.w, c.h, c.channels, value);
            setUp(rows);
            rows.threadCount = threads;
            ASSERT_EQ(RunEngine(rows), LattixResult::kFinished);
            for (int y = c.rowsDone; y < c.dstH; ++y)
                ASSERT_EQ(rows.output[static_cast<size_t>(y)], plain.output[static_cast<size_t>(y)])
                    << c.w << " -> " << c.dstW << " x " << c.dstH << ", detail " << c.detail << ", " << threads
                    << " threads, row " << y;
        }
    }
}

} // namespace
