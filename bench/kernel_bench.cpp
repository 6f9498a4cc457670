// Speed of the kernel filters' resampler alone, without any file: a
// photograph-sized RGB picture in the 16-bit working format resized in
// memory. Items are output pixels. The thread argument 0 means all cores.
#include <benchmark/benchmark.h>

#include "bench/resizebench.h"
#include "common/resamplers/bicubic.h"
#include "common/resamplers/kernelresampler.h"

namespace {

// A smooth picture with some noise, like a photograph's.
uint16_t Photograph(int x, int y, int channel, uint32_t noise)
{
    return static_cast<uint16_t>((x * 13 + y * 7 + channel * 5000) % 60000 + noise);
}

const PixelFormat kFormat(kPixelFormatBgr48);

// Source 2000 x 1500 (a quarter of the photograph of bench/peers.sh, so
// that an iteration stays short); scale in percent.
template <class Kernel>
void Resize(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const int width = 2000, height = 1500;
    static MemoryRows* source = new MemoryRows(width, height, kFormat, &Photograph);
    const int outWidth = width * scale / 100;
    const int outHeight = height * scale / 100;
    Kernel kernel;
    for (auto _ : state) {
        MemoryRows destination(1, 1, kFormat, &Photograph);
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
