// Filled and outlined rectangles, and horizontal and vertical lines.
#include <algorithm>

#include "foundation/convertrow.h"
#include "foundation/memory.h"
#include "foundation/qelimage.h"

namespace {

// Blended fills go through a temporary ARGB image of at most this many
// pixels at a time.
constexpr int64_t kBlendChunkPixels = 65536;

}  // namespace

void QelImage::DrawRect(int x, int y, int width, int height, uint32_t argb, unsigned flags)
{
    if (IsEmpty() || width <= 0 || height <= 0 || TransparencyOf(flags) >= 256)
        return;

    if (!(flags & kDrawFilled)) {
        // Four lines that share no pixel, so that XOR and the other modes
        // that are not idempotent touch every pixel once. A rectangle one
        // pixel high has no bottom row apart from its top row, one pixel
        // wide no right column apart from its left one.
        const unsigned line = flags | kDrawFilled;
        const int64_t right = static_cast<int64_t>(x) + width - 1;
        const int64_t bottom = static_cast<int64_t>(y) + height - 1;
        if (right > INT32_MAX || bottom > INT32_MAX)
            return;
        DrawRect(x, y, width, 1, argb, line);
        if (height >= 2)
            DrawRect(x, y + 1, 1, height - 1, argb, line);
        if (width >= 2 && height >= 2)
            DrawRect(x + 1, static_cast<int>(bottom), width - 1, 1, argb, line);
        if (width >= 2 && height > 2)
            DrawRect(static_cast<int>(right), y + 1, 1, height - 2, argb, line);
        return;
    }

    // Clip to the image.
    int64_t left = x, top = y;
    int64_t right = left + width, bottom = top + height;
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, m_width);
    bottom = std::min<int64_t>(bottom, m_height);
    if (left >= right || top >= bottom)
        return;
    const int cx = static_cast<int>(left), cy = static_cast<int>(top);
    const int cw = static_cast<int>(right - left), ch = static_cast<int>(bottom - top);

    if ((flags & (kBlendModeMask | kBlendAlpha)) != 0 || TransparencyOf(flags) != 0) {
        const int rows = static_cast<int64_t>(cw) * ch <= kBlendChunkPixels ? ch : 1;
        QelImage colour(cw, rows, PixelFormat(kPixelFormatArgb32));
        if (colour.IsEmpty())
            return;
        for (int j = 0; j < rows; ++j)
            FillValues32(colour.PixelAddress(0, j), argb, static_cast<size_t>(cw));
        const unsigned blend = flags & (kBlendModeMask | kBlendAlpha | kTransparencyMask);
        for (int j = 0; j < ch; j += rows)
            colour.BlitRect(IntRect(0, 0, cw, std::min(rows, ch - j)), *this, cx, cy + j, blend);
        return;
    }

    const int bits = m_format.GetBitsPerPixel();
    if (bits < 8) {
        const uint32_t value = ArgbToPixel(argb, m_format);
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i)
                StoreValue(cx + i, cy + j, value);
        return;
    }
    const uint64_t value =
        bits > 32 ? ConvertPixelValue(argb, kPixelFormatArgb32, m_format) : ArgbToPixel(argb, m_format);
    const size_t count = static_cast<size_t>(cw);
    for (int j = 0; j < ch; ++j) {
        uint8_t* row = PixelAddress(cx, cy + j);
        switch (bits) {
        case 8: QelMemSet(row, static_cast<int>(value & 0xFF), count); break;
        case 16: FillValues16(row, static_cast<uint16_t>(value), count); break;
        case 24: FillValues24(row, static_cast<uint32_t>(value), count); break;
        case 32: FillValues32(row, static_cast<uint32_t>(value), count); break;
        case 48: FillValues48(row, value, count); break;
        case 64: FillValues64(row, value, count); break;
        default: return;
        }
    }
}

void QelImage::DrawHLine(int x1, int x2, int y, uint32_t argb, unsigned flags)
{
    // Pulled in to one pixel past the image: the same pixels, and a length
    // that fits.
    const int from = std::max(std::min(x1, x2), -1), to = std::min(std::max(x1, x2), m_width);
    if (from <= to)
        DrawRect(from, y, to - from + 1, 1, argb, flags | kDrawFilled);
}

void QelImage::DrawVLine(int x, int y1, int y2, uint32_t argb, unsigned flags)
{
    const int from = std::max(std::min(y1, y2), -1), to = std::min(std::max(y1, y2), m_height);
    if (from <= to)
        DrawRect(x, from, 1, to - from + 1, argb, flags | kDrawFilled);
}
