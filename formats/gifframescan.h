// A look at the first frame of a GIF file before the toolkit's GIF decoder
// reads it. The scan follows the blocks the way that decoder does (it reads
// a graphic control extension as six bytes whatever its size byte says, and
// ignores bytes it does not know between blocks), so it finds the same
// first frame, and it walks the frame's code stream the way the decoder
// does without storing any pixel.
//
// It refuses what the decoder would handle unsafely: frames of zero width
// or height, initial code sizes above 11 (the decoder's tables hold codes
// of 12 bits) and codes beyond the decoder's table (the decoder would
// follow entries it never filled). It also tells how many pixels the code
// stream fills: the decoder leaves the rest of the frame's buffer as it
// was allocated, which is not to be shown.
#pragma once

#include <cstdint>

class QelFile;

struct GifFirstFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    bool interlaced = false;
    // The colour index of the last graphic control extension before the
    // frame that marks one; -1 for none.
    int transparentIndex = -1;
    // Pixels the code stream fills, counted in decoding order (row by row,
    // interlaced rows in the order of their passes); at most width x height.
    uint64_t decodedPixels = 0;
};

// Scans from the stream's position and seeks back to it. False when the
// decoder would find no frame or must not read the file.
bool ScanGifFirstFrame(QelFile* file, GifFirstFrame& frame);

// The index of an image row in decoding order.
uint32_t GifDecodingRow(uint32_t row, uint32_t height, bool interlaced);

// How many pixels of the image row, from the left, the code stream filled.
uint32_t GifDecodedPixelsInRow(const GifFirstFrame& frame, uint32_t row);
