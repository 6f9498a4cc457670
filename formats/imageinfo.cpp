#include "formats/imageinfo.h"

#include "formats/metadata/knmetadata.h"
#include "foundation/lcmsadapter.h"
#include "foundation/memory.h"

// ---------------------------------------------------------------- Palette

Palette::Palette(uint32_t count, uint32_t bytesPerEntry)
    : m_count(count), m_bytesPerEntry(bytesPerEntry), m_entries(nullptr)
{
    uint64_t bytes = static_cast<uint64_t>(count) * bytesPerEntry;
    if (bytes > 0 && bytes <= 0xFFFFFFFFu) {
        m_entries = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(bytes)));
        if (m_entries)
            QelMemSet(m_entries, 0, static_cast<size_t>(bytes));
    }
    if (!m_entries)
        m_count = 0;
}

Palette::Palette(const Palette& other) : Palette(other.m_count, other.m_bytesPerEntry)
{
    CopyEntriesFrom(other);
}

Palette::~Palette()
{
    QelFree(m_entries);
}

void Palette::CopyEntriesFrom(const Palette& other)
{
    if (!m_entries || !other.m_entries || m_bytesPerEntry != other.m_bytesPerEntry)
        return;
    uint32_t count = m_count < other.m_count ? m_count : other.m_count;
    QelMemCopy(m_entries, other.m_entries, static_cast<size_t>(count) * m_bytesPerEntry);
}

namespace {

// Replaces an owned block by a copy of the bytes; false (the block kept)
// when the copy cannot be allocated.
bool ReplaceWithCopy(uint8_t*& block, uint32_t& blockSize, const void* data, uint32_t size)
{
    auto* copy = static_cast<uint8_t*>(QelAlloc(size));
    if (!copy)
        return false;
    QelMemCopy(copy, data, size);
    QelFree(block);
    block = copy;
    blockSize = size;
    return true;
}

} // namespace

// ------------------------------------------------------------- IccProfile

IccProfile::~IccProfile()
{
    QelFree(m_data);
}

bool IccProfile::Set(const void* data, uint32_t size, const char* name)
{
    if (!ReplaceWithCopy(m_data, m_size, data, size))
        return false;
    m_name = (name && *name) ? name : "ICC Color Profile";
    return true;
}

// ----------------------------------------------------- PhotoshopResources

PhotoshopResources::~PhotoshopResources()
{
    QelFree(m_data);
}

bool PhotoshopResources::Set(const void* data, uint32_t size)
{
    return ReplaceWithCopy(m_data, m_size, data, size);
}

// --------------------------------------------------------- BasicImageInfo

BasicImageInfo::BasicImageInfo(const BasicImageInfo& other)
    : m_width(other.m_width), m_height(other.m_height), m_horizontalDpi(other.m_horizontalDpi),
      m_verticalDpi(other.m_verticalDpi), m_pixelFormat(other.m_pixelFormat)
{
    if (other.m_palette && m_pixelFormat.IsValid() && m_pixelFormat.IsPaletted())
        m_palette = new Palette(*other.m_palette);
}

BasicImageInfo& BasicImageInfo::operator=(const BasicImageInfo& other)
{
    if (this == &other)
        return *this;
    m_width = other.m_width;
    m_height = other.m_height;
    m_horizontalDpi = other.m_horizontalDpi;
    m_verticalDpi = other.m_verticalDpi;
    SetPixelFormat(other.m_pixelFormat);
    if (m_palette && other.m_palette)
        m_palette->CopyEntriesFrom(*other.m_palette);
    return *this;
}

BasicImageInfo::~BasicImageInfo()
{
    delete m_palette;
}

void BasicImageInfo::Set(int32_t width, int32_t height, const PixelFormat& format,
                         double horizontalDpi, double verticalDpi)
{
    m_width = width;
    m_height = height;
    SetPixelFormat(format);
    m_horizontalDpi = horizontalDpi;
    m_verticalDpi = verticalDpi;
}

void BasicImageInfo::SetPixelFormat(const PixelFormat& format)
{
    delete m_palette;
    m_palette = nullptr;
    m_pixelFormat = format;
    if (format.IsValid() && format.IsPaletted()) {
        int bits = format.GetBitsPerPixel();
        if (bits > 0 && bits <= 8)
            m_palette = new Palette(1u << bits, 4);
    }
}

Palette* BasicImageInfo::GetPalette() const
{
    return m_pixelFormat.IsValid() && m_pixelFormat.IsPaletted() ? m_palette : nullptr;
}

uint64_t BasicImageInfo::GetRowBytes() const
{
    if (m_width <= 0)
        return 0;
    return (static_cast<uint64_t>(m_width) * static_cast<uint64_t>(GetBitsPerPixel()) + 7) / 8;
}

// -------------------------------------------------------------- ImageInfo

ImageInfo::ImageInfo(const ImageInfo& other) : BasicImageInfo()
{
    *this = other;
}

ImageInfo& ImageInfo::operator=(const ImageInfo& other)
{
    if (this == &other)
        return *this;
    Clear();
    m_width = other.m_width;
    m_height = other.m_height;
    SetPixelFormat(other.m_pixelFormat);
    if (m_palette && other.m_palette)
        m_palette->CopyEntriesFrom(*other.m_palette);
    m_horizontalDpi = other.m_horizontalDpi;
    m_verticalDpi = other.m_verticalDpi;
    CopyExtras(other);
    return *this;
}

ImageInfo::~ImageInfo()
{
    Clear();
}

void ImageInfo::CopyExtras(const ImageInfo& other)
{
    if (this == &other)
        return;
    m_alphaCode = other.m_alphaCode;
    if (other.m_iccProfile)
        SetIccProfile(other.m_iccProfile->GetData(), other.m_iccProfile->GetSize(), "ICC Profile");
    else
        RemoveIccProfile();
    delete m_photoshopResources;
    m_photoshopResources = nullptr;
    if (other.m_photoshopResources)
        SetPhotoshopResources(other.m_photoshopResources->GetData(),
                              other.m_photoshopResources->GetSize());
    SetMetadata(other.m_metadata ? CloneMetadata(other.m_metadata) : nullptr);
}

void ImageInfo::Clear()
{
    RemoveIccProfile();
    delete m_photoshopResources;
    m_photoshopResources = nullptr;
    delete m_metadata;
    m_metadata = nullptr;
}

void ImageInfo::RemoveIccProfile()
{
    delete m_iccProfile;
    m_iccProfile = nullptr;
}

bool ImageInfo::SetIccProfile(const void* data, uint32_t size, const char* name)
{
    if (!data || size == 0)
        return true;
    // The bytes may belong to the profile being replaced.
    IccProfile* old = m_iccProfile;
    m_iccProfile = nullptr;
    bool result = true;
    if (IsIccProfileCompatible(data, size)) {
        auto* profile = new IccProfile;
        if (profile->Set(data, size, name)) {
            m_iccProfile = profile;
        } else {
            delete profile;
            result = false;
        }
    }
    delete old;
    return result;
}

bool ImageInfo::IsIccProfileCompatible(const void* data, uint32_t size) const
{
    // A profile of its own, opened and closed here: no lock needed.
    LcmsProfile profile = LcmsOpenProfileFromMemory(data, size);
    if (!profile)
        return false;
    const uint32_t space = LcmsGetColorSpace(profile);
    LcmsCloseProfile(profile);
    int model = m_pixelFormat.GetColorModelWithAlpha(true);
    switch (space) {
    case 0x4C616220: // 'Lab '
        return model == ColorModelLab;
    case 0x52474220: // 'RGB '
        return model == ColorModelRgb || model == ColorModelBgr || model == ColorModelArgb;
    case 0x47524159: // 'GRAY'
        return model == ColorModelGray || model == ColorModelAlphaGray;
    case 0x434D594B: // 'CMYK'
    case 0x434D5920: // 'CMY '
        return model == ColorModelCmyk;
    default:
        return false;
    }
}

string ImageInfo::GetIccProfileName() const
{
    return m_iccProfile ? m_iccProfile->GetName() : string();
}

bool ImageInfo::SetPhotoshopResources(const void* data, uint32_t size)
{
    if (!data || size == 0)
        return true;
    auto* resources = new PhotoshopResources;
    if (!resources->Set(data, size)) {
        delete resources;
        return true;
    }
    delete m_photoshopResources;
    m_photoshopResources = resources;
    return true;
}

void ImageInfo::SetMetadata(knMetadata* metadata)
{
    if (metadata == m_metadata)
        return;
    delete m_metadata;
    m_metadata = metadata;
}

bool IsPalettedImage(const ImageInfo& info)
{
    return info.GetPixelFormat().IsValid() && info.GetPixelFormat().IsPaletted();
}
