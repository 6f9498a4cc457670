#include "formats/rawcodec.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <libraw/libraw.h>
#include <wx/string.h>

#include "formats/codecsettings.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/metadata/knexiv.h"
#include "formats/scanline.h"
#include "foundation/pixelformat.h"
#include "foundation/qelfile.h"

// LibRaw's own type is an unnamed structure, which cannot be declared
// ahead.
struct RawDevelopedImage {
    libraw_processed_image_t* image = nullptr;
};

namespace {

// Files above this size are read through LibRaw's big-file access.
constexpr int64_t kBigFileThreshold = 262144000;
constexpr int kDevelopedColours = 3;
constexpr int kDevelopedBits = 16;

// Opening fails when the file is not supported, on a fatal error and on a
// system error; other codes still leave an opened file.
bool OpenFailed(int result)
{
    return result == LIBRAW_FILE_UNSUPPORTED || LIBRAW_FATAL_ERROR(result) || result > 0;
}

// A development step fails on a fatal error and on a system error.
bool StepFailed(int result)
{
    return LIBRAW_FATAL_ERROR(result) || result > 0;
}

// Orientation entries of the image directories; maker notes keep their own
// tags of that number, which mean something else.
void RemoveOrientation(knExivData& data)
{
    constexpr uint16_t kOrientationTag = 0x0112;
    Exiv2::ExifData& exif = data.exif;
    for (auto entry = exif.begin(); entry != exif.end();) {
        if (entry->tag() == kOrientationTag && Exiv2::ExifTags::isExifGroup(entry->groupName()))
            entry = exif.erase(entry);
        else
            ++entry;
    }
    Exiv2::XmpData& xmp = data.xmp;
    for (auto entry = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")); entry != xmp.end();
         entry = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")))
        xmp.erase(entry);
}

} // namespace

FormatDecoder* RawCodec::CreateDecoder() const
{
    return new RawDecoder;
}

FormatCodec* CreateRawCodec()
{
    return new RawCodec;
}

RawDecoder::~RawDecoder()
{
    FreeImage();
    delete m_raw;
}

bool RawDecoder::ReadHeader(ReadMode mode)
{
    FreeImage();
    m_bDevelopmentFailed = false;
    delete m_raw;
    m_raw = nullptr;
    if (!m_file)
        return false;

    // LibRaw reads the file itself, by the name in the file system's
    // encoding.
    const string name = m_file->GetFileName();
    if (name.IsEmpty())
        return false;
    const wxCharBuffer systemName = wxString::FromUTF8(name.c_str()).fn_str();
    if (!systemName.data() || !*systemName.data())
        return false;

    try {
        m_raw = new LibRaw(LIBRAW_OPTIONS_NONE);
        if (OpenFailed(m_raw->open_file(systemName.data(), kBigFileThreshold))) {
            delete m_raw;
            m_raw = nullptr;
            return false;
        }
    } catch (...) {
        delete m_raw;
        m_raw = nullptr;
        return false;
    }
    if (mode == kModeProbe)
        return true;

    int width = 0, height = 0, colours = 0, bits = 0;
    m_raw->get_mem_image_format(&width, &height, &colours, &bits);
    if (width <= 0 || height <= 0)
        return false;
    const CodecSettings& settings = GetCodecSettings();
    SetImageInfo(width, height, PixelFormat(kPixelFormatBgr48), settings.defaultHorizontalDpi,
                 settings.defaultVerticalDpi);
    if (mode == kModeHeader)
        return true;
    ReadMetadata();
    return true;
}

void RawDecoder::ReadMetadata()
{
    try {
        std::unique_ptr<knExiv> metadata(new knExiv);
        if (!metadata->ReadFromFile(m_file))
            return;
        RemoveOrientation(*metadata->GetData());
        m_imageInfo->SetMetadata(CloneMetadata(metadata.get()));
    } catch (...) {
        // Metadata that cannot be read or changed is left out; the image
        // still opens.
    }
}

bool RawDecoder::Develop()
{
    if (m_bDevelopmentFailed || !m_raw || !m_imageInfo)
        return false;
    m_bDevelopmentFailed = true;
    try {
        m_raw->imgdata.params.output_bps = m_imageInfo->GetPixelFormat().GetBitsPerChannel();
        if (StepFailed(m_raw->unpack()) || StepFailed(m_raw->dcraw_process()))
            return false;
        int result = LIBRAW_SUCCESS;
        m_image = new RawDevelopedImage;
        m_image->image = m_raw->dcraw_make_mem_image(&result);
        if (StepFailed(result) || !m_image->image) {
            FreeImage();
            return false;
        }
    } catch (...) {
        FreeImage();
        return false;
    }

    // The developed image must be what the header announced: a monochrome
    // sensor gives one colour, a rotated sensor other dimensions, and a
    // failed step an empty image. Rows are copied only from a block that
    // holds all of them.
    const int32_t width = m_imageInfo->GetWidth();
    const int32_t height = m_imageInfo->GetHeight();
    uint64_t bytes = 0;
    const libraw_processed_image_t& image = *m_image->image;
    const bool matches = image.type == LIBRAW_IMAGE_BITMAP && image.colors == kDevelopedColours &&
                         image.bits == kDevelopedBits && image.width == width && image.height == height &&
                         CheckedImageBytes(width, height, kDevelopedColours * kDevelopedBits, UINT64_MAX, bytes) &&
                         image.data_size >= bytes;
    if (!matches) {
        FreeImage();
        return false;
    }
    m_bDevelopmentFailed = false;
    return true;
}

bool RawDecoder::ReadLine(int row, ScanLine& line)
{
    if (!m_imageInfo || row < 0 || row >= m_imageInfo->GetHeight())
        return false;
    if (!m_image && (row != 0 || !Develop()))
        return false;
    const int32_t width = m_imageInfo->GetWidth();
    if (!line.GetPixelFormat().IsIndex(kPixelFormatBgr48) || line.GetWidth() < width || !line.GetData())
        return false;
    const uint64_t rowBytes = CheckedRowBytes(width, kDevelopedColours * kDevelopedBits);
    std::memcpy(line.GetData(), m_image->image->data + rowBytes * static_cast<uint64_t>(row), rowBytes);
    return true;
}

bool RawDecoder::Release()
{
    FreeImage();
    if (m_raw)
        m_raw->recycle();
    return true;
}

void RawDecoder::FreeImage()
{
    if (m_image) {
        if (m_image->image)
            LibRaw::dcraw_clear_mem(m_image->image);
        delete m_image;
        m_image = nullptr;
    }
}
