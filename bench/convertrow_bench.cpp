// Row conversion speed per path on image-row widths: plain copy, direct
// depth change, format-only transform and the per-pixel fallback.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/convertrow.h"

namespace {

void ConvertBench(benchmark::State& state, PixelFormat input, PixelFormat output)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<unsigned char> source(static_cast<size_t>(input.GetBytesPerPixel()) * count, 0x5A);
    std::vector<unsigned char> destination(static_cast<size_t>(output.GetBytesPerPixel()) * count + 8);
    for (auto _ : state) {
        input.ConvertRow(source.data(), destination.data(), output, true, count, true, false);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

}  // namespace

BENCHMARK_CAPTURE(ConvertBench, EqualCopy_20, PixelFormat(kPixelFormatRgb24), PixelFormat(kPixelFormatRgb24))->Arg(4096);
BENCHMARK_CAPTURE(ConvertBench, DepthChange_25_to_20, PixelFormat(kPixelFormatRgb48), PixelFormat(kPixelFormatRgb24))->Arg(4096);
BENCHMARK_CAPTURE(ConvertBench, TableDepth_21_to_26, PixelFormat(kPixelFormatRgb32), PixelFormat(kPixelFormatRgb64))->Arg(4096);
BENCHMARK_CAPTURE(ConvertBench, AlphaGray_12_to_22, PixelFormat(kPixelFormatGrayAlpha8), PixelFormat(kPixelFormatArgb32))->Arg(4096);
BENCHMARK_CAPTURE(ConvertBench, FormatOnlyTransform_20_to_19, PixelFormat(kPixelFormatRgb24), PixelFormat(kPixelFormatBgr24))->Arg(4096);
BENCHMARK_CAPTURE(ConvertBench, PerPixel_Cmyk8_to_20, PixelFormatCmyk8, PixelFormat(kPixelFormatRgb24))->Arg(4096);
BENCHMARK_CAPTURE(ConvertBench, PerPixel64_27_to_9, PixelFormat(kPixelFormatArgb64), PixelFormat(kPixelFormatGray4))->Arg(4096);
