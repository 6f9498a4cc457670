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
//
// And it tells where the decoder's reading of the frame ends: the decoder
// must never read past the data the scan found (at the end of a cut file it
// would take the end of the file for a block length), so it is given the
// file up to that point followed by an ending of its own (GifDecoderFeed).
#pragma once

#include <cstdint>
#include <vector>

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

    // The initial code size of the frame's codes.
    int initialBits = 0;
    // Offsets from the scan's start: the first data sub-block of the frame
    // (right after its initial code size), and the end of the last data
    // sub-block the decoder reads (it stops after the code that fills the
    // frame, at the end code, at an empty sub-block or where the data is
    // cut).
    uint64_t dataStart = 0;
    uint64_t readEnd = 0;
    // Bytes of code data in the frame's whole sub-blocks, to its end.
    uint64_t codeBytes = 0;
    // The code stream goes on after the decoder's table is full without
    // clearing it: valid, but the toolkit's decoder refuses it.
    bool fullTableContinues = false;
    // The file ends before its trailer (inside the first frame or later).
    bool truncated = false;
    // The file ends inside the first frame's data.
    bool frameCut = false;
};

// Scans from the stream's position and seeks back to it. False when the
// decoder would find no frame or must not read the file.
bool ScanGifFirstFrame(QelFile* file, GifFirstFrame& frame);

// Whether the frame's code data can fill the frame at all: one code stands
// for at most 4096 pixels, and every code takes at least initial code size
// + 1 bits.
bool GifDataCanFillFrame(const GifFirstFrame& frame);

// The palette indices of the first frame in decoding order, as the
// decoder's table gives them (also after the table is full), from the
// scan's start `start`; decodedPixels of them. False when the stream cannot
// be read again as scanned; throws std::bad_alloc when memory runs short.
bool DecodeGifFrameIndices(QelFile* file, int64_t start, const GifFirstFrame& frame, std::vector<uint8_t>& indices);

// A code stream of initialBits that gives the indices one code each, with
// clear codes often enough that the decoder's table never fills, ending in
// the end code (when fewer than `pixels` indices are given) and an empty
// sub-block; packed into data sub-blocks.
std::vector<uint8_t> EncodeGifLiterals(const std::vector<uint8_t>& indices, int initialBits, uint64_t pixels);

// The index of an image row in decoding order.
uint32_t GifDecodingRow(uint32_t row, uint32_t height, bool interlaced);

// How many pixels of the image row, from the left, the code stream filled.
uint32_t GifDecodedPixelsInRow(const GifFirstFrame& frame, uint32_t row);
