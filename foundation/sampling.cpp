// Reading colours at fractional positions and averaged over areas.
#include <cstdlib>

#include "foundation/blend32.h"
#include "foundation/convertrow.h"
#include "foundation/qelimage.h"

int SampleKernelWeight(int distance, unsigned selector)
{
    if (selector < 32)
        return distance >= -0x7FFF && distance <= 0x8000 ? kSampleWeightOne : 0;
    const int64_t magnitude = std::llabs(static_cast<int64_t>(distance));
    if (selector < 64)
        return magnitude <= 0xFFFF ? static_cast<int>((65536 - magnitude) / 4) : 0;
    const double t = static_cast<double>(magnitude) / 65536.0;
    double w = 0.0;
    if (selector < 96) {
        // Cubic Lagrange through four neighbours.
        if (t < 1.0)
            w = 1.0 - t / 2.0 - t * t + t * t * t / 2.0;
        else if (t < 2.0)
            w = 1.0 - 11.0 * t / 6.0 + t * t - t * t * t / 6.0;
    } else {
        // Cubic B-spline: smooth, never negative, does not pass through the
        // samples.
        if (t < 1.0)
            w = t * t * t / 2.0 - t * t + 2.0 / 3.0;
        else if (t < 2.0)
            w = (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
    }
    return static_cast<int>(w * kSampleWeightOne);
}

uint32_t BlendArgb(uint32_t a, uint32_t b, unsigned weight)
{
    if (weight > 256)
        weight = 256;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        result |= ((ca * (256 - weight) + cb * weight) / 256) << shift;
    }
    return result;
}

namespace {

// The four kernel weights for the columns (or rows) -1..2 around a 16.16
// position, and the index of column 0.
struct Taps {
    int64_t first = 0;  // index of the tap at -1
    int weight[4] = {0, 0, 0, 0};
};

Taps TapsAt(int64_t position, unsigned selector)
{
    Taps taps;
    const int64_t whole = position >> 16;  // floor, also for negative positions
    const int fraction = static_cast<int>(position & 0xFFFF);
    taps.first = whole - 1;
    for (int j = -1; j <= 2; ++j)
        taps.weight[j + 1] = SampleKernelWeight(j * 65536 - fraction, selector);
    return taps;
}

// A tap index far outside the image still has to reach the edge rule as an
// int; clamping to +-2^30 keeps both wrapping and clamping meaningful for
// any image the library can hold.
int TapCoordinate(int64_t value)
{
    const int64_t limit = int64_t(1) << 30;
    return static_cast<int>(value < -limit ? -limit : (value > limit ? limit : value));
}

// Adds up the four channels of the pixels under the kernel's taps around
// the 16.16 position (x, y), each times the product of its two weights
// divided by weightDivisor. pixel(column, row) gives a pixel with its
// channels packed kChannelBits apart, the first in the lowest bits.
template <int kChannelBits, typename Pixel>
void SumTaps(int64_t x, int64_t y, unsigned flags, int64_t weightDivisor, int64_t sum[4], Pixel pixel)
{
    constexpr uint64_t kChannelMask = (uint64_t(1) << kChannelBits) - 1;
    const unsigned selector = KernelSelectorOf(flags);
    const Taps tx = TapsAt(x, selector);
    const Taps ty = TapsAt(y, selector);
    for (int i = 0; i < 4; ++i) {
        if (ty.weight[i] == 0)
            continue;
        const int row = TapCoordinate(ty.first + i);
        for (int j = 0; j < 4; ++j) {
            if (tx.weight[j] == 0)
                continue;
            const int64_t w = static_cast<int64_t>(ty.weight[i]) * tx.weight[j] / weightDivisor;
            const uint64_t value = pixel(TapCoordinate(tx.first + j), row);
            for (int c = 0; c < 4; ++c)
                sum[c] += w * static_cast<int64_t>((value >> (kChannelBits * c)) & kChannelMask);
        }
    }
}

}  // namespace

uint32_t QelImage::InterpolateArgb(int64_t x, int64_t y, unsigned flags) const
{
    if (IsEmpty())
        return 0;
    int64_t sum[4] = {0, 0, 0, 0};
    SumTaps<8>(x, y, flags, 1024, sum,
               [&](int column, int row) -> uint64_t { return GetPixelArgb(column, row, flags); });
    uint32_t result = 0;
    for (int c = 0; c < 4; ++c) {
        int64_t v = sum[c] / (int64_t(1) << 18);
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        result |= static_cast<uint32_t>(v) << (8 * c);
    }
    return result;
}

uint32_t QelImage::InterpolatePixel8(int64_t x, int64_t y, unsigned flags) const
{
    return ArgbToPixel(InterpolateArgb(x, y, flags), m_format);
}

uint64_t QelImage::InterpolatePixel(int64_t x, int64_t y, unsigned flags) const
{
    const int bitsPerChannel = m_format.GetBitsPerChannel();
    if (bitsPerChannel < 16)
        return InterpolatePixel8(x, y, flags);
    if (IsEmpty())
        return 0;
    int64_t sum[4] = {0, 0, 0, 0};
    SumTaps<16>(x, y, flags, 1, sum, [&](int column, int row) { return GetPixelValue64(column, row, flags); });
    // The fields are 16 bits wide whatever the channel depth: a larger
    // maximum would spill into the neighbouring field.
    const int64_t maximum = bitsPerChannel >= 16 ? 0xFFFF : (int64_t(1) << bitsPerChannel) - 1;
    uint64_t result = 0;
    for (int c = 0; c < 4; ++c) {
        int64_t v = sum[c] / (int64_t(1) << 28);
        v = v < 0 ? 0 : (v > maximum ? maximum : v);
        result |= static_cast<uint64_t>(v) << (16 * c);
    }
    return result;
}

namespace {

// One span of an area split into pixels: the first pixel, the weight (in
// 1/1024) of the first pixel, of the whole pixels and of the last one.
// Calls visit(pixel, weight) for each pixel in order.
template <typename Visit>
void ForEachCover(int start, int length, Visit visit)
{
    int pixel = start >> 10;  // floor, also for negative starts
    int fraction = start & 1023;
    int remaining = length;
    if (fraction != 0) {
        int first = 1024 - fraction < remaining ? 1024 - fraction : remaining;
        visit(pixel, first);
        remaining -= first;
        ++pixel;
    }
    while (remaining >= 1024) {
        visit(pixel, 1024);
        remaining -= 1024;
        ++pixel;
    }
    if (remaining > 0)
        visit(pixel, remaining);
}

int ClampIndex(int value, int size)
{
    return value < 0 ? 0 : (value >= size ? size - 1 : value);
}

// Sums of weight x channel over an area, channels in the order of the
// colour's bit fields (lowest first), with the row covers applied as the
// rows come: partial rows scale their sums by cover / 1024. Reads are
// clamped to the image: enterRow(y) is called with a row inside it before
// read(x) is asked for the colours of that row.
template <int Shift, typename EnterRow, typename Read>
uint64_t Average(const QelImage& image, int x, int y, int width, int height, uint64_t maximum, EnterRow enterRow,
                 Read read)
{
    if (image.IsEmpty() || width <= 0 || height <= 0)
        return 0;
    const int imageWidth = image.GetWidth(), imageHeight = image.GetHeight();
    uint64_t sum[4] = {0, 0, 0, 0};
    uint64_t total = 0;
    ForEachCover(y, height, [&](int row, int rowCover) {
        enterRow(ClampIndex(row, imageHeight));
        uint64_t rowSum[4] = {0, 0, 0, 0};
        uint64_t rowWeight = 0;
        ForEachCover(x, width, [&](int column, int weight) {
            const uint64_t colour = read(ClampIndex(column, imageWidth));
            for (int c = 0; c < 4; ++c)
                rowSum[c] += static_cast<uint64_t>(weight) * ((colour >> (Shift * c)) & maximum);
            rowWeight += static_cast<uint64_t>(weight);
        });
        if (rowCover != 1024) {
            for (uint64_t& s : rowSum)
                s = s * static_cast<uint64_t>(rowCover) / 1024;
            rowWeight = rowWeight * static_cast<uint64_t>(rowCover) / 1024;
        }
        for (int c = 0; c < 4; ++c)
            sum[c] += rowSum[c];
        total += rowWeight;
    });
    if (total == 0)
        total = 1;
    uint64_t result = 0;
    for (int c = 0; c < 4; ++c) {
        uint64_t v = sum[c] / total;
        result |= (v > maximum ? maximum : v) << (Shift * c);
    }
    return result;
}

}  // namespace

uint32_t QelImage::AverageArea(int x, int y, int width, int height) const
{
    const int bits = m_format.GetBitsPerPixel();
    if (bits > 32) {
        int row = 0;
        return static_cast<uint32_t>(Average<8>(
            *this, x, y, width, height, 0xFF, [&row](int r) { row = r; },
            [this, &row](int column) { return GetPixelArgb(column, row, 0); }));
    }
    // The common 24- and 32-bit layouts in place; everything else through
    // the per-pixel colour rule.
    const uint8_t* row = nullptr;
    auto enterRow = [this, &row](int r) { row = PixelAddress(0, r); };
    if (m_format.IsIndex(kPixelFormatRgb32) || m_format.IsIndex(kPixelFormatArgb32)) {
        const uint32_t opaque = m_format.IsIndex(kPixelFormatArgb32) ? 0 : 0xFF000000u;
        return static_cast<uint32_t>(Average<8>(*this, x, y, width, height, 0xFF, enterRow, [&row, opaque](int column) {
            return static_cast<uint64_t>(blend32::Load32(row + 4 * static_cast<ptrdiff_t>(column)) | opaque);
        }));
    }
    if (m_format.IsIndex(kPixelFormatRgb24)) {
        return static_cast<uint32_t>(Average<8>(*this, x, y, width, height, 0xFF, enterRow, [&row](int column) {
            const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(column);
            return static_cast<uint64_t>(0xFF000000u | p[0] | p[1] << 8 | p[2] << 16);
        }));
    }
    return static_cast<uint32_t>(Average<8>(*this, x, y, width, height, 0xFF, enterRow, [this, &row, bits](int column) {
        return static_cast<uint64_t>(PixelToArgb(blend32::LoadRowValue(row, column, bits), m_format));
    }));
}

uint64_t QelImage::AverageArea64(int x, int y, int width, int height) const
{
    const int bits = m_format.GetBitsPerPixel();
    const PixelFormat argb64(kPixelFormatArgb64);
    const bool same = m_format == argb64;
    const uint8_t* row = nullptr;
    return Average<16>(
        *this, x, y, width, height, 0xFFFF, [this, &row](int r) { row = PixelAddress(0, r); },
        [&](int column) {
            const uint64_t value = blend32::LoadRowValue64(row, column, bits);
            return same ? value : ConvertPixelValue(value, m_format, argb64);
        });
}
