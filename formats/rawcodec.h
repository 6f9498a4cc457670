// Camera raw files, developed by LibRaw into 16-bit RGB ("48 bit BGR": red,
// green and blue samples in memory). Opening a file only identifies it and
// reads its size; the development runs when the first row is read. Raw
// files are not written.
#pragma once

#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"

class LibRaw;
struct RawDevelopedImage;

class RawCodec : public FormatCodec {
public:
    string GetDescription() const override { return "Raw"; }
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override { return nullptr; }
    string GetExtensionList() const override
    {
        return "cr2;crw;dcr;dcs;dng;drf;erf;kdc;mos;mrw;nef;nrw;orf;pef;ptx;raf;raw;rw2";
    }
    uint32_t GetTypeCode() const override { return FourCharCode("    "); }
};

// The factory for RegisterCodec.
FormatCodec* CreateRawCodec();

class RawDecoder : public FormatDecoder {
public:
    RawDecoder() = default;
    ~RawDecoder() override;

    // LibRaw opens the stream's file by its name (a stream without a name
    // is not read). Probe: LibRaw accepts the file. Header: the size of the
    // developed image. Metadata and decoding modes also read the file's
    // metadata, without its orientation entries: the developed image is
    // already turned upright.
    bool ReadHeader(ReadMode mode) override;
    bool Prepare() override { return true; }
    // Row 0 develops the image; rows are then read from the top down. A
    // developed image that is not 16-bit RGB of the announced size (a
    // monochrome sensor, for example) is refused.
    bool ReadLine(int row, ScanLine& line) override;
    bool Release() override;

private:
    bool Develop();
    void FreeImage();
    void ReadMetadata();

    LibRaw* m_raw = nullptr;
    // LibRaw's developed image, from the first row until the release.
    RawDevelopedImage* m_image = nullptr;
    bool m_bDevelopmentFailed = false;
};
