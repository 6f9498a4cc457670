// Truevision Targa files, read and written with our own code on QelFile.
//
// The reader takes colour-mapped, true-colour and gray images, uncompressed
// or run-length encoded, in any of the four origins, and decodes the whole
// image when it opens. The writer produces uncompressed top-to-bottom files
// of 8-bit gray, 24-bit or 32-bit pixels. TGA carries no resolution.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "foundation/pixelformat.h"

class TgaCodec : public FormatCodec {
public:
    string GetDescription() const override { return "TGA - Truevision Targa"; }
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    string GetExtensionList() const override { return "tga;targa;tpic;vda;icb;vst"; }
    uint32_t GetTypeCode() const override { return FourCharCode("TPIC"); }
};

// The factory for RegisterCodec.
FormatCodec* CreateTgaCodec();

// The 18-byte file header.
struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntryBits = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;

    static constexpr int kBytes = 18;
    void Parse(const uint8_t* bytes);
    void Store(uint8_t* bytes) const;
    int AlphaBits() const { return descriptor & 0x0F; }
    bool IsRightToLeft() const { return (descriptor & 0x10) != 0; }
    bool IsTopToBottom() const { return (descriptor & 0x20) != 0; }
    bool IsRunLength() const { return (imageType & 8) != 0; }
    int BaseType() const { return imageType & 7; }
};

class TgaDecoder : public FormatDecoder {
public:
    TgaDecoder() = default;
    ~TgaDecoder() override;

    bool ReadHeader(ReadMode mode) override;
    bool Prepare() override { return true; }
    // Copies a row of the decoded image; false when nothing was decoded.
    bool ReadLine(int row, ScanLine& line) override;
    // Frees the decoded image.
    bool Release() override;

private:
    bool ReadColorMap();
    bool ChoosePixelFormat();
    bool Decode();
    void FreeImage();

    TgaHeader m_header;
    // Bytes per file pixel.
    int m_pixelBytes = 0;
    // Colour-mapped images: the map by pixel value, blue, green, red, alpha
    // (entries before the first index are absent), and its entry size.
    std::vector<uint8_t> m_colorMap;
    int m_mapEntryBytes = 0;
    PixelFormat m_format;
    uint64_t m_rowBytes = 0;
    uint8_t* m_image = nullptr;
};

class TgaEncoder : public FormatEncoder {
public:
    bool IsBottomUp() const override { return false; }
    // 8 bit grayscale, 24 bit RGB, 32 bit RGB, 32 bit ARGB.
    int GetFormatCount() const override;
    const PixelFormat* GetFormats() const override;
    // Width and height are 16-bit fields.
    bool SupportsLargeImages() const override { return false; }
    bool WriteHeader() override;
    bool WriteLineData(const ScanLine& line) override;
    bool Release() override;

private:
    std::vector<uint8_t> m_row;
};
