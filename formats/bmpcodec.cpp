#include "formats/bmpcodec.h"

#include <cstring>
#include <limits>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/filebytes.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/scanline.h"
#include "foundation/formatpositional.h"
#include "foundation/memory.h"
#include "foundation/qelfile.h"

namespace {

const PixelFormat kAcceptedFormats[] = {kPixelFormatGray8, kPixelFormatRgb24, kPixelFormatRgb32, kPixelFormatArgb32};

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kWrittenHeaderBytes = kFileHeaderBytes + 40;
// An RLE8 image is decoded whole when the reader opens; a header may claim
// any size, so the block is limited.
constexpr uint64_t kLargestRleImage = uint64_t(1) << 30;

// The 32-bit bit-field layouts that are read: blue, green, red (and
// alpha) bytes in memory as they are, or red, green, blue in the high
// bytes over an unused low byte.
constexpr uint32_t kRedMask = 0xFF0000;
constexpr uint32_t kGreenMask = 0xFF00;
constexpr uint32_t kBlueMask = 0xFF;
constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kHighRedMask = 0xFF000000u;
constexpr uint32_t kHighGreenMask = 0xFF0000;
constexpr uint32_t kHighBlueMask = 0xFF00;

bool IsReadableMaskLayout32(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    return (red == kRedMask && green == kGreenMask && blue == kBlueMask && (alpha == 0 || alpha == kAlphaMask)) ||
           (red == kHighRedMask && green == kHighGreenMask && blue == kHighBlueMask && alpha == 0);
}

constexpr uint32_t kNoCompression = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kBitFields = 3;

int32_t ResolutionToDpi(int32_t pixelsPerMetre)
{
    if (pixelsPerMetre <= 0)
        return 0;
    return static_cast<int32_t>(pixelsPerMetre * 2.54 / 100 + 0.5);
}

uint32_t DpiToPixelsPerMetre(double dpi)
{
    const double value = dpi * 100 / 2.54 + 0.5;
    // Not a number, negative or beyond the signed field: no resolution.
    if (!(value >= 1) || value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<uint32_t>(value);
}

} // namespace

// ------------------------------------------------------------------ codec

FormatDecoder* BmpCodec::CreateDecoder() const
{
    return new BmpDecoder;
}

FormatEncoder* BmpCodec::CreateEncoder() const
{
    return new BmpEncoder;
}

FormatCodec* CreateBmpCodec()
{
    return new BmpCodec;
}

// ---------------------------------------------------------------- decoder

BmpDecoder::~BmpDecoder()
{
    FreeBuffers();
}

void BmpDecoder::FreeBuffers()
{
    QelFree(m_rleImage);
    m_rleImage = nullptr;
    m_filePalette.clear();
    m_filePalette.shrink_to_fit();
}

bool BmpDecoder::Release()
{
    FreeBuffers();
    return true;
}

bool BmpDecoder::SeekTo(int64_t position)
{
    if (m_fileSize >= 0 && position > m_fileSize)
        return Report(kCodecError, "File truncated");
    if (!m_file->SeekChecked(position, QelFile::kFromStart))
        return Report(kCodecError, "File seek failure");
    return true;
}

bool BmpDecoder::ReadInfoHeader()
{
    switch (m_headerSize) {
    case 12: case 40: case 56: case 64: case 108: case 124:
        break;
    default:
        return Report(kCodecError, "Unknown image type");
    }

    m_compression = kNoCompression;
    m_imageSize = 0;
    m_xPixelsPerMetre = m_yPixelsPerMetre = 0;
    m_colorsUsed = m_colorsImportant = 0;
    m_bMasks = false;
    for (uint32_t& mask : m_masks)
        mask = 0;

    if (m_headerSize == 12) {
        uint8_t fields[8];
        if (!ReadFileBytes(m_file, fields, sizeof(fields)))
            return Report(kCodecError, "File truncated");
        m_width = GetLittle16(fields);
        m_height = GetLittle16(fields + 2);
        m_planes = GetLittle16(fields + 4);
        m_bits = GetLittle16(fields + 6);
        m_bBottomUp = true;
        if (m_width == 0 || m_height == 0)
            return Report(kCodecError, "Unknown header");
        return true;
    }

    uint8_t fields[36];
    if (!ReadFileBytes(m_file, fields, sizeof(fields)))
        return Report(kCodecError, "File truncated");
    const int32_t width = static_cast<int32_t>(GetLittle32(fields));
    const int32_t height = static_cast<int32_t>(GetLittle32(fields + 4));
    m_planes = GetLittle16(fields + 8);
    m_bits = GetLittle16(fields + 10);
    m_compression = GetLittle32(fields + 12);
    m_imageSize = GetLittle32(fields + 16);
    m_xPixelsPerMetre = static_cast<int32_t>(GetLittle32(fields + 20));
    m_yPixelsPerMetre = static_cast<int32_t>(GetLittle32(fields + 24));
    m_colorsUsed = GetLittle32(fields + 28);
    m_colorsImportant = GetLittle32(fields + 32);

    // The 56-byte header always carries the four masks; the V4 and V5
    // headers carry them too, but they count only with bit-field
    // compression; the 40-byte header is followed by three masks with
    // bit-field compression. The 64-byte OS/2 header has none (its
    // compression 3 is Huffman coding, refused later).
    const bool deepPixels = m_bits == 16 || m_bits == 32;
    if (deepPixels && (m_headerSize == 56 || (m_headerSize >= 108 && m_compression == kBitFields))) {
        uint8_t masks[16];
        if (!ReadFileBytes(m_file, masks, sizeof(masks)))
            return Report(kCodecError, "File truncated");
        for (int i = 0; i < 4; ++i)
            m_masks[i] = GetLittle32(masks + 4 * i);
        m_bMasks = true;
    } else if (deepPixels && m_headerSize == 40 && m_compression == kBitFields) {
        uint8_t masks[12];
        if (!ReadFileBytes(m_file, masks, sizeof(masks)))
            return Report(kCodecError, "File truncated");
        for (int i = 0; i < 3; ++i)
            m_masks[i] = GetLittle32(masks + 4 * i);
        m_bMasks = true;
    }

    // A negative height stores the rows top-down; its magnitude must be an
    // int32 too.
    if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min())
        return Report(kCodecError, "Unknown header");
    m_width = width;
    m_bBottomUp = height > 0;
    m_height = height > 0 ? height : -height;
    return true;
}

bool BmpDecoder::ChoosePixelFormat()
{
    if (m_planes != 1)
        return Report(kCodecError, "Unknown image type");
    if (m_headerSize == 64 && m_compression == kBitFields)
        return Report(kCodecError, "Unknown image type");

    const uint32_t red = m_masks[0], green = m_masks[1], blue = m_masks[2], alpha = m_masks[3];
    PixelFormatIndex index = kPixelFormatNone;
    switch (m_bits) {
    case 1:
        if (m_compression == kNoCompression)
            index = kPixelFormatPalette1;
        break;
    case 4:
        if (m_compression == kNoCompression || m_compression == kBitFields)
            index = kPixelFormatPalette4;
        break;
    case 8:
        // Gray or paletted is decided once the palette is read.
        if (m_compression == kNoCompression || m_compression == kRle8 || m_compression == kBitFields)
            index = kPixelFormatPalette8;
        break;
    case 16:
        if (m_compression != kNoCompression && m_compression != kBitFields)
            break;
        // Without masks 16-bit pixels are 5-5-5 with an unused top bit, as
        // every other program reads them: taking that bit for alpha would
        // make ordinary images fully transparent.
        if (!m_bMasks || (red == 0 && green == 0 && blue == 0 && alpha == 0))
            index = kPixelFormatRgb555;
        else if (red == 0x7C00 && green == 0x3E0 && blue == 0x1F)
            index = alpha == 0x8000 ? kPixelFormatArgb1555 : kPixelFormatRgb555;
        else if (red == 0xF00 && green == 0xF0 && blue == 0xF)
            index = alpha == 0xF000 ? kPixelFormatArgb4444 : kPixelFormatRgb444;
        else if (red == 0xF800 && green == 0x7E0 && blue == 0x1F)
            index = kPixelFormatRgb565;
        // Any other layout would be read with the wrong colours.
        break;
    case 24:
        if (m_compression == kNoCompression)
            index = kPixelFormatRgb24;
        break;
    case 32:
        if (m_compression != kNoCompression && m_compression != kBitFields)
            break;
        // Without masks the spare bytes are looked at once the rows can be
        // read.
        index = (m_bMasks && alpha != 0) ? kPixelFormatArgb32 : kPixelFormatRgb32;
        break;
    default:
        break;
    }
    if (index == kPixelFormatNone)
        return Report(kCodecError, "Unknown image type");
    m_format = PixelFormat(index);
    return true;
}

bool BmpDecoder::ReadPalette()
{
    const uint32_t maximum = 1u << m_bits;
    uint64_t count;
    uint32_t entryBytes;
    int64_t start;
    const int64_t pixels = m_base + m_pixelOffset;
    if (m_headerSize == 12) {
        // OS/2: 3-byte entries that end where the pixels begin.
        count = maximum;
        entryBytes = 3;
        start = pixels - static_cast<int64_t>(3 * count);
        if (start < m_base + kFileHeaderBytes + 12)
            return Report(kCodecError, "Unknown header");
    } else {
        count = m_colorsUsed == 0 || m_colorsUsed > maximum ? maximum : m_colorsUsed;
        entryBytes = 4;
        start = m_base + kFileHeaderBytes + m_headerSize;
        if (start + static_cast<int64_t>(4 * count) > pixels)
            return Report(kCodecError, "Unknown header");
    }

    std::vector<uint8_t> entries(static_cast<size_t>(count * entryBytes));
    if (!SeekTo(start))
        return false;
    if (!ReadFileBytes(m_file, entries.data(), entries.size()))
        return Report(kCodecError, "File truncated");

    m_filePalette.assign(static_cast<size_t>(count * 4), 0);
    m_bGrayRamp = m_headerSize != 12;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* from = &entries[static_cast<size_t>(i * entryBytes)];
        uint8_t* to = &m_filePalette[static_cast<size_t>(i * 4)];
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        if (from[0] != i || from[1] != i || from[2] != i)
            m_bGrayRamp = false;
    }
    return true;
}

bool BmpDecoder::ReadFileRow(int row, uint8_t* destination)
{
    const int64_t position = m_base + static_cast<int64_t>(m_pixelOffset) +
                             static_cast<int64_t>(row) * static_cast<int64_t>(m_stride);
    if (m_fileSize >= 0 && position + static_cast<int64_t>(m_rowBytes) > m_fileSize)
        return Report(kCodecError, "File truncated");
    if (!m_file->SeekChecked(position, QelFile::kFromStart))
        return Report(kCodecError, "File seek failure");
    if (!ReadFileBytes(m_file, destination, m_rowBytes))
        return Report(kCodecError, "File truncated");
    return true;
}

bool BmpDecoder::HasAlphaBytes()
{
    std::vector<uint8_t> row(static_cast<size_t>(m_rowBytes));
    // The rows are read again later; a row missing now is reported then.
    const bool report = SetReportErrors(false);
    bool found = false;
    for (int r = 0; r < m_height && !found; ++r) {
        if (!ReadFileRow(r, row.data()))
            break;
        for (size_t i = 3; i < row.size(); i += 4) {
            if (row[i] != 0) {
                found = true;
                break;
            }
        }
    }
    SetReportErrors(report);
    return found;
}

bool BmpDecoder::DecodeRle8()
{
    uint64_t bytes = 0;
    if (!CheckedImageBytes(m_width, m_height, 8, kLargestRleImage, bytes))
        return Report(kCodecError, "Image is too large");
    m_rleImage = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(bytes)));
    if (!m_rleImage)
        return Report(kCodecError, "Out of memory");
    QelMemSet(m_rleImage, 0, static_cast<size_t>(bytes));
    if (!SeekTo(m_base + m_pixelOffset))
        return false;

    const int64_t width = m_width;
    const int64_t height = m_height;
    // y counts the stored rows from the first one (the bottom row of a
    // bottom-up file). Writes outside the image are dropped.
    int64_t x = 0;
    int64_t y = 0;
    auto put = [&](uint8_t value) {
        if (x < width && y < height) {
            const int64_t row = m_bBottomUp ? height - 1 - y : y;
            m_rleImage[row * width + x] = value;
        }
        ++x;
    };

    FileByteSource source(m_file);
    uint8_t count = 0;
    uint8_t code = 0;
    while (y < height) {
        if (!source.Next(count))
            return Report(kCodecError, "File truncated");
        if (count > 0) {
            uint8_t value = 0;
            if (!source.Next(value))
                return Report(kCodecError, "File truncated");
            for (int i = 0; i < count; ++i)
                put(value);
            continue;
        }
        if (!source.Next(code))
            return Report(kCodecError, "File truncated");
        if (code == 0) {
            ++y;
            x = 0;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            uint8_t dx = 0, dy = 0;
            if (!source.Next(dx) || !source.Next(dy))
                return Report(kCodecError, "File truncated");
            x += dx;
            y += dy;
        } else {
            uint8_t value = 0;
            for (int i = 0; i < code; ++i) {
                if (!source.Next(value))
                    return Report(kCodecError, "File truncated");
                put(value);
            }
            // Literal runs are padded to an even length.
            if ((code & 1) && !source.Next(value))
                return Report(kCodecError, "File truncated");
        }
    }
    return true;
}

bool BmpDecoder::ReadHeader(ReadMode mode)
{
    if (!m_file)
        return false;
    FreeBuffers();
    m_base = m_file->Tell();
    if (m_base < 0)
        return Report(kCodecError, "File seek failure");
    m_fileSize = m_file->GetSize();

    uint8_t head[18];
    if (!ReadFileBytes(m_file, head, sizeof(head)))
        return Report(kCodecError, "File truncated");
    if (head[0] != 'B' || head[1] != 'M')
        return Report(kCodecError, "Unknown header");
    m_pixelOffset = GetLittle32(head + 10);
    m_headerSize = GetLittle32(head + 14);
    if (!ReadInfoHeader() || !ChoosePixelFormat())
        return false;
    if (mode == kModeProbe)
        return true;
    // 32-bit bit fields are read in two byte layouts only. The file is a
    // BMP all the same: any other layout is refused here, saying what it
    // is, rather than at its first row.
    if (m_bits == 32 && m_compression == kBitFields &&
        !IsReadableMaskLayout32(m_masks[0], m_masks[1], m_masks[2], m_masks[3])) {
        const string text = FormatPositional(
            "Unsupported BMP bit fields: 32-bit pixels with red mask 0x%0h, green 0x%1h, blue 0x%2h, alpha 0x%3h",
            m_masks[0], m_masks[1], m_masks[2], m_masks[3]);
        return Report(kCodecError, text.c_str());
    }

    m_rowBytes = CheckedRowBytes(m_width, m_bits);
    m_stride = (static_cast<uint64_t>(m_width) * m_bits + 31) / 32 * 4;
    if (m_rowBytes == 0 || m_stride > std::numeric_limits<uint32_t>::max())
        return Report(kCodecError, "Image is too large");
    if (!CheckImageDimensions(m_width, m_height))
        return false;

    const CodecSettings& settings = GetCodecSettings();
    double horizontalDpi = settings.defaultHorizontalDpi;
    double verticalDpi = settings.defaultVerticalDpi;
    if (m_headerSize != 12) {
        int32_t horizontal = ResolutionToDpi(m_xPixelsPerMetre);
        int32_t vertical = ResolutionToDpi(m_yPixelsPerMetre);
        if (horizontal != 0 || vertical != 0) {
            if (horizontal == 0)
                horizontal = vertical;
            if (vertical == 0)
                vertical = horizontal;
            horizontalDpi = horizontal;
            verticalDpi = vertical;
        }
    }

    if (m_bits <= 8) {
        if (!ReadPalette())
            return false;
        if (m_bits == 8 && m_bGrayRamp)
            m_format = PixelFormat(kPixelFormatGray8);
    }
    if (!SeekTo(m_base + m_pixelOffset))
        return false;
    // Uncompressed rows lie at fixed places: the file must hold every one
    // (the last without its padding), or rows of a size the file never had
    // would be read and written.
    if (m_compression != kRle8 && m_fileSize >= 0) {
        const uint64_t needed = m_stride * static_cast<uint64_t>(m_height - 1) + m_rowBytes;
        const int64_t available = m_fileSize - (m_base + static_cast<int64_t>(m_pixelOffset));
        if (available < 0 || static_cast<uint64_t>(available) < needed)
            return Report(kCodecError, "File truncated");
    }
    if (m_bits == 32 && !m_bMasks)
        m_format = PixelFormat(HasAlphaBytes() ? kPixelFormatArgb32 : kPixelFormatRgb32);

    SetImageInfo(m_width, m_height, m_format, horizontalDpi, verticalDpi);
    MarkStraightAlpha();
    if (Palette* palette = m_imageInfo->GetPalette()) {
        // Entries the file does not give are opaque black; the fourth byte
        // of an entry is its alpha.
        uint8_t* entries = palette->GetEntries();
        const size_t given = m_filePalette.size() / 4;
        for (uint32_t i = 0; i < palette->GetCount(); ++i) {
            uint8_t* entry = entries + 4 * static_cast<size_t>(i);
            if (i < given)
                std::memcpy(entry, &m_filePalette[4 * static_cast<size_t>(i)], 3);
            else
                entry[0] = entry[1] = entry[2] = 0;
            entry[3] = 0xFF;
        }
    }
    m_filePalette.clear();
    m_filePalette.shrink_to_fit();

    if (mode != kModeDecode)
        return true;
    if (m_compression == kRle8)
        return DecodeRle8();
    return true;
}

bool BmpDecoder::ReadLine(int row, ScanLine& line)
{
    if (!m_file || row < 0 || row >= m_height || !line.GetData() || line.GetWidth() < m_width ||
        line.GetPixelFormat() != m_format)
        return false;
    uint8_t* out = line.GetData();
    if (m_compression == kRle8) {
        if (!m_rleImage)
            return false;
        std::memcpy(out, m_rleImage + static_cast<size_t>(row) * static_cast<size_t>(m_width),
                    static_cast<size_t>(m_width));
        return true;
    }

    if (!ReadFileRow(m_bBottomUp ? m_height - 1 - row : row, out))
        return false;

    // The header let only the two readable mask layouts through.
    if (m_bits == 32 && m_compression == kBitFields) {
        if (m_masks[0] == kHighRedMask) {
            // Red, green, blue in the high bytes: blue, green, red and a
            // zero byte in memory after the shift.
            for (int32_t x = 0; x < m_width; ++x) {
                uint8_t* pixel = out + 4 * static_cast<size_t>(x);
                PutLittle32(pixel, GetLittle32(pixel) >> 8);
            }
        }
    } else if (m_bits < 8) {
        ReversePackedPixels(out, m_rowBytes, m_bits, false);
    }
    // A conversion to "32 bit ARGB" copies the spare byte as alpha.
    if (m_format.IsIndex(kPixelFormatRgb32)) {
        for (int32_t x = 0; x < m_width; ++x)
            out[4 * static_cast<size_t>(x) + 3] = 0xFF;
    }
    return true;
}

// ---------------------------------------------------------------- encoder

int BmpEncoder::GetFormatCount() const
{
    return static_cast<int>(sizeof(kAcceptedFormats) / sizeof(kAcceptedFormats[0]));
}

const PixelFormat* BmpEncoder::GetFormats() const
{
    return kAcceptedFormats;
}

bool BmpEncoder::WriteHeader()
{
    const ImageInfo& info = *m_imageInfo;
    const int bits = info.GetBitsPerPixel();
    const int64_t width = info.GetWidth();
    const int64_t height = info.GetHeight();
    if (width <= 0 || height <= 0)
        return Report(kCodecError, "Unknown image type");
    const uint64_t stride = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
    const uint64_t imageBytes = stride * static_cast<uint64_t>(height);
    const uint32_t entries = bits == 8 ? 256 : 0;
    const uint64_t fileBytes = imageBytes + kWrittenHeaderBytes + 4 * entries;
    // The size fields are 32 bits wide.
    if (fileBytes > std::numeric_limits<uint32_t>::max())
        return Report(kCodecError, "Image is too large for image format");

    std::vector<uint8_t> header(kWrittenHeaderBytes + 4 * entries, 0);
    uint8_t* p = header.data();
    p[0] = 'B';
    p[1] = 'M';
    PutLittle32(p + 2, static_cast<uint32_t>(fileBytes));
    PutLittle32(p + 10, kWrittenHeaderBytes + 4 * entries);
    PutLittle32(p + 14, 40);
    PutLittle32(p + 18, static_cast<uint32_t>(width));
    PutLittle32(p + 22, static_cast<uint32_t>(height));
    PutLittle16(p + 26, 1);
    PutLittle16(p + 28, static_cast<uint32_t>(bits));
    PutLittle32(p + 30, kNoCompression);
    PutLittle32(p + 34, static_cast<uint32_t>(imageBytes));
    PutLittle32(p + 38, DpiToPixelsPerMetre(info.GetHorizontalDpi()));
    PutLittle32(p + 42, DpiToPixelsPerMetre(info.GetVerticalDpi()));
    PutLittle32(p + 46, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t* entry = p + kWrittenHeaderBytes + 4 * i;
        entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
    }
    m_row.assign(static_cast<size_t>(stride), 0);
    if (!WriteWithRetry(this, header.data(), header.size()))
        return Report(kCodecError, "File write error");
    return true;
}

bool BmpEncoder::WriteLineData(const ScanLine& line)
{
    const ImageInfo& info = *m_imageInfo;
    const size_t rowBytes = static_cast<size_t>(info.GetRowBytes());
    if (m_row.size() < rowBytes)
        return false;
    std::memcpy(m_row.data(), line.GetDataConst(), rowBytes);
    // The spare byte of "32 bit RGB" is written as 0: a reader takes
    // non-zero fourth bytes for alpha.
    if (info.GetPixelFormat().IsIndex(kPixelFormatRgb32)) {
        for (size_t i = 3; i < rowBytes; i += 4)
            m_row[i] = 0;
    }
    if (!WriteWithRetry(this, m_row.data(), m_row.size()))
        return Report(kCodecError, "File write error");
    return true;
}

bool BmpEncoder::Release()
{
    m_row.clear();
    m_row.shrink_to_fit();
    return true;
}
