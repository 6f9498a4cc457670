#include "formats/tiffwriter.h"

#include <cstring>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/filebytes.h"
#include "formats/imageinfo.h"
#include "formats/metadata/knexiv.h"
#include "formats/metadata/tiffmetadatawriter.h"
#include "formats/photoshopresources.h"
#include "formats/scanline.h"
#include "formats/tiffclientio.h"
#include "formats/tiffmessages.h"
#include "formats/tiffrowsamples.h"
#include "foundation/qelfile.h"

namespace {

struct TiffLayout {
    uint16_t bitsPerSample;
    uint16_t photometric;
    uint16_t samplesPerPixel;
};

// The accepted formats, in order of preference, and how each is stored.
const PixelFormat kFormats[] = {
    kPixelFormatGray8, kPixelFormatBgr24, kPixelFormatArgb32, PixelFormatCmyk8,
    kPixelFormatCmyk32, kPixelFormatGray16, kPixelFormatBgr48, kPixelFormatArgb64,
    PixelFormatCmyk16, kPixelFormatCmyk64, PixelFormatLab8, PixelFormatLab16,
};
const TiffLayout kLayouts[] = {
    {8, PHOTOMETRIC_MINISBLACK, 1}, {8, PHOTOMETRIC_RGB, 3},        {8, PHOTOMETRIC_RGB, 4},
    {8, PHOTOMETRIC_SEPARATED, 4},  {8, PHOTOMETRIC_SEPARATED, 4},  {16, PHOTOMETRIC_MINISBLACK, 1},
    {16, PHOTOMETRIC_RGB, 3},       {16, PHOTOMETRIC_RGB, 4},       {16, PHOTOMETRIC_SEPARATED, 4},
    {16, PHOTOMETRIC_SEPARATED, 4}, {8, PHOTOMETRIC_CIELAB, 3},     {16, PHOTOMETRIC_CIELAB, 3},
};
constexpr int kLayoutCount = static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0]));
static_assert(sizeof(kLayouts) / sizeof(kLayouts[0]) == sizeof(kFormats) / sizeof(kFormats[0]),
              "one layout per format");

// Uncompressed images stay below this many bytes.
constexpr uint64_t kLargestUncompressed = 0x7FFF0001;
// Strips hold about this many bytes.
constexpr uint64_t kStripBytes = 8192;

int FindLayout(const PixelFormat& format)
{
    for (int i = 0; i < kLayoutCount; ++i) {
        if (kFormats[i] == format)
            return i;
    }
    return -1;
}

void Store32(uint8_t* p, uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        p[bigEndian ? i : 3 - i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

} // namespace

TifEncoder::~TifEncoder()
{
    // An owner that never closed the writer: free libtiff's state without
    // touching the file, which may be gone.
    if (m_tiff) {
        m_bDiscardWrites = true;
        Discard();
    }
}

int TifEncoder::GetFormatCount() const
{
    return kLayoutCount;
}

const PixelFormat* TifEncoder::GetFormats() const
{
    return kFormats;
}

void TifEncoder::UpdateMetadataForImage(knMetadata& metadata)
{
    metadata.UpdateForImage(*m_imageInfo);
}

tmsize_t TifEncoder::WriteProc(thandle_t handle, void* data, tmsize_t size)
{
    return handle ? static_cast<TifEncoder*>(static_cast<FormatBase*>(handle))->WriteBytes(data, size) : 0;
}

// libtiff writes a directory's values before the directory itself, past
// the end of the file. A stream that cannot seek past its end (one in
// memory) is extended with zero bytes up to that point.
toff_t TifEncoder::SeekProc(thandle_t handle, toff_t offset, int whence)
{
    const toff_t position = TiffSeekStream(handle, offset, whence);
    if (position == offset || whence != SEEK_SET || !handle)
        return position;
    auto* self = static_cast<TifEncoder*>(static_cast<FormatBase*>(handle));
    return self->ExtendTo(offset) ? offset : position;
}

bool TifEncoder::ExtendTo(uint64_t offset)
{
    // The gap is never more than a directory's entries.
    constexpr uint64_t kLargestGap = 1 << 20;
    if (!m_file || m_bDiscardWrites)
        return false;
    const int64_t size = m_file->GetSize();
    if (size < 0 || offset <= static_cast<uint64_t>(size) || offset - static_cast<uint64_t>(size) > kLargestGap ||
        m_file->Seek(0, QelFile::kFromEnd) != size)
        return false;
    const std::vector<uint8_t> zeros(static_cast<size_t>(offset - static_cast<uint64_t>(size)), 0);
    if (!WriteWithRetry(this, zeros.data(), zeros.size())) {
        m_bWriteFailed = true;
        return false;
    }
    return m_file->Tell() == static_cast<int64_t>(offset);
}

tmsize_t TifEncoder::WriteBytes(const void* data, tmsize_t size)
{
    if (size <= 0 || !data || !m_file || m_bDiscardWrites)
        return 0;
    const int64_t position = m_file->Tell();
    if (!WriteWithRetry(this, data, static_cast<size_t>(size))) {
        m_bWriteFailed = true;
        return 0;
    }
    NoteWrite(position, static_cast<const uint8_t*>(data), static_cast<uint64_t>(size));
    return size;
}

// libtiff writes the main directory again at the end of the file when it
// closes and gives it no next directory. To link the thumbnail directory
// afterwards the writer must know where that directory went: the header
// names it, and libtiff writes a directory in one piece (entry count,
// entries, next-directory field).
void TifEncoder::NoteWrite(int64_t position, const uint8_t* data, uint64_t size)
{
    if (position < 0)
        return;
    const uint64_t at = static_cast<uint64_t>(position);
    if (at <= 4 && at + size >= 8)
        m_firstDirectory = GetOrdered32(data + (4 - at), m_bBigEndian);
    if (size >= 18 && (size - 6) % 12 == 0 && GetOrdered16(data, m_bBigEndian) == (size - 6) / 12) {
        m_lastDirectoryWrite = position;
        m_lastDirectoryEntries = GetOrdered16(data, m_bBigEndian);
    }
}

bool TifEncoder::SetCompression()
{
    const CodecSettings& settings = GetCodecSettings();
    const PixelFormat& format = m_imageInfo->GetPixelFormat();
    const uint64_t width = static_cast<uint64_t>(m_imageInfo->GetWidth());
    const uint64_t height = static_cast<uint64_t>(m_imageInfo->GetHeight());
    const uint64_t pixelBytes = static_cast<uint64_t>(format.GetBitsPerPixel()) / 8;

    uint16_t compression;
    if (settings.tiffCompression == 1)
        compression = COMPRESSION_LZW;
    else if (settings.tiffCompression == 2)
        compression = COMPRESSION_DEFLATE;
    else if (settings.tiffCompression == 3 && format.GetBitsPerChannel() == 8)
        compression = format.HasAlpha() ? COMPRESSION_DEFLATE : COMPRESSION_JPEG;
    else
        compression = height * width * pixelBytes < kLargestUncompressed ? COMPRESSION_NONE
                                                                         : COMPRESSION_DEFLATE;
    if (!TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, compression))
        return false;
    if (compression == COMPRESSION_JPEG && !TIFFSetField(m_tiff, TIFFTAG_JPEGQUALITY, settings.tiffJpegQuality))
        return false;

    uint64_t rowBytes = m_imageInfo->GetRowBytes();
    uint64_t rowsPerStrip = rowBytes ? kStripBytes / rowBytes : 1;
    if (rowsPerStrip < 1)
        rowsPerStrip = 1;
    if (compression == COMPRESSION_JPEG)
        rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
    return TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rowsPerStrip)) != 0;
}

void TifEncoder::WritePhotoshopResources()
{
    const PhotoshopResources* resources = m_imageInfo->GetPhotoshopResources();
    if (!resources || !IsValidPhotoshopBlock(resources->GetData(), resources->GetSize()))
        return;
    std::vector<uint8_t> block =
        AdjustPhotoshopBlock(resources->GetData(), resources->GetSize(), m_imageInfo->GetHorizontalDpi(),
                             m_imageInfo->GetVerticalDpi(), GetHorizontalScale(), GetVerticalScale());
    if (!block.empty())
        TIFFSetField(m_tiff, TIFFTAG_PHOTOSHOP, static_cast<uint32_t>(block.size()), block.data());
}

bool TifEncoder::WriteHeader()
{
    m_bHeaderWritten = false;
    m_bWriteFailed = false;
    m_bDiscardWrites = false;
    m_thumbnailDirectory = 0;
    m_firstDirectory = 0;
    m_lastDirectoryWrite = -1;
    m_lastDirectoryEntries = 0;
    if (!m_file || !m_imageInfo || m_tiff)
        return false;

    const int layoutIndex = FindLayout(m_imageInfo->GetPixelFormat());
    if (layoutIndex < 0)
        return false;
    const TiffLayout& layout = kLayouts[layoutIndex];

    // Whatever file a reader looked at last, messages about the file being
    // written reach the user.
    SetTiffMessages(true);
    const char order = GetCodecSettings().tiffByteOrder;
    const char* mode = order == 'b' ? "wb" : order == 'l' ? "wl" : "w";
    const string name = m_file->GetFileName();
    m_tiff = OpenTiffFor(this, name, mode, &TiffRefuseTransfer, &TifEncoder::WriteProc, &TifEncoder::SeekProc,
                         &TiffCloseNothing, &TiffStreamSize, &TiffMapStream, &TiffUnmapStream);
    if (!m_tiff)
        return false;
    m_bBigEndian = TIFFIsBigEndian(m_tiff) != 0;

    const uint32_t width = static_cast<uint32_t>(m_imageInfo->GetWidth());
    const uint32_t height = static_cast<uint32_t>(m_imageInfo->GetHeight());
    bool ok = TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, height);
    if (ok && HasCompatibleIccProfile()) {
        const IccProfile* profile = m_imageInfo->GetIccProfile();
        ok = TIFFSetField(m_tiff, TIFFTAG_ICCPROFILE, profile->GetSize(), profile->GetData()) != 0;
    }
    if (!ok)
        return false;
    WritePhotoshopResources();

    ok = TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample) &&
         TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, layout.photometric) &&
         TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel) && SetCompression() &&
         TIFFSetField(m_tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
         TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, m_imageInfo->GetHorizontalDpi()) &&
         TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, m_imageInfo->GetVerticalDpi()) &&
         TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
         TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (ok)
        ok = SetExtraSamples();
    if (!ok)
        return false;

    // libtiff reads a whole scanline from the buffer it is given.
    const uint64_t rowBytes = m_imageInfo->GetRowBytes();
    if (rowBytes == 0 || TIFFScanlineSize64(m_tiff) != rowBytes)
        return false;
    m_row.assign(static_cast<size_t>(rowBytes), 0);

    knMetadata* metadata = m_imageInfo->GetMetadata();
    knExivData* data = metadata && metadata->HasAny() ? metadata->GetData() : nullptr;
    if (data) {
        UpdateMetadataForImage(*metadata);
        m_thumbnailDirectory = WriteTiffMetadata(m_tiff, data->exif, data->iptc, data->xmp);
    } else if (!TIFFCheckpointDirectory(m_tiff)) {
        return false;
    }
    // Writing a directory swaps libtiff's own copy of the extra samples in
    // place for a file of the other byte order; set again, the directory
    // written at the end holds them right.
    if (!SetExtraSamples())
        return false;
    m_bHeaderWritten = true;
    return true;
}

bool TifEncoder::SetExtraSamples()
{
    if (!m_imageInfo->GetPixelFormat().HasAlpha())
        return true;
    const int code = m_imageInfo->GetAlphaCode();
    uint16_t extra = code >= 0 && code <= 2 ? static_cast<uint16_t>(code) : EXTRASAMPLE_UNSPECIFIED;
    return TIFFSetField(m_tiff, TIFFTAG_EXTRASAMPLES, 1, &extra) != 0;
}

bool TifEncoder::WriteLineData(const ScanLine& line)
{
    if (!m_tiff || !m_bHeaderWritten || !line.GetDataConst() || m_row.empty())
        return false;
    const PixelFormat& format = m_imageInfo->GetPixelFormat();
    const int32_t width = m_imageInfo->GetWidth();
    uint8_t* row = m_row.data();
    std::memcpy(row, line.GetDataConst(), m_row.size());
    SwapTiffRowSamples(row, width, format);
    return TIFFWriteScanline(m_tiff, m_row.data(), static_cast<uint32_t>(m_currentRow), 0) == 1;
}

// Frees libtiff's state without finishing the file: writes are refused
// from here on, and libtiff's complaints about that are kept from the user
// and from the last codec message, which keeps the failure that brought
// the writer here.
void TifEncoder::Discard()
{
    const bool callbacks = EnableCodecCallbacks(false);
    const bool messages = SetTiffMessages(false);
    m_bDiscardWrites = true;
    TIFFClose(m_tiff);
    m_tiff = nullptr;
    SetTiffMessages(messages);
    EnableCodecCallbacks(callbacks);
}

bool TifEncoder::LinkThumbnailDirectory()
{
    if (m_firstDirectory == 0 || m_lastDirectoryWrite < 0 ||
        static_cast<uint64_t>(m_lastDirectoryWrite) != m_firstDirectory)
        return false;
    const int64_t field = m_lastDirectoryWrite + 2 + 12 * static_cast<int64_t>(m_lastDirectoryEntries);
    uint8_t link[4];
    Store32(link, m_thumbnailDirectory, m_bBigEndian);
    if (!m_file->SeekChecked(field, QelFile::kFromStart))
        return false;
    // A link written in part would send readers anywhere.
    if (!WriteWithRetry(this, link, 4)) {
        m_bWriteFailed = true;
        return false;
    }
    return true;
}

bool TifEncoder::Release()
{
    m_row.clear();
    m_row.shrink_to_fit();
    if (!m_tiff)
        return false;
    if (IsFailed() || !m_bHeaderWritten) {
        Discard();
        return false;
    }
    const bool interrupted = m_imageInfo && m_currentRow < m_imageInfo->GetHeight();
    const bool callbacks = interrupted ? EnableCodecCallbacks(false) : AreCodecCallbacksEnabled();
    bool ok = TIFFFlush(m_tiff) == 1;
    TIFFClose(m_tiff);
    m_tiff = nullptr;
    // Without the link the file lacks only its thumbnail directory: the
    // save still succeeds.
    if (ok && !m_bWriteFailed && m_thumbnailDirectory != 0)
        LinkThumbnailDirectory();
    if (interrupted)
        EnableCodecCallbacks(callbacks);
    return ok && !m_bWriteFailed;
}
