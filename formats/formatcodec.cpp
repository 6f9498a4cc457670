#include "formats/formatcodec.h"

#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"

bool FormatCodec::CanDecode() const
{
    FormatDecoder* decoder = CreateDecoder();
    delete decoder;
    return decoder != nullptr;
}

bool FormatCodec::CanEncode() const
{
    FormatEncoder* encoder = CreateEncoder();
    delete encoder;
    return encoder != nullptr;
}

FormatDecoder* FormatCodec::CreateDecoderFor(QelFile* file) const
{
    FormatDecoder* decoder = CreateDecoder();
    if (decoder)
        decoder->SetFile(file);
    return decoder;
}

QelStringList FormatCodec::GetExtensions() const
{
    QelStringList extensions;
    string rest = GetExtensionList();
    while (!rest.IsEmpty()) {
        int separator = rest.FindChar(';');
        if (separator < 0) {
            extensions.Add(rest);
            break;
        }
        if (separator > 0)
            extensions.Add(rest.Left(separator));
        rest = rest.Mid(separator + 1, static_cast<int>(rest.Length()));
    }
    return extensions;
}

string FormatCodec::GetFilePattern(bool firstOnly) const
{
    QelStringList extensions = GetExtensions();
    string pattern;
    for (uint64_t i = 0; i < extensions.Count(); ++i) {
        if (i > 0) {
            if (firstOnly)
                break;
            pattern += ";";
        }
        pattern += "*.";
        pattern += extensions[i];
    }
    return pattern;
}

string FormatCodec::GetFilterEntry(bool firstOnly) const
{
    string pattern = GetFilePattern(firstOnly);
    string entry = GetDescription();
    entry += " (";
    entry += pattern;
    entry += ")|";
    entry += pattern;
    if (pattern.Contains(';')) {
        entry += ";";
        entry += GetFilePattern(true);
    }
    return entry;
}

bool FormatCodec::HasExtension(const char* extension) const
{
    if (!extension)
        return false;
    QelStringList extensions = GetExtensions();
    for (uint64_t i = 0; i < extensions.Count(); ++i) {
        if (extensions[i].CompareNoCase(extension) == 0)
            return true;
    }
    return false;
}
