/*
 * Hands the codec registry one factory function for each format, raw first; RegisterStandardCodecs
 * calls RegisterFileCodecs before it adds the in-memory codec, so that one comes after the file
 * formats in the registry's order.
 */
#include "formats/standardcodecs.h"

#include "formats/bmpcodec.h"
#include "formats/codecregistry.h"
#include "formats/gifcodec.h"
#include "formats/jpgcodec.h"
#include "formats/pngcodec.h"
#include "formats/qelimagecodec.h"
#include "formats/rawcodec.h"
#include "formats/tgacodec.h"
#include "formats/tifcodec.h"

void RegisterFileCodecs()
{
    RegisterCodec(&CreateRawCodec);
    RegisterCodec(&CreateTifCodec);
    RegisterCodec(&CreatePngCodec);
    RegisterCodec(&CreateJpgCodec);
    RegisterCodec(&CreateBmpCodec);
    RegisterCodec(&CreateTgaCodec);
    RegisterCodec(&CreateGifCodec);
}

void RegisterStandardCodecs()
{
    RegisterFileCodecs();
    RegisterCodec(&CreateQelImageCodec);
}
