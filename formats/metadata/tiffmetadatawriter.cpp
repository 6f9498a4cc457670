#include "formats/metadata/tiffmetadatawriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/metadata/tiffgroupencoder.h"

namespace {

// libtiff refusing a field is a metadata error: it ends the step in
// progress.
template <typename... Args>
void SetTiffField(TIFF* tiff, uint32_t tag, Args... values)
{
    if (!TIFFSetField(tiff, tag, values...))
        throw Exiv2::Error(Exiv2::kerErrorMessage, "TIFFSetField failed");
}

bool HasStandardType(const Exiv2::Exifdatum& datum)
{
    return datum.typeId() == Exiv2::ExifKey(datum.tag(), "Image").defaultTypeId();
}

void SetFloats(TIFF* tiff, const Exiv2::Exifdatum& datum, long wanted)
{
    if (datum.count() != wanted)
        return;
    std::vector<float> values(static_cast<size_t>(wanted));
    for (long i = 0; i < wanted; ++i)
        values[static_cast<size_t>(i)] = datum.toFloat(i);
    SetTiffField(tiff, datum.tag(), values.data());
}

void CopyMainDirectoryEntry(TIFF* tiff, const Exiv2::Exifdatum& datum)
{
    switch (datum.tag()) {
    case TIFFTAG_IMAGEDESCRIPTION:
    case TIFFTAG_MAKE:
    case TIFFTAG_MODEL:
    case TIFFTAG_SOFTWARE:
    case TIFFTAG_DATETIME:
    case TIFFTAG_ARTIST:
    case TIFFTAG_COPYRIGHT:
        if (HasStandardType(datum))
            SetTiffField(tiff, datum.tag(), datum.toString().c_str());
        break;
    case TIFFTAG_ORIENTATION:
    case TIFFTAG_RESOLUTIONUNIT:
        if (HasStandardType(datum) && datum.count() > 0)
            SetTiffField(tiff, datum.tag(), static_cast<int>(datum.toLong(0)));
        break;
    case TIFFTAG_XRESOLUTION:
    case TIFFTAG_YRESOLUTION:
        if (HasStandardType(datum) && datum.count() > 0)
            SetTiffField(tiff, datum.tag(), static_cast<double>(datum.toFloat(0)));
        break;
    case TIFFTAG_WHITEPOINT:
        if (HasStandardType(datum))
            SetFloats(tiff, datum, 2);
        break;
    case TIFFTAG_PRIMARYCHROMATICITIES:
    case TIFFTAG_REFERENCEBLACKWHITE:
        if (HasStandardType(datum))
            SetFloats(tiff, datum, 6);
        break;
    case TIFFTAG_YCBCRCOEFFICIENTS:
        if (HasStandardType(datum))
            SetFloats(tiff, datum, 3);
        break;
    default:
        break;
    }
}

// Whether libtiff stores the IPTC tag as 32-bit values.
bool IptcTakesLongs(TIFF* tiff)
{
    const TIFFField* field = TIFFFieldWithTag(tiff, TIFFTAG_RICHTIFFIPTC);
    const TIFFDataType type = field ? TIFFFieldDataType(field) : TIFF_NOTYPE;
    return type == TIFF_LONG || type == TIFF_SLONG;
}

void SetIptc(TIFF* tiff, const Exiv2::IptcData& iptc)
{
    Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(iptc);
    if (encoded.size_ <= 0 || !encoded.pData_)
        return;
    const size_t length = static_cast<size_t>(encoded.size_);
    const size_t words = (length + 3) / 4;
    std::vector<uint32_t> values(words, 0);
    std::memcpy(values.data(), encoded.pData_, length);
    if (!IptcTakesLongs(tiff)) {
        // Taken as bytes: the records go to the file as they are.
        SetTiffField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<uint32_t>(words * 4), values.data());
        return;
    }
    // Taken as 32-bit values, which libtiff swaps for a file of the other
    // byte order; swapped ahead, the file receives the records' bytes in
    // their own order, as other programs read them.
    if (TIFFIsByteSwapped(tiff))
        TIFFSwabArrayOfLong(values.data(), static_cast<tmsize_t>(words));
    SetTiffField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<uint32_t>(words), values.data());
}

// The XMP toolkit pads every packet (a padding of 0 means its default);
// the file gets the packet without the blank space before its end.
void RemoveXmpPadding(std::string& packet)
{
    const size_t end = packet.rfind("<?xpacket end=");
    const size_t body = packet.rfind("</x:xmpmeta>", end);
    if (end == std::string::npos || body == std::string::npos)
        return;
    const size_t blank = body + std::strlen("</x:xmpmeta>");
    if (packet.find_first_not_of(" \t\r\n", blank) != end)
        return;
    packet.replace(blank, end - blank, "\n");
}

void SetXmp(TIFF* tiff, const Exiv2::XmpData& xmp)
{
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat, 0) != 0 || packet.empty())
        return;
    RemoveXmpPadding(packet);
    SetTiffField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(packet.size()), packet.data());
}

// Writes the bytes at `at`, through libtiff's own client procedures.
bool AppendBytes(TIFF* tiff, uint64_t at, const std::vector<uint8_t>& bytes)
{
    thandle_t handle = TIFFClientdata(tiff);
    if (TIFFGetSeekProc(tiff)(handle, at, SEEK_SET) != at)
        return false;
    const tmsize_t size = static_cast<tmsize_t>(bytes.size());
    return TIFFGetWriteProc(tiff)(handle, const_cast<uint8_t*>(bytes.data()), size) == size;
}

// One group appended at `end`, which moves past it; the group's offset, or
// 0 when it was not written.
uint32_t AppendGroup(TIFF* tiff, const std::vector<const Exiv2::Exifdatum*>& entries, TiffGroup group,
                     uint64_t& end, Exiv2::ByteOrder order)
{
    if (entries.empty() || end > 0xFFFFFFFFull)
        return 0;
    std::vector<uint8_t> bytes = EncodeTiffGroup(entries, group, static_cast<uint32_t>(end), order);
    if (bytes.empty() || !AppendBytes(tiff, end, bytes))
        return 0;
    const uint32_t offset = static_cast<uint32_t>(end);
    end += bytes.size();
    return offset;
}

} // namespace

void WriteTiffTagsFromMetadata(TIFF* tiff, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                               const Exiv2::XmpData& xmp)
{
    try {
        for (const Exiv2::Exifdatum& datum : exif) {
            if (datum.groupName() == "Image")
                CopyMainDirectoryEntry(tiff, datum);
        }
        if (!iptc.empty())
            SetIptc(tiff, iptc);
        if (!xmp.empty())
            SetXmp(tiff, xmp);
    } catch (...) {
    }
}

uint32_t WriteTiffMetadata(TIFF* tiff, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                           const Exiv2::XmpData& xmp)
{
    WriteTiffTagsFromMetadata(tiff, exif, iptc, xmp);

    bool exifLinked = false;
    bool gpsLinked = false;
    bool placeholders = false;
    uint32_t thumbnail = 0;
    try {
        const auto exifGroup = SelectExifGroup(exif, TiffGroup::Exif);
        const auto gpsGroup = SelectExifGroup(exif, TiffGroup::Gps);
        const auto thumbnailGroup = SelectExifGroup(exif, TiffGroup::Ifd1);
        // Placeholders, so that the directory written now has room for the
        // links.
        placeholders = true;
        if (!exifGroup.empty())
            SetTiffField(tiff, TIFFTAG_EXIFIFD, static_cast<uint64_t>(0));
        if (!gpsGroup.empty())
            SetTiffField(tiff, TIFFTAG_GPSIFD, static_cast<uint64_t>(0));
        const bool written = TIFFCheckpointDirectory(tiff) != 0;
        // Writing the directory swaps libtiff's own copy of 32-bit values in
        // place for a file of the other byte order; set again, the
        // directory written at the end holds them right.
        if (written && !iptc.empty() && IptcTakesLongs(tiff) && TIFFIsByteSwapped(tiff))
            SetIptc(tiff, iptc);
        if (written && !(exifGroup.empty() && gpsGroup.empty() && thumbnailGroup.empty())) {
            const Exiv2::ByteOrder order = TIFFIsBigEndian(tiff) ? Exiv2::bigEndian : Exiv2::littleEndian;
            uint64_t end = TIFFGetSeekProc(tiff)(TIFFClientdata(tiff), 0, SEEK_END);
            // Directories start on a word boundary.
            if (end % 2 != 0 && AppendBytes(tiff, end, std::vector<uint8_t>(1, 0)))
                ++end;
            if (end % 2 == 0) {
                if (uint32_t offset = AppendGroup(tiff, exifGroup, TiffGroup::Exif, end, order)) {
                    SetTiffField(tiff, TIFFTAG_EXIFIFD, static_cast<uint64_t>(offset));
                    exifLinked = true;
                }
                if (uint32_t offset = AppendGroup(tiff, gpsGroup, TiffGroup::Gps, end, order)) {
                    SetTiffField(tiff, TIFFTAG_GPSIFD, static_cast<uint64_t>(offset));
                    gpsLinked = true;
                }
                thumbnail = AppendGroup(tiff, thumbnailGroup, TiffGroup::Ifd1, end, order);
            }
        }
    } catch (...) {
    }
    // A link that still names offset 0 would send readers to the file's
    // header.
    if (placeholders && !exifLinked)
        TIFFUnsetField(tiff, TIFFTAG_EXIFIFD);
    if (placeholders && !gpsLinked)
        TIFFUnsetField(tiff, TIFFTAG_GPSIFD);
    return thumbnail;
}
