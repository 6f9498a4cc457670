// Helpers for the tests of file codecs: running the independent tools that
// make and check fixtures, decoding bytes or files through a codec, writing
// images through a codec, and ImageMagick as the reference (always
// /usr/bin/convert: wrappers elsewhere on PATH change outputs).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/codecmessages.h"
#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/scanline.h"
#include "formats/tests/scriptedfile.h"
#include "foundation/memfile.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/tests/tempfolder.h"

// ---- The independent tools -------------------------------------------------

// Single quotes around a path for the shell (the test folders hold no
// quotes).
inline std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// The exit status; the output is discarded.
inline int RunTool(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The standard output of the command, binary-safe, standard error dropped;
// false when the command could not run or failed.
inline bool ToolOutput(const std::string& command, std::string& out)
{
    out.clear();
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return false;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    return pclose(pipe) == 0;
}

// The standard output whatever the exit status.
inline std::string ToolOutput(const std::string& command)
{
    std::string out;
    ToolOutput(command, out);
    return out;
}

// One tag's value as exiftool prints it without conversion (-s3 -n: the
// value alone), "" when absent.
inline std::string ExifTool(const std::string& path, const std::string& tag)
{
    std::string out = ToolOutput("exiftool -s3 -n '-" + tag + "' " + Quoted(path));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The tags exiftool prints as JSON (-j) with the given options, by name
// ("Group:Tag" with -G1), each value as printed (strings keep their
// quotes). exiftool writes one name and value per line.
inline std::map<std::string, std::string> ExifToolTags(const std::string& path, const std::string& options)
{
    std::map<std::string, std::string> tags;
    const std::string json = ToolOutput("exiftool -j " + options + " " + Quoted(path));
    size_t at = 0;
    while (at < json.size()) {
        size_t end = json.find('\n', at);
        if (end == std::string::npos)
            end = json.size();
        std::string line = json.substr(at, end - at);
        at = end + 1;
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find("\": ", open + 1);
        if (close == std::string::npos)
            continue;
        std::string value = line.substr(close + 3);
        if (!value.empty() && value.back() == ',')
            value.pop_back();
        tags[line.substr(open + 1, close - open - 1)] = value;
    }
    return tags;
}

// Copies the first `length` bytes of the file `from` into `to`, as a copy
// cut short; head's exit status.
inline int CutCopy(const std::string& from, size_t length, const std::string& to)
{
    return std::system(("head -c " + std::to_string(length) + " " + Quoted(from) + " > " + Quoted(to)).c_str());
}

// ---- Files built by hand ---------------------------------------------------

// Little-endian fields for hand-built files.
inline std::string Le16(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

inline std::string Le32(uint32_t v)
{
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// ---- The codec over memory -------------------------------------------------

// What a reader made of a file.
struct DecodedImage {
    bool opened = false;
    std::string openMessage;     // the last codec message after Open (errors and warnings)
    int width = 0;
    int height = 0;
    int formatIndex = 0;
    int alphaCode = 0;
    double horizontalDpi = 0;
    double verticalDpi = 0;
    std::vector<uint32_t> palette;   // 0xAARRGGBB per entry
    // Rows top first; a row that failed to read is empty, with its message.
    std::vector<std::string> rows;
    std::vector<std::string> rowMessages;

    int FailedRows() const
    {
        int failed = 0;
        for (const std::string& row : rows)
            failed += row.empty() ? 1 : 0;
        return failed;
    }
};

// Decodes the bytes (from position 0) with the codec's reader, rows in
// `format` (predefined index; 0 keeps the file's own format).
inline DecodedImage DecodeBytes(const FormatCodec& codec, const std::string& bytes, int format = 0)
{
    DecodedImage result;
    ClearLastCodecMessage();
    MemFile* file = MemFileWith(bytes);
    FormatDecoder* decoder = codec.CreateDecoderFor(file);
    result.opened = decoder->Open();
    result.openMessage = GetLastCodecMessage().c_str();
    if (result.opened) {
        const ImageInfo& info = *decoder->GetImageInfo();
        result.width = info.GetWidth();
        result.height = info.GetHeight();
        result.formatIndex = info.GetPixelFormat().GetIndex();
        result.alphaCode = info.GetAlphaCode();
        result.horizontalDpi = info.GetHorizontalDpi();
        result.verticalDpi = info.GetVerticalDpi();
        if (const Palette* palette = info.GetPalette()) {
            for (uint32_t i = 0; i < palette->GetCount(); ++i) {
                const uint8_t* e = palette->GetEntries() + 4 * i;
                result.palette.push_back(uint32_t(e[3]) << 24 | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
            }
        }
        const PixelFormat target = format ? PixelFormat(format) : info.GetPixelFormat();
        ScanLine line(info.GetWidth(), target, nullptr, info.GetPalette());
        const size_t rowBytes = static_cast<size_t>(line.GetByteSize());
        for (int y = 0; y < result.height; ++y) {
            ClearLastCodecMessage();
            std::memset(line.GetData(), 0xCD, rowBytes);
            if (decoder->ReadNextLine(line)) {
                result.rows.emplace_back(reinterpret_cast<const char*>(line.GetDataConst()), rowBytes);
                result.rowMessages.emplace_back();
            } else {
                result.rows.emplace_back();
                result.rowMessages.emplace_back(GetLastCodecMessage().c_str());
            }
        }
    }
    DeleteDecoder(&decoder);
    file->Close();
    return result;
}

// The header as a reader sees it in the given mode, without decoding.
inline bool ReadHeaderOnly(const FormatCodec& codec, const std::string& bytes, FormatDecoder::ReadMode mode,
                           std::string* message)
{
    ClearLastCodecMessage();
    MemFile* file = MemFileWith(bytes);
    FormatDecoder* decoder = codec.CreateDecoderFor(file);
    decoder->ResetImageInfo();
    bool ok = decoder->ReadHeader(mode);
    if (message)
        *message = GetLastCodecMessage().c_str();
    DeleteDecoder(&decoder);
    file->Close();
    return ok;
}

// An image to write: rows top first in `formatIndex`.
struct TestPicture {
    int width = 0;
    int height = 0;
    int formatIndex = 0;
    double dpi = 0;
    std::vector<std::string> rows;
};

// Writes the picture through the codec's writer into `path` (or into
// memory when the path is empty), feeding a bottom-up writer from the
// bottom row, and answers the bytes written.
inline bool WritePicture(const FormatCodec& codec, const TestPicture& picture, const std::string& path,
                         std::string& written)
{
    FormatEncoder* encoder = codec.CreateEncoder();
    ImageInfo info;
    info.Set(picture.width, picture.height, PixelFormat(picture.formatIndex), picture.dpi, picture.dpi);
    ScriptedFileLog log;
    bool ok = encoder->Open(new ScriptedFile(log), info, 1, 1);
    for (int n = 0; ok && n < picture.height; ++n) {
        const int y = encoder->IsBottomUp() ? picture.height - 1 - n : n;
        std::string row = picture.rows[y];
        ScanLine line(picture.width, PixelFormat(picture.formatIndex), &row[0], nullptr);
        ok = encoder->WriteLine(line);
    }
    ok = encoder->Close() && ok;
    DeleteEncoder(&encoder);
    written = log.bytes;
    if (ok && !path.empty())
        WriteBytes(path, written);
    return ok;
}

// ---- ImageMagick as the reference ------------------------------------------

inline int RunImageMagick(const std::string& arguments)
{
    return RunTool("/usr/bin/convert " + arguments);
}

// For comparisons with ImageMagick: a temporary folder with two 9 x 6
// pictures written by it, `m_colour` with no two pixels alike (so that flips
// and mirrors show; the odd width makes BMP rows need padding) and
// `m_alpha`, the same with a varying alpha.
class MagickPicturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_colour = m_folder.File("colour.png");
        m_alpha = m_folder.File("alpha.png");
        ASSERT_EQ(0, RunImageMagick("-size 9x6 xc:black -channel R -fx i/8 -channel G -fx j/5 -channel B "
                                    "-fx '(i*j)/40' +channel '" + m_colour + "'"));
        ASSERT_EQ(0, RunImageMagick("'" + m_colour + "' \\( -size 6x9 gradient:white-gray20 -rotate 90 \\) "
                                    "-alpha off -compose CopyOpacity -composite '" + m_alpha + "'"));
    }

    TempFolder m_folder;
    std::string m_colour;
    std::string m_alpha;
};

// The pixels ImageMagick decodes from a file, as raw samples ("rgb",
// "rgba", "bgra", "gray", "cmyk") of `depth` bits, 16-bit samples
// little-endian; `options` go between the file and the output. False when
// ImageMagick fails.
inline bool MagickPixels(const std::string& path, const std::string& raw, int depth, const std::string& options,
                         std::string& out)
{
    return ToolOutput("/usr/bin/convert " + Quoted(path) + " " + options + " -depth " + std::to_string(depth) +
                          " -endian LSB " + raw + ":-",
                      out);
}

// The same whatever ImageMagick's exit status.
inline std::string MagickPixels(const std::string& path, const std::string& raw, int depth,
                                const std::string& options = "")
{
    std::string out;
    MagickPixels(path, raw, depth, options, out);
    return out;
}

// ImageMagick's decode of a file as 8-bit R, G, B, A; empty on failure.
// With autoOrient the picture is turned by the file's orientation first
// (ImageMagick keeps TGA rows in file order and only notes the origin).
// `format` goes before the name ("TGA:"): a TGA file has no signature.
inline std::string ImageMagickRgba(const std::string& path, bool autoOrient = false, const std::string& format = "")
{
    std::string out;
    if (!ToolOutput("/usr/bin/convert " + format + Quoted(path) + (autoOrient ? " -auto-orient" : "") +
                        " -depth 8 rgba:-",
                    out))
        out.clear();
    return out;
}

// Our rows in "32 bit ARGB" (blue, green, red, alpha) as one R, G, B, A
// block, for comparison with ImageMagickRgba.
inline std::string ArgbRowsToRgba(const DecodedImage& image)
{
    std::string out;
    for (const std::string& row : image.rows) {
        for (size_t i = 0; i + 3 < row.size(); i += 4) {
            out += row[i + 2];
            out += row[i + 1];
            out += row[i];
            out += row[i + 3];
        }
    }
    return out;
}

// A picture of "8 bit gray", "24 bit BGR", "32 bit RGB" or "32 bit ARGB"
// rows as one R, G, B, A block: what a reader of the written file sees.
// Only "32 bit ARGB" has alpha.
inline std::string PictureRgba(const TestPicture& picture)
{
    std::string out;
    const int bytes = PixelFormat(picture.formatIndex).GetBytesPerPixel();
    for (const std::string& row : picture.rows) {
        for (size_t i = 0; i < row.size(); i += bytes) {
            if (bytes == 1) {
                out += std::string(3, row[i]) + '\xFF';
            } else {
                out += std::string{row[i + 2], row[i + 1], row[i]};
                out += picture.formatIndex == 22 ? row[i + 3] : '\xFF';
            }
        }
    }
    return out;
}

// The largest difference between two equally long blocks of samples of
// `sampleBytes` bytes (1, or 2 little-endian); when their lengths differ,
// one more than two samples can differ by (256 for 8-bit samples), so that
// no tolerance lets it pass.
inline int LargestDifference(const std::string& a, const std::string& b, int sampleBytes = 1)
{
    if (a.size() != b.size())
        return 1 << (8 * sampleBytes);
    const size_t step = static_cast<size_t>(sampleBytes);
    int largest = 0;
    for (size_t i = 0; i + step <= a.size(); i += step) {
        int va = static_cast<uint8_t>(a[i]);
        int vb = static_cast<uint8_t>(b[i]);
        if (sampleBytes == 2) {
            va |= static_cast<uint8_t>(a[i + 1]) << 8;
            vb |= static_cast<uint8_t>(b[i + 1]) << 8;
        }
        const int d = std::abs(va - vb);
        if (d > largest)
            largest = d;
    }
    return largest;
}
