// GIF files, read through the toolkit's GIF decoder: the first frame of the
// file, its palette indices expanded to "24 bit RGB", or to "32 bit ARGB"
// when the frame has a transparent colour index. GIF is not written.
#pragma once

#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/gifframescan.h"

class wxGIFDecoder;

class GifCodec : public FormatCodec {
public:
    string GetDescription() const override { return "GIF - Graphics Interchange Format"; }
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override { return nullptr; }
    string GetExtensionList() const override { return "gif"; }
    uint32_t GetTypeCode() const override { return FourCharCode("GIFf"); }
};

// The factory for RegisterCodec.
FormatCodec* CreateGifCodec();

class GifDecoder : public FormatDecoder {
public:
    GifDecoder();
    ~GifDecoder() override;

    // Probe: the "GIF" signature. Other modes decode the first frame; the
    // toolkit decoder keeps it until the reader is deleted.
    bool ReadHeader(ReadMode mode) override;
    bool Prepare() override { return true; }
    // Lines of "24 bit RGB" or "32 bit ARGB" only. Pixels the file did not
    // fill (a file cut short) read as black, transparent in "32 bit ARGB";
    // indices beyond the palette read as black.
    bool ReadLine(int row, ScanLine& line) override;
    bool GetAuxiliaryFlag() const override { return true; }

private:
    bool LoadFirstFrame();

    wxGIFDecoder* m_gif;
    // The frame used: always the first.
    unsigned int m_frame = 0;
    GifFirstFrame m_frameScan;
    bool m_bLoaded = false;
};
