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
    const int width = 2000, height = 1500;
    static MemoryRows* source = new MemoryRows(width, height, kFormat, &Photograph);
    Kernel kernel;
    TimeResizes(state, width, height, kFormat, &Photograph,
                [&](const FloatRect& from, ImageAccessor& destination, const IntRect& to, BenchJob& job) {
                    KernelResampler run(kernel, job);
                    return run.Run(*source, from, destination, to, 0, &kernel, nullptr);
                });
}

void Arguments(benchmark::internal::Benchmark* b)
{
    ScaleArguments(b, {200, 400, 25});
}

} // namespace

BENCHMARK_TEMPLATE(Resize, FilterLanczos)->Apply(Arguments);
BENCHMARK_TEMPLATE(Resize, FilterBicubic)->Apply(Arguments);
BENCHMARK_TEMPLATE(Resize, FilterBilinear)->Apply(Arguments);
