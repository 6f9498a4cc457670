// Speed of the Lattix method alone, without any file, beside our Lanczos on
// the same picture and job: a photograph-like RGB picture in the 16-bit
// working format resized in memory, Lattix with its "Generic" settings
// (unsharp masking, artificial detail 2), with "Text" (anti-aliasing,
// unsharp masking) and plain (no unsharp masking, no detail), Lanczos with
// its default preset. Items are output pixels. The thread argument 0 means
// all cores.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/resizebench.h"
#include "common/filterregistry.h"

namespace {

// Soft gradients, blocks with hard edges and noise.
uint16_t Picture(int x, int y, int channel, uint32_t noise)
{
    const int edge = ((x / 40 + y / 30) % 2) ? 20000 : 0;
    return static_cast<uint16_t>((x * 13 + y * 7 + channel * 5000) % 40000 + edge + noise);
}

const PixelFormat kFormat(kPixelFormatRgb48);

// Source 1000 x 750; scale in percent; the method by id with a settings
// text (empty: its default preset).
void Resize(benchmark::State& state, uint32_t id, const char* settings)
{
    const int width = 1000, height = 750;
    static MemoryRows* source = new MemoryRows(width, height, kFormat, &Picture);
    // The methods' setting rows live in the registry.
    static const bool registered = (RegisterStandardFilters(nullptr), true);
    (void)registered;
    std::unique_ptr<Filter> method = CreateFilter(FindFilterIndexById(id));
    if (!method || (*settings && !method->SetSettingsText(settings))) {
        state.SkipWithError("the settings do not read");
        return;
    }
    TimeResizes(state, width, height, kFormat, &Picture,
                [&](const FloatRect& from, ImageAccessor& destination, const IntRect& to, BenchJob& job) {
                    return method->Process(*source, from, destination, to, job, false, 0);
                });
}

void Arguments(benchmark::internal::Benchmark* b)
{
    ScaleArguments(b, {200, 400});
}

} // namespace

BENCHMARK_CAPTURE(Resize, LattixGeneric, MethodId("ltxs"), "-in 1 -ra 2.5 -de 5 -st 50 -se 40 -aa 0")
    ->Apply(Arguments);
BENCHMARK_CAPTURE(Resize, LattixPlain, MethodId("ltxs"), "-nousm -de 0 -st 50 -se 40 -aa 0")->Apply(Arguments);
BENCHMARK_CAPTURE(Resize, LattixText, MethodId("ltxs"), "-in 3 -ra 3.5 -de 0 -st 100 -se 100 -aa 1")
    ->Apply(Arguments);
BENCHMARK_CAPTURE(Resize, Lanczos, MethodId("lanc"), "")->Apply(Arguments);
