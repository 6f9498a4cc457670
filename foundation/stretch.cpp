// Scaling a rectangle of one image into another: nearest or interpolated
// sampling in 16.16 steps, box sums for exact power-of-two reductions, and
// area averages for every other reduction.
#include <algorithm>
#include <cmath>

#include "foundation/blend32.h"
#include "foundation/convertrow.h"
#include "foundation/memory.h"
#include "foundation/qelimage.h"

using namespace blend32;

namespace {

// Rectangles further out than this are not drawn: their positions in
// 1/1024 pixel units, plus a width, must stay within an int.
constexpr double kMaxCoordinate = 1 << 19;

bool UsableRect(const DoubleRect& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && r.width > 0 && r.height > 0 &&
           std::fabs(r.x) < kMaxCoordinate && std::fabs(r.y) < kMaxCoordinate && r.width < kMaxCoordinate &&
           r.height < kMaxCoordinate;
}

int WrapIndex(int64_t value, int size)
{
    int64_t r = value % size;
    return static_cast<int>(r < 0 ? r + size : r);
}

// A run of int entries from the library's allocator; empty when that fails.
class IntTable {
public:
    explicit IntTable(int count) : m_data(static_cast<int*>(QelAlloc(sizeof(int) * (count > 0 ? count : 1)))) {}
    ~IntTable() { QelFree(m_data); }
    IntTable(const IntTable&) = delete;
    IntTable& operator=(const IntTable&) = delete;
    bool IsValid() const { return m_data != nullptr; }
    int& operator[](int i) { return m_data[i]; }
    int operator[](int i) const { return m_data[i]; }

private:
    int* m_data;
};

// One direction of a nearest stretch after clipping: the destination start
// and count, the 16.16 position of the first drawn pixel and the step, and
// for each drawn pixel the source index it samples.
struct Axis {
    int start = 0;
    int count = 0;
    int64_t position = 0;
    int64_t step = 0;
};

// Clips one direction to the destination. Samples that fall outside the
// source are not dropped: reads never fail, so their indices wrap with
// wrapping edges and clamp to the nearest edge pixel otherwise, and every
// destination pixel of the rectangle is drawn. False when nothing is left.
bool ClipAxis(Axis& axis, int destination, int destinationSize, int length, int64_t origin, int64_t step)
{
    int64_t start = destination, count = length, position = origin;
    if (start < 0) {
        position += step * -start;
        count += start;
        start = 0;
    }
    if (start + count > destinationSize)
        count = destinationSize - start;
    if (count <= 0)
        return false;
    axis.start = static_cast<int>(start);
    axis.count = static_cast<int>(count);
    axis.position = position;
    axis.step = step;
    return true;
}

bool FillIndices(IntTable& table, const Axis& axis, int sourceSize, bool wrap)
{
    if (!table.IsValid())
        return false;
    for (int i = 0; i < axis.count; ++i) {
        const int64_t index = (axis.position + axis.step * i) >> 16;
        if (wrap)
            table[i] = WrapIndex(index, sourceSize);
        else
            table[i] = static_cast<int>(index < 0 ? 0 : index >= sourceSize ? sourceSize - 1 : index);
    }
    return true;
}

}  // namespace

void QelImage::StretchRectNearest(const DoubleRect& source, QelImage& destination, int x, int y, int width,
                                  int height, unsigned flags) const
{
    if (IsEmpty() || destination.IsEmpty() || width <= 0 || height <= 0 || !UsableRect(source))
        return;
    const uint32_t transparency = TransparencyOf(flags);
    if (transparency >= 256)
        return;
    const bool wrap = (flags & kQelImageWrapEdges) != 0;
    const int64_t originX = static_cast<int64_t>(source.x * 65536 + 0.5);
    const int64_t originY = static_cast<int64_t>(source.y * 65536 + 0.5);
    const int64_t stepX = static_cast<int64_t>(source.width * 65536 + 0.5) / width;
    const int64_t stepY = static_cast<int64_t>(source.height * 65536 + 0.5) / height;
    Axis ax, ay;
    if (!ClipAxis(ax, x, destination.m_width, width, originX, stepX) ||
        !ClipAxis(ay, y, destination.m_height, height, originY, stepY))
        return;
    IntTable columns(ax.count), rows(ay.count);
    if (!FillIndices(columns, ax, m_width, wrap) || !FillIndices(rows, ay, m_height, wrap))
        return;

    const PixelFormat& in = m_format;
    const PixelFormat& out = destination.m_format;
    const unsigned mode = BlendModeOf(flags);
    const bool alpha = (flags & kBlendAlpha) && in.HasAlpha();
    if (!alpha)
        flags &= ~kBlendAlpha;
    const bool interpolate = (flags & kSampleInterpolate) != 0;
    const bool plain = mode == BlendCopy && transparency == 0 && !alpha && !interpolate;
    const int bits = in.GetBitsPerPixel();
    const int bytes = bits / 8;

    if (plain && in.EqualsIgnoringAlpha(out) &&
        (bits < 8 || bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 48 || bits == 64)) {
        for (int j = 0; j < ay.count; ++j) {
            const int row = rows[j];
            if (bits < 8) {
                for (int i = 0; i < ax.count; ++i)
                    destination.StoreValue(ax.start + i, ay.start + j, GetPixelValue(columns[i], row));
                continue;
            }
            const uint8_t* s = PixelAddress(0, row);
            uint8_t* d = destination.PixelAddress(ax.start, ay.start + j);
            switch (bytes) {
            case 1:
                for (int i = 0; i < ax.count; ++i)
                    d[i] = s[columns[i]];
                break;
            case 4:
                for (int i = 0; i < ax.count; ++i)
                    QelMemCopy(d + 4 * i, s + 4 * static_cast<ptrdiff_t>(columns[i]), 4);
                break;
            default:
                for (int i = 0; i < ax.count; ++i)
                    QelMemCopy(d + static_cast<ptrdiff_t>(bytes) * i, s + static_cast<ptrdiff_t>(bytes) * columns[i],
                               static_cast<size_t>(bytes));
                break;
            }
        }
        return;
    }

    if (!interpolate && in.EqualsIgnoringAlpha(out) && IsFourBytes(in) && (mode == BlendCopy || mode == BlendAdd) &&
        (!alpha || IsArgb32(in))) {
        for (int j = 0; j < ay.count; ++j) {
            const uint8_t* s = PixelAddress(0, rows[j]);
            uint8_t* d = destination.PixelAddress(ax.start, ay.start + j);
            for (int i = 0; i < ax.count; ++i, d += 4) {
                uint32_t value = Load32(d);
                if (Apply(mode, alpha, transparency, Load32(s + 4 * static_cast<ptrdiff_t>(columns[i])), value))
                    Store32(d, value);
            }
        }
        return;
    }

    if (plain && IsRgb32(in) && IsBgr24(out)) {
        for (int j = 0; j < ay.count; ++j) {
            const uint8_t* s = PixelAddress(0, rows[j]);
            uint8_t* d = destination.PixelAddress(ax.start, ay.start + j);
            for (int i = 0; i < ax.count; ++i, d += 3) {
                const uint8_t* p = s + 4 * static_cast<ptrdiff_t>(columns[i]);
                d[0] = p[2];
                d[1] = p[1];
                d[2] = p[0];
            }
        }
        return;
    }

    const bool wide = bits > 32;
    const int outBits = out.GetBitsPerPixel();
    if (!interpolate && (flags & (kBlendModeMask | kBlendAlpha)) == 0 && transparency == 0 && !wide &&
        outBits <= 32) {
        // Nearest pixels through 32-bit ARGB, rows looked up once.
        for (int j = 0; j < ay.count; ++j) {
            const uint8_t* s = PixelAddress(0, rows[j]);
            uint8_t* d = destination.PixelAddress(0, ay.start + j);
            for (int i = 0; i < ax.count; ++i)
                StoreRowValue(d, ax.start + i, outBits,
                              ArgbToPixel(PixelToArgb(LoadRowValue(s, columns[i], bits), in), out));
        }
        return;
    }
    for (int j = 0; j < ay.count; ++j) {
        const int64_t py = ay.position + ay.step * j;
        for (int i = 0; i < ax.count; ++i) {
            const int dx = ax.start + i, dy = ay.start + j;
            if (interpolate) {
                const int64_t px = ax.position + ax.step * i;
                if (wide)
                    destination.BlendPixelArgb64(dx, dy, ConvertPixelValue(InterpolatePixel(px, py, flags), in,
                                                                          PixelFormat(kPixelFormatArgb64)), flags);
                else
                    destination.BlendPixelArgb(dx, dy, InterpolateArgb(px, py, flags), flags);
            } else if (wide) {
                destination.BlendPixelArgb64(dx, dy, GetPixelArgb64(columns[i], rows[j]), flags);
            } else {
                destination.BlendPixelArgb(dx, dy, GetPixelArgb(columns[i], rows[j]), flags);
            }
        }
    }
}

namespace {

// The exponent n of an exact reduction by 2^n (n = 0..3) from source to
// destination pixels, or -1.
int ReductionShift(double sourceLength, int destinationLength)
{
    for (int shift = 0; shift <= 3; ++shift)
        if (std::fabs(destinationLength - sourceLength / (1 << shift)) < 1e-7)
            return shift;
    return -1;
}

}  // namespace

void QelImage::StretchRect(const DoubleRect& source, QelImage& destination, int x, int y, int width, int height,
                           unsigned flags) const
{
    if (IsEmpty() || destination.IsEmpty() || width <= 0 || height <= 0 || !UsableRect(source))
        return;
    const uint32_t transparency = TransparencyOf(flags);
    if (transparency >= 256)
        return;
    const double wholeX = std::floor(source.x + 0.5), wholeY = std::floor(source.y + 0.5);
    const bool whole = std::fabs(source.x - wholeX) < 1e-5 && std::fabs(source.y - wholeY) < 1e-5;
    if (whole && std::fabs(source.width - width) < 1e-5 && std::fabs(source.height - height) < 1e-5) {
        BlitRect(IntRect(static_cast<int>(wholeX), static_cast<int>(wholeY), width, height), destination, x, y, flags);
        return;
    }
    if (width > source.width && height > source.height) {
        StretchRectNearest(source, destination, x, y, width, height, flags);
        return;
    }

    const PixelFormat& in = m_format;
    const PixelFormat& out = destination.m_format;
    const bool alpha = (flags & kBlendAlpha) && in.HasAlpha();
    if (!alpha)
        flags &= ~kBlendAlpha;

    // Destination pixels inside the destination image.
    const int64_t firstX = x < 0 ? -static_cast<int64_t>(x) : 0;
    const int64_t firstY = y < 0 ? -static_cast<int64_t>(y) : 0;
    const int64_t endX = std::min<int64_t>(width, static_cast<int64_t>(destination.m_width) - x);
    const int64_t endY = std::min<int64_t>(height, static_cast<int64_t>(destination.m_height) - y);
    if (firstX >= endX || firstY >= endY)
        return;

    if (whole && in == out && IsFourBytes(in) && BlendModeOf(flags) == BlendCopy && (!alpha || IsArgb32(in))) {
        const int shiftX = ReductionShift(source.width, width);
        const int shiftY = ReductionShift(source.height, height);
        const int64_t sx = static_cast<int64_t>(wholeX), sy = static_cast<int64_t>(wholeY);
        // Only blocks that lie wholly inside the source; anything else is
        // averaged with the edge rule below.
        if (shiftX >= 0 && shiftY >= 0 && sx >= 0 && sy >= 0 &&
            sx + (static_cast<int64_t>(width) << shiftX) <= m_width &&
            sy + (static_cast<int64_t>(height) << shiftY) <= m_height) {
            const int blockW = 1 << shiftX, blockH = 1 << shiftY, shift = shiftX + shiftY;
            for (int64_t j = firstY; j < endY; ++j) {
                const uint8_t* top = PixelAddress(static_cast<int>(sx + (firstX << shiftX)),
                                                  static_cast<int>(sy + (j << shiftY)));
                uint8_t* d = destination.PixelAddress(static_cast<int>(x + firstX), static_cast<int>(y + j));
                for (int64_t i = firstX; i < endX; ++i, top += 4 * blockW, d += 4) {
                    // Up to 64 channel values of 255 per 16-bit lane: no carry.
                    uint32_t low = 0, high = 0;
                    const uint8_t* r = top;
                    for (int b = 0; b < blockH; ++b, r += m_bytesPerRow)
                        for (int a = 0; a < blockW; ++a) {
                            const uint32_t v = Load32(r + 4 * a);
                            low += v & kLanes;
                            high += (v >> 8) & kLanes;
                        }
                    const uint32_t mean = ((low >> shift) & kLanes) | ((high >> shift) & kLanes) << 8;
                    uint32_t value = Load32(d);
                    if (Apply(BlendCopy, alpha, transparency, mean, value))
                        Store32(d, value);
                }
            }
            return;
        }
    }

    // Area averages: each destination pixel covers sx x sy source pixels, in
    // whole 1/1024 units.
    const int64_t unitsX = std::max<int64_t>(1, static_cast<int64_t>(1024.0 * source.width / width));
    const int64_t unitsY = std::max<int64_t>(1, static_cast<int64_t>(1024.0 * source.height / height));
    const int64_t startX = static_cast<int64_t>(std::floor(source.x * 1024 + 0.5));
    const int64_t startY = static_cast<int64_t>(std::floor(source.y * 1024 + 0.5));
    const bool narrow = in.GetBitsPerChannel() <= 8 && out.GetBitsPerChannel() <= 8;
    const int areaW = static_cast<int>(unitsX), areaH = static_cast<int>(unitsY);
    for (int64_t j = firstY; j < endY; ++j) {
        const int ay = static_cast<int>(startY + j * unitsY);
        for (int64_t i = firstX; i < endX; ++i) {
            const int ax = static_cast<int>(startX + i * unitsX);
            const int dx = static_cast<int>(x + i), dy = static_cast<int>(y + j);
            if (narrow)
                destination.BlendPixelArgb(dx, dy, AverageArea(ax, ay, areaW, areaH), flags);
            else
                destination.BlendPixelArgb64(dx, dy, AverageArea64(ax, ay, areaW, areaH), flags);
        }
    }
}

void QelImage::StretchTo(QelImage& destination, int x, int y, int width, int height, unsigned flags) const
{
    StretchRect(DoubleRect(0, 0, m_width, m_height), destination, x, y, width, height, flags);
}
