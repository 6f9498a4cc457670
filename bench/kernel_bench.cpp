// Speed of the kernel filters' resampler alone, without any file: a
// photograph-sized RGB picture in the 16-bit working format resized in
// memory. Items are output pixels. The thread argument 0 means all cores.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/imageaccessor.h"
#include "common/resamplers/bicubic.h"
#include "common/resamplers/kernelresampler.h"
#include "common/resizejob.h"

namespace {

// Rows held in memory; writes are kept so that nothing is optimised away.
class MemoryRows : public ImageAccessor {
public:
    MemoryRows(int width, int height) : m_width(width), m_height(height)
    {
        m_pixelFormat = PixelFormat(kPixelFormatBgr48);
        m_samples.resize(static_cast<size_t>(width) * height * 3);
        uint32_t seed = 12345;
        for (size_t i = 0; i < m_samples.size(); ++i) {
            // A smooth picture with some noise, like a photograph's.
            seed = seed * 1664525u + 1013904223u;
            const size_t pixel = i / 3;
            const int x = static_cast<int>(pixel % static_cast<size_t>(width));
            const int y = static_cast<int>(pixel / static_cast<size_t>(width));
            m_samples[i] = static_cast<uint16_t>((x * 13 + y * 7 + static_cast<int>(i % 3) * 5000) % 60000 +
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

// Source 2000 x 1500 (a quarter of the photograph of bench/peers.sh, so
// that an iteration stays short); scale in percent.
template <class Kernel>
void Resize(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const int width = 2000, height = 1500;
    static MemoryRows* source = new MemoryRows(width, height);
    const int outWidth = width * scale / 100;
    const int outHeight = height * scale / 100;
    Kernel kernel;
    for (auto _ : state) {
        MemoryRows destination(1, 1);
        BenchJob job(threads);
        KernelResampler run(kernel, job);
        if (!run.Run(*source, FloatRect(0, 0, width, height), destination, IntRect(0, 0, outWidth, outHeight), 0,
                     &kernel, nullptr) ||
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
    for (int scale : {200, 400, 25})
        for (int threads : {1, 0})
            b->Args({scale, threads});
    b->ArgNames({"percent", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK_TEMPLATE(Resize, FilterLanczos)->Apply(Arguments);
BENCHMARK_TEMPLATE(Resize, FilterBicubic)->Apply(Arguments);
BENCHMARK_TEMPLATE(Resize, FilterBilinear)->Apply(Arguments);
