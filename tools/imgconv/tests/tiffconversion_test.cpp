// Conversions to TIFF with the program's codecs: the colour profile and the
// Exif, GPS, IPTC and XMP metadata that exiftool reads in the source are
// the ones it reads in the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "formats/codecmessages.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/testprofiles.h"
#include "formats/tests/tifftestsupport.h"
#include "foundation/tests/tempfolder.h"
#include "tools/imgconv/tests/realcodecstest.h"

namespace {

using TagMap = std::map<std::string, std::string>;

// What a conversion must carry over: the metadata groups and the profile,
// and the copied tags of the main directory. XMP-x:XMPToolkit names the
// program that serialised the packet.
TagMap CarriedTags(const TagMap& all)
{
    static const char* const kGroups[] = {"ExifIFD:", "GPS:", "InteropIFD:", "IPTC:", "XMP-", "ICC"};
    static const char* const kMainDirectory[] = {
        "IFD0:Make",        "IFD0:Model",      "IFD0:Software",    "IFD0:ModifyDate",     "IFD0:Artist",
        "IFD0:Copyright",   "IFD0:ImageDescription", "IFD0:Orientation", "IFD0:XResolution", "IFD0:YResolution",
        "IFD0:ResolutionUnit"};
    TagMap carried;
    for (const auto& [key, value] : all) {
        bool wanted = key != "XMP-x:XMPToolkit";
        bool known = false;
        for (const char* group : kGroups)
            known = known || key.compare(0, std::strlen(group), group) == 0;
        for (const char* tag : kMainDirectory)
            known = known || key == tag;
        if (wanted && known)
            carried[key] = value;
    }
    return carried;
}

class TiffConversionTest : public RealCodecsTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RealCodecsTest::SetUp());
        WriteBytes(m_folder.File("srgb.icc"), SrgbProfile());
    }

    // An image made by ImageMagick with metadata and a profile added by
    // exiftool.
    std::string Source(const std::string& name)
    {
        const std::string path = m_folder.File(name);
        EXPECT_EQ(0, RunTool(std::string(kConvert) +
                             " -size 24x16 gradient:red-blue -depth 8 -density 200 -units PixelsPerInch " +
                             Quoted(path)));
        EXPECT_EQ(0, RunTool("exiftool -q -overwrite_original"
                             " -IFD0:Make=TestCam -IFD0:Model=Model-1 -IFD0:Software=Tool -IFD0:Artist=Someone"
                             " -IFD0:Copyright='(c) Someone' -IFD0:ImageDescription='A test'"
                             " '-IFD0:ModifyDate=2024:01:02 03:04:05' -IFD0:Orientation#=1"
                             " '-ExifIFD:DateTimeOriginal=2024:05:06 07:08:09' -ExifIFD:ExposureTime=1/250"
                             " -ExifIFD:FNumber=5.6 -ExifIFD:ISO=400 -ExifIFD:LensModel='Lens 50mm'"
                             " '-ExifIFD:UserComment=Hello there' -InteropIFD:InteropIndex=R98"
                             " -GPS:GPSLatitude=48.5 -GPS:GPSLatitudeRef=N -GPS:GPSLongitude=2.25"
                             " -GPS:GPSLongitudeRef=E -GPS:GPSAltitude=35 -GPS:GPSAltitudeRef=0"
                             " -IPTC:Keywords=alpha -IPTC:Keywords=beta -IPTC:City=Lyon -IPTC:By-line=Someone"
                             " '-IPTC:Caption-Abstract=A caption' -XMP-dc:Title=Hello -XMP-dc:Creator=Someone"
                             " -XMP-xmp:Rating=3 '-ICC_Profile<=" +
                             m_folder.File("srgb.icc") + "' " + Quoted(path)));
        return path;
    }
};

void ExpectSameMetadata(const std::string& source, const std::string& output)
{
    // Every tag, duplicates included (-a), with its group.
    const TagMap before = CarriedTags(ExifToolTags(source, "-G1 -a"));
    const TagMap after = CarriedTags(ExifToolTags(output, "-G1 -a"));
    // The fixture did get its metadata.
    EXPECT_EQ(before.count("ExifIFD:ISO"), 1u);
    EXPECT_EQ(before.count("GPS:GPSLatitude"), 1u);
    EXPECT_EQ(before.count("IPTC:Keywords"), 1u);
    EXPECT_EQ(before.count("XMP-dc:Title"), 1u);
    EXPECT_EQ(before.count("InteropIFD:InteropIndex"), 1u);
    EXPECT_EQ(before.count("ICC_Profile:ProfileDescription"), 1u);
    for (const auto& [key, value] : before) {
        auto found = after.find(key);
        if (found == after.end())
            ADD_FAILURE() << key << " is lost";
        else
            EXPECT_EQ(found->second, value) << key;
    }
    for (const auto& [key, value] : after) {
        if (before.find(key) == before.end())
            ADD_FAILURE() << key << " = " << value << " was added";
    }
}

TEST_F(TiffConversionTest, TiffToTiffKeepsProfileAndMetadata)
{
    const std::string source = Source("source.tif");
    ASSERT_EQ(ReadBytes(source).substr(0, 2), "II");
    const std::string output = m_folder.File("output.tif");
    ASSERT_TRUE(Convert(source, output)) << m_message;
    ASSERT_EQ(ReadBytes(output).substr(0, 2), "MM");
    ExpectSameMetadata(source, output);

    // Other programs read the IPTC of the big-endian file.
    const std::string iptc = ToolOutput("exiv2 -pi " + Quoted(output));
    EXPECT_NE(iptc.find("Iptc.Application2.City"), std::string::npos) << iptc;
    EXPECT_NE(iptc.find("Lyon"), std::string::npos) << iptc;
    const std::string dump = ToolOutput("tiffdump " + Quoted(output));
    EXPECT_NE(dump.find("34665"), std::string::npos);
    EXPECT_NE(dump.find("34853"), std::string::npos);

    // And the output converts again to the same.
    const std::string again = m_folder.File("again.tif");
    ASSERT_TRUE(Convert(output, again)) << m_message;
    ExpectSameMetadata(output, again);
    EXPECT_EQ(MagickPixels(again, "rgb", 8), MagickPixels(source, "rgb", 8));
}

TEST_F(TiffConversionTest, JpegToTiffKeepsProfileAndMetadata)
{
    if (!FindCodecByExtension("jpg"))
        GTEST_SKIP() << "no JPEG codec registered";
    const std::string source = Source("source.jpg");
    const std::string output = m_folder.File("output.tif");
    ASSERT_TRUE(Convert(source, output)) << m_message;
    ExpectSameMetadata(source, output);
}

} // namespace

// Straight alpha stays straight: a file of a format whose alpha is not
// premultiplied (PNG, TGA, BMP) becomes a TIFF that says so (ExtraSamples
// 2), and other programs read the same colours from it as from the source.
// (It used to say associated alpha, and ImageMagick divided the colours by
// the alpha again.) GIF transparency, all or nothing, stays unspecified.
TEST_F(TiffConversionTest, StraightAlphaIsWrittenAsUnassociated)
{
    // Colours under alpha 154 (and other values) that premultiplying
    // would change visibly.
    const std::string picture =
        "-size 20x12 gradient:'rgba(46,44,41,0.6)'-'rgba(200,120,30,0.9)' -depth 8";
    const std::string holed =
        "-size 20x12 xc:orange -alpha set \\( -size 6x4 xc:none \\) -geometry +2+2 -compose Copy -composite";
    struct Case {
        const char* name;
        std::string arguments;  // ImageMagick's, up to the output's format prefix
        std::string made;       // the source's name, with that prefix
        int extraSamples;
        bool allOrNothing;      // alpha only 0 or 255
    };
    const Case cases[] = {
        {"PNG", picture, "PNG32:source.png", 2, false},
        {"TGA", picture, "TGA:source.tga", 2, false},
        {"BMP", picture + " -define bmp3:alpha=true", "BMP3:source.bmp", 2, false},
        {"GIF", holed, "GIF:source.gif", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = c.made.substr(0, c.made.find(':') + 1);
        const std::string source = m_folder.File(c.made.substr(prefix.size()));
        ASSERT_EQ(0, RunTool(std::string(kConvert) + " " + c.arguments + " " + prefix + Quoted(source)));
        const std::string output = m_folder.File(std::string("straight-") + c.name + ".tif");
        ASSERT_TRUE(Convert(source, output)) << m_message;
        EXPECT_EQ(ExifTool(output, "ExtraSamples"), std::to_string(c.extraSamples));

        // As ImageMagick reads both (TGA sources start at the bottom).
        const std::string before = MagickPixels(source, "rgba", 8, c.name == std::string("TGA") ? "-auto-orient" : "");
        const std::string after = MagickPixels(output, "rgba", 8);
        ASSERT_EQ(before.size(), after.size());
        ASSERT_FALSE(before.empty());
        int largest = 0;
        for (size_t i = 0; i + 3 < before.size(); i += 4) {
            const int alpha = static_cast<uint8_t>(before[i + 3]);
            EXPECT_EQ(static_cast<uint8_t>(after[i + 3]), alpha) << "pixel " << i / 4;
            if (c.allOrNothing && alpha == 0)
                continue;
            for (size_t k = 0; k < 3; ++k)
                largest = std::max(largest, std::abs(static_cast<uint8_t>(before[i + k]) -
                                                     static_cast<uint8_t>(after[i + k])));
        }
        EXPECT_LE(largest, 1);
    }
}
