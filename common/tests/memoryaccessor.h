// An image accessor over rows kept in memory, for tests of the accessor
// base, the preview cache and the methods: it counts the rows read and
// keeps every row written.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/imageaccessor.h"

class MemoryAccessor : public ImageAccessor {
public:
    MemoryAccessor(int width, int height, const PixelFormat& format) : m_width(width), m_height(height)
    {
        m_pixelFormat = format;
        m_pixels.assign(static_cast<size_t>(width) * height * GetBytesPerPixel(), 0);
    }

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }

    bool ReadRow(int x, int y, int count, void* out, const void*) override
    {
        ++readCalls;
        if (x < 0 || y < 0 || y >= m_height || count < 0 || x + count > m_width)
            return false;
        std::memcpy(out, Pixel(x, y), static_cast<size_t>(count) * GetBytesPerPixel());
        return true;
    }

    bool WriteRow(int x, int y, int count, const void* data, const void*) override
    {
        ++writeCalls;
        if (failWrites || x < 0 || y < 0 || y >= m_height || count < 0 || x + count > m_width)
            return false;
        std::memcpy(Pixel(x, y), data, static_cast<size_t>(count) * GetBytesPerPixel());
        writtenRows.push_back(y);
        return true;
    }

    uint8_t* Pixel(int x, int y)
    {
        return m_pixels.data() + (static_cast<size_t>(y) * m_width + x) * GetBytesPerPixel();
    }
    // Fills every byte of the image from a function of (x, y, byte).
    template <class F>
    void Fill(F value)
    {
        const int b = GetBytesPerPixel();
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                for (int i = 0; i < b; ++i)
                    Pixel(x, y)[i] = static_cast<uint8_t>(value(x, y, i));
    }

    int readCalls = 0;
    int writeCalls = 0;
    bool failWrites = false;
    std::vector<int> writtenRows;

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
};
