// Windows and OS/2 bitmaps, read and written with our own code on QelFile.
//
// The reader takes the 12-byte OS/2 header, the 40-byte Windows header, the
// 56-byte header with its mask table, the 64-byte OS/2 2.x header (read as
// the 40-byte one) and the 108- and 124-byte V4/V5 headers; 1, 4, 8, 16, 24
// and 32 bits per pixel, uncompressed, RLE8 and bit fields; rows bottom-up
// or top-down. The writer produces uncompressed bottom-up files with a
// 40-byte header at 8 (with a gray palette), 24 or 32 bits.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "foundation/pixelformat.h"

class BmpCodec : public FormatCodec {
public:
    string GetDescription() const override { return "BMP - Windows Bitmap"; }
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    string GetExtensionList() const override { return "bmp;dib"; }
    uint32_t GetTypeCode() const override { return FourCharCode("BMP "); }
};

// The factory for RegisterCodec.
FormatCodec* CreateBmpCodec();

class BmpDecoder : public FormatDecoder {
public:
    BmpDecoder() = default;
    ~BmpDecoder() override;

    bool ReadHeader(ReadMode mode) override;
    bool Prepare() override { return true; }
    bool ReadLine(int row, ScanLine& line) override;
    bool GetAuxiliaryFlag() const override { return true; }
    // Frees the decoded RLE8 image and the file's palette.
    bool Release() override;

private:
    bool ReadInfoHeader();
    bool ChoosePixelFormat();
    bool ReadPalette();
    bool HasAlphaBytes();
    bool DecodeRle8();
    bool ReadFileRow(int row, uint8_t* destination);
    // Position past the end of the stream: "File truncated"; a failed seek:
    // "File seek failure".
    bool SeekTo(int64_t position);
    void FreeBuffers();

    // Where the file starts in the stream; offsets in the file count from it.
    int64_t m_base = 0;
    // The stream's size, -1 when it cannot tell.
    int64_t m_fileSize = -1;
    uint32_t m_headerSize = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint16_t m_planes = 0;
    uint16_t m_bits = 0;
    uint32_t m_compression = 0;
    uint32_t m_imageSize = 0;
    int32_t m_xPixelsPerMetre = 0;
    int32_t m_yPixelsPerMetre = 0;
    uint32_t m_colorsUsed = 0;
    uint32_t m_colorsImportant = 0;
    // Red, green, blue, alpha; meaningful only while m_bMasks is set.
    uint32_t m_masks[4] = {0, 0, 0, 0};
    bool m_bMasks = false;
    uint32_t m_pixelOffset = 0;
    bool m_bBottomUp = true;
    bool m_bGrayRamp = false;
    PixelFormat m_format;
    // Stored row size (a multiple of 4) and the bytes of one row's pixels.
    uint64_t m_stride = 0;
    uint64_t m_rowBytes = 0;
    // The palette as read, 4 bytes (blue, green, red, 0) per entry.
    std::vector<uint8_t> m_filePalette;
    // Compression 1: the whole image, top row first, width bytes per row.
    uint8_t* m_rleImage = nullptr;
};

class BmpEncoder : public FormatEncoder {
public:
    bool IsBottomUp() const override { return true; }
    // 8 bit grayscale, 24 bit RGB, 32 bit RGB, 32 bit ARGB.
    int GetFormatCount() const override;
    const PixelFormat* GetFormats() const override;
    bool SupportsLargeImages() const override { return true; }
    bool WriteHeader() override;
    bool WriteLineData(const ScanLine& line) override;
    bool Release() override;

private:
    // One stored row with its padding.
    std::vector<uint8_t> m_row;
};
