// Helpers for the JPEG tests: writing and reading files through our JPEG
// codec, comparing pixels, making ICC profiles of exact sizes, and listing a
// file's markers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecmessages.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/jpgcodec.h"
#include "formats/scanline.h"
#include "formats/tests/testprofiles.h"
#include "foundation/pixelformat.h"
#include "foundation/wxqelfile.h"

namespace jpegtest {

// Peak signal-to-noise ratio in dB of two equally long sample blocks;
// 99 for identical ones, 0 for blocks of different length.
inline double Psnr(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(static_cast<uint8_t>(a[i])) - static_cast<uint8_t>(b[i]);
        sum += d * d;
    }
    if (sum == 0)
        return 99;
    return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

// What the tests write: a description and the rows, row after row, in the
// description's pixel format.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format;
    double horizontalDpi = 96;
    double verticalDpi = 96;
    std::string icc;
    std::string rows;
};

// Writes the picture through our JPEG writer. False when any step fails.
inline bool WriteJpeg(const std::string& path, const Picture& picture, knMetadata* metadata = nullptr)
{
    ImageInfo info;
    info.Set(picture.width, picture.height, picture.format, picture.horizontalDpi, picture.verticalDpi);
    if (!picture.icc.empty())
        info.SetIccProfile(picture.icc.data(), static_cast<uint32_t>(picture.icc.size()), "test");
    info.SetMetadata(metadata);
    JpgEncoder encoder;
    auto* file = new wxQelFile(path.c_str(), QelFile::kModeCreate);
    if (!encoder.Open(file, info, 1.0, 1.0)) {
        encoder.Close();
        return false;
    }
    const uint64_t rowBytes = info.GetRowBytes();
    for (int32_t y = 0; y < picture.height; ++y) {
        ScanLine line(picture.width, picture.format,
                      const_cast<char*>(picture.rows.data() + rowBytes * static_cast<uint64_t>(y)), nullptr);
        if (!encoder.WriteLine(line))
            return false;
    }
    return encoder.Close();
}

// What our reader makes of a file.
struct Decoded {
    bool opened = false;
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format;     // the reader's own
    double horizontalDpi = 0;
    double verticalDpi = 0;
    std::string icc;
    bool hasMetadata = false;
    int rowsRead = 0;       // rows that read successfully
    std::string rows;       // in `asked` (or the reader's format)
    std::string message;    // the last codec message
    std::vector<std::string> warnings;  // codec warnings while reading
};

// The codec warnings reported while a file is read.
inline std::vector<std::string>& CollectedWarnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

inline void CollectWarning(const char* text)
{
    CollectedWarnings().push_back(text ? text : "");
}

// Opens the file with our reader and reads up to `maxRows` rows in the
// asked format (index 0: the reader's own).
inline Decoded ReadJpeg(const std::string& path, const PixelFormat& asked = PixelFormat(),
                        int32_t maxRows = 0x7FFFFFFF)
{
    Decoded result;
    auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    JpgCodec codec;
    FormatDecoder* decoder = codec.CreateDecoderFor(file);
    ClearLastCodecMessage();
    CollectedWarnings().clear();
    SetCodecWarningCallback(&CollectWarning);
    if (decoder->Open()) {
        result.opened = true;
        const ImageInfo& info = *decoder->GetImageInfo();
        result.width = info.GetWidth();
        result.height = info.GetHeight();
        result.format = info.GetPixelFormat();
        result.horizontalDpi = info.GetHorizontalDpi();
        result.verticalDpi = info.GetVerticalDpi();
        if (const IccProfile* profile = info.GetIccProfile())
            result.icc.assign(reinterpret_cast<const char*>(profile->GetData()), profile->GetSize());
        result.hasMetadata = info.GetMetadata() != nullptr;
        const PixelFormat format = asked.IsValid() ? asked : info.GetPixelFormat();
        ScanLine line(info.GetWidth(), format, nullptr, nullptr);
        for (int32_t y = 0; y < result.height && y < maxRows; ++y) {
            if (!decoder->ReadNextLine(line))
                break;
            ++result.rowsRead;
            result.rows.append(reinterpret_cast<const char*>(line.GetDataConst()), line.GetByteSize());
        }
    }
    SetCodecWarningCallback(nullptr);
    result.message = GetLastCodecMessage().c_str();
    result.warnings = CollectedWarnings();
    DeleteDecoder(&decoder);
    file->Close();
    return result;
}

// A valid profile of exactly `size` bytes: the given one followed by a
// filler that differs from byte to byte (so that pieces joined in the wrong
// order show), with the header's size field telling the new length. Little
// CMS reads the tags from the header on and ignores the bytes behind them.
inline std::string PaddedProfile(const std::string& base, uint32_t size)
{
    std::string bytes = base;
    for (uint32_t i = static_cast<uint32_t>(bytes.size()); i < size; ++i)
        bytes += static_cast<char>((i * 131u + i / 251u) & 0xFF);
    bytes.resize(size);
    bytes[0] = static_cast<char>(size >> 24);
    bytes[1] = static_cast<char>(size >> 16);
    bytes[2] = static_cast<char>(size >> 8);
    bytes[3] = static_cast<char>(size);
    return bytes;
}

// A marker segment of a JPEG file before its first scan.
struct Segment {
    int marker = 0;         // the byte after FF
    size_t offset = 0;      // of the FF
    std::string data;       // after the length field
};

// The segments from the start of image up to and including the first scan
// header.
inline std::vector<Segment> ListSegments(const std::string& file)
{
    std::vector<Segment> segments;
    size_t at = 2;
    while (at + 4 <= file.size() && static_cast<uint8_t>(file[at]) == 0xFF) {
        Segment segment;
        segment.marker = static_cast<uint8_t>(file[at + 1]);
        segment.offset = at;
        const size_t length = (static_cast<uint8_t>(file[at + 2]) << 8) | static_cast<uint8_t>(file[at + 3]);
        if (length < 2 || at + 2 + length > file.size())
            break;
        segment.data = file.substr(at + 4, length - 2);
        segments.push_back(segment);
        at += 2 + length;
        if (segment.marker == 0xDA)
            break;
    }
    return segments;
}

inline int CountIccSegments(const std::string& file)
{
    int count = 0;
    for (const Segment& segment : ListSegments(file)) {
        if (segment.marker == 0xE2 && segment.data.compare(0, 12, std::string("ICC_PROFILE\0", 12)) == 0)
            ++count;
    }
    return count;
}

// An APP2 ICC segment with the given counters and data.
inline std::string IccSegment(int sequence, int count, const std::string& data)
{
    const size_t length = 2 + 14 + data.size();
    std::string segment = "\xFF\xE2";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    segment += std::string("ICC_PROFILE\0", 12);
    segment += static_cast<char>(sequence);
    segment += static_cast<char>(count);
    segment += data;
    return segment;
}

// The file with the segments put right after its start-of-image marker.
inline std::string InsertAfterStart(const std::string& file, const std::string& segments)
{
    return file.substr(0, 2) + segments + file.substr(2);
}

} // namespace jpegtest
