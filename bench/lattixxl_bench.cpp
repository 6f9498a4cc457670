// Speed of the Lattix XL method alone, without any file: a photograph-like
// RGB picture in the 16-bit working format resized in memory through the
// method's 8-bit views, with its "Generic" settings (grain) and with
// "Photo - Soft" (unsharp masking). Items are output pixels. The thread
// argument 0 means all cores.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/resizebench.h"
#include "common/filterregistry.h"
#include "common/resamplers/lattixxl.h"

namespace {

// Flat areas, soft gradients, edges and noise, so that both the plain and
// the edge-adaptive paths run.
uint16_t Picture(int x, int y, int channel, uint32_t noise)
{
    const int edge = ((x / 40 + y / 30) % 2) ? 20000 : 0;
    return static_cast<uint16_t>((x * 13 + y * 7 + channel * 5000) % 40000 + edge + noise);
}

const PixelFormat kFormat(kPixelFormatRgb48);

// Source 1000 x 750; scale in percent; settings as a settings text.
void Resize(benchmark::State& state, const char* settings)
{
    const int width = 1000, height = 750;
    static MemoryRows* source = new MemoryRows(width, height, kFormat, &Picture);
    // The methods' setting rows live in the registry.
    static const bool registered = (RegisterStandardFilters(nullptr), true);
    (void)registered;
    std::unique_ptr<Filter> method = CreateFilter(FindFilterIndexById(MethodId("ltxl")));
    if (!method || !method->SetSettingsText(settings)) {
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
    ScaleArguments(b, {200, 400, 50});
}

} // namespace

BENCHMARK_CAPTURE(Resize, Generic, "-nousm -sh 90 -de 20 -eb 40 -db 30")->Apply(Arguments);
BENCHMARK_CAPTURE(Resize, PhotoSoft, "-in 1 -ra 2.5 -sh 75 -de 20 -eb 10 -db 10")->Apply(Arguments);
