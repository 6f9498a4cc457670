#include "formats/tifcodec.h"

#include "formats/tiffmessages.h"
#include "formats/tiffreader.h"
#include "formats/tiffwriter.h"

FormatDecoder* TifCodec::CreateDecoder() const
{
    return new TifDecoder;
}

FormatEncoder* TifCodec::CreateEncoder() const
{
    return new TifEncoder;
}

FormatCodec* CreateTifCodec()
{
    InstallTiffMessageHandlers();
    return new TifCodec;
}
