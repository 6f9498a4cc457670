// A hidden pseudo-format through which a resize job writes into an image
// in memory with the same writer protocol as a file: the writer chooses the
// row format and accepts the rows, which already lie in the target image
// (the job's scan lines point into it), so it stores nothing itself.
// Hidden, it is found only by its extension "qelimage".
#pragma once

#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"

class QelImageCodec : public FormatCodec {
public:
    bool IsHidden() const override { return true; }
    string GetDescription() const override { return "QelImage"; }
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    string GetExtensionList() const override { return "qelimage"; }
    uint32_t GetTypeCode() const override { return FourCharCode("QELI"); }
};

// The factory for RegisterCodec.
FormatCodec* CreateQelImageCodec();

class QelImageEncoder : public FormatEncoder {
public:
    bool IsBottomUp() const override { return false; }
    // 24 bit BGR, 24 bit RGB, 32 bit RGB, 32 bit ARGB.
    int GetFormatCount() const override;
    const PixelFormat* GetFormats() const override;
    bool SupportsLargeImages() const override { return true; }
    bool WriteHeader() override { return true; }
    bool WriteLineData(const ScanLine&) override { return true; }
};

// Recognises no file.
class QelImageDecoder : public FormatDecoder {
public:
    bool ReadHeader(ReadMode) override { return false; }
    bool Prepare() override { return true; }
    bool ReadLine(int, ScanLine&) override { return true; }
};
