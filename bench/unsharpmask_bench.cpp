// Speed of the unsharp mask alone (the post-process of Lattix and Lattix
// XL): the rows of a 3 Mpx picture handed to the mask one by one, 2000 x
// 1500 (the size of Lattix x2 in lattix_bench) or 8000 x 375 (rows as wide
// as x2 of a 12 Mpx photograph), in "48 bit RGB" (the working format the
// methods hand it) and "24 bit RGB", at the radii of "Generic" of Lattix
// (2.5, a 7 x 7 kernel), of "Photo - Soft" of Lattix XL (1.875, 5 x 5) and
// at 7.5 (17 x 17), intensity 1. Items are pixels. The thread argument 0
// means all cores; it is a ceiling, and the counter row_threads says how
// many threads the mask gave each row (one where a row has too little work
// to pay for waking the others).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "common/imageaccessor.h"
#include "common/resamplers/unsharpmask.h"

namespace {

constexpr int kPixels = 3000000;

// Writes are summed so that nothing is optimised away.
class SummedRows : public ImageAccessor {
public:
    SummedRows(int width, int height, const PixelFormat& format) : m_width(width), m_height(height)
    {
        m_pixelFormat = format;
    }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool ReadRow(int, int, int, void*, const void*) override { return false; }
    bool WriteRow(int, int, int count, const void* data, const void*) override
    {
        m_checksum += static_cast<const uint8_t*>(data)[count / 2];
        return true;
    }
    uint64_t GetChecksum() const { return m_checksum; }

private:
    int m_width;
    int m_height;
    uint64_t m_checksum = 0;
};

// Soft gradients, blocks with hard edges and noise, packed rows of the
// format's samples (three per pixel).
std::vector<uint8_t> MakePicture(int width, int height, int bits)
{
    const int bytes = bits / 8;
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3 * bytes);
    uint32_t seed = 12345;
    size_t at = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const int edge = ((x / 40 + y / 30) % 2) ? 20000 : 0;
                const auto v = static_cast<uint16_t>((x * 13 + y * 7 + c * 5000) % 40000 + edge + (seed >> 22));
                if (bytes == 2) {
                    picture[at++] = static_cast<uint8_t>(v);
                    picture[at++] = static_cast<uint8_t>(v >> 8);
                } else {
                    picture[at++] = static_cast<uint8_t>(v >> 8);
                }
            }
    return picture;
}

// Bits per pixel (48 or 24), radius in thousandths, row width, threads.
void Sharpen(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    const double radius = static_cast<double>(state.range(1)) / 1000.0;
    const int width = static_cast<int>(state.range(2));
    const int height = kPixels / width;
    const int threads = state.range(3) > 0 ? static_cast<int>(state.range(3))
                                           : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const PixelFormat format(bits == 48 ? kPixelFormatRgb48 : kPixelFormatRgb24);
    const std::vector<uint8_t> picture = MakePicture(width, height, bits / 3);
    const size_t rowBytes = static_cast<size_t>(width) * format.GetBytesPerPixel();
    int rowThreads = 0;
    for (auto _ : state) {
        SummedRows destination(width, height, format);
        UnsharpMaskPostProcess mask(destination);
        mask.SetRadius(radius);
        mask.SetIntensity(1);
        mask.SetRowThreadCount(threads);
        if (!mask.SetUp(IntRect(0, 0, width, height), format)) {
            state.SkipWithError("set-up failed");
            break;
        }
        rowThreads = mask.GetRowThreadsInUse();
        for (int y = 0; y < height; ++y)
            if (!mask.ProcessRow(y, width, picture.data() + static_cast<size_t>(y) * rowBytes)) {
                state.SkipWithError("a row failed");
                break;
            }
        benchmark::DoNotOptimize(destination.GetChecksum());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * width * height);
    state.counters["row_threads"] = rowThreads;
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int bits : {48, 24})
        for (int radius : {2500, 1875, 7500})
            for (int threads : {1, 0})
                b->Args({bits, radius, 2000, threads});
    for (int radius : {2500, 7500})
        for (int threads : {1, 2, 4, 0})
            b->Args({48, radius, 8000, threads});
    b->ArgNames({"bits", "radius_milli", "width", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(Sharpen)->Apply(Arguments);
