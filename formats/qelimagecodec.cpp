#include "formats/qelimagecodec.h"

#include "foundation/pixelformat.h"

namespace {

const PixelFormat kAcceptedFormats[] = {kPixelFormatBgr24, kPixelFormatRgb24, kPixelFormatRgb32, kPixelFormatArgb32};

} // namespace

FormatDecoder* QelImageCodec::CreateDecoder() const
{
    return new QelImageDecoder;
}

FormatEncoder* QelImageCodec::CreateEncoder() const
{
    return new QelImageEncoder;
}

FormatCodec* CreateQelImageCodec()
{
    return new QelImageCodec;
}

int QelImageEncoder::GetFormatCount() const
{
    return static_cast<int>(sizeof(kAcceptedFormats) / sizeof(kAcceptedFormats[0]));
}

const PixelFormat* QelImageEncoder::GetFormats() const
{
    return kAcceptedFormats;
}
