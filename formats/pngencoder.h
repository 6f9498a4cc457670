// Writes PNG files through libpng, with a write function of our own that
// goes through WriteWithRetry.
//
// Pixel format -> file type (bit depth = bits per channel, no interlacing):
//   8, 16 bit grayscale             -> gray
//   8, 16 bit alpha-grayscale       -> gray and alpha
//   24 bit BGR (red first)          -> RGB as it lies in memory
//   24, 48 bit RGB (blue first)     -> RGB, libpng swapping the order back
//   32, 64 bit ARGB (blue first)    -> RGB and alpha, likewise
// 16-bit samples are little-endian in memory and swapped on the way out.
// The file carries the resolution (pHYs) and a fitting ICC profile (iCCP);
// the zlib level is the codec settings' PNG compression level.
//
// Every libpng error is reported with libpng's text and makes the operation
// answer false; the library state is then only freed. The last row also
// writes the end of the file, so a writer closed before it answers false.
#pragma once

#include <cstdint>

#include "formats/formatencoder.h"
#include "foundation/qelstring.h"

struct png_struct_def;
struct png_info_def;

class PngEncoder : public FormatEncoder {
public:
    PngEncoder() = default;
    // Frees the library state should Close never have run.
    ~PngEncoder() override;

    bool IsBottomUp() const override { return false; }
    int GetFormatCount() const override;
    const PixelFormat* GetFormats() const override;
    bool SupportsLargeImages() const override { return true; }
    bool WriteHeader() override;
    bool WriteLineData(const ScanLine& line) override;
    bool Release() override;

private:
    struct Header;

    // The libpng calls, each guarded so that an error in the library lands
    // here and answers false. They keep no objects with destructors alive
    // while libpng runs.
    bool WriteInfo(const Header& header);
    bool WriteRow(const uint8_t* row, bool last);

    void DestroyLibraryState();

    png_struct_def* m_png = nullptr;
    png_info_def* m_pngInfo = nullptr;
    // Kept here while libpng may unwind past the code that set it.
    string m_iccName;
    uint64_t m_rowBytes = 0;
    bool m_bHeaderWritten = false;
    bool m_bEndWritten = false;
    bool m_bLibraryFailed = false;
};
