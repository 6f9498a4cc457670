#include "formats/tiffreader.h"

#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/filebytes.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/metadata/knexiv.h"
#include "formats/photoshopresources.h"
#include "formats/scanline.h"
#include "formats/tiffclientio.h"
#include "formats/tiffmessages.h"
#include "formats/tiffrowsamples.h"
#include "foundation/memory.h"
#include "foundation/qelfile.h"

namespace {

// Custom formats of TIFF layouts that no predefined format describes.
constexpr uint32_t kGrayMinIsWhite8 = 0x32009;
constexpr uint32_t kGray32 = 0x3000C;
constexpr uint32_t kRgb24PerSample = 0x4001B;
constexpr uint32_t kRgb32PerSample = 0x4001C;

constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTypeRational = 5;

// The largest libtiff scanline the reader allocates: rows are addressed
// with 32-bit counts.
constexpr uint64_t kLargestScanline = 0x7FFFFFFF;

// Resolutions are compared as truncated integers: below 1 counts as none.
bool IsNoResolution(double dpi)
{
    return !(std::fabs(dpi) >= 1.0);
}

// A missing direction takes the other one; with neither, both take the
// defaults.
void CompleteResolution(double& horizontal, double& vertical)
{
    const CodecSettings& settings = GetCodecSettings();
    if (IsNoResolution(horizontal))
        horizontal = vertical;
    if (IsNoResolution(horizontal) && IsNoResolution(vertical)) {
        horizontal = settings.defaultHorizontalDpi;
        vertical = settings.defaultVerticalDpi;
    }
    if (IsNoResolution(vertical))
        vertical = horizontal;
}

void Store16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

uint16_t FloatToLevel(float value)
{
    // Float samples hold 0.0 ... 1.0 for black ... white.
    double level = static_cast<double>(value) * 65535.0 + 0.5;
    if (!(level >= 0.0))
        return 0;
    if (level >= 65535.0)
        return 65535;
    return static_cast<uint16_t>(level);
}

} // namespace

PixelFormat ChooseTiffPixelFormat(const TiffSampleLayout& layout)
{
    const int extra = layout.extraSamples;
    if (extra > layout.samplesPerPixel)
        return PixelFormat();
    const int colours = layout.samplesPerPixel - extra;
    const int bits = layout.bitsPerSample;
    const bool isFloat = layout.sampleFormat == 3;
    const bool isUnsigned = layout.sampleFormat == 1;

    switch (layout.photometric) {
    case 0:
    case 1:
        if (colours != 1)
            return PixelFormat();
        if (bits == 1 || bits == 4) {
            // Packed rows with extra samples interleave them with the gray
            // levels; nothing unpacks such rows.
            if (extra != 0 || isFloat)
                return PixelFormat();
            return PixelFormat(bits == 1 ? kPixelFormatGray1 : kPixelFormatGray4);
        }
        if (bits == 8 && !isFloat) {
            if (extra == 1)
                return PixelFormat(kPixelFormatGrayAlpha8);
            return layout.photometric == 1 ? PixelFormat(kPixelFormatGray8)
                                           : PixelFormat::FromLcmsType(kGrayMinIsWhite8);
        }
        if (bits == 16 && !isFloat)
            return PixelFormat(extra == 1 ? kPixelFormatGrayAlpha16 : kPixelFormatGray16);
        if (bits == 32 && extra == 0) {
            if (isFloat)
                return PixelFormat(kPixelFormatGray16);
            if (isUnsigned)
                return PixelFormat::FromLcmsType(kGray32);
        }
        return PixelFormat();
    case 2: {
        if (colours != 3 && colours != 4)
            return PixelFormat();
        const bool alpha = extra == 1 || (colours == 4 && !layout.hasExtraSamplesEntry);
        if (bits == 8 && !isFloat)
            return PixelFormat(alpha ? kPixelFormatArgb32 : kPixelFormatBgr24);
        if (bits == 16 && !isFloat)
            return PixelFormat(alpha ? kPixelFormatArgb64 : kPixelFormatBgr48);
        if (bits == 32 && isFloat && colours == 3 && extra <= 1)
            return PixelFormat(extra == 1 ? kPixelFormatArgb64 : kPixelFormatBgr48);
        if ((bits == 24 || bits == 32) && isUnsigned && colours == 3 && extra == 0)
            return PixelFormat::FromLcmsType(bits == 24 ? kRgb24PerSample : kRgb32PerSample);
        return PixelFormat();
    }
    case 5:
        if (colours != 4 || isFloat)
            return PixelFormat();
        if (bits == 8)
            return PixelFormatCmyk8;
        if (bits == 16)
            return PixelFormatCmyk16;
        return PixelFormat();
    case 8:
        if (colours != 3 || isFloat)
            return PixelFormat();
        if (bits == 8)
            return PixelFormatLab8;
        if (bits == 16)
            return PixelFormatLab16;
        return PixelFormat();
    default:
        return PixelFormat();
    }
}

TifDecoder::~TifDecoder()
{
    FreeState();
}

void TifDecoder::FreeState()
{
    if (m_tiff) {
        TIFFClose(m_tiff);
        m_tiff = nullptr;
    }
    QelFree(m_rgba);
    m_rgba = nullptr;
    QelFree(m_scanline);
    m_scanline = nullptr;
    m_scanlineSize = 0;
    m_bReadWhole = false;
    m_bNeedsScanline = false;
}

bool TifDecoder::Release()
{
    FreeState();
    return true;
}

bool TifDecoder::IsRandomAccess() const
{
    return m_compression == COMPRESSION_NONE || m_rgba != nullptr;
}

bool TifDecoder::ReadSignature(bool& bigEndian)
{
    uint8_t header[4];
    if (m_file->Read(header, 4) != 4)
        return Report(kCodecError, "File truncated");
    if (header[0] == 'I' && header[1] == 'I')
        bigEndian = false;
    else if (header[0] == 'M' && header[1] == 'M')
        bigEndian = true;
    else
        return Report(kCodecError, "Unknown header");
    // BigTIFF (43) has 64-bit offsets and is not read.
    if (GetOrdered16(header + 2, bigEndian) != 42)
        return Report(kCodecError, "Unknown header");
    return true;
}

// libtiff reads a rational with a zero denominator as 0; for the
// resolution the numerator is what the file meant, so it is taken from the
// first directory itself.
void TifDecoder::ReadZeroDenominatorResolutions(bool bigEndian)
{
    const int64_t position = m_file->Tell();
    uint8_t header[8];
    uint8_t countBytes[2];
    if (m_file->Seek(0, QelFile::kFromStart) == 0 && m_file->Read(header, 8) == 8) {
        const uint32_t directory = GetOrdered32(header + 4, bigEndian);
        if (m_file->SeekChecked(directory, QelFile::kFromStart) && m_file->Read(countBytes, 2) == 2) {
            const uint32_t count = GetOrdered16(countBytes, bigEndian);
            std::vector<uint8_t> entries(static_cast<size_t>(count) * 12);
            const uint32_t got = entries.empty() ? 0 : m_file->Read(entries.data(), static_cast<uint32_t>(entries.size()));
            for (uint32_t i = 0; i + 1 <= got / 12; ++i) {
                const uint8_t* entry = &entries[static_cast<size_t>(i) * 12];
                const uint16_t tag = GetOrdered16(entry, bigEndian);
                if ((tag != kTagXResolution && tag != kTagYResolution) ||
                    GetOrdered16(entry + 2, bigEndian) != kTypeRational || GetOrdered32(entry + 4, bigEndian) < 1)
                    continue;
                uint8_t rational[8];
                if (!m_file->SeekChecked(GetOrdered32(entry + 8, bigEndian), QelFile::kFromStart) ||
                    m_file->Read(rational, 8) != 8)
                    continue;
                if (GetOrdered32(rational + 4, bigEndian) != 0)
                    continue;
                (tag == kTagXResolution ? m_zeroDenominatorX : m_zeroDenominatorY) = GetOrdered32(rational, bigEndian);
            }
        }
    }
    m_file->Seek(position, QelFile::kFromStart);
}

void TifDecoder::ReadResolution(double& horizontal, double& vertical)
{
    const CodecSettings& settings = GetCodecSettings();
    horizontal = settings.defaultHorizontalDpi;
    vertical = settings.defaultVerticalDpi;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    float x = 0;
    float y = 0;
    if ((unit != RESUNIT_INCH && unit != RESUNIT_CENTIMETER) || !TIFFGetField(m_tiff, TIFFTAG_XRESOLUTION, &x) ||
        !TIFFGetField(m_tiff, TIFFTAG_YRESOLUTION, &y))
        return;
    horizontal = x;
    vertical = y;
    if (m_zeroDenominatorX != kNoZeroDenominator) {
        horizontal = m_zeroDenominatorX > 1 ? m_zeroDenominatorX : 0;
        m_zeroDenominatorX = kNoZeroDenominator;
    }
    if (m_zeroDenominatorY != kNoZeroDenominator) {
        vertical = m_zeroDenominatorY > 1 ? m_zeroDenominatorY : 0;
        m_zeroDenominatorY = kNoZeroDenominator;
    }
    if (unit == RESUNIT_CENTIMETER) {
        horizontal *= 2.54;
        vertical *= 2.54;
    }
    CompleteResolution(horizontal, vertical);
}

void TifDecoder::ApplyPhotoshopResolution()
{
    const PhotoshopResources* resources = m_imageInfo->GetPhotoshopResources();
    double horizontal = 0;
    double vertical = 0;
    if (!resources || !ReadPhotoshopResolution(resources->GetData(), resources->GetSize(), horizontal, vertical))
        return;
    CompleteResolution(horizontal, vertical);
    m_imageInfo->SetResolution(horizontal != 0 ? horizontal : m_imageInfo->GetHorizontalDpi(),
                               vertical != 0 ? vertical : m_imageInfo->GetVerticalDpi());
}

void TifDecoder::ReadMetadata()
{
    knExiv* holder = nullptr;
    try {
        holder = new knExiv;
        if (!holder->ReadFromFile(m_file)) {
            delete holder;
            return;
        }
        // Rows come in the file's order on every path, the RGBA reader's
        // too: the orientation stays for the document to apply.
        if (holder->HasAny()) {
            m_imageInfo->SetMetadata(holder);
            holder = nullptr;
        }
    } catch (...) {
        // Metadata that cannot be read never stops the image.
    }
    delete holder;
}

bool TifDecoder::ReadHeader(ReadMode mode)
{
    FreeState();
    m_zeroDenominatorX = kNoZeroDenominator;
    m_zeroDenominatorY = kNoZeroDenominator;
    if (!m_file)
        return false;
    bool bigEndian = false;
    if (!ReadSignature(bigEndian))
        return false;
    if (mode == kModeProbe)
        return true;
    if (!m_imageInfo)
        ResetImageInfo();

    const string name = m_file->GetFileName();
    ChooseTiffMessagesForFile(name);
    ReadZeroDenominatorResolutions(bigEndian);
    if (m_file->Seek(0, QelFile::kFromStart) != 0)
        return false;
    m_tiff = OpenTiffFor(this, name, "r", &TiffReadStream, &TiffRefuseTransfer, &TiffSeekStream, &TiffCloseNothing,
                         &TiffStreamSize, &TiffMapStream, &TiffUnmapStream);
    if (!m_tiff)
        return false;

    uint32_t resourceSize = 0;
    void* resources = nullptr;
    if (TIFFGetField(m_tiff, TIFFTAG_PHOTOSHOP, &resourceSize, &resources) && resources && resourceSize > 0)
        m_imageInfo->SetPhotoshopResources(resources, resourceSize);

    m_compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_COMPRESSION, &m_compression);
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height);
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PLANARCONFIG, &planar);

    TiffSampleLayout layout;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
    uint16_t extraCount = 0;
    uint16_t* extraValues = nullptr;
    layout.hasExtraSamplesEntry = TIFFGetField(m_tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraValues) != 0;
    if (!layout.hasExtraSamplesEntry)
        extraCount = 0;
    layout.extraSamples = extraCount;
    if (extraCount > 0 && extraValues)
        m_imageInfo->SetAlphaCode(extraValues[0]);
    m_extraSamples = extraCount;
    m_photometric = 0;
    TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &m_photometric);
    layout.photometric = m_photometric;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
    m_sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLEFORMAT, &m_sampleFormat);
    if (m_sampleFormat == SAMPLEFORMAT_VOID)
        m_sampleFormat = SAMPLEFORMAT_UINT;
    layout.sampleFormat = m_sampleFormat;
    m_samplesPerPixel = layout.samplesPerPixel;
    m_bitsPerSample = layout.bitsPerSample;

    double horizontal = 0;
    double vertical = 0;
    ReadResolution(horizontal, vertical);

    PixelFormat format = ChooseTiffPixelFormat(layout);
    const bool tiled = TIFFIsTiled(m_tiff) != 0;
    const bool wholeReadable = layout.bitsPerSample == 8 || (layout.bitsPerSample == 16 && m_photometric == 2);
    if ((!format.IsValid() || planar == PLANARCONFIG_SEPARATE || tiled) && wholeReadable) {
        m_bReadWhole = true;
        format = PixelFormat(kPixelFormatBgr24);
    } else if (!format.IsValid() || tiled || (planar == PLANARCONFIG_SEPARATE && layout.samplesPerPixel > 1)) {
        // Rows are read as scanlines of interleaved samples; what the RGBA
        // reader cannot take is refused here rather than read as garbage.
        return Report(kCodecError, "Unknown image type");
    }
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
        height > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
        CheckedRowBytes(width, format.GetBitsPerPixel()) == 0)
        return Report(kCodecError, "Unknown image type");
    if (!CheckImageDimensions(width, height))
        return false;
    if (!DataCanBackImage(height, planar, layout.samplesPerPixel))
        return ReportDataTooShort(width, height);

    SetImageInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), format, horizontal, vertical);
    ApplyPhotoshopResolution();

    uint32_t profileSize = 0;
    void* profile = nullptr;
    if (TIFFGetField(m_tiff, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile && profileSize > 0 &&
        !m_imageInfo->SetIccProfile(profile, profileSize, "ICC Profile"))
        return false;
    if (mode == kModeHeader)
        return true;

    ReadMetadata();
    if (mode == kModeMetadata)
        return true;

    SetTiffMessages(true);
    return PrepareRows();
}

namespace {

// The most bytes of image data a stored byte can decode to, by
// compression: uncompressed data is the data itself; a PackBits run of two
// bytes gives 128; an LZW code of at least 9 bits a string of at most 4096
// bytes; Deflate stays below 1032 to 1; baseline JPEG codes each 8 x 8 block
// of a component with at least two bits (512 covers 12-bit samples). Other
// schemes (fax codes, LZMA, Zstandard, ...) know no useful bound: 0.
uint64_t LargestExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
        return 4096 * 8 / 9 + 1;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    case COMPRESSION_JPEG:
        return 512;
    default:
        return 0;
    }
}

} // namespace

// Whether the file is large enough for the image data the directory
// declares: libtiff decodes (and the RGBA path allocates) for the declared
// size, however little data the strips or tiles hold, and strips or tiles
// may all point at the same few bytes.
bool TifDecoder::DataCanBackImage(uint32_t height, uint16_t planar, uint16_t samplesPerPixel)
{
    const uint64_t ratio = LargestExpansion(m_compression);
    const int64_t fileSize = m_file->GetSize();
    if (ratio == 0 || fileSize < 0)
        return true;
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samplesPerPixel : 1;
    uint64_t bytes = 0;
    if (TIFFIsTiled(m_tiff)) {
        // Tiles are whole in the file, also where they reach past the image.
        bytes = TIFFTileSize64(m_tiff) * static_cast<uint64_t>(TIFFNumberOfTiles(m_tiff));
    } else {
        uint32_t rowsPerStrip = height;
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        if (rowsPerStrip == 0 || rowsPerStrip > height)
            rowsPerStrip = height;
        const uint64_t fullStrips = height / rowsPerStrip;
        const uint32_t lastRows = height % rowsPerStrip;
        bytes = fullStrips * TIFFVStripSize64(m_tiff, rowsPerStrip);
        if (lastRows > 0)
            bytes += TIFFVStripSize64(m_tiff, lastRows);
        bytes *= planes;
    }
    return bytes / ratio <= static_cast<uint64_t>(fileSize);
}

bool TifDecoder::DataReachesPastEnd()
{
    const int64_t fileSize = m_file->GetSize();
    if (fileSize < 0)
        return false;
    const uint32_t count = TIFFIsTiled(m_tiff) ? TIFFNumberOfTiles(m_tiff) : TIFFNumberOfStrips(m_tiff);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(m_tiff, i);
        const uint64_t bytes = TIFFGetStrileByteCount(m_tiff, i);
        if (offset > static_cast<uint64_t>(fileSize) || bytes > static_cast<uint64_t>(fileSize) - offset)
            return true;
    }
    return false;
}

bool TifDecoder::PrepareRows()
{
    const int32_t width = m_imageInfo->GetWidth();
    const int32_t height = m_imageInfo->GetHeight();
    if (m_bReadWhole) {
        uint64_t bytes = 0;
        if (!CheckedImageBytes(width, height, 32, std::numeric_limits<uint64_t>::max(), bytes))
            return ReportOutOfMemory();
        m_rgba = static_cast<uint32_t*>(QelAlloc(static_cast<size_t>(bytes)));
        if (!m_rgba)
            return ReportOutOfMemory();
        // Asked for the file's own orientation the reader turns nothing:
        // the rows lie top-down in the file's order, as the scanline path
        // delivers them. (It can only mirror; the quarter turns of
        // orientations 5-8 are the document's to make.) It stops at the
        // first damaged strip or tile, as a scanline read does.
        uint16_t orientation = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ORIENTATION, &orientation);
        if (!TIFFReadRGBAImageOriented(m_tiff, static_cast<uint32_t>(width), static_cast<uint32_t>(height), m_rgba,
                                       orientation, 1)) {
            QelFree(m_rgba);
            m_rgba = nullptr;
            // libtiff says nothing of a strip or tile that ends past the
            // end of a mapped file.
            if (DataReachesPastEnd())
                Report(kCodecError, "File truncated");
            return false;
        }
        return true;
    }

    const PixelFormat& format = m_imageInfo->GetPixelFormat();
    const uint64_t rowBytes = m_imageInfo->GetRowBytes();
    const uint64_t scanline = TIFFScanlineSize64(m_tiff);
    m_bNeedsScanline = m_samplesPerPixel > format.GetChannelCount() || m_sampleFormat == SAMPLEFORMAT_IEEEFP ||
                       scanline != rowBytes;
    if (!m_bNeedsScanline)
        return true;
    // Only whole-byte samples are picked out of a scanline, and the
    // scanline must hold every sample of the row.
    const int formatBits = format.GetBitsPerChannel();
    if (m_bitsPerSample < 8 || m_bitsPerSample % 8 != 0 || (formatBits != 8 && formatBits != 16))
        return false;
    const uint64_t needed = static_cast<uint64_t>(width) * m_samplesPerPixel * (m_bitsPerSample / 8);
    if (scanline == 0 || scanline > kLargestScanline || scanline < needed)
        return false;
    m_scanline = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(scanline)));
    m_scanlineSize = scanline;
    return m_scanline != nullptr || ReportOutOfMemory();
}

void TifDecoder::ConvertSamples(const uint8_t* from, uint8_t* to) const
{
    const PixelFormat& format = m_imageInfo->GetPixelFormat();
    const int32_t width = m_imageInfo->GetWidth();
    const int channels = format.GetChannelCount();
    const size_t sampleBytes = m_bitsPerSample / 8;
    const size_t pixelBytes = sampleBytes * m_samplesPerPixel;
    if (m_sampleFormat == SAMPLEFORMAT_IEEEFP) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = from + pixelBytes * static_cast<size_t>(x);
            for (int c = 0; c < channels; ++c) {
                float value;
                std::memcpy(&value, pixel + 4 * static_cast<size_t>(c), 4);
                Store16(to, FloatToLevel(value));
                to += 2;
            }
        }
        return;
    }
    const size_t copied = static_cast<size_t>(channels) * sampleBytes;
    for (int32_t x = 0; x < width; ++x) {
        std::memcpy(to, from + pixelBytes * static_cast<size_t>(x), copied);
        to += copied;
    }
}

bool TifDecoder::ReadLine(int row, ScanLine& line)
{
    if (!m_imageInfo || row < 0 || row >= m_imageInfo->GetHeight() || !line.GetData() ||
        line.GetWidth() < m_imageInfo->GetWidth())
        return false;
    const int32_t width = m_imageInfo->GetWidth();
    uint8_t* out = line.GetData();
    if (m_bReadWhole) {
        if (!m_rgba)
            return false;
        const uint32_t* source = m_rgba + static_cast<size_t>(row) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x, out += 3) {
            const uint32_t pixel = source[x];
            out[0] = static_cast<uint8_t>(TIFFGetR(pixel));
            out[1] = static_cast<uint8_t>(TIFFGetG(pixel));
            out[2] = static_cast<uint8_t>(TIFFGetB(pixel));
        }
        return true;
    }
    if (!m_tiff)
        return false;
    uint8_t* target = m_bNeedsScanline ? m_scanline : out;
    if (!target || TIFFReadScanline(m_tiff, target, static_cast<uint32_t>(row), 0) < 0)
        return false;
    const int bits = m_imageInfo->GetBitsPerPixel();
    if (bits < 8)
        ReversePackedPixels(out, m_imageInfo->GetRowBytes(), bits, m_photometric == PHOTOMETRIC_MINISWHITE);
    if (m_bNeedsScanline)
        ConvertSamples(m_scanline, out);
    SwapTiffRowSamples(out, width, m_imageInfo->GetPixelFormat());
    return true;
}
