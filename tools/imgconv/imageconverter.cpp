#include "tools/imgconv/imageconverter.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include "common/partfile.h"
#include "formats/choosepixelformat.h"
#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/scanline.h"
#include "foundation/filesys.h"
#include "foundation/formatpositional.h"
#include "foundation/memory.h"
#include "foundation/qelfile.h"

namespace {

// The system's text for the error of a file operation that just failed.
string SystemErrorText(int error)
{
    if (error == 0)
        return "the file system refused it";
    return std::strerror(error);
}

// "GIF" of "GIF - Graphics Interchange Format".
string ShortFormatName(const FormatCodec& codec)
{
    const string description = codec.GetDescription();
    const int dash = description.Find(" - ");
    return dash > 0 ? description.Left(dash) : description;
}

class Conversion;

// The conversion running on this thread, which takes the codecs' warnings.
thread_local Conversion* t_activeConversion = nullptr;

void CollectWarning(const char* text);

// Owns everything one conversion opens, so that every way out releases it.
class Conversion {
public:
    Conversion(const char* inputPath, const char* outputPath)
        : m_inputPath(inputPath), m_outputPath(outputPath), m_partPath(string(outputPath) + ".part")
    {
    }
    ~Conversion() { Finish(false); }

    bool Run();
    const string& GetMessage() const { return m_message; }
    const QelStringList& GetWarnings() const { return m_warnings; }

    // A codec warning about the file being read or written at the time.
    void AddWarning(const char* text)
    {
        const string line = "'" + m_warningFile + "': " + (text ? text : "");
        if (m_warnings.Find(line) < 0)
            m_warnings.Add(line);
    }

private:
    bool Fail(const string& text);
    bool FailReading(const string& reason);
    bool FailWriting(const string& reason);
    // The codec's own last message, or the given text when it said nothing.
    static string ReasonOf(const FormatBase* codec, const char* otherwise);
    bool OpenSource();
    bool OpenOutput();
    bool CopyRows();
    bool CopyRowsBottomUp();
    bool PlaceOutput();
    void Finish(bool succeeded);
    void Reading() { m_warningFile = m_inputPath; }
    void Writing() { m_warningFile = m_outputPath; }

    string m_inputPath;
    string m_outputPath;
    string m_partPath;
    string m_message;
    QelStringList m_warnings;
    string m_warningFile;
    FileSys* m_fileSys = nullptr;
    QelFile* m_input = nullptr;
    FormatDecoder* m_decoder = nullptr;
    FormatEncoder* m_encoder = nullptr;
    // Created new beside the output (a free name when "<output>.part" is
    // someone else's); only this one is ever removed.
    PartFile m_part;
    bool m_bFinished = false;
};

void CollectWarning(const char* text)
{
    if (t_activeConversion)
        t_activeConversion->AddWarning(text);
}

bool Conversion::Fail(const string& text)
{
    m_message = text;
    Finish(false);
    return false;
}

bool Conversion::FailReading(const string& reason)
{
    return Fail("cannot read '" + m_inputPath + "': " + reason);
}

bool Conversion::FailWriting(const string& reason)
{
    return Fail("cannot write '" + m_outputPath + "': " + reason);
}

string Conversion::ReasonOf(const FormatBase* codec, const char* otherwise)
{
    if (codec && !codec->GetLastMessage().IsEmpty())
        return codec->GetLastMessage();
    return otherwise;
}

bool Conversion::OpenSource()
{
    errno = 0;
    m_input = m_fileSys->OpenRead(m_inputPath);
    if (!m_input)
        return FailReading(SystemErrorText(errno));
    // Only the content decides the format, never the name.
    Reading();
    m_decoder = OpenDecoderForFile(m_input);
    if (!m_decoder)
        return Fail("'" + m_inputPath + "' is not a supported image");
    if (!m_decoder->Open())
        return FailReading(ReasonOf(m_decoder, "its image data cannot be read"));
    return true;
}

bool Conversion::OpenOutput()
{
    const string extension = OutputExtension(m_outputPath);
    if (extension.IsEmpty())
        return FailWriting("the name has no extension to choose an image format by");
    // The hidden in-memory codec is not a file format.
    FormatCodec* codec = FindCodecByExtension(extension);
    if (!codec || codec->IsHidden())
        return FailWriting("no image format has the extension '" + extension + "'");
    m_encoder = codec->CreateEncoder();
    if (!m_encoder)
        return FailWriting(ShortFormatName(*codec) + " can be read but not written");

    // As a save does: the output's size, format and resolution, with the
    // source's extras (alpha code, ICC profile, Photoshop resources,
    // metadata); the writer copies it and updates the metadata it writes.
    const ImageInfo& source = *m_decoder->GetImageInfo();
    const PixelFormat format =
        ChooseClosestPixelFormat(m_encoder->GetFormats(), m_encoder->GetFormatCount(), source.GetPixelFormat());
    ImageInfo info;
    info.Set(source.GetWidth(), source.GetHeight(), format, source.GetHorizontalDpi(), source.GetVerticalDpi());
    if (info.GetPalette() && source.GetPalette())
        info.GetPalette()->CopyEntriesFrom(*source.GetPalette());
    info.CopyExtras(source);

    errno = 0;
    QelFile* part = m_part.Create(*m_fileSys, m_outputPath, FourCharCode("8BIM"), codec->GetTypeCode()).release();
    if (!part)
        return FailWriting(SystemErrorText(errno));
    m_partPath = m_part.GetPath();
    // The writer owns the stream from here on, also when it fails.
    Writing();
    if (!m_encoder->Open(part, info, 1.0, 1.0))
        return FailWriting(ReasonOf(m_encoder, "the image cannot be written in this format"));
    return true;
}

bool Conversion::CopyRows()
{
    const ImageInfo& target = *m_encoder->GetImageInfo();
    ScanLine line;
    if (!line.CreateFor(target))
        return FailWriting("Out of memory");
    const int32_t height = target.GetHeight();
    for (int32_t y = 0; y < height; ++y) {
        Reading();
        if (!m_decoder->ReadNextLine(line))
            return FailReading(FormatPositional("row %0i: ", y) + ReasonOf(m_decoder, "its image data is damaged"));
        Writing();
        if (!m_encoder->WriteLine(line))
            return FailWriting(FormatPositional("row %0i: ", y) + ReasonOf(m_encoder, "the row cannot be written"));
    }
    return true;
}

// A writer that takes the rows from the bottom up gets the whole image read
// first.
bool Conversion::CopyRowsBottomUp()
{
    const ImageInfo& target = *m_encoder->GetImageInfo();
    const int32_t width = target.GetWidth();
    const int32_t height = target.GetHeight();
    const int bits = target.GetBitsPerPixel();
    uint64_t bytes = 0;
    if (!CheckedImageBytes(width, height, bits, std::numeric_limits<uint64_t>::max(), bytes))
        return FailWriting("Image is too large");
    auto* pixels = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(bytes)));
    if (!pixels)
        return FailWriting("Out of memory");
    const uint64_t rowBytes = CheckedRowBytes(width, bits);
    const Palette* palette = target.GetPalette();
    string failure;
    ScanLine line;
    Reading();
    for (int32_t y = 0; y < height && failure.IsEmpty(); ++y) {
        line.Create(width, target.GetPixelFormat(), pixels + rowBytes * static_cast<uint64_t>(y), palette);
        if (!m_decoder->ReadNextLine(line))
            failure = "cannot read '" + m_inputPath + "': " + FormatPositional("row %0i: ", y) +
                      ReasonOf(m_decoder, "its image data is damaged");
    }
    Writing();
    for (int32_t n = 0; n < height && failure.IsEmpty(); ++n) {
        const int32_t y = height - 1 - n;
        line.Create(width, target.GetPixelFormat(), pixels + rowBytes * static_cast<uint64_t>(y), palette);
        if (!m_encoder->WriteLine(line))
            failure = "cannot write '" + m_outputPath + "': " + FormatPositional("row %0i: ", y) +
                      ReasonOf(m_encoder, "the row cannot be written");
    }
    line.Clear();
    QelFree(pixels);
    return failure.IsEmpty() ? true : Fail(failure);
}

bool Conversion::PlaceOutput()
{
    // One rename replaces an existing output: it is never removed first.
    errno = 0;
    if (!m_part.MoveTo(*m_fileSys, m_outputPath))
        return FailWriting(SystemErrorText(errno));
    return true;
}

bool Conversion::Run()
{
    ClearLastCodecMessage();
    m_fileSys = CreateFileSys();
    if (!OpenSource() || !OpenOutput())
        return false;
    if (!(m_encoder->IsBottomUp() ? CopyRowsBottomUp() : CopyRows()))
        return false;
    // Closing completes the file (and writes metadata where the format
    // does so after the image data).
    Writing();
    const bool closed = m_encoder->Close();
    const string closeReason = ReasonOf(m_encoder, "the file cannot be completed");
    DeleteEncoder(&m_encoder);
    if (!closed)
        return FailWriting(closeReason);
    DeleteDecoder(&m_decoder);
    m_input->Close();
    m_input = nullptr;
    if (!PlaceOutput())
        return false;
    Finish(true);
    return true;
}

void Conversion::Finish(bool succeeded)
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    if (m_encoder) {
        m_encoder->Close();
        DeleteEncoder(&m_encoder);
    }
    DeleteDecoder(&m_decoder);
    if (m_input) {
        m_input->Close();
        m_input = nullptr;
    }
    if (!succeeded)
        m_part.Remove(*m_fileSys);
    DeleteFileSys(&m_fileSys);
}

} // namespace

bool ConvertImageFile(const char* inputPath, const char* outputPath, string& message, QelStringList* warnings)
{
    Conversion conversion(inputPath ? inputPath : "", outputPath ? outputPath : "");
    // The codecs' warnings come to this conversion while it runs.
    Conversion* const outer = t_activeConversion;
    const CodecWarningCallback previous = GetCodecWarningCallback();
    t_activeConversion = &conversion;
    SetCodecWarningCallback(&CollectWarning);
    const bool ok = conversion.Run();
    SetCodecWarningCallback(previous);
    t_activeConversion = outer;
    message = conversion.GetMessage();
    if (warnings) {
        const QelStringList& collected = conversion.GetWarnings();
        for (uint64_t i = 0; i < collected.Count(); ++i)
            warnings->Add(collected[i]);
    }
    return ok;
}

string OutputExtension(const char* path)
{
    if (!path)
        return string();
    const char* name = path;
    for (const char* c = path; *c; ++c) {
        if (*c == '/')
            name = c + 1;
    }
    const char* dot = nullptr;
    for (const char* c = name; *c; ++c) {
        if (*c == '.')
            dot = c;
    }
    return dot ? string(dot + 1) : string();
}

namespace {

void AppendFormats(string& text, bool writable)
{
    for (size_t i = 0; i < GetCodecCount(); ++i) {
        const FormatCodec* codec = GetCodec(i);
        if (!codec || codec->IsHidden() || !(writable ? codec->CanEncode() : codec->CanDecode()))
            continue;
        text += "  ";
        text += codec->GetDescription();
        text += " (";
        const QelStringList extensions = codec->GetExtensions();
        for (uint64_t e = 0; e < extensions.Count(); ++e) {
            if (e > 0)
                text += ", ";
            text += extensions[e];
        }
        text += ")\n";
    }
}

} // namespace

string BuildFormatsText()
{
    string text = "Formats read:\n";
    AppendFormats(text, false);
    text += "\nFormats written:\n";
    AppendFormats(text, true);
    return text;
}
