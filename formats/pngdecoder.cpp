#include "formats/pngdecoder.h"

#include <png.h>

#include <cstring>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/filebytes.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/scanline.h"
#include "foundation/memory.h"
#include "foundation/qelfile.h"

namespace {

constexpr char kLibraryVersion[] = "1.6.2";
constexpr int kSignatureBytes = 8;

// Transformations asked of libpng.
constexpr unsigned kPackSwap = 1;   // leftmost pixel in the low bits
constexpr unsigned kBgr = 2;        // blue first
constexpr unsigned kStripAlpha = 4;
constexpr unsigned kExpand = 8;     // palette to RGB, tRNS to alpha
constexpr unsigned kSwap16 = 16;    // little-endian 16-bit samples

// Deflate cannot expand data by more than about 1032 to 1, so a stream
// holds at most that many times its remaining size in image bytes.
constexpr uint64_t kInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 65536;

[[noreturn]] void ReaderError(png_structp png, png_const_charp)
{
    // The reader reports nothing of libpng's own: the operation answers false.
    png_longjmp(png, 1);
}

// libpng's warnings are the reader's codec warnings while it decodes; a
// header read for its description alone keeps quiet (the same file is
// decoded later).
void ReaderWarning(png_structp png, png_const_charp message)
{
    auto* decoder = static_cast<PngDecoder*>(png_get_error_ptr(png));
    if (decoder && decoder->IsDecoding())
        decoder->Report(kCodecWarning, message);
}

void ReadData(png_structp png, png_bytep data, size_t length)
{
    auto* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
    QelFile* file = decoder->GetFile();
    if (length > 0 && (!file || !ReadFileBytes(file, data, length))) {
        decoder->Report(kCodecError, "File truncated");
        png_error(png, "Read Error");
    }
}

// pHYs value to dots per inch, in single precision as files have always
// been read; whatever the unit.
int PhysToDpi(png_uint_32 perUnit)
{
    const float dpi = static_cast<float>(perUnit) * 2.54f / 100.0f + 0.5f;
    return static_cast<int>(dpi);
}

} // namespace

// What the info chunks say. The pointers point into libpng's info structure.
struct PngDecoder::Facts {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    int transparentEntries = 0;
    // A tRNS chunk is there (for gray and RGB files: the transparent
    // colour).
    bool colourKey = false;
    bool hasPhys = false;
    png_uint_32 physX = 0;
    png_uint_32 physY = 0;
    png_charp iccName = nullptr;
    png_bytep iccData = nullptr;
    png_uint_32 iccSize = 0;
};

PngDecoder::~PngDecoder()
{
    DestroyLibraryState();
}

bool PngDecoder::ReadInfo(Facts& facts)
{
    if (setjmp(png_jmpbuf(m_png))) {
        m_bLibraryFailed = true;
        return false;
    }
    png_read_info(m_png, m_pngInfo);
    png_get_IHDR(m_png, m_pngInfo, &facts.width, &facts.height, &facts.bitDepth, &facts.colorType,
                 &facts.interlace, nullptr, nullptr);
    png_bytep alphas = nullptr;
    int entries = 0;
    if (png_get_tRNS(m_png, m_pngInfo, &alphas, &entries, nullptr) & PNG_INFO_tRNS) {
        facts.transparentEntries = entries;
        facts.colourKey = true;
    }
    int unit = 0;
    facts.hasPhys = png_get_pHYs(m_png, m_pngInfo, &facts.physX, &facts.physY, &unit) & PNG_INFO_pHYs;
    int compression = 0;
    if (!(png_get_iCCP(m_png, m_pngInfo, &facts.iccName, &compression, &facts.iccData, &facts.iccSize) &
          PNG_INFO_iCCP)) {
        facts.iccData = nullptr;
        facts.iccSize = 0;
    }
    return true;
}

bool PngDecoder::StartRows(unsigned transforms, bool interlaced)
{
    if (setjmp(png_jmpbuf(m_png))) {
        m_bLibraryFailed = true;
        return false;
    }
    if (transforms & kExpand)
        png_set_expand(m_png);
    if (transforms & kStripAlpha)
        png_set_strip_alpha(m_png);
    if (transforms & kPackSwap)
        png_set_packswap(m_png);
    if (transforms & kBgr)
        png_set_bgr(m_png);
    if (transforms & kSwap16)
        png_set_swap(m_png);
    if (interlaced)
        png_set_interlace_handling(m_png);
    png_read_update_info(m_png, m_pngInfo);
    m_rowBytes = png_get_rowbytes(m_png, m_pngInfo);
    return true;
}

bool PngDecoder::ReadWholeImage()
{
    if (setjmp(png_jmpbuf(m_png))) {
        m_bLibraryFailed = true;
        return false;
    }
    png_read_image(m_png, m_rows);
    return true;
}

bool PngDecoder::ReadRow(uint8_t* row)
{
    if (setjmp(png_jmpbuf(m_png))) {
        m_bLibraryFailed = true;
        return false;
    }
    png_read_row(m_png, row, nullptr);
    return true;
}

bool PngDecoder::ReadHeader(ReadMode mode)
{
    if (!m_file)
        return false;
    uint8_t signature[kSignatureBytes];
    if (m_file->Read(signature, kSignatureBytes) != kSignatureBytes)
        return Report(kCodecError, "File truncated");
    if (png_sig_cmp(signature, 0, kSignatureBytes) != 0)
        return Report(kCodecError, "Unknown header");
    if (mode == kModeProbe)
        return true;

    // A header read again starts from a fresh library state.
    DestroyLibraryState();
    m_bDecoding = mode == kModeDecode;
    m_png = png_create_read_struct(kLibraryVersion, this, &ReaderError, &ReaderWarning);
    if (!m_png)
        return false;
    m_pngInfo = png_create_info_struct(m_png);
    if (!m_pngInfo) {
        DestroyLibraryState();
        return false;
    }
    png_set_sig_bytes(m_png, kSignatureBytes);
    png_set_read_fn(m_png, this, &ReadData);

    Facts facts;
    PixelFormatIndex format = kPixelFormatNone;
    unsigned transforms = 0;
    bool ok = ReadInfo(facts) && Describe(facts, format, transforms);
    if (ok && mode == kModeDecode)
        ok = PrepareDecoding(facts, transforms);
    if (!ok || mode != kModeDecode)
        DestroyLibraryState();
    return ok;
}

bool PngDecoder::Describe(const Facts& facts, PixelFormatIndex& format, unsigned& transforms)
{
    format = kPixelFormatNone;
    transforms = 0;
    switch (facts.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        if (facts.colourKey) {
            // The transparent gray level becomes an alpha channel (lower
            // depths widened to 8 bits on the way).
            if (facts.bitDepth == 1 || facts.bitDepth == 2 || facts.bitDepth == 4 || facts.bitDepth == 8)
                format = kPixelFormatGrayAlpha8;
            else if (facts.bitDepth == 16)
                format = kPixelFormatGrayAlpha16;
            transforms = kExpand;
            break;
        }
        switch (facts.bitDepth) {
        case 1: format = kPixelFormatGray1; break;
        case 2: format = kPixelFormatGray2; break;
        case 4: format = kPixelFormatGray4; break;
        case 8: format = kPixelFormatGray8; break;
        case 16: format = kPixelFormatGray16; break;
        }
        transforms = kPackSwap;
        break;
    case PNG_COLOR_TYPE_RGB:
        if (facts.colourKey) {
            // The transparent colour becomes an alpha channel.
            if (facts.bitDepth == 8)
                format = kPixelFormatArgb32;
            else if (facts.bitDepth == 16)
                format = kPixelFormatArgb64;
            transforms = kExpand | kBgr;
        } else if (facts.bitDepth == 8) {
            format = kPixelFormatRgb24;
            transforms = kBgr;
        } else if (facts.bitDepth == 16) {
            format = kPixelFormatRgb48;
            transforms = kBgr | kStripAlpha;
        }
        break;
    case PNG_COLOR_TYPE_PALETTE:
        if (facts.bitDepth == 1 || facts.bitDepth == 2 || facts.bitDepth == 4 || facts.bitDepth == 8) {
            const bool transparency = facts.transparentEntries > 0;
            format = transparency ? kPixelFormatArgb32 : kPixelFormatRgb24;
            transforms = kExpand | kBgr | (transparency ? 0 : kStripAlpha);
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        if (facts.bitDepth == 8)
            format = kPixelFormatGrayAlpha8;
        else if (facts.bitDepth == 16)
            format = kPixelFormatGrayAlpha16;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (facts.bitDepth == 8)
            format = kPixelFormatArgb32;
        else if (facts.bitDepth == 16)
            format = kPixelFormatArgb64;
        transforms = kBgr;
        break;
    }
    // libpng refuses dimensions above its limits (a million pixels), so
    // they fit the image description; checked all the same.
    if (format == kPixelFormatNone || facts.width == 0 || facts.height == 0 || facts.width > 0x7FFFFFFF ||
        facts.height > 0x7FFFFFFF)
        return Report(kCodecError, "Unknown image type");
    if (!CheckImageDimensions(facts.width, facts.height))
        return false;
    if (facts.bitDepth == 16)
        transforms |= kSwap16;

    const CodecSettings& settings = GetCodecSettings();
    double horizontalDpi = settings.defaultHorizontalDpi;
    double verticalDpi = settings.defaultVerticalDpi;
    if (facts.hasPhys) {
        int x = PhysToDpi(facts.physX);
        int y = PhysToDpi(facts.physY);
        if (x == 0)
            x = y;
        if (x != 0) {
            if (y == 0)
                y = x;
            horizontalDpi = x;
            verticalDpi = y;
        }
    }
    SetImageInfo(static_cast<int32_t>(facts.width), static_cast<int32_t>(facts.height), PixelFormat(format),
                 horizontalDpi, verticalDpi);
    // PNG alpha is straight.
    MarkStraightAlpha();
    // Kept only when its colour space fits the pixel format.
    if (facts.iccData && facts.iccSize > 0)
        m_imageInfo->SetIccProfile(facts.iccData, facts.iccSize, facts.iccName ? facts.iccName : "");
    return true;
}

uint64_t PngDecoder::PlausibleImageBytes(uint32_t height)
{
    const int64_t position = m_file->Tell();
    const int64_t size = m_file->GetSize();
    if (position < 0 || size < position)
        return UINT64_MAX;
    // Packed rows of the passes round up to whole bytes: at most one byte a
    // row more than the pixels need.
    return static_cast<uint64_t>(size - position) * kInflateRatio + height + kInflateSlack;
}

bool PngDecoder::PrepareDecoding(const Facts& facts, unsigned transforms)
{
    const bool interlaced = facts.interlace != PNG_INTERLACE_NONE;
    if (!StartRows(transforms, interlaced))
        return false;
    // The rows libpng delivers must be exactly the rows of the pixel format,
    // or they would not fit the line buffers.
    const int bits = m_imageInfo->GetBitsPerPixel();
    if (m_rowBytes == 0 || m_rowBytes != CheckedRowBytes(facts.width, bits))
        return false;
    m_nextRow = 0;
    if (!interlaced)
        return true;

    // The whole image at once: a file that cannot hold what its header
    // declares is not given a buffer of that size.
    uint64_t bytes = 0;
    if (!CheckedImageBytes(facts.width, facts.height, bits, PlausibleImageBytes(facts.height), bytes))
        return Report(kCodecError, "File truncated");
    // The height is below 2^31: its pointers cannot overflow 64 bits.
    const uint64_t pointerBytes = static_cast<uint64_t>(facts.height) * sizeof(uint8_t*);
    m_image = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(bytes)));
    m_rows = static_cast<uint8_t**>(QelAlloc(static_cast<size_t>(pointerBytes)));
    if (!m_image || !m_rows)
        return ReportOutOfMemory();
    for (png_uint_32 y = 0; y < facts.height; ++y)
        m_rows[y] = m_image + static_cast<uint64_t>(y) * m_rowBytes;
    return ReadWholeImage();
}

bool PngDecoder::ReadLine(int row, ScanLine& line)
{
    if (!m_imageInfo || row < 0 || row >= m_imageInfo->GetHeight() || !line.GetData() ||
        line.GetByteSize() < m_rowBytes || m_rowBytes == 0)
        return false;
    if (m_rows) {
        std::memcpy(line.GetData(), m_rows[row], static_cast<size_t>(m_rowBytes));
        return true;
    }
    if (!m_png || m_bLibraryFailed || row != m_nextRow)
        return false;
    if (!ReadRow(line.GetData()))
        return false;
    ++m_nextRow;
    return true;
}

bool PngDecoder::Release()
{
    DestroyLibraryState();
    return true;
}

void PngDecoder::DestroyLibraryState()
{
    if (m_png)
        png_destroy_read_struct(&m_png, m_pngInfo ? &m_pngInfo : nullptr, nullptr);
    m_png = nullptr;
    m_pngInfo = nullptr;
    QelFree(m_image);
    m_image = nullptr;
    QelFree(m_rows);
    m_rows = nullptr;
    m_rowBytes = 0;
    m_nextRow = 0;
    m_bLibraryFailed = false;
}
