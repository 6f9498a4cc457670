// The process-wide list of codecs, in the order the application registered
// them, and the questions the rest of the system asks about formats. Lookups
// return the first match in that order; the file dialogs list the formats
// in it. Filled once at start-up, read afterwards, emptied at exit.
#pragma once

#include <cstdint>

#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "foundation/qelstring.h"

class FormatCodec;
class ImageInfo;
class QelFile;

using CodecFactory = FormatCodec* (*)();

// Appends the codec the factory makes.
void RegisterCodec(CodecFactory factory);
// Deletes the codecs from the last to the first, empties the registry and
// shuts down the metadata library's XMP support.
void ShutdownCodecs();

uint64_t GetCodecCount();
FormatCodec* GetCodec(uint64_t index);

// The first codec with the extension, ASCII case ignored, hidden ones
// included; null when none.
FormatCodec* FindCodecByExtension(const char* extension);
FormatEncoder* CreateEncoderForExtension(const char* extension);
// The owning form of CreateEncoderForExtension.
EncoderPtr MakeEncoderForExtension(const char* extension);
// Whether the writer of the extension takes images above 65500 pixels;
// false when there is none.
bool SupportsLargeImages(const char* extension);

// Writable codecs are the ones that are not hidden and can encode, counted
// from 0 in registration order. An index out of range gives the first
// writable codec's extensions (none when nothing can be written).
QelStringList GetWritableExtensions(int index);
// -1 when no writable codec has the extension.
int FindWritableFormatIndex(const char* extension);

// The first codec, skipping hidden ones, whose reader recognises the
// stream's content at its position. The position is the same afterwards.
FormatCodec* DetectCodec(QelFile* file);
// A reader (state 1) of the detected codec, or null.
FormatDecoder* OpenDecoderForFile(QelFile* file);
// The owning form of OpenDecoderForFile.
DecoderPtr MakeDecoderForFile(QelFile* file);
// The image description of the stream (mode 1 header, 2 header and
// metadata), read by the codec of the extension or, with an empty one, of
// the detected codec. The position is the same afterwards.
bool ReadImageInfoFromFile(QelFile* file, ImageInfo& info, FormatDecoder::ReadMode mode,
                           const char* extension);

// The filter text of the file dialogs: label and pattern pairs joined by
// "|". Opening: "All Formats (patterns)" (or the label, its %s filled with
// the patterns), the entries of the readable formats and "All Files
// (*.*)|*.*". Saving: the entries of the writable formats.
string BuildFileFilter(bool forOpening, const char* label, bool firstExtensionOnly);
string BuildOpenFileFilter(const char* label, bool firstExtensionOnly);
string BuildSaveFileFilter();
