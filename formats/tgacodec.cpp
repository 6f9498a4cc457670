#include "formats/tgacodec.h"

#include <cstring>
#include <limits>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/filebytes.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/scanline.h"
#include "foundation/memory.h"
#include "foundation/qelfile.h"

namespace {

const PixelFormat kAcceptedFormats[] = {kPixelFormatGray8, kPixelFormatRgb24, kPixelFormatRgb32, kPixelFormatArgb32};

constexpr int kColorMapped = 1;
constexpr int kTrueColor = 2;
constexpr int kGray = 3;

// A run-length packet covers at most this many pixels.
constexpr uint64_t kLongestPacket = 128;

} // namespace

void TgaHeader::Parse(const uint8_t* bytes)
{
    idLength = bytes[0];
    colorMapType = bytes[1];
    imageType = bytes[2];
    colorMapFirst = GetLittle16(bytes + 3);
    colorMapLength = GetLittle16(bytes + 5);
    colorMapEntryBits = bytes[7];
    xOrigin = GetLittle16(bytes + 8);
    yOrigin = GetLittle16(bytes + 10);
    width = GetLittle16(bytes + 12);
    height = GetLittle16(bytes + 14);
    pixelDepth = bytes[16];
    descriptor = bytes[17];
}

void TgaHeader::Store(uint8_t* bytes) const
{
    bytes[0] = idLength;
    bytes[1] = colorMapType;
    bytes[2] = imageType;
    PutLittle16(bytes + 3, colorMapFirst);
    PutLittle16(bytes + 5, colorMapLength);
    bytes[7] = colorMapEntryBits;
    PutLittle16(bytes + 8, xOrigin);
    PutLittle16(bytes + 10, yOrigin);
    PutLittle16(bytes + 12, width);
    PutLittle16(bytes + 14, height);
    bytes[16] = pixelDepth;
    bytes[17] = descriptor;
}

// ------------------------------------------------------------------ codec

FormatDecoder* TgaCodec::CreateDecoder() const
{
    return new TgaDecoder;
}

FormatEncoder* TgaCodec::CreateEncoder() const
{
    return new TgaEncoder;
}

FormatCodec* CreateTgaCodec()
{
    return new TgaCodec;
}

// ---------------------------------------------------------------- decoder

TgaDecoder::~TgaDecoder()
{
    FreeImage();
}

void TgaDecoder::FreeImage()
{
    QelFree(m_image);
    m_image = nullptr;
    m_colorMap.clear();
    m_colorMap.shrink_to_fit();
}

bool TgaDecoder::Release()
{
    FreeImage();
    return true;
}

bool TgaDecoder::ReadColorMap()
{
    const uint64_t entryBytes = (m_header.colorMapEntryBits + 7) / 8;
    const uint64_t mapBytes = entryBytes * m_header.colorMapLength;
    const int64_t position = m_file->Tell();
    const int64_t size = m_file->GetSize();
    if (position < 0)
        return Report(kCodecError, "File seek failure");

    if (m_header.BaseType() != kColorMapped) {
        // Only consumed: the pixels do not refer to it.
        if (size >= 0 && position + static_cast<int64_t>(mapBytes) > size)
            return Report(kCodecError, "File truncated");
        if (!m_file->SeekChecked(position + static_cast<int64_t>(mapBytes), QelFile::kFromStart))
            return Report(kCodecError, "File seek failure");
        return true;
    }

    if (m_header.colorMapEntryBits != 24 && m_header.colorMapEntryBits != 32)
        return Report(kCodecError, "Unknown image type");
    m_mapEntryBytes = static_cast<int>(entryBytes);
    std::vector<uint8_t> entries(static_cast<size_t>(mapBytes));
    if (!ReadFileBytes(m_file, entries.data(), entries.size()))
        return Report(kCodecError, "File truncated");
    // Pixel values index the whole map; the file stores it from the first
    // index on.
    const size_t first = m_header.colorMapFirst;
    m_colorMap.assign((first + m_header.colorMapLength) * 4, 0);
    for (size_t i = 0; i < m_header.colorMapLength; ++i) {
        const uint8_t* from = &entries[i * entryBytes];
        uint8_t* to = &m_colorMap[(first + i) * 4];
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = entryBytes == 4 ? from[3] : 0xFF;
    }
    return true;
}

bool TgaDecoder::ChoosePixelFormat()
{
    const int depth = m_header.pixelDepth;
    const int alpha = m_header.AlphaBits();
    PixelFormatIndex index = kPixelFormatNone;
    switch (m_header.BaseType()) {
    case kColorMapped:
        if (m_header.colorMapType == 1 && m_header.colorMapLength > 0)
            index = kPixelFormatRgb24;
        break;
    case kTrueColor:
        if (depth == 15 || depth == 16) {
            if (alpha == 0)
                index = kPixelFormatRgb555;
            else if (alpha == 1)
                index = kPixelFormatArgb1555;
            else if (alpha == 4)
                index = kPixelFormatArgb4444;
        } else if (depth == 24) {
            index = kPixelFormatRgb24;
        } else if (depth == 32) {
            // Without alpha bits the fourth byte is not alpha.
            index = alpha == 0 ? kPixelFormatRgb32 : kPixelFormatArgb32;
        }
        break;
    case kGray:
        if (depth == 8)
            index = kPixelFormatGray8;
        else if (depth == 16)
            index = alpha != 0 ? kPixelFormatGrayAlpha8 : kPixelFormatGray16;
        break;
    default:
        break;
    }
    if (index == kPixelFormatNone)
        return Report(kCodecError, "Unknown image type");
    m_format = PixelFormat(index);
    return true;
}

bool TgaDecoder::ReadHeader(ReadMode mode)
{
    if (!m_file)
        return false;
    FreeImage();
    uint8_t bytes[TgaHeader::kBytes];
    if (!ReadFileBytes(m_file, bytes, sizeof(bytes)))
        return Report(kCodecError, "File truncated");
    m_header.Parse(bytes);
    if (m_header.width == 0 || m_header.height == 0)
        return Report(kCodecError, "Unknown header");
    m_pixelBytes = (m_header.pixelDepth + 7) / 8;
    const int alpha = m_header.AlphaBits();
    if (m_pixelBytes < 1 || m_pixelBytes > 4 || (alpha != 0 && alpha != 1 && alpha != 4 && alpha != 8) ||
        (m_header.descriptor & 0x40) != 0 || m_header.colorMapType > 1 || m_header.imageType > 15)
        return Report(kCodecError, "Unknown image type");
    if (mode == kModeProbe)
        return true;

    const int64_t position = m_file->Tell();
    const int64_t size = m_file->GetSize();
    if (position < 0)
        return Report(kCodecError, "File seek failure");
    if (size >= 0 && position + m_header.idLength > size)
        return Report(kCodecError, "File truncated");
    if (!m_file->SeekChecked(position + m_header.idLength, QelFile::kFromStart))
        return Report(kCodecError, "File seek failure");
    if (m_header.colorMapType == 1 && !ReadColorMap())
        return false;
    if (!ChoosePixelFormat())
        return false;

    const CodecSettings& settings = GetCodecSettings();
    SetImageInfo(m_header.width, m_header.height, m_format, settings.defaultHorizontalDpi,
                 settings.defaultVerticalDpi);
    // Alpha of a TGA file is straight.
    MarkStraightAlpha();
    if (mode != kModeDecode)
        return true;
    return Decode();
}

bool TgaDecoder::Decode()
{
    const int32_t width = m_header.width;
    const int32_t height = m_header.height;
    const int outBytes = m_format.GetBytesPerPixel();
    const int n = m_pixelBytes;
    const bool runLength = m_header.IsRunLength();
    const bool colorMapped = m_header.BaseType() == kColorMapped;

    // A file too short for the pixels is refused before the image is
    // allocated: uncompressed pixels take n bytes each, and a packet of at
    // least n + 1 bytes gives at most 128 pixels.
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t needed =
        runLength ? (pixels + kLongestPacket - 1) / kLongestPacket * (n + 1) : pixels * static_cast<uint64_t>(n);
    const int64_t position = m_file->Tell();
    const int64_t size = m_file->GetSize();
    if (position >= 0 && size >= 0 && (size < position || static_cast<uint64_t>(size - position) < needed))
        return Report(kCodecError, "File truncated");

    uint64_t bytes = 0;
    if (!CheckedImageBytes(width, height, m_format.GetBitsPerPixel(), std::numeric_limits<uint64_t>::max(), bytes))
        return Report(kCodecError, "Image is too large");
    m_rowBytes = bytes / static_cast<uint64_t>(height);
    m_image = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(bytes)));
    if (!m_image)
        return Report(kCodecError, "Out of memory");

    const bool topToBottom = m_header.IsTopToBottom();
    const bool rightToLeft = m_header.IsRightToLeft();
    const uint32_t mapEntries = static_cast<uint32_t>(m_colorMap.size() / 4);
    const bool spareByte = m_format.IsIndex(kPixelFormatRgb32);
    bool badIndex = false;

    FileByteSource source(m_file);
    uint8_t pixel[4] = {0, 0, 0, 0};
    // The packet in progress; it carries over into the next row, as older
    // writers let packets cross scan lines.
    int remaining = 0;
    bool repeat = false;
    for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
        const int32_t y = topToBottom ? fileRow : height - 1 - fileRow;
        uint8_t* row = m_image + static_cast<size_t>(y) * static_cast<size_t>(m_rowBytes);
        for (int32_t column = 0; column < width; ++column) {
            bool ok = true;
            if (runLength) {
                if (remaining == 0) {
                    uint8_t packet = 0;
                    ok = source.Next(packet);
                    remaining = (packet & 0x7F) + 1;
                    repeat = (packet & 0x80) != 0;
                    if (ok && repeat)
                        ok = source.Take(pixel, static_cast<uint32_t>(n));
                }
                if (ok && !repeat)
                    ok = source.Take(pixel, static_cast<uint32_t>(n));
                --remaining;
            } else {
                ok = source.Take(pixel, static_cast<uint32_t>(n));
            }
            if (!ok)
                return Report(kCodecError, "File truncated");

            const int32_t x = rightToLeft ? width - 1 - column : column;
            uint8_t* out = row + static_cast<size_t>(x) * static_cast<size_t>(outBytes);
            if (colorMapped) {
                uint32_t value = 0;
                for (int i = n - 1; i >= 0; --i)
                    value = value << 8 | pixel[i];
                if (value >= m_header.colorMapFirst && value < mapEntries) {
                    std::memcpy(out, &m_colorMap[static_cast<size_t>(value) * 4], 3);
                } else {
                    out[0] = out[1] = out[2] = 0;
                    badIndex = true;
                }
            } else {
                std::memcpy(out, pixel, static_cast<size_t>(n));
                // A conversion to "32 bit ARGB" copies the spare byte as
                // alpha.
                if (spareByte)
                    out[3] = 0xFF;
            }
        }
    }
    if (badIndex)
        Report(kCodecWarning, "Color map index out of range");
    return true;
}

bool TgaDecoder::ReadLine(int row, ScanLine& line)
{
    if (!m_image || !m_imageInfo || row < 0 || row >= m_header.height || !line.GetData() ||
        line.GetWidth() < m_header.width || line.GetPixelFormat() != m_format)
        return false;
    std::memcpy(line.GetData(), m_image + static_cast<size_t>(row) * static_cast<size_t>(m_rowBytes),
                static_cast<size_t>(m_rowBytes));
    return true;
}

// ---------------------------------------------------------------- encoder

int TgaEncoder::GetFormatCount() const
{
    return static_cast<int>(sizeof(kAcceptedFormats) / sizeof(kAcceptedFormats[0]));
}

const PixelFormat* TgaEncoder::GetFormats() const
{
    return kAcceptedFormats;
}

bool TgaEncoder::WriteHeader()
{
    const ImageInfo& info = *m_imageInfo;
    const PixelFormat& format = info.GetPixelFormat();
    if (info.GetWidth() <= 0 || info.GetHeight() <= 0)
        return Report(kCodecError, "Unknown image type");
    TgaHeader header;
    header.imageType = format.IsIndex(kPixelFormatGray8) ? kGray : kTrueColor;
    header.width = static_cast<uint16_t>(info.GetWidth());
    header.height = static_cast<uint16_t>(info.GetHeight());
    header.pixelDepth = static_cast<uint8_t>(format.GetBitsPerPixel());
    header.descriptor = 0x20;
    if (format.HasAlpha())
        header.descriptor |= format.GetBitsPerChannel() == 8 ? 8 : 1;
    uint8_t bytes[TgaHeader::kBytes];
    header.Store(bytes);
    if (!WriteWithRetry(this, bytes, sizeof(bytes)))
        return Report(kCodecError, "File write error");
    return true;
}

bool TgaEncoder::WriteLineData(const ScanLine& line)
{
    const ImageInfo& info = *m_imageInfo;
    const size_t rowBytes = static_cast<size_t>(info.GetRowBytes());
    const uint8_t* data = line.GetDataConst();
    if (info.GetPixelFormat().IsIndex(kPixelFormatRgb32)) {
        // Readers that take the fourth byte of 32-bit pixels for alpha
        // whatever the descriptor says see an opaque image.
        m_row.assign(data, data + rowBytes);
        for (size_t i = 3; i < rowBytes; i += 4)
            m_row[i] = 0xFF;
        data = m_row.data();
    }
    if (!WriteWithRetry(this, data, rowBytes))
        return Report(kCodecError, "File write error");
    return true;
}

bool TgaEncoder::Release()
{
    m_row.clear();
    m_row.shrink_to_fit();
    return true;
}
