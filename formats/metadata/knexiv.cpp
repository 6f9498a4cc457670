#include "formats/metadata/knexiv.h"

#include <cmath>
#include <mutex>
#include <new>

#include "formats/imageinfo.h"
#include "formats/metadata/qelfileio.h"

namespace {

std::recursive_mutex g_xmpToolkitMutex;

// The XMP toolkit asks for this around its use of shared state.
void XmpToolkitLock(void*, bool lock)
{
    if (lock)
        g_xmpToolkitMutex.lock();
    else
        g_xmpToolkitMutex.unlock();
}

std::string RationalText(double resolution)
{
    double scaled = std::trunc(resolution * 10000.0);
    if (!(scaled >= 0))
        scaled = 0;
    if (scaled > 4294967295.0)
        scaled = 4294967295.0;
    return std::to_string(static_cast<uint32_t>(scaled)) + "/10000";
}

} // namespace

namespace {

std::mutex g_exiv2StateLock;
bool g_bExiv2Ready = false;

} // namespace

void InitExiv2()
{
    std::lock_guard<std::mutex> guard(g_exiv2StateLock);
    if (g_bExiv2Ready)
        return;
    // Exiv2 would otherwise print warnings about odd files to stderr.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(XmpToolkitLock, nullptr);
    g_bExiv2Ready = true;
}

void ShutdownExiv2()
{
    std::lock_guard<std::mutex> guard(g_exiv2StateLock);
    if (!g_bExiv2Ready)
        return;
    Exiv2::XmpParser::terminate();
    g_bExiv2Ready = false;
}

knMetadata* CreateMetadata()
{
    return new knExiv;
}

knMetadata* CloneMetadata(const knMetadata* holder)
{
    // Every holder of the system is a knExiv.
    auto* exiv = dynamic_cast<const knExiv*>(holder);
    if (!exiv)
        return nullptr;
    try {
        return new knExiv(*exiv);
    } catch (...) {
        // A copy that cannot be made drops the metadata, never the image.
        return nullptr;
    }
}

knExiv::knExiv()
{
    InitExiv2();
}

knExiv::knExiv(const knExiv& other) : knMetadata(), m_data(other.m_data)
{
    InitExiv2();
}

bool knExiv::HasExif() const
{
    return !m_data.exif.empty();
}

bool knExiv::HasIptc() const
{
    return !m_data.iptc.empty();
}

bool knExiv::HasXmp() const
{
    return !m_data.xmp.empty();
}

bool knExiv::ReadFromFile(QelFile* file)
{
    if (!file)
        return false;
    try {
        AMP_EXIV2_BEGIN
        Exiv2::BasicIo::AutoPtr io(new QelFileIo(file));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        AMP_EXIV2_END
        if (!image.get())
            return false;
        image->readMetadata();
        // Each part is copied on its own, so that what was read before a
        // failure is kept.
        m_data.exif = image->exifData();
        m_data.iptc = image->iptcData();
        m_data.xmp = image->xmpData();
        m_data.comment = image->comment();
    } catch (const std::exception&) {
    } catch (...) {
    }
    return HasAny();
}

template <class Reader>
bool knExiv::FirstExifValue(int tag, Reader read) const
{
    try {
        for (const Exiv2::Exifdatum& datum : m_data.exif) {
            if (datum.tag() == tag && datum.count() > 0) {
                read(datum);
                return true;
            }
        }
    } catch (...) {
    }
    return false;
}

bool knExiv::GetExifFloat(int tag, float& value) const
{
    return FirstExifValue(tag, [&value](const Exiv2::Exifdatum& d) { value = d.toFloat(0); });
}

bool knExiv::GetExifShort(int tag, int16_t& value) const
{
    return FirstExifValue(tag, [&value](const Exiv2::Exifdatum& d) {
        value = static_cast<int16_t>(d.toLong(0));
    });
}

bool knExiv::WriteToFile(const char* path)
{
    if (!path || !*path)
        return false;
    try {
        // Through a plain file I/O object: the path names our own output
        // file and must never be read as a URL.
        AMP_EXIV2_BEGIN
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        AMP_EXIV2_END
        if (!image.get())
            return false;
        image->readMetadata();
        image->setExifData(m_data.exif);
        image->setIptcData(m_data.iptc);
        image->setXmpData(m_data.xmp);
        image->setComment(m_data.comment);
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

void knExiv::SetExifIfPresent(const char* key, const std::string& value)
{
    if (!key || std::string(key).compare(0, 5, "Exif.") != 0)
        return;
    auto position = m_data.exif.findKey(Exiv2::ExifKey(key));
    if (position != m_data.exif.end())
        position->setValue(value);
}

void knExiv::SetXmpIfPresent(const char* key, const std::string& value)
{
    if (!key || std::string(key).compare(0, 4, "Xmp.") != 0)
        return;
    auto position = m_data.xmp.findKey(Exiv2::XmpKey(key));
    if (position != m_data.xmp.end())
        position->setValue(value);
}

namespace {

// Main-directory entries that describe how the source file stored its
// pixels (subfile type, size, samples, compression, photometric
// interpretation, strips, planes, tiles) or its sensor data (the CFA tags
// of TIFF/EP and the DNG tags): none is true of the file written, and a
// JPEG may not carry them. The orientation (274) is the picture's, not the
// storage's, and stays.
bool IsSourceStructureTag(uint16_t tag)
{
    return (tag >= 254 && tag <= 259) || tag == 262 || tag == 273 || (tag >= 277 && tag <= 279) || tag == 284 ||
           (tag >= 322 && tag <= 325) || tag == 330 || tag == 33421 || tag == 33422 ||
           (tag >= 50706 && tag <= 51125) || (tag >= 52525 && tag <= 52553);
}

} // namespace

void knExiv::DropSourceStructure()
{
    for (auto it = m_data.exif.begin(); it != m_data.exif.end();) {
        const std::string group = it->groupName();
        // The sub-images of a raw file hold its raw data.
        if ((group == "Image" && IsSourceStructureTag(it->tag())) || group.compare(0, 8, "SubImage") == 0)
            it = m_data.exif.erase(it);
        else
            ++it;
    }
}

void knExiv::UpdateForImage(const ImageInfo& info)
{
    try {
        DropSourceStructure();
        const std::string xResolution = RationalText(info.GetHorizontalDpi());
        const std::string yResolution = RationalText(info.GetVerticalDpi());
        const std::string width = std::to_string(info.GetWidth());
        const std::string height = std::to_string(info.GetHeight());

        Exiv2::URationalValue x;
        x.read(xResolution);
        Exiv2::URationalValue y;
        y.read(yResolution);
        m_data.exif["Exif.Image.XResolution"] = x;
        m_data.exif["Exif.Image.YResolution"] = y;
        // SHORT is the tag's standard type; readers that check the type
        // would skip a signed value.
        m_data.exif["Exif.Image.ResolutionUnit"] = static_cast<uint16_t>(2);

        // The pixel dimensions keep their own type unless the new size no
        // longer fits it (SHORT holds at most 65535).
        for (const auto& entry : {std::make_pair("Exif.Photo.PixelXDimension", info.GetWidth()),
                                  std::make_pair("Exif.Photo.PixelYDimension", info.GetHeight())}) {
            auto position = m_data.exif.findKey(Exiv2::ExifKey(entry.first));
            if (position == m_data.exif.end())
                continue;
            if (position->typeId() == Exiv2::unsignedShort && entry.second > 65535)
                *position = static_cast<uint32_t>(entry.second);
            else
                position->setValue(std::to_string(entry.second));
        }

        SetXmpIfPresent("Xmp.tiff.XResolution", xResolution);
        SetXmpIfPresent("Xmp.tiff.YResolution", yResolution);
        SetXmpIfPresent("Xmp.tiff.ResolutionUnit", "2");
        SetXmpIfPresent("Xmp.exif.PixelXDimension", width);
        SetXmpIfPresent("Xmp.exif.PixelYDimension", height);

        Exiv2::ExifThumb thumbnail(m_data.exif);
        thumbnail.erase();
    } catch (...) {
        // A failed update leaves the metadata as far as it got; saving goes
        // on regardless.
    }
}
