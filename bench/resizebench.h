// Support of the resize benchmarks, which run a method without any file: a
// picture of three 16-bit samples per pixel held in memory as an image
// accessor, a resize job that has nothing but its thread count, and the
// timed loop and arguments they share.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/imageaccessor.h"
#include "common/resizejob.h"

// The sample of one channel at (x, y); noise is a pseudo-random number of
// 0..1023, another one for every sample, from the same sequence on every
// run.
using BenchPicture = uint16_t (*)(int x, int y, int channel, uint32_t noise);

// Rows held in memory; writes are summed so that nothing is optimised away.
class MemoryRows : public ImageAccessor {
public:
    MemoryRows(int width, int height, const PixelFormat& format, BenchPicture picture)
        : m_width(width), m_height(height)
    {
        m_pixelFormat = format;
        m_samples.resize(static_cast<size_t>(width) * height * kChannels);
        uint32_t seed = 12345;
        for (size_t i = 0; i < m_samples.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const size_t pixel = i / kChannels;
            const int x = static_cast<int>(pixel % static_cast<size_t>(width));
            const int y = static_cast<int>(pixel / static_cast<size_t>(width));
            m_samples[i] = picture(x, y, static_cast<int>(i % kChannels), seed >> 22);
        }
    }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool ReadRow(int x, int y, int count, void* out, const void*) override
    {
        if (x < 0 || y < 0 || y >= m_height || x + count > m_width)
            return false;
        std::memcpy(out, m_samples.data() + (static_cast<size_t>(y) * m_width + x) * kChannels,
                    static_cast<size_t>(count) * kChannels * sizeof(uint16_t));
        return true;
    }
    bool WriteRow(int, int, int count, const void* data, const void*) override
    {
        m_checksum += static_cast<const uint16_t*>(data)[count / 2];
        return true;
    }
    uint64_t GetChecksum() const { return m_checksum; }

private:
    static constexpr int kChannels = 3;

    int m_width;
    int m_height;
    std::vector<uint16_t> m_samples;
    uint64_t m_checksum = 0;
};

// A job with a thread count; 0 means all cores.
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

// The timed part of a resize benchmark: range(0) is the scale in percent,
// range(1) the thread count (0: all cores). Each iteration resizes the
// whole width x height source into new destination rows with a new job:
// resize(from, destination, to, job) gives false when the run fails. Items
// are output pixels.
template <class Resize>
void TimeResizes(benchmark::State& state, int width, int height, const PixelFormat& format, BenchPicture picture,
                 Resize resize)
{
    const int scale = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const int outWidth = width * scale / 100;
    const int outHeight = height * scale / 100;
    for (auto _ : state) {
        MemoryRows destination(1, 1, format, picture);
        BenchJob job(threads);
        if (!resize(FloatRect(0, 0, width, height), destination, IntRect(0, 0, outWidth, outHeight), job) ||
            job.failed) {
            state.SkipWithError("the run failed");
            break;
        }
        benchmark::DoNotOptimize(destination.GetChecksum());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * outWidth * outHeight);
}

// Each scale in percent with one thread and with all cores.
inline void ScaleArguments(benchmark::internal::Benchmark* b, std::initializer_list<int> scales)
{
    for (int scale : scales)
        for (int threads : {1, 0})
            b->Args({scale, threads});
    b->ArgNames({"percent", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
