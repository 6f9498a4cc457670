// One image file format: its display name, extensions and type code, and
// the factory of its readers and writers.
#pragma once

#include <cstdint>

#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "foundation/qelstring.h"

class QelFile;

// The 32-bit code of four characters, the first in the most significant
// byte: FourCharCode("JPEG").
constexpr uint32_t FourCharCode(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

class FormatCodec {
public:
    FormatCodec() = default;
    FormatCodec(const FormatCodec&) = delete;
    FormatCodec& operator=(const FormatCodec&) = delete;
    virtual ~FormatCodec() = default;

    // Hidden codecs are skipped by detection, the file-dialog filters and
    // the list of writable formats; they are still found by extension.
    virtual bool IsHidden() const { return false; }
    virtual string GetDescription() const = 0;
    // A new reader, not yet on a file.
    virtual FormatDecoder* CreateDecoder() const = 0;
    // A new writer, or null when the format cannot be written.
    virtual FormatEncoder* CreateEncoder() const = 0;
    // Lower-case extensions without dots, separated by ";".
    virtual string GetExtensionList() const = 0;
    virtual uint32_t GetTypeCode() const = 0;

    bool CanDecode() const;
    bool CanEncode() const;
    // A new reader on the stream (not owned), in state 1; null when the
    // format cannot be read.
    FormatDecoder* CreateDecoderFor(QelFile* file) const;
    // The owning forms of CreateDecoderFor and CreateEncoder.
    DecoderPtr MakeDecoderFor(QelFile* file) const { return DecoderPtr(CreateDecoderFor(file)); }
    EncoderPtr MakeEncoder() const { return EncoderPtr(CreateEncoder()); }
    QelStringList GetExtensions() const;
    // "*.jpg;*.jpeg;..." or, with firstOnly, "*.jpg".
    string GetFilePattern(bool firstOnly) const;
    // "Description (pattern)|pattern", the pattern followed by ";" and the
    // first extension's pattern again when it lists several.
    string GetFilterEntry(bool firstOnly) const;
    // One of the extensions equals the text, ASCII case ignored.
    bool HasExtension(const char* extension) const;
};
