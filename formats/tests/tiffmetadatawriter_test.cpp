// Metadata embedded in written TIFF files: the serialised Exif, GPS and
// thumbnail directories, the tags of the main directory, IPTC and XMP, read
// back raw, by exiftool and by exiv2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/codecsettings.h"
#include "formats/imageinfo.h"
#include "formats/metadata/knexiv.h"
#include "formats/metadata/tiffgroupencoder.h"
#include "formats/scanline.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/tifftestsupport.h"
#include "formats/tiffwriter.h"
#include "foundation/tests/tempfolder.h"

namespace {

Exiv2::ExifData SampleExif()
{
    Exiv2::ExifData exif;
    exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:06 07:08:09");
    Exiv2::URationalValue exposure;
    exposure.read("1/250");
    exif["Exif.Photo.ExposureTime"] = exposure;
    exif["Exif.Photo.ISOSpeedRatings"] = static_cast<uint16_t>(400);
    // A pointer left over from the source file: replaced by the new link.
    exif["Exif.Photo.InteroperabilityTag"] = static_cast<uint32_t>(12345);
    exif["Exif.Iop.InteroperabilityIndex"] = std::string("R98");
    Exiv2::DataValue note(Exiv2::undefined);
    note.read(reinterpret_cast<const Exiv2::byte*>("MAKERNOTE!"), 10);
    exif["Exif.Photo.MakerNote"] = note;
    exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
    Exiv2::URationalValue latitude;
    latitude.read("48/1 30/1 0/1");
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
    return exif;
}

std::string Encoded(const std::vector<uint8_t>& bytes, uint32_t start)
{
    return std::string(start, '\0') + std::string(bytes.begin(), bytes.end());
}

TEST(TiffGroupEncoder, ExifDirectoryWithItsInteroperabilityDirectory)
{
    const Exiv2::ExifData exif = SampleExif();
    for (const bool big : {true, false}) {
        const Exiv2::ByteOrder order = big ? Exiv2::bigEndian : Exiv2::littleEndian;
        const uint32_t start = 1000;
        const std::vector<uint8_t> bytes =
            EncodeTiffGroup(SelectExifGroup(exif, TiffGroup::Exif), TiffGroup::Exif, start, order);
        ASSERT_FALSE(bytes.empty());
        const std::string file = Encoded(bytes, start);
        const RawDirectory directory = ParseRawDirectory(file, start, big);

        std::vector<uint16_t> tags;
        for (const RawEntry& e : directory.entries)
            tags.push_back(e.tag);
        // Ascending; the GPS entries belong to their own group.
        EXPECT_EQ(tags, (std::vector<uint16_t>{0x829A, 0x8827, 0x9003, 0x927C, 0xA005}));
        EXPECT_EQ(directory.next, 0u);
        const size_t valuesStart = start + 2 + 12 * directory.entries.size() + 4;

        const RawEntry* exposure = directory.Find(0x829A);
        ASSERT_NE(exposure, nullptr);
        EXPECT_EQ(exposure->type, 5);
        EXPECT_EQ(exposure->count, 1u);
        EXPECT_GE(exposure->value, valuesStart);
        EXPECT_EQ(exposure->value % 2, 0u);
        EXPECT_EQ(RawLoad(file, exposure->value, 4, big), 1u);
        EXPECT_EQ(RawLoad(file, exposure->value + 4, 4, big), 250u);

        const RawEntry* iso = directory.Find(0x8827);
        ASSERT_NE(iso, nullptr);
        EXPECT_EQ(iso->type, 3);
        EXPECT_EQ(RawShortValue(*iso, big), 400u);

        const RawEntry* date = directory.Find(0x9003);
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->type, 2);
        EXPECT_EQ(date->count, 20u);
        EXPECT_EQ(file.substr(date->value, 20), std::string("2024:05:06 07:08:09\0", 20));

        const RawEntry* note = directory.Find(0x927C);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->type, 7);
        EXPECT_EQ(file.substr(note->value, note->count), "MAKERNOTE!");

        const RawEntry* link = directory.Find(0xA005);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->type, 4);
        EXPECT_NE(link->value, 12345u);
        const RawDirectory interoperability = ParseRawDirectory(file, link->value, big);
        ASSERT_EQ(interoperability.entries.size(), 1u);
        EXPECT_EQ(interoperability.entries[0].tag, 1);
        EXPECT_EQ(interoperability.entries[0].count, 4u);
        EXPECT_EQ(file.substr(interoperability.entries[0].position + 8, 4), std::string("R98\0", 4));
        EXPECT_EQ(file.size(), link->value + 2 + 12 + 4u) << "the Interoperability directory ends the group";
    }
}

TEST(TiffGroupEncoder, GroupsAndEntriesThatCannotBeWritten)
{
    Exiv2::ExifData exif = SampleExif();
    const auto gps = SelectExifGroup(exif, TiffGroup::Gps);
    EXPECT_EQ(gps.size(), 2u);
    EXPECT_TRUE(SelectExifGroup(exif, TiffGroup::Ifd1).empty());
    EXPECT_TRUE(EncodeTiffGroup({}, TiffGroup::Gps, 100, Exiv2::bigEndian).empty());
    EXPECT_TRUE(EncodeTiffGroup(gps, TiffGroup::Gps, 101, Exiv2::bigEndian).empty()) << "odd offset";
    EXPECT_TRUE(EncodeTiffGroup(gps, TiffGroup::Gps, 0xFFFFFFF0u, Exiv2::bigEndian).empty()) << "past 4 GiB";

    // The thumbnail's image data is not carried: its offset would point
    // into nothing.
    exif["Exif.Thumbnail.JPEGInterchangeFormat"] = static_cast<uint32_t>(5000);
    exif["Exif.Thumbnail.JPEGInterchangeFormatLength"] = static_cast<uint32_t>(10);
    exif["Exif.Thumbnail.ResolutionUnit"] = static_cast<uint16_t>(2);
    const std::vector<uint8_t> bytes =
        EncodeTiffGroup(SelectExifGroup(exif, TiffGroup::Ifd1), TiffGroup::Ifd1, 8, Exiv2::littleEndian);
    const RawDirectory thumbnail = ParseRawDirectory(Encoded(bytes, 8), 8, false);
    ASSERT_EQ(thumbnail.entries.size(), 1u);
    EXPECT_EQ(thumbnail.entries[0].tag, 0x0128);
}

// A writer whose metadata keeps thumbnail entries after the update (the
// holder's own update removes them all), so that the thumbnail directory
// is written.
class ThumbnailKeepingEncoder : public TifEncoder {
protected:
    void UpdateMetadataForImage(knMetadata& metadata) override
    {
        TifEncoder::UpdateMetadataForImage(metadata);
        Exiv2::ExifData& exif = metadata.GetData()->exif;
        Exiv2::URationalValue resolution;
        resolution.read("72/1");
        exif["Exif.Thumbnail.XResolution"] = resolution;
        exif["Exif.Thumbnail.ResolutionUnit"] = static_cast<uint16_t>(2);
    }
};

class TiffMetadataTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    void TearDown() override { GetCodecSettings().tiffByteOrder = m_byteOrder; }

    // A 4 x 3 RGB image with the holder's metadata, written by `encoder`.
    std::string Write(const std::string& name, knExiv* holder, TifEncoder& encoder)
    {
        ImageInfo info;
        info.Set(4, 3, PixelFormat(19), 300, 300);
        if (holder)
            info.SetMetadata(holder);
        const std::string path = folder.File(name);
        EXPECT_TRUE(encoder.Open(new wxQelFile(path.c_str(), QelFile::kModeCreate), info, 1, 1));
        std::string pixels(36, '\x55');
        for (int y = 0; y < 3; ++y) {
            ScanLine line(4, PixelFormat(19), &pixels[12 * static_cast<size_t>(y)], nullptr);
            EXPECT_TRUE(encoder.WriteLine(line));
        }
        EXPECT_TRUE(encoder.Close());
        return path;
    }
    std::string Write(const std::string& name, knExiv* holder)
    {
        TifEncoder encoder;
        return Write(name, holder, encoder);
    }

    TempFolder folder;
    char m_byteOrder = GetCodecSettings().tiffByteOrder;
};

knExiv* SampleHolder()
{
    auto* holder = new knExiv;
    knExivData& data = *holder->GetData();
    data.exif = SampleExif();
    data.exif["Exif.Image.Make"] = std::string("TestCam");
    data.exif["Exif.Image.Artist"] = std::string("Someone");
    data.exif["Exif.Image.Orientation"] = static_cast<uint16_t>(6);
    data.iptc["Iptc.Application2.City"] = std::string("Lyonx");  // a 10-byte record
    data.xmp["Xmp.dc.source"] = std::string("Hello");
    return holder;
}

TEST_F(TiffMetadataTest, MainDirectoryTagsIptcAndXmp)
{
    knExiv* holder = SampleHolder();
    Exiv2::ExifData& exif = holder->GetData()->exif;
    // DateTime with a type other than its standard one is not copied.
    exif["Exif.Image.DateTime"] = static_cast<uint32_t>(5);
    Exiv2::URationalValue three;
    three.read("31/100 33/100 1/1");
    exif["Exif.Image.WhitePoint"] = three;  // takes exactly two values
    Exiv2::URationalValue six;
    six.read("64/100 33/100 30/100 60/100 15/100 6/100");
    exif["Exif.Image.PrimaryChromaticities"] = six;
    const std::string path = Write("tags.tif", holder);

    const std::string bytes = ReadBytes(path);
    const bool big = IsBigEndianTiff(bytes);
    EXPECT_TRUE(big);
    const RawDirectory directory = FirstRawDirectory(bytes);
    EXPECT_EQ(directory.Find(306), nullptr);
    EXPECT_EQ(directory.Find(318), nullptr);
    ASSERT_NE(directory.Find(319), nullptr);
    EXPECT_EQ(directory.Find(319)->count, 6u);
    ASSERT_NE(directory.Find(274), nullptr);
    EXPECT_EQ(RawShortValue(*directory.Find(274), big), 6u) << "the source's orientation replaces 1";
    EXPECT_EQ(ExifTool(path, "IFD0:Make"), "TestCam");
    EXPECT_EQ(ExifTool(path, "IFD0:Artist"), "Someone");
    EXPECT_EQ(ExifTool(path, "IFD0:XResolution"), "300");

    // The 10 IPTC bytes padded to 12.
    const RawEntry* iptc = directory.Find(33723);
    ASSERT_NE(iptc, nullptr);
    const uint32_t iptcBytes = iptc->type == 4 ? 4 * iptc->count : iptc->count;
    ASSERT_EQ(iptcBytes, 12u);
    EXPECT_EQ(bytes.substr(iptc->value, 12), std::string("\x1C\x02\x5A\x00\x05Lyonx\0\0", 12));
    EXPECT_EQ(ExifTool(path, "IPTC:City"), "Lyonx");
    EXPECT_NE(ToolOutput("exiv2 -pi " + Quoted(path)).find("Iptc.Application2.City"), std::string::npos);

    const RawEntry* xmp = directory.Find(700);
    ASSERT_NE(xmp, nullptr);
    const std::string packet = bytes.substr(xmp->value, xmp->count);
    EXPECT_NE(packet.find("Hello"), std::string::npos);
    EXPECT_EQ(packet.find("          "), std::string::npos) << "no padding";
    EXPECT_NE(packet.find("</x:xmpmeta>\n<?xpacket end="), std::string::npos);
    EXPECT_EQ(ExifTool(path, "XMP-dc:Source"), "Hello");
}

TEST_F(TiffMetadataTest, ExifAndGpsDirectoriesAreAppendedAndLinked)
{
    for (const char order : {'b', 'l'}) {
        GetCodecSettings().tiffByteOrder = order;
        knExiv* holder = SampleHolder();
        Exiv2::URationalValue two;
        two.read("3127/10000 329/1000");
        holder->GetData()->exif["Exif.Image.WhitePoint"] = two;
        const std::string path = Write("linked.tif", holder);
        const std::string bytes = ReadBytes(path);
        const bool big = IsBigEndianTiff(bytes);
        EXPECT_EQ(big, order == 'b');
        const RawDirectory directory = FirstRawDirectory(bytes);
        EXPECT_NE(directory.Find(318), nullptr);
        const RawEntry* exifLink = directory.Find(34665);
        const RawEntry* gpsLink = directory.Find(34853);
        const RawEntry* strips = directory.Find(TIFFTAG_STRIPOFFSETS);
        ASSERT_TRUE(exifLink && gpsLink && strips);
        // Appended after the directory written first, before the strips.
        EXPECT_GT(exifLink->value, 8u);
        EXPECT_LT(exifLink->value, gpsLink->value);
        EXPECT_LT(gpsLink->value, strips->value);
        EXPECT_EQ(directory.next, 0u) << "no thumbnail directory";
        const RawDirectory exif = ParseRawDirectory(bytes, exifLink->value, big);
        ASSERT_NE(exif.Find(0x8827), nullptr);
        EXPECT_EQ(RawShortValue(*exif.Find(0x8827), big), 400u);

        EXPECT_EQ(ExifTool(path, "ExifIFD:DateTimeOriginal"), "2024:05:06 07:08:09");
        EXPECT_EQ(ExifTool(path, "ExifIFD:ExposureTime"), "0.004");
        EXPECT_EQ(ExifTool(path, "InteropIFD:InteropIndex"), "R98");
        EXPECT_EQ(ExifTool(path, "GPS:GPSLatitude"), "48.5");
        EXPECT_EQ(ExifTool(path, "GPS:GPSLatitudeRef"), "N");
        EXPECT_EQ(ExifTool(path, "IPTC:City"), "Lyonx") << order;
        const std::string dump = ToolOutput("tiffdump " + Quoted(path));
        EXPECT_NE(dump.find("34665"), std::string::npos);
        EXPECT_NE(dump.find("34853"), std::string::npos);
        const DecodedTiff decoded = DecodeTiff(path);
        EXPECT_TRUE(decoded.opened && decoded.rowsRead);
        EXPECT_EQ(decoded.pixels, std::string(36, '\x55'));
    }
}

TEST_F(TiffMetadataTest, ThumbnailDirectoryIsTheNextDirectory)
{
    for (const char order : {'b', 'l'}) {
        GetCodecSettings().tiffByteOrder = order;
        ThumbnailKeepingEncoder encoder;
        const std::string path = Write("thumbnail.tif", SampleHolder(), encoder);
        const std::string bytes = ReadBytes(path);
        const bool big = IsBigEndianTiff(bytes);
        const RawDirectory directory = FirstRawDirectory(bytes);
        ASSERT_NE(directory.next, 0u) << order;
        EXPECT_LT(directory.next, directory.Find(TIFFTAG_STRIPOFFSETS)->value);
        const RawDirectory thumbnail = ParseRawDirectory(bytes, directory.next, big);
        ASSERT_EQ(thumbnail.entries.size(), 2u);
        EXPECT_EQ(thumbnail.entries[0].tag, 282);
        EXPECT_EQ(thumbnail.entries[1].tag, 296);
        EXPECT_EQ(thumbnail.next, 0u);
        EXPECT_EQ(ExifTool(path, "IFD1:XResolution"), "72");
        EXPECT_NE(ToolOutput("tiffdump " + Quoted(path)).find("next " + std::to_string(directory.next)),
                  std::string::npos);
        EXPECT_EQ(ExifTool(path, "ExifIFD:ISO"), "400") << "the other groups stay linked";
        EXPECT_EQ(DecodeTiff(path).pixels, std::string(36, '\x55'));
    }
}

TEST_F(TiffMetadataTest, AnImageWithoutMetadataGetsNone)
{
    const std::string path = Write("plain.tif", nullptr);
    const RawDirectory directory = FirstRawDirectory(ReadBytes(path));
    for (uint16_t tag : {34665, 34853, 700, 33723})
        EXPECT_EQ(directory.Find(tag), nullptr) << tag;
    EXPECT_EQ(directory.next, 0u);

    // An empty holder counts as none.
    const RawDirectory empty = FirstRawDirectory(ReadBytes(Write("empty.tif", new knExiv)));
    EXPECT_EQ(empty.Find(34665), nullptr);
    EXPECT_EQ(empty.entries.size(), directory.entries.size());
}

} // namespace
