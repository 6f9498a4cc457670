// One row of pixels: width, pixel format, the row bytes (owned or a
// caller's buffer) and, for paletted formats, a copy of the palette.
#pragma once

#include <cstdint>

#include "foundation/pixelformat.h"

class Palette;
class ImageInfo;

class ScanLine {
public:
    ScanLine() = default;
    ScanLine(int32_t width, const PixelFormat& format, void* buffer, const Palette* palette);
    explicit ScanLine(const ImageInfo& info);
    // A copy of the other line, converted to `format` unless that is the
    // predefined index 0 or the other's own format.
    ScanLine(const ScanLine& other, const PixelFormat& format);
    ScanLine(const ScanLine&) = delete;
    ScanLine& operator=(const ScanLine&) = delete;
    ~ScanLine();

    // With a buffer the line uses it without owning it; without one it
    // allocates the row. False when the row cannot be allocated.
    bool Create(int32_t width, const PixelFormat& format, void* buffer, const Palette* palette);
    bool CreateFor(const ImageInfo& info);
    // Frees owned data, then uses the caller's buffer (not owned).
    void SetData(void* buffer);
    void Clear();

    int32_t GetWidth() const { return m_width; }
    const PixelFormat& GetPixelFormat() const { return m_pixelFormat; }
    uint8_t* GetData() { return m_data; }
    const uint8_t* GetDataConst() const { return m_data; }
    const Palette* GetPalette() const { return m_palette; }
    // (width x bits per pixel + 7) / 8.
    uint64_t GetByteSize() const;

    // Converts the row in place; the line then owns a new row. False (the
    // line unchanged) when the conversion is impossible or memory is short.
    bool ConvertTo(const PixelFormat& format);
    bool Assign(const ScanLine& other, const PixelFormat& format);

private:
    void FreeData();

    int32_t m_width = 0;
    PixelFormat m_pixelFormat;
    uint8_t* m_data = nullptr;
    bool m_ownsData = false;
    Palette* m_palette = nullptr;
};

// For 1-, 2- and 4-bit rows: reverses the order of the pixel fields in every
// byte (files keep the leftmost pixel in the high bits, the packed formats
// in the low bits), complementing the result with `invert`.
void ReversePackedPixels(uint8_t* row, uint64_t byteCount, int bitsPerPixel, bool invert);
