#include "formats/pngencoder.h"

#include <png.h>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/scanline.h"
#include "foundation/pixelformat.h"

namespace {

constexpr char kLibraryVersion[] = "1.6.2";

const PixelFormat kAcceptedFormats[] = {kPixelFormatGray8, kPixelFormatGray16, kPixelFormatGrayAlpha8,
                                        kPixelFormatGrayAlpha16, kPixelFormatBgr24, kPixelFormatRgb24,
                                        kPixelFormatArgb32, kPixelFormatRgb48, kPixelFormatArgb64};

// PNG stores 31-bit unsigned numbers.
constexpr double kLargestPngNumber = 2147483647.0;

[[noreturn]] void WriterError(png_structp png, png_const_charp message)
{
    auto* encoder = static_cast<PngEncoder*>(png_get_error_ptr(png));
    encoder->Report(kCodecError, message);
    png_longjmp(png, 1);
}

// libpng's warnings (among them the benign errors allowed while the profile
// is set) are the writer's codec warnings.
void WriterWarning(png_structp png, png_const_charp message)
{
    if (auto* encoder = static_cast<PngEncoder*>(png_get_error_ptr(png)))
        encoder->Report(kCodecWarning, message);
}

void WriteData(png_structp png, png_bytep data, size_t length)
{
    auto* encoder = static_cast<PngEncoder*>(png_get_io_ptr(png));
    if (!WriteWithRetry(encoder, data, length))
        png_error(png, kWriteErrorText);
}

// The stream writes through at once. libpng's own flush would take the I/O
// pointer for a C stream.
void FlushData(png_structp)
{
}

png_uint_32 PixelsPerMetre(double dpi)
{
    const double perMetre = 100.0 * dpi / 2.54 + 0.5;
    if (!(perMetre >= 0.0))
        return 0;
    if (perMetre > kLargestPngNumber)
        return static_cast<png_uint_32>(kLargestPngNumber);
    return static_cast<png_uint_32>(perMetre);
}

} // namespace

// Everything the header needs, gathered before libpng runs.
struct PngEncoder::Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    bool bgr = false;
    png_uint_32 xPerMetre = 0;
    png_uint_32 yPerMetre = 0;
    int compressionLevel = 1;
    const char* iccName = nullptr;
    const uint8_t* iccData = nullptr;
    png_uint_32 iccSize = 0;
};

PngEncoder::~PngEncoder()
{
    DestroyLibraryState();
}

int PngEncoder::GetFormatCount() const
{
    return static_cast<int>(sizeof(kAcceptedFormats) / sizeof(kAcceptedFormats[0]));
}

const PixelFormat* PngEncoder::GetFormats() const
{
    return kAcceptedFormats;
}

bool PngEncoder::WriteInfo(const Header& header)
{
    if (setjmp(png_jmpbuf(m_png))) {
        m_bLibraryFailed = true;
        return false;
    }
    png_set_write_fn(m_png, this, &WriteData, &FlushData);
    png_set_IHDR(m_png, m_pngInfo, header.width, header.height, header.bitDepth, header.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (header.iccData) {
        // A profile libpng finds fault with is left out with a warning
        // instead of failing the file.
        png_set_benign_errors(m_png, 1);
        png_set_iCCP(m_png, m_pngInfo, header.iccName, PNG_COMPRESSION_TYPE_BASE, header.iccData,
                     header.iccSize);
        png_set_benign_errors(m_png, 0);
        // libpng derives sRGB, gAMA and cHRM from a profile it recognises;
        // only the profile itself is to describe the colours.
        if (png_get_valid(m_png, m_pngInfo, PNG_INFO_sRGB))
            png_set_invalid(m_png, m_pngInfo, PNG_INFO_gAMA | PNG_INFO_cHRM | PNG_INFO_sRGB);
    }
    png_set_pHYs(m_png, m_pngInfo, header.xPerMetre, header.yPerMetre, PNG_RESOLUTION_METER);
    png_set_compression_level(m_png, header.compressionLevel);
    png_write_info(m_png, m_pngInfo);
    // libpng 1.6 takes byte swapping only once the header has fixed the bit
    // depth, so the row transformations follow the header.
    if (header.bgr)
        png_set_bgr(m_png);
    if (header.bitDepth == 16)
        png_set_swap(m_png);
    return true;
}

bool PngEncoder::WriteRow(const uint8_t* row, bool last)
{
    if (setjmp(png_jmpbuf(m_png))) {
        m_bLibraryFailed = true;
        return false;
    }
    png_write_row(m_png, row);
    if (last)
        png_write_end(m_png, nullptr);
    return true;
}

bool PngEncoder::WriteHeader()
{
    DestroyLibraryState();
    if (!m_imageInfo)
        return false;

    Header header;
    const PixelFormat& format = m_imageInfo->GetPixelFormat();
    if (format.IsIndex(kPixelFormatGray8) || format.IsIndex(kPixelFormatGray16)) {
        header.colorType = PNG_COLOR_TYPE_GRAY;
    } else if (format.IsIndex(kPixelFormatGrayAlpha8) || format.IsIndex(kPixelFormatGrayAlpha16)) {
        header.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    } else if (format.IsIndex(kPixelFormatBgr24)) {
        header.colorType = PNG_COLOR_TYPE_RGB;
    } else if (format.IsIndex(kPixelFormatRgb24) || format.IsIndex(kPixelFormatRgb48)) {
        header.colorType = PNG_COLOR_TYPE_RGB;
        header.bgr = true;
    } else if (format.IsIndex(kPixelFormatArgb32) || format.IsIndex(kPixelFormatArgb64)) {
        header.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        header.bgr = true;
    } else {
        return false;
    }
    header.bitDepth = format.GetBitsPerChannel();
    // An empty size reaches libpng as zero, which it refuses with its own text.
    header.width = static_cast<png_uint_32>(m_imageInfo->GetWidth() > 0 ? m_imageInfo->GetWidth() : 0);
    header.height = static_cast<png_uint_32>(m_imageInfo->GetHeight() > 0 ? m_imageInfo->GetHeight() : 0);
    m_rowBytes = CheckedRowBytes(m_imageInfo->GetWidth(), format.GetBitsPerPixel());
    header.xPerMetre = PixelsPerMetre(m_imageInfo->GetHorizontalDpi());
    header.yPerMetre = PixelsPerMetre(m_imageInfo->GetVerticalDpi());
    const int level = GetCodecSettings().pngCompressionLevel;
    header.compressionLevel = level >= 0 && level <= 9 ? level : 1;
    if (HasCompatibleIccProfile()) {
        const IccProfile* profile = m_imageInfo->GetIccProfile();
        m_iccName = m_imageInfo->GetIccProfileName();
        header.iccName = m_iccName.c_str();
        header.iccData = profile->GetData();
        header.iccSize = profile->GetSize();
    }

    m_png = png_create_write_struct(kLibraryVersion, this, &WriterError, &WriterWarning);
    if (!m_png)
        return false;
    m_pngInfo = png_create_info_struct(m_png);
    if (!m_pngInfo) {
        DestroyLibraryState();
        return false;
    }
    m_bHeaderWritten = WriteInfo(header);
    return m_bHeaderWritten;
}

bool PngEncoder::WriteLineData(const ScanLine& line)
{
    if (!m_png || !m_bHeaderWritten || m_bLibraryFailed || m_bEndWritten || !line.GetDataConst() ||
        line.GetByteSize() < m_rowBytes)
        return false;
    const bool last = IsLastLine();
    if (!WriteRow(line.GetDataConst(), last))
        return false;
    m_bEndWritten = last;
    return true;
}

bool PngEncoder::Release()
{
    // The end of the file is written with the last row: nothing is left to
    // finish, and a file without it is incomplete.
    const bool complete = m_bEndWritten;
    DestroyLibraryState();
    return complete;
}

void PngEncoder::DestroyLibraryState()
{
    if (m_png)
        png_destroy_write_struct(&m_png, m_pngInfo ? &m_pngInfo : nullptr);
    m_png = nullptr;
    m_pngInfo = nullptr;
    m_iccName = string();
    m_rowBytes = 0;
    m_bHeaderWritten = false;
    m_bEndWritten = false;
    m_bLibraryFailed = false;
}
