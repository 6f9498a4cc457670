// Support of the resize benchmarks, which run a method without any file: a
// picture of three 16-bit samples per pixel held in memory as an image
// accessor, and a resize job that has nothing but its thread count.
#pragma once

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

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
