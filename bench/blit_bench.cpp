// Speed of the blit and stretch paths that the preview, the thumbnails and
// the crop window draw through, per destination pixel.
#include <benchmark/benchmark.h>

#include "foundation/qelimage.h"

namespace {

QelImage* MakeImage(int width, int height, PixelFormat format)
{
    QelImage* image = QelImage::New(width, height, format);
    if (!image)
        return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixelArgb(x, y, 0x80000000u | static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u)) >> 8);
    return image;
}

void Blit(benchmark::State& state, PixelFormat in, PixelFormat out, unsigned flags)
{
    const int width = 1024, height = 768;
    QelImage* source = MakeImage(width, height, in);
    QelImage* destination = MakeImage(width, height, out);
    if (!source || !destination) {
        state.SkipWithError("no memory");
    } else {
        for (auto _ : state) {
            source->BlitTo(*destination, 0, 0, flags);
            benchmark::DoNotOptimize(destination->GetPixels());
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * width * height);
    }
    DeleteQelImage(source);
    DeleteQelImage(destination);
}

// A source of sw x sh drawn into 1024 x 768 (or a thumbnail of dw x dh).
void Stretch(benchmark::State& state, PixelFormat in, PixelFormat out, int sw, int sh, int dw, int dh,
             unsigned flags)
{
    QelImage* source = MakeImage(sw, sh, in);
    QelImage* destination = MakeImage(dw, dh, out);
    if (!source || !destination) {
        state.SkipWithError("no memory");
    } else {
        for (auto _ : state) {
            source->StretchTo(*destination, 0, 0, dw, dh, flags);
            benchmark::DoNotOptimize(destination->GetPixels());
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * dw * dh);
    }
    DeleteQelImage(source);
    DeleteQelImage(destination);
}

}  // namespace

BENCHMARK_CAPTURE(Blit, Copy_21, PixelFormat(kPixelFormatRgb32), PixelFormat(kPixelFormatRgb32), 0u);
BENCHMARK_CAPTURE(Blit, Alpha_22_to_21, PixelFormat(kPixelFormatArgb32), PixelFormat(kPixelFormatRgb32), kBlendAlpha);
BENCHMARK_CAPTURE(Blit, Swap_21_to_19, PixelFormat(kPixelFormatRgb32), PixelFormat(kPixelFormatBgr24), 0u);
BENCHMARK_CAPTURE(Blit, PerPixel_20_to_21, PixelFormat(kPixelFormatRgb24), PixelFormat(kPixelFormatRgb32), 0u);
BENCHMARK_CAPTURE(Blit, Narrow_27_to_22, PixelFormat(kPixelFormatArgb64), PixelFormat(kPixelFormatArgb32), 0u);

BENCHMARK_CAPTURE(Stretch, Nearest2x_21, PixelFormat(kPixelFormatRgb32), PixelFormat(kPixelFormatRgb32), 512, 384, 1024, 768, 0u);
BENCHMARK_CAPTURE(Stretch, Nearest2x_20_to_21, PixelFormat(kPixelFormatRgb24), PixelFormat(kPixelFormatRgb32), 512, 384, 1024, 768, 0u);
BENCHMARK_CAPTURE(Stretch, Linear2x_21, PixelFormat(kPixelFormatRgb32), PixelFormat(kPixelFormatRgb32), 512, 384, 1024, 768, kSampleLinear);
BENCHMARK_CAPTURE(Stretch, Halve_22, PixelFormat(kPixelFormatArgb32), PixelFormat(kPixelFormatArgb32), 2048, 1536, 1024, 768, 0u);
BENCHMARK_CAPTURE(Stretch, Box4_21, PixelFormat(kPixelFormatRgb32), PixelFormat(kPixelFormatRgb32), 4096, 3072, 1024, 768, 0u);
BENCHMARK_CAPTURE(Stretch, AreaThumbnail_21, PixelFormat(kPixelFormatRgb32), PixelFormat(kPixelFormatRgb32), 3000, 2000, 256, 171, 0u);
BENCHMARK_CAPTURE(Stretch, AreaThumbnail_20, PixelFormat(kPixelFormatRgb24), PixelFormat(kPixelFormatRgb32), 3000, 2000, 256, 171, 0u);
BENCHMARK_CAPTURE(Stretch, AreaThumbnail_27, PixelFormat(kPixelFormatArgb64), PixelFormat(kPixelFormatRgb32), 3000, 2000, 256, 171, 0u);
