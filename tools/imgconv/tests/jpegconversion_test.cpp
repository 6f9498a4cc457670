// JPEG to JPEG through the conversion driver with the real codecs: the
// colour profile and the metadata of a file made by ImageMagick and exiftool
// come through, with only what the new file changes (size, resolution, no
// thumbnail), as exiftool sees it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "formats/tests/codectesting.h"
#include "formats/tests/jpegtestsupport.h"
#include "foundation/tests/tempfolder.h"
#include "tools/imgconv/imageconverter.h"
#include "tools/imgconv/tests/realcodecstest.h"

using namespace jpegtest;

namespace {

bool InGroup(const std::string& key, const char* group)
{
    return key.compare(0, std::string(group).size() + 1, std::string(group) + ":") == 0;
}

class JpegConversionTest : public RealCodecsTest {};

TEST_F(JpegConversionTest, ProfileAndMetadataSurviveWithTheNewSizeAndResolution)
{
    const std::string source = m_folder.File("source.jpg");
    const std::string thumbnail = m_folder.File("thumbnail.jpg");
    const std::string profilePath = m_folder.File("profile.icc");
    // Two APP2 markers' worth. (exiftool splits it as 65519 + 11 bytes; with
    // a last marker of fewer than 4 bytes the metadata library would stop
    // reading the source's markers there and lose the comment behind it.)
    const std::string profile = PaddedProfile(SrgbProfile(), 65530);
    WriteBytes(profilePath, profile);
    ASSERT_EQ(0, RunTool("/usr/bin/convert -size 96x64 gradient:red-blue -quality 95 -units PixelsPerInch"
                         " -density 300 " + Quoted(source)));
    ASSERT_EQ(0, RunTool("/usr/bin/convert -size 16x12 xc:green " + Quoted(thumbnail)));
    // Exif states another resolution (in centimetres) and wrong pixel
    // dimensions; the JFIF header's 300 dpi is what the reader takes.
    ASSERT_EQ(0, RunTool("exiftool -q -overwrite_original"
                         " -IFD0:Make=TestCam -IFD0:Model=Model-1"
                         " -IFD0:XResolution=50 -IFD0:YResolution=50 -IFD0:ResolutionUnit=cm"
                         " -ExifIFD:ExifImageWidth=999 -ExifIFD:ExifImageHeight=888"
                         " '-ExifIFD:DateTimeOriginal=2024:05:06 07:08:09'"
                         " -GPS:GPSLatitude=48.5 -GPS:GPSLatitudeRef=N"
                         " -IPTC:Keywords=alpha -IPTC:Keywords=beta -IPTC:City=Lyon"
                         " -XMP-dc:Title=Hello -XMP-tiff:XResolution=72 -XMP-exif:ExifImageWidth=999"
                         " -Comment=Remark"
                         " '-ThumbnailImage<=" + thumbnail + "' '-ICC_Profile<=" + profilePath + "' " +
                         Quoted(source)));
    ASSERT_EQ(CountIccSegments(ReadBytes(source)), 2);
    ASSERT_FALSE(ExifTool(source, "ThumbnailLength").empty());

    const std::string output = m_folder.File("output.jpg");
    string message;
    ASSERT_TRUE(ConvertImageFile(source.c_str(), output.c_str(), message)) << message.c_str();

    // The profile, byte for byte, in two markers again.
    EXPECT_EQ(CountIccSegments(ReadBytes(output)), 2);
    EXPECT_TRUE(ToolOutput("exiftool -b -ICC_Profile " + Quoted(output)) == profile);

    // By group, values without conversion.
    std::map<std::string, std::string> before = ExifToolTags(source, "-G1 -n");
    std::map<std::string, std::string> after = ExifToolTags(output, "-G1 -n");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());

    // What the new file states of itself.
    const std::map<std::string, std::string> changed = {
        {"IFD0:XResolution", "300"},        {"IFD0:YResolution", "300"},
        {"IFD0:ResolutionUnit", "2"},       {"ExifIFD:ExifImageWidth", "96"},
        {"ExifIFD:ExifImageHeight", "64"},  {"XMP-tiff:XResolution", "300"},
        {"XMP-exif:ExifImageWidth", "96"},
    };
    for (const auto& entry : changed)
        EXPECT_EQ(after[entry.first], entry.second) << entry.first;

    for (const auto& entry : before) {
        const std::string& key = entry.first;
        // The file itself (name, size, encoding, byte order), the writer's
        // own JFIF header, exiftool's derived values, and the toolkit name
        // that the metadata library puts into the XMP packet it rewrites.
        if (key == "SourceFile" || InGroup(key, "System") || InGroup(key, "File") || InGroup(key, "ExifTool") ||
            InGroup(key, "Composite") || InGroup(key, "JFIF") || key == "XMP-x:XMPToolkit" ||
            changed.count(key))
            continue;
        if (InGroup(key, "IFD1")) {
            // The thumbnail goes.
            EXPECT_EQ(after.count(key), 0u) << key;
            continue;
        }
        ASSERT_EQ(after.count(key), 1u) << key;
        EXPECT_EQ(after[key], entry.second) << key;
    }
    for (const auto& entry : after) {
        const std::string& key = entry.first;
        if (InGroup(key, "System") || InGroup(key, "File") || InGroup(key, "ExifTool") ||
            InGroup(key, "Composite") || InGroup(key, "JFIF"))
            continue;
        EXPECT_EQ(before.count(key), 1u) << "new in the output: " << key;
    }
    // Spot checks that the comparison saw the metadata at all.
    EXPECT_EQ(after["IFD0:Make"], "\"TestCam\"");
    EXPECT_EQ(after["IPTC:City"], "\"Lyon\"");
    EXPECT_EQ(after["File:Comment"], "\"Remark\"");
    EXPECT_EQ(after.count("IFD1:ThumbnailLength"), 0u);
}

} // namespace

// The main directory of a TIFF or DNG source describes how that file stored
// its pixels (size, samples, compression, strips) and its sensor (CFA and
// DNG tags). None of it is true of the file written: into JPEG and TIFF
// output goes only the picture's own metadata. (A JPEG used to carry them,
// which exiftool's validation warns of.)
TEST_F(JpegConversionTest, TheSourcesStorageTagsStayBehind)
{
    const std::string source = m_folder.File("source.tif");
    ASSERT_EQ(0, RunTool("/usr/bin/convert -size 24x16 gradient:red-blue -depth 8 " + Quoted(source)));
    ASSERT_EQ(0, RunTool("exiftool -q -overwrite_original -IFD0:Make=TestCam -IFD0:Orientation#=6"
                         " -IFD0:DNGVersion=1.4.0.0 -IFD0:UniqueCameraModel=TestCam -IFD0:CFARepeatPatternDim='2 2'"
                         " -IFD0:CFAPattern2='0 1 1 2' -IFD0:ColorMatrix1='1 0 0 0 1 0 0 0 1' " +
                         Quoted(source)));
    const std::map<std::string, std::string> tags = ExifToolTags(source, "-G1 -n");
    for (const char* tag : {"IFD0:ImageWidth", "IFD0:BitsPerSample", "IFD0:Compression", "IFD0:StripOffsets",
                            "IFD0:DNGVersion", "IFD0:CFAPattern2"})
        ASSERT_EQ(tags.count(tag), 1u) << "the fixture lacks " << tag;

    for (const char* name : {"output.jpg", "output.tif"}) {
        SCOPED_TRACE(name);
        const std::string output = m_folder.File(name);
        string message;
        ASSERT_TRUE(ConvertImageFile(source.c_str(), output.c_str(), message)) << message.c_str();
        // Structure tags of the output's own are the writer's; the source's
        // storage, sensor and DNG tags are gone, its picture tags stay.
        const std::map<std::string, std::string> after = ExifToolTags(output, "-G1 -n");
        for (const char* tag : {"IFD0:DNGVersion", "IFD0:UniqueCameraModel", "IFD0:CFARepeatPatternDim",
                                "IFD0:CFAPattern2", "IFD0:ColorMatrix1"})
            EXPECT_EQ(after.count(tag), 0u) << tag;
        EXPECT_EQ(after.count("IFD0:Make"), 1u);
        EXPECT_EQ(ExifTool(output, "IFD0:Orientation"), "6");
        if (std::string(name) == "output.jpg") {
            for (const char* tag : {"IFD0:ImageWidth", "IFD0:ImageHeight", "IFD0:BitsPerSample", "IFD0:Compression",
                                    "IFD0:SamplesPerPixel", "IFD0:PlanarConfiguration", "IFD0:StripOffsets"})
                EXPECT_EQ(after.count(tag), 0u) << tag;
            const std::string validation = ToolOutput("exiftool -validate -warning -a " + Quoted(output));
            EXPECT_EQ(validation.find("is not allowed in JPEG"), std::string::npos) << validation;
        } else {
            EXPECT_EQ(ExifTool(output, "IFD0:ImageWidth"), "24");
        }
    }
}
