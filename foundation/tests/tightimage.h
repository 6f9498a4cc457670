// Images over heap blocks of exactly their rows' bytes, without the padding
// of the row-size rule, so that the sanitizer tree reports a read or write
// one byte beyond the last pixel (or before the first).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/qelimage.h"

class TightImage {
public:
    TightImage(int width, int height, const PixelFormat& format, uint8_t fill = 0)
    {
        const int rowBytes = (width * format.GetBitsPerPixel() + 7) / 8;
        m_bytes.assign(static_cast<size_t>(rowBytes) * height, fill);
        // An empty block still needs an address the image can hold; a null
        // pointer makes the image empty, which is what a 0 size means.
        m_image = std::make_unique<QelImage>(m_bytes.empty() ? nullptr : m_bytes.data(), width, height, format,
                                             rowBytes);
    }

    QelImage& operator*() { return *m_image; }
    QelImage* operator->() { return m_image.get(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    std::unique_ptr<QelImage> m_image;
};

// A value that differs for every pixel (and for every channel) of small
// test images.
inline uint32_t PatternArgb(int x, int y)
{
    return 0xFF000000u | static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 16 |
           static_cast<uint32_t>((x * 5 + y * 71 + 3) & 0xFF) << 8 | static_cast<uint32_t>((x * 97 + y * 13 + 7) & 0xFF);
}

inline void FillPattern(QelImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.SetPixelValue(x, y, PatternArgb(x, y));
}
