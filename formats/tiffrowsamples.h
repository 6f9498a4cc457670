// The per-row difference between our pixel formats and the TIFF layouts
// they are stored in: TIFF keeps RGB(A) samples red first where our 32 and
// 64 bit ARGB formats keep blue first, and TIFF's CIE L*a*b* has signed a
// and b where colour management uses the offset form. The same change
// turns a TIFF row into ours and ours into a TIFF row.
#pragma once

#include <cstdint>

#include "foundation/pixelformat.h"

// Changes `width` pixels of the row in place; rows of other formats are
// left as they are.
void SwapTiffRowSamples(uint8_t* row, int32_t width, const PixelFormat& format);
