// The TIFF format: reads TIFF files with 32-bit offsets (tiffreader.h) and
// writes them (tiffwriter.h), both through libtiff.
#pragma once

#include "formats/formatcodec.h"

class TifCodec : public FormatCodec {
public:
    string GetDescription() const override { return "TIFF - Tagged Image File Format"; }
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    string GetExtensionList() const override { return "tif;tiff"; }
    uint32_t GetTypeCode() const override { return FourCharCode("TIFF"); }
};

// The factory for RegisterCodec. Installs libtiff's process-wide error and
// warning handlers first.
FormatCodec* CreateTifCodec();
