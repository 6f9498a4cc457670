// The Lattix method on accessors in memory: its identity and settings, the
// settings' mapping onto the engine, formats, the preview cache with and
// without unsharp masking, regions against the whole image, progress,
// abort, threads and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "common/filterregistry.h"
#include "common/previewcache.h"
#include "common/resamplers/lattix.h"
#include "common/tests/memoryaccessor.h"
#include "common/tests/registryfixture.h"
#include "common/tests/testjob.h"
#include "foundation/qelthread.h"

namespace {

constexpr int kGray16 = kPixelFormatGray16;
constexpr int kGrayAlpha16 = kPixelFormatGrayAlpha16;
constexpr int kRgb48 = kPixelFormatRgb48;
constexpr int kRgb64 = kPixelFormatRgb64;  // blue, green, red, unused
constexpr int kArgb64 = kPixelFormatArgb64;

// Smooth shading, a disc, texture and a slanted line in 16-bit samples
// whose low bytes are noise (the engine reads the high bytes).
std::unique_ptr<MemoryAccessor> MakeSource(int width, int height, int format)
{
    auto image = std::make_unique<MemoryAccessor>(width, height, PixelFormat(format));
    const int samples = image->GetBytesPerPixel() / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint16_t* p = reinterpret_cast<uint16_t*>(image->Pixel(x, y));
            for (int s = 0; s < samples; ++s) {
                const int dx = x - width / 3, dy = y - height / 2;
                int v = (x * 5 + y * 3 + s * 50) % 200 + ((x * 7 + y * 13) ^ (x * y)) % 30;
                if (dx * dx + dy * dy < width * height / 12)
                    v = 240 - s * 40;
                if (std::abs(2 * x - 3 * y + 7) < 2)
                    v = 10;
                p[s] = static_cast<uint16_t>(std::min(v, 255) * 256 + (x * 31 + y * 17 + s) % 256);
            }
        }
    }
    return image;
}

uint16_t Sample(MemoryAccessor& image, int x, int y, int s)
{
    return reinterpret_cast<const uint16_t*>(image.Pixel(x, y))[s];
}

// The rows of a region of one image against the same rows of another.
void ExpectSameRegion(MemoryAccessor& got, MemoryAccessor& want, const IntRect& region, int inset, const char* what)
{
    const int samples = got.GetBytesPerPixel() / 2;
    for (int y = region.y + inset; y < region.y + region.height - inset; ++y)
        for (int x = region.x + inset; x < region.x + region.width - inset; ++x)
            for (int s = 0; s < samples; ++s)
                ASSERT_EQ(Sample(got, x, y, s), Sample(want, x, y, s)) << what << " at " << x << "," << y << " sample " << s;
}

// A job that notes the method's progress at every poll, can stop when a
// condition holds or when told from another thread, and sets the row
// threads.
class PollingJob : public TestJob {
public:
    bool CheckAbort() override
    {
        if (filter)
            progress.push_back(filter->GetProgress());
        ++polls;
        if ((stopWhen && stopWhen()) || stopNow.load())
            stopped = true;
        return stopped;
    }
    int GetRowThreadCount() const override { return threads; }

    Filter* filter = nullptr;
    std::function<bool()> stopWhen;
    int polls = 0;
    int threads = 1;
    std::atomic<bool> stopNow{false};
    std::vector<float> progress;
};

// A source whose reads fail from a row on.
class FailingSource : public MemoryAccessor {
public:
    using MemoryAccessor::MemoryAccessor;
    bool ReadRow(int x, int y, int count, void* out, const void* key) override
    {
        return y < failFrom && MemoryAccessor::ReadRow(x, y, count, out, key);
    }
    int failFrom = 1 << 30;
};

// A destination that counts the rows written so far, readable from
// another thread.
class CountingDestination : public MemoryAccessor {
public:
    using MemoryAccessor::MemoryAccessor;
    bool WriteRow(int x, int y, int count, const void* data, const void* key) override
    {
        const bool ok = MemoryAccessor::WriteRow(x, y, count, data, key);
        ++rows;
        return ok;
    }
    std::atomic<int> rows{0};
};

// Collects the errors logged while it exists.
class ErrorCatcher : public wxLog {
public:
    ErrorCatcher() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~ErrorCatcher() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<std::string> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Error)
            errors.push_back(text.utf8_string());
    }

private:
    wxLog* m_previous;
};

class LattixMethod : public RegisteredMethods {
protected:
    std::unique_ptr<Filter> WithText(const char* text)
    {
        std::unique_ptr<Filter> filter = Create("lattix");
        EXPECT_TRUE(filter->SetSettingsText(text)) << text;
        return filter;
    }
    std::unique_ptr<Filter> Preset(const char* name)
    {
        std::unique_ptr<Filter> filter = Create("lattix");
        const amMethodPreset* preset = filter->FindPreset(name, false);
        EXPECT_NE(preset, nullptr) << name;
        if (preset)
            filter->CopyValuesFrom(*preset);
        return filter;
    }
    static FilterLattix& AsLattix(Filter& filter) { return static_cast<FilterLattix&>(filter); }

    // No sharpening, no detail: the engine's rows as they are.
    static constexpr const char* kPlain = "-nousm -de 0 -st 50 -se 40 -aa 0";
};

TEST_F(LattixMethod, IdentitySettingsAndPresets)
{
    Filter& method = Method("lattix");
    EXPECT_EQ(method.GetId(), MethodId("ltxs"));
    EXPECT_EQ(method.GetName(), "Lattix");
    EXPECT_EQ(method.GetKey(), "lattix");
    EXPECT_EQ(method.GetMethodIndex(), 1);
    EXPECT_EQ(method.GetSettingsText(false), "-in 1 -ra 2.5 -de 5 -st 50 -se 40 -aa 0");
    std::vector<std::string> names;
    for (const amMethodPreset* preset : method.GetListedPresets())
        names.push_back(preset->GetDisplayName().utf8_string());
    EXPECT_EQ(names, (std::vector<std::string>{"Generic", "Photo - Regular", "Photo - Detailed", "Photo - Soft",
                                               "Photo - Portrait", "Photo - Grained", "Graphics - Regular",
                                               "Graphics - Strong Edges", "Text", "Custom-made"}));
    std::unique_ptr<Filter> text = Preset("Text");
    EXPECT_EQ(text->GetSettingsText(false), "-in 3 -ra 3.5 -de 0 -st 100 -se 100 -aa 1");
    FilterLattix idle;
    EXPECT_EQ(idle.GetProgress(), 0.0f);
    EXPECT_EQ(idle.GetPreviewProgress(), 0.0f);
}

TEST_F(LattixMethod, SettingsMapOntoTheEngine)
{
    // Strength 50: s = 0.5, m = 0.375, gradient (0.375 + 0.6124) / 2;
    // Sensitivity 40: t = 0.6, n = 0.48, factor 0.2304; detail 5 x 0.4 = 2.
    FilterLattix::EngineSettings generic = AsLattix(*Preset("Generic")).GetEngineSettings();
    EXPECT_TRUE(generic.unsharpMasking);
    EXPECT_FLOAT_EQ(generic.intensity, 1.0f);
    EXPECT_FLOAT_EQ(generic.radius, 2.5f);
    EXPECT_FLOAT_EQ(generic.curvatureWeight, 0.375f);
    EXPECT_NEAR(generic.gradientWeight, 0.4937, 0.0001);
    EXPECT_FLOAT_EQ(generic.sensitivityFactor, 0.2304f);
    EXPECT_EQ(generic.artificialDetail, 2);
    EXPECT_FALSE(generic.antiAliasing);

    struct Case {
        const char* text;
        int detail;
        float curvature, gradient, sensitivity;
        bool antiAliasing, unsharp;
    } cases[] = {
        {"-de 2 -st 0 -se 0 -aa 0", 0, 0.0f, 0.0f, 1.0f, false, true},
        {"-de 100 -st 100 -se 100 -aa 1", 40, 1.0f, 1.0f, 0.0f, true, true},
        {"-nousm -de 30 -st 40 -se 25 -aa 0", 12, 0.28f, 0.40458f, 0.43066f, false, false},
        {"-de 99 -st 50 -se 50", 39, 0.375f, 0.49369f, 0.140625f, false, true},
    };
    // Values stored past their rows' ranges (a plain store does not clamp)
    // are taken at the range's end, not as the square root of a negative.
    std::unique_ptr<Filter> odd = WithText(kPlain);
    for (int i = 0; i < odd->GetSettingCount(); ++i) {
        const wxString key = odd->GetSetting(i)->GetInfo()->GetShortKey();
        if (key == "st")
            odd->SetSettingValue(i, -40.0f);
        if (key == "se")
            odd->SetSettingValue(i, 250.0f);
        if (key == "de")
            odd->SetSettingValue(i, 1e9f);
    }
    const FilterLattix::EngineSettings clamped = AsLattix(*odd).GetEngineSettings();
    EXPECT_EQ(clamped.curvatureWeight, 0.0f);
    EXPECT_EQ(clamped.gradientWeight, 0.0f);
    EXPECT_EQ(clamped.sensitivityFactor, 0.0f);
    EXPECT_EQ(clamped.artificialDetail, 40);

    for (const Case& c : cases) {
        FilterLattix::EngineSettings e = AsLattix(*WithText(c.text)).GetEngineSettings();
        EXPECT_EQ(e.artificialDetail, c.detail) << c.text;
        EXPECT_NEAR(e.curvatureWeight, c.curvature, 0.0001) << c.text;
        EXPECT_NEAR(e.gradientWeight, c.gradient, 0.0001) << c.text;
        EXPECT_NEAR(e.sensitivityFactor, c.sensitivity, 0.0001) << c.text;
        EXPECT_EQ(e.antiAliasing, c.antiAliasing) << c.text;
        EXPECT_EQ(e.unsharpMasking, c.unsharp) << c.text;
        if (!c.unsharp) {
            EXPECT_EQ(e.intensity, 0.0f);
            EXPECT_EQ(e.radius, 0.0f);
        }
    }
}

TEST_F(LattixMethod, FlatImagesStayFlatInEveryFormat)
{
    for (int format : {kGray16, kGrayAlpha16, kRgb48, kRgb64, kArgb64}) {
        MemoryAccessor source(17, 13, PixelFormat(format));
        source.Fill([](int, int, int i) { return i % 2 == 0 ? 0x34 : 0x9c; });  // samples 0x9c34
        MemoryAccessor destination(40, 31, PixelFormat(format));
        std::unique_ptr<Filter> filter = WithText("-nousm -de 40 -st 80 -se 20 -aa 1");
        TestJob job;
        ASSERT_TRUE(filter->Process(source, FloatRect(0, 0, 17, 13), destination, IntRect(0, 0, 40, 31), job, false, 0));
        EXPECT_TRUE(job.succeeded);
        const int samples = destination.GetBytesPerPixel() / 2;
        const int channels = PixelFormat(format).GetChannelCount();
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 40; ++x)
                for (int s = 0; s < samples; ++s)
                    ASSERT_EQ(Sample(destination, x, y, s), s < channels ? 0x9c9c : 0) << format << " " << x << "," << y;
    }
}

TEST_F(LattixMethod, ARegionPreviewEqualsTheSameRegionOfTheWholeResult)
{
    // x2 of 60 x 45; the region's band reads the image's rows below the
    // region (rows are clamped to the image, not to the region), so even
    // its last rows match.
    auto source = MakeSource(60, 45, kRgb48);
    const IntRect region(30, 24, 50, 40);
    const FloatRect sourceRegion(15, 12, 25, 20);
    uint32_t key = 1234;
    for (const char* text : {kPlain, "-in 1.5 -ra 2 -de 0 -st 70 -se 30 -aa 0"}) {
        ++key;
        MemoryAccessor whole(120, 90, PixelFormat(kRgb48));
        TestJob save;
        ASSERT_TRUE(WithText(text)->Process(*source, FloatRect(0, 0, 60, 45), whole, IntRect(0, 0, 120, 90), save, false, 0));
        MemoryAccessor preview(120, 90, PixelFormat(kRgb48));
        TestJob job;
        job.preview = true;
        ASSERT_TRUE(WithText(text)->Process(*source, sourceRegion, preview, region, job, true, key));
        // Unsharp masking repeats the region's edge pixels where the whole
        // image has its neighbours: the rows and columns it reaches (radius
        // 2) differ.
        const int inset = std::string(text) == kPlain ? 0 : 2;
        ExpectSameRegion(preview, whole, region, inset, text);
    }
}

TEST_F(LattixMethod, AnAbortedPreviewIsStoredOnlyWithoutUnsharpMasking)
{
    auto source = MakeSource(40, 30, kRgb48);
    const FloatRect sourceRect(0, 0, 40, 30);
    const IntRect rect(0, 0, 100, 75);
    // Without artificial detail: its texture levels pair the rows of the
    // band from the band's first row, which a resumed run places anew.
    for (bool unsharp : {false, true}) {
        const char* text = unsharp ? "-in 2 -ra 1.5 -de 0 -st 50 -se 40 -aa 0" : "-nousm -de 0 -st 50 -se 40 -aa 0";
        const uint32_t key = unsharp ? 501 : 502;
        MemoryAccessor want(100, 75, PixelFormat(kRgb48));
        TestJob plain;
        ASSERT_TRUE(WithText(text)->Process(*source, sourceRect, want, rect, plain, false, 0));

        // Stopped once 30 rows reached the destination (with unsharp
        // masking 30 more than its radius were computed).
        MemoryAccessor first(100, 75, PixelFormat(kRgb48));
        PollingJob aborted;
        aborted.preview = true;
        aborted.stopWhen = [&first] { return first.writtenRows.size() >= 30; };
        std::unique_ptr<Filter> filter = WithText(text);
        ASSERT_TRUE(filter->Process(*source, sourceRect, first, rect, aborted, true, key));
        EXPECT_TRUE(aborted.stopped);
        EXPECT_EQ(first.writtenRows.size(), 30u);
        PreviewCache* cache = GetPreviewCache();
        ASSERT_NE(cache, nullptr);
        const std::vector<uint32_t> keys = cache->GetKeys();
        const bool stored = std::find(keys.begin(), keys.end(), key) != keys.end();
        EXPECT_EQ(stored, !unsharp);

        // The next preview resumes after the stored rows and ends with the
        // uninterrupted result.
        MemoryAccessor second(100, 75, PixelFormat(kRgb48));
        std::unique_ptr<Filter> next = WithText(text);
        PollingJob resumed;
        resumed.preview = true;
        resumed.filter = next.get();
        ASSERT_TRUE(next->Process(*source, sourceRect, second, rect, resumed, true, key));
        ExpectSameRegion(second, want, rect, 0, text);
        EXPECT_EQ(second.writtenRows.size(), 75u);
        // Its progress starts at the restored rows' share.
        ASSERT_FALSE(resumed.progress.empty());
        EXPECT_FLOAT_EQ(resumed.progress.front(), unsharp ? 0.0f : 30.0f / 75.0f);
        // Now the whole result is stored: a third preview only restores.
        MemoryAccessor third(100, 75, PixelFormat(kRgb48));
        PollingJob restoring;
        restoring.preview = true;
        ASSERT_TRUE(WithText(text)->Process(*source, sourceRect, third, rect, restoring, true, key));
        EXPECT_EQ(restoring.polls, 0);
        ExpectSameRegion(third, want, rect, 0, text);
    }
}

TEST_F(LattixMethod, ProgressStartsAfterTheAntiAliasingShare)
{
    // The progress at every poll and as each row reaches the destination.
    class ProgressDestination : public MemoryAccessor {
    public:
        using MemoryAccessor::MemoryAccessor;
        bool WriteRow(int x, int y, int count, const void* data, const void* key) override
        {
            progress.push_back(filter->GetProgress());
            preview.push_back(filter->GetPreviewProgress());
            return MemoryAccessor::WriteRow(x, y, count, data, key);
        }
        Filter* filter = nullptr;
        std::vector<float> progress;
        std::vector<float> preview;
    };
    auto source = MakeSource(40, 30, kRgb48);
    for (bool antiAliasing : {false, true}) {
        std::unique_ptr<Filter> filter = WithText(antiAliasing ? "-nousm -de 0 -aa 1" : "-nousm -de 0 -aa 0");
        ProgressDestination destination(80, 60, PixelFormat(kRgb48));
        destination.filter = filter.get();
        PollingJob job;
        job.filter = filter.get();
        ASSERT_TRUE(filter->Process(*source, FloatRect(0, 0, 40, 30), destination, IntRect(0, 0, 80, 60), job, false, 0));
        const float start = antiAliasing ? 0.08f : 0.0f;
        ASSERT_FALSE(job.progress.empty());
        EXPECT_FLOAT_EQ(job.progress.front(), start);
        for (size_t i = 1; i < job.progress.size(); ++i)
            EXPECT_GE(job.progress[i], job.progress[i - 1]);
        // Row y counts as it is handed out: (y + 1) / 60 of the rest; the
        // preview progress is y / 60.
        ASSERT_EQ(destination.progress.size(), 60u);
        for (int y = 0; y < 60; ++y) {
            EXPECT_NEAR(destination.progress[y], start + (1.0f - start) * (y + 1) / 60.0f, 1e-6) << y;
            EXPECT_NEAR(destination.preview[y], y / 60.0f, 1e-6) << y;
        }
        // Outside the run: 0.
        EXPECT_EQ(filter->GetProgress(), 0.0f);
        EXPECT_EQ(filter->GetPreviewProgress(), 0.0f);
    }
}

TEST_F(LattixMethod, AbortFromAnotherThreadStopsAtTheNextRow)
{
    // A threaded job's abort: the filter stops before the next row and
    // answers true; the job knows it was stopped.
    auto source = MakeSource(400, 300, kRgb48);
    for (int threads : {1, 4}) {
        CountingDestination destination(1600, 1200, PixelFormat(kRgb48));
        std::unique_ptr<Filter> filter = WithText(kPlain);
        PollingJob job;
        job.threads = threads;
        bool result = false;
        std::thread worker([&] {
            result = filter->Process(*source, FloatRect(0, 0, 400, 300), destination, IntRect(0, 0, 1600, 1200), job,
                                     false, 0);
        });
        while (destination.rows.load() < 20)
            std::this_thread::yield();
        job.stopNow = true;
        const int atAbort = destination.rows.load();
        worker.join();
        EXPECT_TRUE(result);
        EXPECT_LE(destination.rows.load(), atAbort + 1) << threads;
        EXPECT_LT(destination.rows.load(), 1200);
    }
}

TEST_F(LattixMethod, AnyNumberOfRowThreadsGivesTheSameImage)
{
    auto source = MakeSource(50, 40, kArgb64);
    std::unique_ptr<MemoryAccessor> first;
    for (int threads : {1, 3, 6}) {
        auto destination = std::make_unique<MemoryAccessor>(130, 104, PixelFormat(kArgb64));
        PollingJob job;
        job.threads = threads;
        ASSERT_TRUE(Preset("Photo - Grained")->Process(*source, FloatRect(0, 0, 50, 40), *destination,
                                                     IntRect(0, 0, 130, 104), job, false, 0));
        if (!first)
            first = std::move(destination);
        else
            ExpectSameRegion(*destination, *first, IntRect(0, 0, 130, 104), 0, "threads");
    }
}

TEST_F(LattixMethod, TwoRunsAtOnceGiveWhatEachGivesAlone)
{
    // Nothing of a run is shared but the tables built once: a save and a
    // preview on two threads at once.
    auto first = MakeSource(50, 40, kRgb48);
    auto second = MakeSource(31, 47, kArgb64);
    const char* texts[] = {"-in 1 -ra 2 -de 30 -st 60 -se 30 -aa 1", "-nousm -de 80 -st 20 -se 70 -aa 0"};
    MemoryAccessor aloneFirst(130, 104, PixelFormat(kRgb48));
    MemoryAccessor aloneSecond(93, 141, PixelFormat(kArgb64));
    TestJob a, b;
    ASSERT_TRUE(WithText(texts[0])->Process(*first, FloatRect(0, 0, 50, 40), aloneFirst, IntRect(0, 0, 130, 104), a,
                                            false, 0));
    ASSERT_TRUE(WithText(texts[1])->Process(*second, FloatRect(0, 0, 31, 47), aloneSecond, IntRect(0, 0, 93, 141), b,
                                            false, 0));
    for (int round = 0; round < 3; ++round) {
        MemoryAccessor outFirst(130, 104, PixelFormat(kRgb48));
        MemoryAccessor outSecond(93, 141, PixelFormat(kArgb64));
        std::unique_ptr<Filter> one = WithText(texts[0]);
        std::unique_ptr<Filter> two = WithText(texts[1]);
        PollingJob jobOne, jobTwo;
        jobOne.threads = 2;
        jobTwo.threads = 3;
        bool okOne = false, okTwo = false;
        // Jobs run on the program's threads, whose start switches the lock
        // system on; threads of the standard library must do it themselves.
        EnableThreadLocks();
        std::thread t1([&] {
            okOne = one->Process(*first, FloatRect(0, 0, 50, 40), outFirst, IntRect(0, 0, 130, 104), jobOne, false, 0);
        });
        std::thread t2([&] {
            okTwo = two->Process(*second, FloatRect(0, 0, 31, 47), outSecond, IntRect(0, 0, 93, 141), jobTwo, false, 0);
        });
        t1.join();
        t2.join();
        ASSERT_TRUE(okOne);
        ASSERT_TRUE(okTwo);
        ExpectSameRegion(outFirst, aloneFirst, IntRect(0, 0, 130, 104), 0, "first");
        ExpectSameRegion(outSecond, aloneSecond, IntRect(0, 0, 93, 141), 0, "second");
    }
}

TEST_F(LattixMethod, ArtificialDetailLeavesAlphaAlone)
{
    auto source = MakeSource(40, 30, kArgb64);
    MemoryAccessor plain(100, 75, PixelFormat(kArgb64));
    MemoryAccessor detailed(100, 75, PixelFormat(kArgb64));
    TestJob a, b;
    ASSERT_TRUE(WithText("-nousm -de 0")->Process(*source, FloatRect(0, 0, 40, 30), plain, IntRect(0, 0, 100, 75), a, false, 0));
    ASSERT_TRUE(WithText("-nousm -de 100")->Process(*source, FloatRect(0, 0, 40, 30), detailed, IntRect(0, 0, 100, 75), b, false, 0));
    int colourChanged = 0;
    for (int y = 0; y < 75; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(Sample(detailed, x, y, 3), Sample(plain, x, y, 3)) << x << "," << y;  // alpha
            for (int s = 0; s < 3; ++s)
                colourChanged += Sample(detailed, x, y, s) != Sample(plain, x, y, s);
        }
    }
    EXPECT_GT(colourChanged, 100 * 75);
    // The same settings give the same grain every time.
    MemoryAccessor again(100, 75, PixelFormat(kArgb64));
    TestJob c;
    ASSERT_TRUE(WithText("-nousm -de 100")->Process(*source, FloatRect(0, 0, 40, 30), again, IntRect(0, 0, 100, 75), c, false, 0));
    ExpectSameRegion(again, detailed, IntRect(0, 0, 100, 75), 0, "again");
}

TEST_F(LattixMethod, FailuresFailTheJob)
{
    auto source = MakeSource(40, 30, kRgb48);
    const FloatRect sourceRect(0, 0, 40, 30);
    const IntRect rect(0, 0, 80, 60);
    {
        // Memory refused: "Out of memory", nothing written.
        ErrorCatcher log;
        MemoryAccessor destination(80, 60, PixelFormat(kRgb48));
        std::unique_ptr<Filter> filter = WithText(kPlain);
        AsLattix(*filter).SetMemoryLimit(10000);
        TestJob job;
        EXPECT_FALSE(filter->Process(*source, sourceRect, destination, rect, job, false, 0));
        EXPECT_FALSE(job.succeeded);
        EXPECT_TRUE(job.stopped);
        EXPECT_EQ(destination.writeCalls, 0);
        wxLog::FlushActive();
        EXPECT_EQ(log.errors, (std::vector<std::string>{"Out of memory"}));
    }
    {
        // A source read that fails.
        FailingSource failing(40, 30, PixelFormat(kRgb48));
        failing.failFrom = 12;
        MemoryAccessor destination(80, 60, PixelFormat(kRgb48));
        TestJob job;
        EXPECT_FALSE(WithText(kPlain)->Process(failing, sourceRect, destination, rect, job, false, 0));
        EXPECT_FALSE(job.succeeded);
    }
    {
        // A destination write that fails.
        MemoryAccessor destination(80, 60, PixelFormat(kRgb48));
        destination.failWrites = true;
        TestJob job;
        EXPECT_FALSE(WithText(kPlain)->Process(*source, sourceRect, destination, rect, job, false, 0));
        EXPECT_FALSE(job.succeeded);
        EXPECT_EQ(destination.writeCalls, 1);
    }
    {
        // Rows that are not 16-bit samples, and a source rectangle of no
        // size, are refused before anything is read.
        MemoryAccessor eight(40, 30, PixelFormat(kPixelFormatRgb24));
        MemoryAccessor destination(80, 60, PixelFormat(kPixelFormatRgb24));
        TestJob job;
        EXPECT_FALSE(WithText(kPlain)->Process(eight, sourceRect, destination, rect, job, false, 0));
        EXPECT_FALSE(job.succeeded);
        EXPECT_EQ(eight.readCalls, 0);
        MemoryAccessor out(80, 60, PixelFormat(kRgb48));
        TestJob empty;
        EXPECT_FALSE(WithText(kPlain)->Process(*source, FloatRect(0, 0, 0, 30), out, rect, empty, false, 0));
        EXPECT_FALSE(empty.succeeded);
        EXPECT_EQ(out.writeCalls, 0);
    }
}

} // namespace
