#include "tools/imgconv/registercodecs.h"

#include "formats/codecregistry.h"
#include "formats/qelimagecodec.h"
#include "formats/tifcodec.h"

void RegisterAllCodecs()
{
    // One line per codec, in this order; a codec not yet written keeps its
    // line commented out.
    // Camera RAW:
    // RegisterCodec(&CreateRawCodec);
    // TIFF:
    RegisterCodec(&CreateTifCodec);
    // PNG:
    // RegisterCodec(&CreatePngCodec);
    // JPEG:
    // RegisterCodec(&CreateJpgCodec);
    // BMP:
    // RegisterCodec(&CreateBmpCodec);
    // TGA:
    // RegisterCodec(&CreateTgaCodec);
    // GIF:
    // RegisterCodec(&CreateGifCodec);
    // In-memory images (hidden, never chosen by an output name):
    RegisterCodec(&CreateQelImageCodec);
}
