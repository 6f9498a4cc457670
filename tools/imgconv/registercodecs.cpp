#include "tools/imgconv/registercodecs.h"

#include "formats/bmpcodec.h"
#include "formats/codecregistry.h"
#include "formats/gifcodec.h"
#include "formats/jpgcodec.h"
#include "formats/pngcodec.h"
#include "formats/qelimagecodec.h"
#include "formats/rawcodec.h"
#include "formats/tgacodec.h"
#include "formats/tifcodec.h"

void RegisterAllCodecs()
{
    // One line per codec, in this order: the order decides which codec
    // claims a file first.
    // Camera RAW:
    RegisterCodec(&CreateRawCodec);
    // TIFF:
    RegisterCodec(&CreateTifCodec);
    // PNG:
    RegisterCodec(&CreatePngCodec);
    // JPEG:
    RegisterCodec(&CreateJpgCodec);
    // BMP:
    RegisterCodec(&CreateBmpCodec);
    // TGA:
    RegisterCodec(&CreateTgaCodec);
    // GIF:
    RegisterCodec(&CreateGifCodec);
    // In-memory images (hidden, never chosen by an output name):
    RegisterCodec(&CreateQelImageCodec);
}
