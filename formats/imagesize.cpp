#include "formats/imagesize.h"

#include <cstddef>
#include <limits>

namespace {

// The codecs address rows with 32-bit counts.
constexpr uint64_t kLargestRow = 0x7FFFFFFF;

} // namespace

uint64_t CheckedRowBytes(int64_t width, int bitsPerPixel)
{
    if (width <= 0 || bitsPerPixel <= 0)
        return 0;
    // A width this large cannot make an addressable row at any depth; the
    // test also keeps the product below from overflowing.
    if (static_cast<uint64_t>(width) > kLargestRow * 8)
        return 0;
    uint64_t bytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bitsPerPixel) + 7) / 8;
    return bytes <= kLargestRow ? bytes : 0;
}

bool CheckedImageBytes(int64_t width, int64_t height, int bitsPerPixel, uint64_t limit, uint64_t& bytes)
{
    bytes = 0;
    const uint64_t row = CheckedRowBytes(width, bitsPerPixel);
    if (row == 0 || height <= 0)
        return false;
    const uint64_t rows = static_cast<uint64_t>(height);
    const uint64_t largest = std::numeric_limits<size_t>::max();
    const uint64_t cap = limit < largest ? limit : largest;
    if (rows > cap / row)
        return false;
    bytes = row * rows;
    return true;
}

bool IsWithinMaxImageDimension(int64_t width, int64_t height)
{
    return width <= kMaxImageDimension && height <= kMaxImageDimension;
}
