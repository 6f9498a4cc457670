// Reads PNG files through libpng, with read functions of our own over the
// QelFile. libpng is asked to deliver the rows in the system's pixel
// formats: blue-first channel order, little-endian 16-bit samples and the
// leftmost pixel in the low bits of packed gray rows.
//
// File type -> pixel format:
//   gray 1, 2, 4, 8, 16 bits     -> 1, 2, 4 bit grayscale, 8, 16 bit grayscale
//   RGB 8, 16                    -> 24 bit RGB, 48 bit RGB
//   palette (any depth)          -> 32 bit ARGB with a tRNS chunk, else 24 bit RGB
//   gray and alpha 8, 16         -> 8, 16 bit alpha-grayscale
//   RGB and alpha 8, 16          -> 32 bit ARGB, 64 bit ARGB
// A gray or RGB file with a tRNS chunk (one transparent colour) reads with
// an alpha channel, that colour transparent: 8-bit (lower depths widened)
// or 16-bit alpha-grayscale, 32 or 64 bit ARGB. An interlaced file is
// decoded completely when the reader opens; its rows are then copies.
// libpng's warnings become codec warnings of the reader while it decodes.
//
// Errors inside libpng unwind (longjmp) to the operation that called it,
// which answers false; after such an error the library state is not used
// again. A file that ends early reports "File truncated".
#pragma once

#include <cstdint>

#include "formats/formatdecoder.h"
#include "foundation/pixelformat.h"

struct png_struct_def;
struct png_info_def;

class PngDecoder : public FormatDecoder {
public:
    PngDecoder() = default;
    // Frees the library state should Close never have run.
    ~PngDecoder() override;

    bool ReadHeader(ReadMode mode) override;
    bool Prepare() override { return true; }
    // Rows of a file that is not interlaced come from libpng in order:
    // a row other than the next one answers false.
    bool ReadLine(int row, ScanLine& line) override;
    bool Release() override;

    // The header is read for decoding (not for the description alone).
    bool IsDecoding() const { return m_bDecoding; }

private:
    struct Facts;

    // The libpng calls, each guarded so that an error in the library lands
    // here and answers false. They keep no objects with destructors alive
    // while libpng runs.
    bool ReadInfo(Facts& facts);
    bool StartRows(unsigned transforms, bool interlaced);
    bool ReadWholeImage();
    bool ReadRow(uint8_t* row);

    bool Describe(const Facts& facts, PixelFormatIndex& format, unsigned& transforms);
    bool PrepareDecoding(const Facts& facts, unsigned transforms);
    // The most image bytes the rest of the stream can inflate to.
    uint64_t PlausibleImageBytes(uint32_t height);
    void DestroyLibraryState();

    png_struct_def* m_png = nullptr;
    png_info_def* m_pngInfo = nullptr;
    // Interlaced files only: the whole image and the row pointers into it.
    uint8_t* m_image = nullptr;
    uint8_t** m_rows = nullptr;
    uint64_t m_rowBytes = 0;
    int32_t m_nextRow = 0;
    bool m_bLibraryFailed = false;
    bool m_bDecoding = false;
};
