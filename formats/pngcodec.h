// The PNG format: read and written through libpng (see PngDecoder and
// PngEncoder). PNG carries the resolution and the ICC profile of an image;
// no other metadata travels through it.
#pragma once

#include "formats/formatcodec.h"

class PngCodec : public FormatCodec {
public:
    string GetDescription() const override { return "PNG - Portable Network Graphics"; }
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    string GetExtensionList() const override { return "png;ping"; }
    uint32_t GetTypeCode() const override { return FourCharCode("PNGf"); }
};

// The factory for RegisterCodec.
FormatCodec* CreatePngCodec();
