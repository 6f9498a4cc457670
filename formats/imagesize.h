// Size arithmetic on values read from file headers. Widths, heights and
// bit depths come from the file, so row and image sizes are computed in 64
// bits and checked before anything is allocated.
#pragma once

#include <cstdint>

// (width x bits per pixel + 7) / 8, or 0 when the width or the depth is not
// positive or the row cannot be addressed with 32-bit counts.
uint64_t CheckedRowBytes(int64_t width, int bitsPerPixel);
// Row bytes x height into `bytes`, false (bytes 0) when either dimension is
// not positive, a row cannot be addressed, or the whole exceeds `limit`
// (and in any case what the platform's size type holds).
bool CheckedImageBytes(int64_t width, int64_t height, int bitsPerPixel, uint64_t limit, uint64_t& bytes);

// The largest width or height of an image the program reads: the largest
// output dimension it writes. A header that declares more is refused before
// anything is allocated for it.
constexpr int64_t kMaxImageDimension = 300000;

// Neither dimension above kMaxImageDimension.
bool IsWithinMaxImageDimension(int64_t width, int64_t height);
