// The Lattix XL method: its settings as the core and the unsharp mask see
// them (sharpness sqrt(sh) x 0.15, boosts in percent, intensity and radius
// x 0.75), the grain of "Generic" and the sharpening of "Photo - Soft", the
// growing preview stored after the first new row and then every 17 rows
// (only whole with unsharp masking) and resumed from the cache, progress in
// 64-bit pixel counts, failures that fail the job, and the same output for
// a source stored red first or blue first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/amimage.h"
#include "common/filterregistry.h"
#include "common/previewcache.h"
#include "common/resamplers/lattixxl.h"
#include "common/resamplers/lattixxlcore.h"
#include "common/resamplers/mphviewaccessor.h"
#include "common/resamplers/unsharpmask.h"
#include "common/resizeaccessors.h"
#include "common/tests/memoryaccessor.h"
#include "common/tests/registryfixture.h"
#include "common/tests/sourceimagetesting.h"
#include "common/tests/testjob.h"
#include "foundation/tests/tempfolder.h"

namespace {

// Runs the resampling method end to end on small in-memory pictures and compares its 16-bit output
// with one put together by hand: the bare core, then grain or the unsharp mask. The fixture builds
// a filter from a preset or a settings text, and Process takes it through source, destination,
// rectangles and a job. Helper jobs and accessors record the polls, the progress and the rows read
// back from the destination. The preview cache is shared by the tests, so each run that must start
// from nothing uses a key of its own.
constexpr int kRgb48 = kPixelFormatRgb48;
constexpr int kArgb64 = kPixelFormatArgb64;

// Edges, gradients, a skin patch and noise in 16-bit samples.
std::unique_ptr<MemoryAccessor> MakeSource(int width, int height, int format)
{
    auto image = std::make_unique<MemoryAccessor>(width, height, PixelFormat(format));
    image->Fill([width](int x, int y, int i) {
        const int sample = i / 2;
        int v;
        // Three vertical bands: checks 2 wide and 3 high, a skin colour, and noise that differs
        // per sample. With width 15 they begin at columns 0, 5 and 10.
        if (x < width / 3)
            v = ((x / 2 + y / 3) % 2) ? 220 : 30;
        else if (x < 2 * width / 3)
            v = sample == 0 ? 130 : sample == 1 ? 160 : 210;  // skin, blue first in memory
        else
            v = (x * 37 + y * 91 + sample * 53) % 256;
        if (sample == 3)
            v = 255 - (x * 7) % 256;  // alpha
        // The odd byte is the high one on a little-endian machine and holds v. The low byte
        // differs, so a sample is not just v x 257: for v = 220 it is 660 & 255 = 148, and the
        // sample 220 x 256 + 148 = 56468.
        return (i % 2) ? v : (v * 3) & 0xFF;
    });
    return image;
}

// Copies the two bytes instead of casting the pointer, which avoids alignment and aliasing
// trouble. s counts in memory order: 0 is blue, 2 is red.
uint16_t Sample(MemoryAccessor& image, int x, int y, int s)
{
    uint16_t v;
    std::memcpy(&v, image.Pixel(x, y) + 2 * s, 2);
    return v;
}

// Counts differing pixels over the whole image, those outside the destination rectangle included.
// The pixel size comes from the first image, so both must have the same format.
void ExpectSameImage(MemoryAccessor& a, MemoryAccessor& b, const char* what)
{
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    int differ = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            differ += std::memcmp(a.Pixel(x, y), b.Pixel(x, y), static_cast<size_t>(a.GetBytesPerPixel())) != 0;
    EXPECT_EQ(differ, 0) << what;
}

// A setting in percent as the method reads it, in single precision (so 30
// is 0.29999998, and the core's detail gain trunc(640 x 0.29999998) = 191).
float Percent(float value)
{
    // Passing 0.3f instead would raise the core's detail gain from 191 to 192.
    return value * 0.01f;
}

// The core over plain 8-bit views, as the method should run it.
void RunCore(MemoryAccessor& source, MemoryAccessor& destination, const FloatRect& sourceRect, const IntRect& rect,
             float sharpness, float edgeBoost, float detailBoost)
{
    // The views are needed because the core takes 8-bit layouts only. A failing ASSERT leaves just
    // this helper, so the caller still goes on to its comparison.
    MphViewImageAccessor sourceView(source);
    MphViewImageAccessor destinationView(destination);
    ASSERT_EQ(LattixXlCore(sourceView, destinationView, DoubleRect(sourceRect), rect, true, nullptr, sharpness,
                           edgeBoost, detailBoost, nullptr, nullptr, nullptr),
              LattixXlResult::kDone);
}

// A job that notes the method's progress at every poll and can stop after
// a number of polls.
class PollingJob : public TestJob {
public:
    // Progress is noted before the decision to stop, so the poll that ends a run is recorded too.
    // With stopAfter = 3 the first three polls return false and the fourth true, and the job then
    // stays stopped.
    bool CheckAbort() override
    {
        if (filter)
            progress.push_back(filter->GetProgress());
        if (stopAfter >= 0 && polls++ >= stopAfter)
            stopped = true;
        return stopped;
    }
    // Not owned; while it is null no progress is recorded.
    Filter* filter = nullptr;
    int stopAfter = -1;
    int polls = 0;
    std::vector<float> progress;
};

// Notes the row counts the preview cache reads back: each store reads its
// rows from the first one on.
class StoreRecorder : public MemoryAccessor {
public:
    using MemoryAccessor::MemoryAccessor;
    // A read of row 0 opens a new count and each later row adds to it. This works only while
    // nothing but the cache reads the destination and the rectangle starts at row 0.
    bool ReadRow(int x, int y, int count, void* out, const void* key) override
    {
        if (y == 0)
            stores.push_back(0);
        if (!stores.empty())
            ++stores.back();
        return MemoryAccessor::ReadRow(x, y, count, out, key);
    }
    std::vector<int> stores;
};

class LattixXlMethod : public RegisteredMethods {
protected:
    std::unique_ptr<Filter> Preset(const char* name)
    {
        std::unique_ptr<Filter> filter = Create("lattixxl");
        const amMethodPreset* preset = filter->FindPreset(name, false);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A missing
        // preset is reported and the filter comes back without its values.
        EXPECT_NE(preset, nullptr) << name;
        if (preset)
            filter->CopyValuesFrom(*preset);
        return filter;
    }
    std::unique_ptr<Filter> WithText(const char* text)
    {
        std::unique_ptr<Filter> filter = Create("lattixxl");
        EXPECT_TRUE(filter->SetSettingsText(text)) << text;
        return filter;
    }
};

TEST_F(LattixXlMethod, IsTheDefaultMethod)
{
    EXPECT_EQ(GetDefaultFilterIndex(), 0);
    Filter& method = Method("lattixxl");
    EXPECT_EQ(method.GetId(), MethodId("ltxl"));
    EXPECT_EQ(method.GetName(), "Lattix XL");
    EXPECT_EQ(method.GetMethodIndex(), 0);
    // A filter that has not run yet has no pixels to count and must still report 0.
    EXPECT_FLOAT_EQ(FilterLattixXl().GetProgress(), 0.0f);
}

TEST_F(LattixXlMethod, SharpnessIsTheRootOfTheSettingTimesAFraction)
{
    // Sharpness 100 gives 1.5, 25 gives 0.75, 0 gives 0; edge boost 40 and
    // detail boost 30 reach the core as 0.4 and 0.3.
    auto source = MakeSource(15, 12, kRgb48);
    const FloatRect sourceRect(0, 0, 15, 12);
    const IntRect rect(0, 0, 34, 27);
    std::vector<std::unique_ptr<MemoryAccessor>> outputs;
    // sqrt(25) x 0.15 = 5 x 0.15 = 0.75. Each text must leave the core's output without grain or
    // masking, otherwise it could not equal RunCore's.
    struct Case {
        const char* text;
        float sharpness;
    } cases[] = {{"-nousm -sh 100 -de 0 -eb 40 -db 30", 1.5f},
                 {"-nousm -sh 25 -de 0 -eb 40 -db 30", 0.75f},
                 {"-nousm -sh 0 -de 0 -eb 40 -db 30", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Filter> filter = WithText(c.text);
        TestJob job;
        auto got = std::make_unique<MemoryAccessor>(34, 27, PixelFormat(kRgb48));
        ASSERT_TRUE(filter->Process(*source, sourceRect, *got, rect, job, false, 0));
        EXPECT_TRUE(job.succeeded);
        MemoryAccessor want(34, 27, PixelFormat(kRgb48));
        RunCore(*source, want, sourceRect, rect, c.sharpness, Percent(40), Percent(30));
        ExpectSameImage(*got, want, c.text);
        EXPECT_FLOAT_EQ(filter->GetProgress(), 1.0f);
        outputs.push_back(std::move(got));
    }
    // The three sharpnesses give three different results.
    EXPECT_NE(std::memcmp(outputs[0]->Pixel(0, 0), outputs[1]->Pixel(0, 0), 34 * 27 * 6), 0);
    // Each comparison reads 34 x 27 x 6 = 5508 bytes from the first pixel on, which relies on the
    // rows lying back to back.
    EXPECT_NE(std::memcmp(outputs[1]->Pixel(0, 0), outputs[2]->Pixel(0, 0), 34 * 27 * 6), 0);
}

TEST_F(LattixXlMethod, GenericAddsGrainOfAmplitude51ToTheColours)
{
    auto source = MakeSource(14, 10, kArgb64);
    const FloatRect sourceRect(0, 0, 14, 10);
    // The grain seed takes this start column, so a rectangle at column 0 could hide a wrong one.
    constexpr int kX = 2;
    const IntRect rect(kX, 0, 30, 21);
    std::unique_ptr<Filter> filter = Preset("Generic");
    TestJob job;
    MemoryAccessor got(32, 21, PixelFormat(kArgb64));
    ASSERT_TRUE(filter->Process(*source, sourceRect, got, rect, job, false, 0));

    MemoryAccessor plain(32, 21, PixelFormat(kArgb64));
    RunCore(*source, plain, sourceRect, rect, std::sqrt(90.0f) * 0.15f, Percent(40), Percent(30));
    int grained = 0;
    for (int y = 0; y < 21; ++y)
        for (int n = 0; n < 30; ++n) {
            // One grain value serves all three colours of a pixel, and n counts from the
            // rectangle's left edge, not from the image's.
            const int grain = GrainValue(51, GrainSeed(y, kX), n);
            grained += grain != 0;
            for (int s = 0; s < 3; ++s) {
                // The high byte gets the grain, is clamped and then widened by 257: 250 + 20
                // becomes 255 and then 65535.
                const int value = Sample(plain, kX + n, y, s) >> 8;
                ASSERT_EQ(Sample(got, kX + n, y, s), std::min(255, std::max(0, value + grain)) * 257) << n << "," << y;
            }
            ASSERT_EQ(Sample(got, kX + n, y, 3), Sample(plain, kX + n, y, 3)) << "alpha " << n << "," << y;
        }
    // More than 300 of the 630 pixels must have grain other than 0, so the comparison cannot pass
    // on grain that did nothing.
    EXPECT_GT(grained, 300);
}

TEST_F(LattixXlMethod, PhotoSoftSharpensWithThreeQuartersOfItsSettings)
{
    // Intensity 1 and radius 2.5 become 0.75 and 1.875; the artificial
    // detail 20 becomes the mask's grain, 0.2 of the 16-bit range.
    auto source = MakeSource(13, 11, kRgb48);
    const FloatRect sourceRect(0, 0, 13, 11);
    const IntRect rect(0, 0, 29, 25);
    std::unique_ptr<Filter> filter = Preset("Photo - Soft");
    // Mind the spelling of this key: with it on, the output must equal rows that went through the
    // mask.
    ASSERT_TRUE(filter->IsSettingOnByKey("nousm"));
    TestJob job;
    MemoryAccessor got(29, 25, PixelFormat(kRgb48));
    ASSERT_TRUE(filter->Process(*source, sourceRect, got, rect, job, false, 0));
    EXPECT_EQ(got.writtenRows.size(), 25u);

    MemoryAccessor resampled(29, 25, PixelFormat(kRgb48));
    RunCore(*source, resampled, sourceRect, rect, std::sqrt(75.0f) * 0.15f, Percent(10), Percent(10));
    MemoryAccessor want(29, 25, PixelFormat(kRgb48));
    UnsharpMaskPostProcess mask(want);
    // The settings go in before SetUp; the amplitude checked after it is 0.2 x 65535 = 13107.
    mask.SetIntensity(0.75);
    mask.SetRadius(1.875);
    mask.SetGrainAmount(0.2f);
    ASSERT_TRUE(mask.SetUp(rect, want.GetPixelFormat()));
    EXPECT_EQ(mask.GetGrainAmplitude(), 13107);
    EXPECT_EQ(mask.GetHalfSize(), 2);
    // The mask takes the resampled rows from top to bottom and writes the finished ones to want
    // itself.
    for (int y = 0; y < 25; ++y)
        ASSERT_TRUE(mask.ProcessRow(y, 29, resampled.Pixel(0, y)));
    ExpectSameImage(got, want, "Photo - Soft");
}

TEST_F(LattixXlMethod, AGrowingPreviewIsStoredAfterItsFirstRowAndEvery17Rows)
{
    auto source = MakeSource(12, 16, kRgb48);
    const FloatRect sourceRect(0, 0, 12, 16);
    constexpr int kWidth = 20, kHeight = 40;
    const IntRect rect(0, 0, kWidth, kHeight);
    PreviewCache* cache = GetPreviewCache();
    ASSERT_NE(cache, nullptr);

    // From row 0: stores after rows 1, 18 and 35; the 40th row is not on
    // the stride.
    std::unique_ptr<Filter> filter = Preset("Graphics");
    PollingJob job;
    job.preview = true;
    StoreRecorder first(kWidth, kHeight, PixelFormat(kRgb48));
    ASSERT_TRUE(filter->Process(*source, sourceRect, first, rect, job, true, 77));
    // Each store covers all rows so far, not only the new ones, and the next would fall on row 52.
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(first.stores, (std::vector<int>{1, 18, 35}));

    // The same key resumes at row 35: 35 rows restored, 5 computed, the
    // progress starting at 35 / 40.
    PollingJob again;
    again.preview = true;
    again.filter = filter.get();
    MemoryAccessor second(kWidth, kHeight, PixelFormat(kRgb48));
    ASSERT_TRUE(filter->Process(*source, sourceRect, second, rect, again, true, 77));
    // Restored rows are written to the destination too, so the calls are 35 from the cache and 5
    // from the core.
    EXPECT_EQ(second.writeCalls, kHeight);
    // One poll comes before each computed row, none for a restored one.
    ASSERT_EQ(again.progress.size(), 5u);
    EXPECT_FLOAT_EQ(again.progress.front(), 35.0f / 40);
    ExpectSameImage(first, second, "resumed preview");

    // An abort keeps the last stored count.
    PollingJob aborted;
    // The 21st poll stops the run. Twenty rows are then finished, but the last store was at 18, so
    // a later run has to compute rows 19 and 20 again.
    aborted.stopAfter = 20;
    StoreRecorder third(kWidth, kHeight, PixelFormat(kRgb48));
    ASSERT_TRUE(filter->Process(*source, sourceRect, third, rect, aborted, true, 78));
    EXPECT_EQ(third.stores, (std::vector<int>{1, 18}));
    MemoryAccessor restored(kWidth, kHeight, PixelFormat(kRgb48));
    EXPECT_EQ(cache->Restore(restored, rect, 78), 18);

    // A preview that resumes after 10 restored rows is stored after rows 11,
    // 28 and 45.
    constexpr int kTall = 50;
    const IntRect tall(0, 0, kWidth, kTall);
    MemoryAccessor whole(kWidth, kTall, PixelFormat(kRgb48));
    TestJob plainJob;
    ASSERT_TRUE(filter->Process(*source, sourceRect, whole, tall, plainJob, false, 0));
    // Stored under a rectangle shorter than the one of the run below, which must still accept
    // these rows as its beginning.
    cache->Store(whole, IntRect(0, 0, kWidth, 10), 79);
    PollingJob resumed;
    StoreRecorder fourth(kWidth, kTall, PixelFormat(kRgb48));
    ASSERT_TRUE(filter->Process(*source, sourceRect, fourth, tall, resumed, true, 79));
    EXPECT_EQ(fourth.stores, (std::vector<int>{11, 28, 45}));
    ExpectSameImage(whole, fourth, "preview resumed after 10 rows");
}

TEST_F(LattixXlMethod, WithUnsharpMaskingOnlyAWholePreviewIsStored)
{
    auto source = MakeSource(12, 10, kRgb48);
    const FloatRect sourceRect(0, 0, 12, 10);
    const IntRect rect(0, 0, 20, 24);
    std::unique_ptr<Filter> filter = Preset("Photo - Detailed");
    PollingJob job;
    StoreRecorder first(20, 24, PixelFormat(kRgb48));
    ASSERT_TRUE(filter->Process(*source, sourceRect, first, rect, job, true, 90));
    EXPECT_EQ(first.stores, std::vector<int>{24});

    PollingJob aborted;
    aborted.stopAfter = 12;
    StoreRecorder second(20, 24, PixelFormat(kRgb48));
    ASSERT_TRUE(filter->Process(*source, sourceRect, second, rect, aborted, true, 91));
    EXPECT_TRUE(second.stores.empty());
    MemoryAccessor restored(20, 24, PixelFormat(kRgb48));
    // Restore returns the number of rows it put back, so 0 shows that the aborted run left nothing
    // under this key.
    EXPECT_EQ(GetPreviewCache()->Restore(restored, rect, 91), 0);
}

TEST_F(LattixXlMethod, ProgressCountsPixelsInSixtyFourBits)
{
    auto source = MakeSource(8, 8, kRgb48);
    std::unique_ptr<Filter> filter = Preset("Downsize");
    PollingJob job;
    job.filter = filter.get();
    MemoryAccessor destination(16, 12, PixelFormat(kRgb48));
    ASSERT_TRUE(filter->Process(*source, FloatRect(0, 0, 8, 8), destination, IntRect(0, 0, 16, 12), job, false, 0));
    ASSERT_EQ(job.progress.size(), 12u);
    // Poll k comes before row k is finished, so the values go from 0 to 11/12, and 1 is reached
    // only after the last row.
    for (size_t k = 0; k < job.progress.size(); ++k)
        EXPECT_FLOAT_EQ(job.progress[k], static_cast<float>(k) / 12) << k;
    EXPECT_FLOAT_EQ(filter->GetProgress(), 1.0f);

    // 300000 x 300000 pixels do not fit 32 bits; stopped at the first poll.
    auto* xl = dynamic_cast<FilterLattixXl*>(filter.get());
    ASSERT_NE(xl, nullptr);
    PollingJob huge;
    // The stop is essential: the destination holds only 16 x 12 pixels, so no row of this
    // rectangle may be written.
    huge.stopAfter = 0;
    ASSERT_TRUE(filter->Process(*source, FloatRect(0, 0, 8, 8), destination, IntRect(0, 0, 300000, 300000), huge,
                                false, 0));
    // Despite its name the total counts pixels. The product is 90000000000, which 32 bits would
    // cut to 4100654080; the ull suffix keeps the expected value itself from overflowing int.
    EXPECT_EQ(xl->GetRowsTotal(), 300000ull * 300000ull);
    EXPECT_EQ(xl->GetRowsDone(), 0u);
    EXPECT_FLOAT_EQ(filter->GetProgress(), 0.0f);
}

class UnreadableSource : public MemoryAccessor {
public:
    using MemoryAccessor::MemoryAccessor;
    bool ReadRow(int, int, int, void*, const void*) override { return false; }
};

TEST_F(LattixXlMethod, FailuresFailTheJob)
{
    const FloatRect sourceRect(0, 0, 8, 8);
    const IntRect rect(0, 0, 16, 16);
    {
        SCOPED_TRACE("unreadable source");
        UnreadableSource source(8, 8, PixelFormat(kRgb48));
        MemoryAccessor destination(16, 16, PixelFormat(kRgb48));
        std::unique_ptr<Filter> filter = Preset("Generic");
        TestJob job;
        // A failure in the core shows in three places: the return value, the job's success flag
        // and its stopped state.
        EXPECT_FALSE(filter->Process(source, sourceRect, destination, rect, job, false, 0));
        EXPECT_FALSE(job.succeeded);
        EXPECT_TRUE(job.stopped);
        EXPECT_EQ(destination.writeCalls, 0);
    }
    {
        SCOPED_TRACE("no unsharp mask for the destination's format");
        auto source = MakeSource(8, 8, kRgb48);
        MemoryAccessor destination(16, 16, PixelFormat(kPixelFormatRgb555));  // 15 bit RGB (555)
        std::unique_ptr<Filter> filter = Preset("Photo - Soft");
        TestJob job;
        // The format is refused before the first row is written.
        EXPECT_FALSE(filter->Process(*source, sourceRect, destination, rect, job, false, 0));
        EXPECT_FALSE(job.succeeded);
        EXPECT_EQ(destination.writeCalls, 0);
    }
    {
        SCOPED_TRACE("a failed write with unsharp masking");
        auto source = MakeSource(8, 8, kRgb48);
        MemoryAccessor destination(16, 16, PixelFormat(kRgb48));
        destination.failWrites = true;
        std::unique_ptr<Filter> filter = Preset("Photo - Soft");
        TestJob job;
        EXPECT_FALSE(filter->Process(*source, sourceRect, destination, rect, job, false, 0));
        EXPECT_FALSE(job.succeeded);
        // The first row the mask lets go fails; nothing is written after it.
        EXPECT_EQ(destination.writeCalls, 1);
    }
    {
        SCOPED_TRACE("an aborted run is no failure");
        auto source = MakeSource(8, 8, kRgb48);
        MemoryAccessor destination(16, 16, PixelFormat(kRgb48));
        std::unique_ptr<Filter> filter = Preset("Graphics");
        PollingJob job;
        job.stopAfter = 3;
        // Unlike the failures above, an abort returns true. Three polls passed, so three rows were
        // written.
        EXPECT_TRUE(filter->Process(*source, sourceRect, destination, rect, job, false, 0));
        EXPECT_EQ(destination.writeCalls, 3);
    }
}

// Packs the colour as 0xRRGGBB. Columns 0 to 12 hold skin in checks, 222, 172, 142 against 198,
// 148, 118; the columns to the right hold other colours, such as a red of 520 & 255 = 8 at x = 13.
uint32_t SkinPattern(int x, int y)
{
    const int d = ((x / 2 + y / 3) % 2) ? 12 : -12;
    const int r = 210 + d, g = 160 + d, b = 130 + d;
    if (x > 12)
        return static_cast<uint32_t>((x * 40) & 0xFF) << 16 | static_cast<uint32_t>((y * 30) & 0xFF) << 8 | 90;
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

TEST_F(LattixXlMethod, ASourceStoredRedFirstOrBlueFirstGivesTheSameResult)
{
    EnsureTestCodecs();
    TempFolder folder;
    const std::string path = folder.Path() + "/skin.tif";
    ASSERT_TRUE(WriteRgbTiff(path, 20, 15, SkinPattern));
    std::vector<std::unique_ptr<MemoryAccessor>> outputs;
    for (int format : {kPixelFormatBgr24, kPixelFormatRgb24}) {
        SCOPED_TRACE(format);
        std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
        ASSERT_TRUE(image && image->IsOk());
        ASSERT_TRUE(image->Load(PixelFormat(format), false));
        TestJob job;
        // The job gets a plain pointer, so the image has to outlive the run.
        job.sourceImage = image.get();
        ImageAccessorSourceImage source(job);
        // Both loads must reach the method in one 48-bit format, because the two outputs are
        // compared byte by byte.
        ASSERT_EQ(source.GetPixelFormat().GetIndex(), kRgb48);
        auto destination = std::make_unique<MemoryAccessor>(47, 35, source.GetPixelFormat());
        std::unique_ptr<Filter> filter = Preset("Photo - Detailed");
        ASSERT_TRUE(filter->Process(source, FloatRect(0, 0, 20, 15), *destination, IntRect(0, 0, 47, 35), job, false, 0));
        outputs.push_back(std::move(destination));
    }
    ExpectSameImage(*outputs[0], *outputs[1], "24 bit BGR against 24 bit RGB");
    // The skin patch comes out as skin: red above green above blue.
    EXPECT_GT(Sample(*outputs[0], 10, 10, 2), Sample(*outputs[0], 10, 10, 1));
    // Equal outputs could also mean the same swap in both. This pixel maps to x = 10.5 x 20 / 47 -
    // 0.5 = 3.97 and y = 10.5 x 15 / 35 - 0.5 = 4, well inside the skin columns.
    EXPECT_GT(Sample(*outputs[0], 10, 10, 1), Sample(*outputs[0], 10, 10, 0));
}

} // namespace
