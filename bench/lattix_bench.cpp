// Speed of the Lattix method alone, without any file, beside our Lanczos on
// the same picture and job: a photograph-like RGB picture in the 16-bit
// working format resized in memory, Lattix with its "Generic" settings
// (unsharp masking, artificial detail 2), with "Text" (anti-aliasing,
// unsharp masking) and plain (no unsharp masking, no detail), Lanczos with
// its default preset. Items are output pixels. The thread argument 0 means
// all cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/filterregistry.h"
#include "common/imageaccessor.h"
#include "common/resizejob.h"

namespace {

// Rows held in memory: soft gradients, blocks with hard edges and noise.
// Writes are summed so that nothing is optimised away.
class MemoryRows : public ImageAccessor {
public:
    MemoryRows(int width, int height) : m_width(width), m_height(height)
    {
        m_pixelFormat = PixelFormat(kPixelFormatRgb48);
        m_samples.resize(static_cast<size_t>(width) * height * 3);
        uint32_t seed = 12345;
        for (size_t i = 0; i < m_samples.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const size_t pixel = i / 3;
            const int x = static_cast<int>(pixel % static_cast<size_t>(width));
            const int y = static_cast<int>(pixel / static_cast<size_t>(width));
            const int edge = ((x / 40 + y / 30) % 2) ? 20000 : 0;
            m_samples[i] = static_cast<uint16_t>((x * 13 + y * 7 + static_cast<int>(i % 3) * 5000) % 40000 + edge +
                                                 (seed >> 22));
        }
    }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool ReadRow(int x, int y, int count, void* out, const void*) override
    {
        if (x < 0 || y < 0 || y >= m_height || x + count > m_width)
            return false;
        std::memcpy(out, m_samples.data() + (static_cast<size_t>(y) * m_width + x) * 3,
                    static_cast<size_t>(count) * 6);
        return true;
    }
    bool WriteRow(int, int, int count, const void* data, const void*) override
    {
        m_checksum += static_cast<const uint16_t*>(data)[count / 2];
        return true;
    }
    uint64_t GetChecksum() const { return m_checksum; }

private:
    int m_width;
    int m_height;
    std::vector<uint16_t> m_samples;
    uint64_t m_checksum = 0;
};

class BenchJob : public ResizeJob {
public:
    explicit BenchJob(int threads) : m_threads(threads) {}
    ScanLine* GetScanLine(int) override { return nullptr; }
    FormatEncoder* GetEncoder() const override { return nullptr; }
    DocumentImage* GetSourceImage() const override { return nullptr; }
    bool IsPreview() const override { return false; }
    uint32_t GetPreviewCacheKey(const FloatRect&, const IntRect&) const override { return 0; }
    bool CheckAbort() override { return false; }
    void StopWithFailure() override { failed = true; }
    int GetRowThreadCount() const override
    {
        return m_threads > 0 ? m_threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    bool failed = false;

private:
    int m_threads;
};

// Source 1000 x 750; scale in percent; the method by id with a settings
// text (empty: its default preset).
void Resize(benchmark::State& state, uint32_t id, const char* settings)
{
    const int scale = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const int width = 1000, height = 750;
    static MemoryRows* source = new MemoryRows(width, height);
    const int outWidth = width * scale / 100;
    const int outHeight = height * scale / 100;
    // The methods' setting rows live in the registry.
    static const bool registered = (RegisterStandardFilters(nullptr), true);
    (void)registered;
    std::unique_ptr<Filter> method = CreateFilter(FindFilterIndexById(id));
    if (!method || (*settings && !method->SetSettingsText(settings))) {
        state.SkipWithError("the settings do not read");
        return;
    }
    for (auto _ : state) {
        MemoryRows destination(1, 1);
        BenchJob job(threads);
        if (!method->Process(*source, FloatRect(0, 0, width, height), destination, IntRect(0, 0, outWidth, outHeight),
                            job, false, 0) ||
            job.failed) {
            state.SkipWithError("the run failed");
            break;
        }
        benchmark::DoNotOptimize(destination.GetChecksum());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * outWidth * outHeight);
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int scale : {200, 400})
        for (int threads : {1, 0})
            b->Args({scale, threads});
    b->ArgNames({"percent", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK_CAPTURE(Resize, LattixGeneric, MethodId("ltxs"), "-in 1 -ra 2.5 -de 5 -st 50 -se 40 -aa 0")
    ->Apply(Arguments);
BENCHMARK_CAPTURE(Resize, LattixPlain, MethodId("ltxs"), "-nousm -de 0 -st 50 -se 40 -aa 0")->Apply(Arguments);
BENCHMARK_CAPTURE(Resize, LattixText, MethodId("ltxs"), "-in 3 -ra 3.5 -de 0 -st 100 -se 100 -aa 1")
    ->Apply(Arguments);
BENCHMARK_CAPTURE(Resize, Lanczos, MethodId("lanc"), "")->Apply(Arguments);
