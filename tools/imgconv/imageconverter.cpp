#include "tools/imgconv/imageconverter.h"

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

private:
    bool Fail(const string& text);
    bool OpenSource();
    bool OpenOutput();
    bool CopyRows();
    bool CopyRowsBottomUp();
    bool PlaceOutput();
    void Finish(bool succeeded);

    string m_inputPath;
    string m_outputPath;
    string m_partPath;
    string m_message;
    FileSys* m_fileSys = nullptr;
    QelFile* m_input = nullptr;
    FormatDecoder* m_decoder = nullptr;
    FormatEncoder* m_encoder = nullptr;
    // Created new beside the output (a free name when "<output>.part" is
    // someone else's); only this one is ever removed.
    PartFile m_part;
    bool m_bFinished = false;
};

bool Conversion::Fail(const string& text)
{
    m_message = text;
    string codecMessage = GetLastCodecMessage();
    if (!codecMessage.IsEmpty()) {
        m_message += "\n";
        m_message += codecMessage;
    }
    Finish(false);
    return false;
}

bool Conversion::OpenSource()
{
    m_input = m_fileSys->OpenRead(m_inputPath);
    if (!m_input)
        return Fail(FormatPositional("Could not open file '%s'.", m_inputPath));
    // Only the content decides the format, never the name.
    m_decoder = OpenDecoderForFile(m_input);
    if (!m_decoder)
        return Fail("Unrecognized file format");
    if (!m_decoder->Open())
        return Fail(FormatPositional("Could not open file '%s'.", m_inputPath));
    return true;
}

bool Conversion::OpenOutput()
{
    const string extension = OutputExtension(m_outputPath);
    // The hidden in-memory codec is not a file format.
    FormatCodec* codec = FindCodecByExtension(extension);
    if (codec && !codec->IsHidden())
        m_encoder = codec->CreateEncoder();
    if (!m_encoder)
        return Fail(FormatPositional("Unable to find a suitable codec for format '%s'", extension));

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

    QelFile* part = m_part.Create(*m_fileSys, m_outputPath, FourCharCode("8BIM"), codec->GetTypeCode()).release();
    if (!part)
        return Fail(FormatPositional("Unable to create the file '%s'.", m_partPath));
    m_partPath = m_part.GetPath();
    // The writer owns the stream from here on, also when it fails.
    if (!m_encoder->Open(part, info, 1.0, 1.0))
        return Fail(FormatPositional("Could not write file '%s'.", m_partPath));
    return true;
}

bool Conversion::CopyRows()
{
    const ImageInfo& target = *m_encoder->GetImageInfo();
    ScanLine line;
    if (!line.CreateFor(target))
        return Fail("Out of memory");
    const int32_t height = target.GetHeight();
    for (int32_t y = 0; y < height; ++y) {
        if (!m_decoder->ReadNextLine(line))
            return Fail(FormatPositional("Could not read row %0i of '%1s'.", y, m_inputPath));
        if (!m_encoder->WriteLine(line))
            return Fail(FormatPositional("Could not write row %0i of '%1s'.", y, m_partPath));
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
        return Fail("Image is too large");
    auto* pixels = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(bytes)));
    if (!pixels)
        return Fail("Out of memory");
    const uint64_t rowBytes = CheckedRowBytes(width, bits);
    const Palette* palette = target.GetPalette();
    bool ok = true;
    ScanLine line;
    for (int32_t y = 0; y < height && ok; ++y) {
        line.Create(width, target.GetPixelFormat(), pixels + rowBytes * static_cast<uint64_t>(y), palette);
        if (!m_decoder->ReadNextLine(line)) {
            ok = false;
            m_message = FormatPositional("Could not read row %0i of '%1s'.", y, m_inputPath);
        }
    }
    for (int32_t n = 0; n < height && ok; ++n) {
        const int32_t y = height - 1 - n;
        line.Create(width, target.GetPixelFormat(), pixels + rowBytes * static_cast<uint64_t>(y), palette);
        if (!m_encoder->WriteLine(line)) {
            ok = false;
            m_message = FormatPositional("Could not write row %0i of '%1s'.", y, m_partPath);
        }
    }
    line.Clear();
    QelFree(pixels);
    return ok ? true : Fail(string(m_message));
}

bool Conversion::PlaceOutput()
{
    // One rename replaces an existing output: it is never removed first.
    if (!m_part.MoveTo(*m_fileSys, m_outputPath))
        return Fail(FormatPositional("Unable to rename '%0s' to '%1s'.", m_partPath, m_outputPath));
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
    const bool closed = m_encoder->Close();
    DeleteEncoder(&m_encoder);
    if (!closed)
        return Fail(FormatPositional("Could not write file '%s'.", m_partPath));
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

bool ConvertImageFile(const char* inputPath, const char* outputPath, string& message)
{
    Conversion conversion(inputPath ? inputPath : "", outputPath ? outputPath : "");
    bool ok = conversion.Run();
    message = conversion.GetMessage();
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
