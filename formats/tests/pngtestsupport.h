// Helpers of the PNG tests: ImageMagick as the independent decoder and
// encoder, PNG files built chunk by chunk with zlib (for damaged and unusual
// files), and the codec driven over memory streams.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecmessages.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/pngcodec.h"
#include "formats/scanline.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/scriptedfile.h"
#include "foundation/memfile.h"
#include "foundation/pixelformat.h"

namespace pngtest {

// Deterministic bytes that cover the whole byte range, so that channel and
// byte order mistakes change the result.
inline std::string PatternBytes(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    uint32_t state = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(state >> 23);
    }
    return bytes;
}

// ---- Pixel layouts as ImageMagick's raw formats see them -------------------

// The raw map and depth in which ImageMagick prints pixels of a format:
// gray formats as "gray", gray with alpha and ARGB as "rgba", the rest "rgb".
struct RawMap {
    std::string map;
    int depth = 8;
};

inline RawMap RawMapFor(int format)
{
    switch (format) {
    case 7: case 8: case 9: case 10: return {"gray", 8};
    case 11: return {"gray", 16};
    case 12: return {"rgba", 8};
    case 13: return {"rgba", 16};
    case 19: case 20: return {"rgb", 8};
    case 22: return {"rgba", 8};
    case 25: return {"rgb", 16};
    case 27: return {"rgba", 16};
    }
    return {"", 0};
}

inline uint16_t Le16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// The samples of rows in one of our pixel formats, in ImageMagick's order
// for RawMapFor. The layouts are those of the pixel-format table: "24 bit
// BGR" holds red, green, blue in memory; "24 bit RGB", "32 bit ARGB" and
// their 16-bit forms blue, green, red (and alpha), little-endian words;
// alpha-gray the gray before the alpha; packed gray the leftmost pixel in
// the lowest bits, scaled to 8 bits.
inline std::vector<uint16_t> Samples(int format, const std::string& rows, int width, int height)
{
    std::vector<uint16_t> out;
    const int bits = PixelFormat(format).GetBitsPerPixel();
    const size_t rowBytes = (static_cast<size_t>(width) * bits + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const size_t row = rowBytes * y;
        for (int x = 0; x < width; ++x) {
            auto byte = [&](size_t i) { return static_cast<uint8_t>(rows[row + i]); };
            auto word = [&](size_t i) { return Le16(rows, row + i); };
            switch (format) {
            case 7: case 8: case 9: {
                const int mask = (1 << bits) - 1;
                const int value = (byte(x * bits / 8) >> (x * bits % 8)) & mask;
                out.push_back(static_cast<uint16_t>(value * 255 / mask));
                break;
            }
            case 10: out.push_back(byte(x)); break;
            case 11: out.push_back(word(2 * x)); break;
            case 12: out.insert(out.end(), {byte(2 * x), byte(2 * x), byte(2 * x), byte(2 * x + 1)}); break;
            case 13:
                out.insert(out.end(), {word(4 * x), word(4 * x), word(4 * x), word(4 * x + 2)});
                break;
            case 19: out.insert(out.end(), {byte(3 * x), byte(3 * x + 1), byte(3 * x + 2)}); break;
            case 20: out.insert(out.end(), {byte(3 * x + 2), byte(3 * x + 1), byte(3 * x)}); break;
            case 22:
                out.insert(out.end(), {byte(4 * x + 2), byte(4 * x + 1), byte(4 * x), byte(4 * x + 3)});
                break;
            case 25: out.insert(out.end(), {word(6 * x + 4), word(6 * x + 2), word(6 * x)}); break;
            case 27:
                out.insert(out.end(), {word(8 * x + 4), word(8 * x + 2), word(8 * x), word(8 * x + 6)});
                break;
            }
        }
    }
    return out;
}

// How ImageMagick decodes a file, as samples of the raw map.
inline bool MagickSamples(const std::string& path, const RawMap& map, std::vector<uint16_t>& samples)
{
    std::string raw;
    if (!MagickPixels(path, map.map, map.depth, "", raw))
        return false;
    samples.clear();
    if (map.depth == 16) {
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            samples.push_back(Le16(raw, i));
    } else {
        for (char c : raw)
            samples.push_back(static_cast<uint8_t>(c));
    }
    return true;
}

// ---- PNG files chunk by chunk ---------------------------------------------

inline void PutUint32(std::string& out, uint32_t value)
{
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

inline uint32_t GetUint32(const std::string& bytes, size_t at)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

// One chunk with its length and CRC.
inline std::string Chunk(const std::string& type, const std::string& data)
{
    std::string out;
    PutUint32(out, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    PutUint32(out, static_cast<uint32_t>(
                       crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return out;
}

inline std::string Ihdr(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0)
{
    std::string data;
    PutUint32(data, width);
    PutUint32(data, height);
    data += static_cast<char>(depth);
    data += static_cast<char>(colorType);
    data += '\0';
    data += '\0';
    data += static_cast<char>(interlace);
    return Chunk("IHDR", data);
}

inline std::string Deflate(const std::string& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

// Rows as they lie in the file, each behind filter type 0 (none).
inline std::string Idat(const std::string& rows, size_t rowBytes)
{
    std::string filtered;
    for (size_t at = 0; at < rows.size(); at += rowBytes)
        filtered += '\0' + rows.substr(at, rowBytes);
    return Chunk("IDAT", Deflate(filtered));
}

inline std::string Iend()
{
    return Chunk("IEND", "");
}

struct PngChunk {
    std::string type;
    std::string data;
};

// The chunks of a file, without checking CRCs; empty when it is no PNG.
inline std::vector<PngChunk> ParseChunks(const std::string& file)
{
    std::vector<PngChunk> chunks;
    if (file.compare(0, 8, kSignature) != 0)
        return chunks;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = GetUint32(file, at);
        if (length > file.size() - at - 12)
            break;
        chunks.push_back({file.substr(at + 4, 4), file.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

inline const PngChunk* FindChunk(const std::vector<PngChunk>& chunks, const std::string& type)
{
    for (const PngChunk& chunk : chunks) {
        if (chunk.type == type)
            return &chunk;
    }
    return nullptr;
}

// The chunk's position in the file (its length field), or npos.
inline size_t ChunkOffset(const std::string& file, const std::string& type)
{
    size_t at = 8;
    while (at + 12 <= file.size()) {
        if (file.compare(at + 4, 4, type) == 0)
            return at;
        at += 12 + GetUint32(file, at);
    }
    return std::string::npos;
}

// ---- The codec over memory -------------------------------------------------

struct Decoded {
    bool opened = false;
    bool allRows = false;
    int failedRow = -1;
    int format = 0;
    int width = 0;
    int height = 0;
    double horizontalDpi = 0;
    double verticalDpi = 0;
    std::string icc;
    std::string iccName;
    std::string rows;       // the rows read, in the requested or the file's format
    std::string message;    // the last codec message
    std::vector<std::string> warnings;  // codec warnings while decoding
};

inline std::vector<std::string>& PngWarnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

inline void CollectPngWarning(const char* text)
{
    PngWarnings().push_back(text ? text : "");
}

// Opens the bytes with the PNG reader and reads every row, in `format`
// when given (else in the file's own format).
inline Decoded DecodePng(const std::string& bytes, int format = 0)
{
    Decoded result;
    ClearLastCodecMessage();
    PngWarnings().clear();
    SetCodecWarningCallback(&CollectPngWarning);
    std::string copy = bytes;
    MemFile* file = MemFile::CreateOnBuffer(copy.empty() ? nullptr : &copy[0], copy.size());
    PngCodec codec;
    FormatDecoder* decoder = codec.CreateDecoderFor(file);
    result.opened = decoder->Open();
    if (result.opened) {
        const ImageInfo& info = *decoder->GetImageInfo();
        result.format = info.GetPixelFormat().GetCode();
        result.width = info.GetWidth();
        result.height = info.GetHeight();
        result.horizontalDpi = info.GetHorizontalDpi();
        result.verticalDpi = info.GetVerticalDpi();
        if (const IccProfile* profile = info.GetIccProfile()) {
            result.icc.assign(reinterpret_cast<const char*>(profile->GetData()), profile->GetSize());
            result.iccName = profile->GetName().c_str();
        }
        ScanLine line;
        line.Create(info.GetWidth(), format ? PixelFormat(format) : info.GetPixelFormat(), nullptr, nullptr);
        result.allRows = true;
        for (int y = 0; y < result.height; ++y) {
            if (!decoder->ReadNextLine(line)) {
                result.allRows = false;
                result.failedRow = y;
                break;
            }
            result.rows.append(reinterpret_cast<const char*>(line.GetDataConst()), line.GetByteSize());
        }
    }
    DeleteDecoder(&decoder);
    file->Close();
    SetCodecWarningCallback(nullptr);
    result.message = GetLastCodecMessage().c_str();
    result.warnings = PngWarnings();
    return result;
}

struct Encoded {
    bool opened = false;
    bool rowsWritten = false;
    bool closed = false;
    std::string bytes;
    std::string message;
};

// Writes the rows (in the description's format) with the PNG writer.
inline Encoded EncodePng(const ImageInfo& info, const std::string& rows, ScriptedFile::Script script = nullptr)
{
    Encoded result;
    ClearLastCodecMessage();
    ScriptedFileLog log;
    PngCodec codec;
    FormatEncoder* encoder = codec.CreateEncoder();
    result.opened = encoder->Open(new ScriptedFile(log, std::move(script)), info, 1.0, 1.0);
    result.rowsWritten = result.opened;
    const size_t rowBytes = static_cast<size_t>(info.GetRowBytes());
    std::string buffer = rows;
    for (int y = 0; y < info.GetHeight() && result.rowsWritten; ++y) {
        ScanLine line(info.GetWidth(), info.GetPixelFormat(), &buffer[rowBytes * y], nullptr);
        result.rowsWritten = encoder->WriteLine(line);
    }
    result.closed = encoder->Close();
    DeleteEncoder(&encoder);
    result.bytes = log.bytes;
    result.message = GetLastCodecMessage().c_str();
    return result;
}

} // namespace pngtest
