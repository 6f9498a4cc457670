#include "formats/codecregistry.h"

#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/metadata/exiv2include.h"
#include "foundation/formatpositional.h"
#include "foundation/ptrlist.h"
#include "foundation/qelfile.h"
#include "foundation/translate.h"

namespace {

DynList<FormatCodec>& Registry()
{
    static DynList<FormatCodec> codecs;
    return codecs;
}

bool IsWritable(const FormatCodec* codec)
{
    return !codec->IsHidden() && codec->CanEncode();
}

FormatCodec* WritableCodec(int index)
{
    DynList<FormatCodec>& codecs = Registry();
    int position = 0;
    for (uint64_t i = 0; i < codecs.Count(); ++i) {
        if (!IsWritable(codecs[i]))
            continue;
        if (position == index)
            return codecs[i];
        ++position;
    }
    return nullptr;
}

} // namespace

void RegisterCodec(CodecFactory factory)
{
    if (!factory)
        return;
    if (FormatCodec* codec = factory())
        Registry().Append(codec);
}

void ShutdownCodecs()
{
    DynList<FormatCodec>& codecs = Registry();
    while (!codecs.IsEmpty())
        codecs.DeleteAt(codecs.Count() - 1);
    ShutdownExiv2();
}

uint64_t GetCodecCount()
{
    return Registry().Count();
}

FormatCodec* GetCodec(uint64_t index)
{
    return index < Registry().Count() ? Registry()[index] : nullptr;
}

FormatCodec* FindCodecByExtension(const char* extension)
{
    if (!extension || !*extension)
        return nullptr;
    DynList<FormatCodec>& codecs = Registry();
    for (uint64_t i = 0; i < codecs.Count(); ++i) {
        if (codecs[i]->HasExtension(extension))
            return codecs[i];
    }
    return nullptr;
}

FormatEncoder* CreateEncoderForExtension(const char* extension)
{
    FormatCodec* codec = FindCodecByExtension(extension);
    return codec ? codec->CreateEncoder() : nullptr;
}

EncoderPtr MakeEncoderForExtension(const char* extension)
{
    return EncoderPtr(CreateEncoderForExtension(extension));
}

bool SupportsLargeImages(const char* extension)
{
    FormatEncoder* encoder = CreateEncoderForExtension(extension);
    if (!encoder)
        return false;
    bool large = encoder->SupportsLargeImages();
    DeleteEncoder(&encoder);
    return large;
}

QelStringList GetWritableExtensions(int index)
{
    FormatCodec* codec = WritableCodec(index);
    // Out of range: the first codec that can be written, not the first
    // registered one (which may be a read-only format).
    if (!codec)
        codec = WritableCodec(0);
    return codec ? codec->GetExtensions() : QelStringList();
}

int FindWritableFormatIndex(const char* extension)
{
    DynList<FormatCodec>& codecs = Registry();
    int position = 0;
    for (uint64_t i = 0; i < codecs.Count(); ++i) {
        if (!IsWritable(codecs[i]))
            continue;
        if (codecs[i]->HasExtension(extension))
            return position;
        ++position;
    }
    return -1;
}

FormatCodec* DetectCodec(QelFile* file)
{
    if (!file)
        return nullptr;
    const int64_t position = file->Tell();
    FormatCodec* found = nullptr;
    DynList<FormatCodec>& codecs = Registry();
    for (uint64_t i = 0; i < codecs.Count() && !found; ++i) {
        FormatCodec* codec = codecs[i];
        if (codec->IsHidden())
            continue;
        FormatDecoder* decoder = codec->CreateDecoderFor(file);
        if (!decoder)
            continue;
        if (decoder->ProbeHeader())
            found = codec;
        DeleteDecoder(&decoder);
        file->Seek(position, QelFile::kFromStart);
    }
    file->Seek(position, QelFile::kFromStart);
    return found;
}

FormatDecoder* OpenDecoderForFile(QelFile* file)
{
    FormatCodec* codec = DetectCodec(file);
    return codec ? codec->CreateDecoderFor(file) : nullptr;
}

DecoderPtr MakeDecoderForFile(QelFile* file)
{
    return DecoderPtr(OpenDecoderForFile(file));
}

bool ReadImageInfoFromFile(QelFile* file, ImageInfo& info, FormatDecoder::ReadMode mode,
                           const char* extension)
{
    if (!file)
        return false;
    FormatDecoder* decoder = nullptr;
    if (extension && *extension) {
        FormatCodec* codec = FindCodecByExtension(extension);
        if (!codec)
            return false;
        decoder = codec->CreateDecoderFor(file);
    } else {
        decoder = OpenDecoderForFile(file);
    }
    if (!decoder)
        return false;

    decoder->ResetImageInfo();
    const int64_t position = file->Tell();
    bool ok = decoder->ReadHeader(mode);
    if (ok && decoder->GetImageInfo())
        info = *decoder->GetImageInfo();
    DeleteDecoder(&decoder);
    file->Seek(position, QelFile::kFromStart);
    return ok;
}

string BuildFileFilter(bool forOpening, const char* label, bool firstExtensionOnly)
{
    string entries;
    string patterns;
    bool first = true;
    DynList<FormatCodec>& codecs = Registry();
    for (uint64_t i = 0; i < codecs.Count(); ++i) {
        FormatCodec* codec = codecs[i];
        if (codec->IsHidden())
            continue;
        if (forOpening ? codec->CanDecode() : codec->CanEncode()) {
            if (!first)
                entries += "|";
            entries += codec->GetFilterEntry(firstExtensionOnly);
            first = false;
        }
        // Every visible codec adds its patterns, writable or not.
        patterns += codec->GetFilePattern(firstExtensionOnly);
        patterns += ";";
    }
    if (!patterns.IsEmpty() && patterns[static_cast<int>(patterns.Length()) - 1] == ';')
        patterns = patterns.DropRight(1);

    if (!forOpening)
        return entries;

    string heading;
    if (label && *label)
        heading = label;
    else
        heading = TranslateText("All Formats (%s)").utf8_str().data();
    string filter = FormatPositional(heading.c_str(), patterns);
    filter += "|";
    filter += patterns;
    filter += "|";
    filter += entries;
    if (!first)
        filter += "|";
    filter += "All Files (*.*)|*.*";
    return filter;
}

string BuildOpenFileFilter(const char* label, bool firstExtensionOnly)
{
    return BuildFileFilter(true, label, firstExtensionOnly);
}

string BuildSaveFileFilter()
{
    return BuildFileFilter(false, "", false);
}
