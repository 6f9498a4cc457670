#include "formats/pngcodec.h"

#include "formats/pngdecoder.h"
#include "formats/pngencoder.h"

FormatDecoder* PngCodec::CreateDecoder() const
{
    return new PngDecoder;
}

FormatEncoder* PngCodec::CreateEncoder() const
{
    return new PngEncoder;
}

FormatCodec* CreatePngCodec()
{
    return new PngCodec;
}
