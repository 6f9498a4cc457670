// The JPEG codec against files written and read by independent tools
// (ImageMagick and exiftool, made at test time) and against itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <jpeglib.h>

#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/jpegicc.h"
#include "formats/jpgcodec.h"
#include "formats/metadata/knexiv.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/jpegtestsupport.h"
#include "formats/tests/scriptedfile.h"
#include "foundation/memfile.h"
#include "foundation/tests/faultfilesys.h"
#include "foundation/tests/tempfolder.h"

using namespace jpegtest;

namespace {

// A smooth test pattern: JPEG at quality 100 keeps it closely even with
// the chroma subsampling of libjpeg's defaults, while exchanged or
// inverted channels are far off.
uint8_t Sample(int x, int y, int channel)
{
    switch (channel) {
    case 0: return static_cast<uint8_t>(40 + 12 * x + 4 * y);
    case 1: return static_cast<uint8_t>(200 - 8 * y - 3 * x);
    case 2: return static_cast<uint8_t>(110 + 6 * x + 7 * y);
    default: return static_cast<uint8_t>(160 - 5 * x + 3 * y);
    }
}

Picture Pattern(const PixelFormat& format, int32_t width, int32_t height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.format = format;
    const int channels = format.GetChannelCount();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                picture.rows += static_cast<char>(Sample(x, y, c));
    return picture;
}

// Gray samples as ImageMagick prints them in "rgb": three times each.
std::string Tripled(const std::string& gray)
{
    std::string rgb;
    for (char value : gray)
        rgb.append(3, value);
    return rgb;
}

class JpgCodecTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        ClearLastCodecMessage();
    }

    // A file made by ImageMagick from the arguments before the output.
    std::string MakeWithImageMagick(const std::string& name, const std::string& arguments,
                                    const std::string& outputFormat = "")
    {
        const std::string path = folder.File(name);
        EXPECT_EQ(0, RunTool("/usr/bin/convert " + arguments + " " + Quoted(outputFormat + path))) << arguments;
        return path;
    }

    TempFolder folder;
};

// ---------------------------------------------------------------- probing

TEST_F(JpgCodecTest, ProbeLooksAtTheSignatureOnlyAndLeavesThePosition)
{
    struct Case {
        std::string bytes;
        bool recognised;
        const char* message;
    };
    const Case cases[] = {
        {std::string("\xFF\xD8\xFF", 3), true, ""},
        {std::string("\xFF\xD8\xFF\x00garbage", 10), true, ""},
        {std::string("\xFF\xD8\x00\xE0", 4), false, "Unknown header"},
        {std::string("\x89PNG\r\n", 6), false, "Unknown header"},
        {std::string("\xFF\xD8", 2), false, "File truncated"},
    };
    JpgCodec codec;
    for (const Case& c : cases) {
        std::string bytes = "ab" + c.bytes;
        MemFile* file = MemFile::CreateOnBuffer(&bytes[0], bytes.size());
        ASSERT_EQ(file->Seek(2, QelFile::kFromStart), 2);
        FormatDecoder* decoder = codec.CreateDecoderFor(file);
        ClearLastCodecMessage();
        EXPECT_EQ(decoder->ProbeHeader(), c.recognised) << c.message;
        EXPECT_EQ(file->Tell(), 2);
        EXPECT_EQ(decoder->GetState(), FormatBase::kStateOpened);
        // A probe reports to nobody.
        EXPECT_STREQ(GetLastCodecMessage().c_str(), "");
        // With reporting on, the reason is the codec's text.
        file->Seek(2, QelFile::kFromStart);
        EXPECT_EQ(decoder->ReadHeader(FormatDecoder::kModeProbe), c.recognised);
        EXPECT_STREQ(GetLastCodecMessage().c_str(), c.message);
        DeleteDecoder(&decoder);
        file->Close();
    }
}

TEST_F(JpgCodecTest, DetectionFindsJpegByContentWhateverTheName)
{
    ShutdownCodecs();
    RegisterCodec(&CreateJpgCodec);
    const std::string path = MakeWithImageMagick("picture.png", "-size 8x8 xc:orange", "jpeg:");
    auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    FormatCodec* codec = DetectCodec(file);
    ASSERT_NE(codec, nullptr);
    EXPECT_STREQ(codec->GetDescription().c_str(), "JPEG - JFIF Compliant");
    EXPECT_EQ(file->Tell(), 0);

    ImageInfo info;
    ASSERT_TRUE(ReadImageInfoFromFile(file, info, FormatDecoder::kModeHeader, ""));
    EXPECT_EQ(info.GetWidth(), 8);
    EXPECT_EQ(info.GetHeight(), 8);
    EXPECT_EQ(file->Tell(), 0);
    file->Close();
    ShutdownCodecs();
}

// ---------------------------------------------------------------- round trips

using RoundTripCase = std::tuple<int, int32_t>;  // format code, width

class JpgRoundTripTest : public JpgCodecTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(JpgRoundTripTest, OurReaderAndImageMagickSeeWhatWasWritten)
{
    const PixelFormat format(std::get<0>(GetParam()));
    const int32_t width = std::get<1>(GetParam());
    const bool cmyk = format.GetColorModel() == ColorModelCmyk;
    const bool gray = format.IsIndex(10);

    Picture picture = Pattern(format, width, 9);
    picture.horizontalDpi = 300;
    picture.verticalDpi = 150;
    const std::string path = folder.File("roundtrip.jpg");
    ASSERT_TRUE(WriteJpeg(path, picture));

    // Our reader, rows asked in the written format (CMYK in the reader's
    // own, which has the layout of both CMYK formats).
    Decoded ours = ReadJpeg(path, cmyk ? PixelFormatCmyk8 : format);
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.width, width);
    EXPECT_EQ(ours.height, 9);
    EXPECT_EQ(ours.rowsRead, 9);
    if (gray)
        EXPECT_TRUE(ours.format.IsIndex(10));
    else if (cmyk)
        EXPECT_TRUE(ours.format == PixelFormatCmyk8);
    else
        EXPECT_TRUE(ours.format.IsIndex(20));  // blue, green, red in memory
    EXPECT_GT(Psnr(picture.rows, ours.rows), 32.0);
    // Gray and RGB carry the resolution in the JFIF header, CMYK (without
    // one) in the Exif data written with it.
    EXPECT_NEAR(ours.horizontalDpi, 300, 0.01);
    EXPECT_NEAR(ours.verticalDpi, 150, 0.01);

    // ImageMagick, on its own: a channel order or inversion that our reader
    // and writer share would show here.
    const std::string independent = MagickPixels(path, cmyk ? "cmyk" : "rgb", 8);
    const std::string expected = gray ? Tripled(picture.rows) : picture.rows;
    EXPECT_GT(Psnr(expected, independent), 32.0);
}

INSTANTIATE_TEST_SUITE_P(AcceptedFormatsAndWidths, JpgRoundTripTest,
                         testing::Combine(testing::Values(10, 19, PixelFormatCmyk8.GetCode(), 23),
                                          testing::Values(1, 3, 7)),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             const int code = std::get<0>(info.param);
                             return (code == PixelFormatCmyk8.GetCode() ? std::string("Cmyk8")
                                                                         : "Index" + std::to_string(code)) +
                                    "Width" + std::to_string(std::get<1>(info.param));
                         });


// ---------------------------------------------------------------- reading

struct MadeFile {
    const char* name;
    const char* arguments;      // ImageMagick, before the output
    int components;
    const char* samples;        // how ImageMagick prints them for comparison
    const char* encoding;       // exiftool's EncodingProcess (-n)
};

class JpgMadeFileTest : public JpgCodecTest, public testing::WithParamInterface<MadeFile> {};

TEST_P(JpgMadeFileTest, ReadsFormatSizeAndPixelsAsImageMagickDoes)
{
    const MadeFile& made = GetParam();
    const std::string path = MakeWithImageMagick(std::string(made.name) + ".jpg", made.arguments);
    ASSERT_EQ(ExifTool(path, "ColorComponents"), std::to_string(made.components));
    ASSERT_EQ(ExifTool(path, "EncodingProcess"), made.encoding);

    const PixelFormat asked = made.components == 4 ? PixelFormatCmyk8 : made.components == 1 ? PixelFormat(10)
                                                                                              : PixelFormat(19);
    Decoded ours = ReadJpeg(path, asked);
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.width, 40);
    EXPECT_EQ(ours.height, 24);
    EXPECT_EQ(ours.rowsRead, 24);
    switch (made.components) {
    case 1: EXPECT_TRUE(ours.format.IsIndex(10)); break;
    case 4: EXPECT_TRUE(ours.format == PixelFormatCmyk8); break;
    default: EXPECT_TRUE(ours.format.IsIndex(20)); break;
    }
    const std::string independent = MagickPixels(path, made.samples, 8);
    const std::string mine = made.components == 1 ? Tripled(ours.rows) : ours.rows;
    EXPECT_GT(Psnr(mine, independent), 45.0);
}

INSTANTIATE_TEST_SUITE_P(
    ImageMagickFiles, JpgMadeFileTest,
    testing::Values(MadeFile{"rgb", "-size 40x24 gradient:red-blue -quality 92", 3, "rgb", "0"},
                    MadeFile{"gray", "-size 40x24 gradient:white-gray20 -colorspace Gray -type Grayscale", 1, "rgb",
                             "0"},
                    MadeFile{"cmyk", "-size 40x24 gradient:cyan-yellow -colorspace CMYK", 4, "cmyk", "0"},
                    MadeFile{"progressive", "-size 40x24 gradient:green-magenta -interlace JPEG", 3, "rgb", "2"}),
    [](const testing::TestParamInfo<MadeFile>& info) { return std::string(info.param.name); });

TEST_F(JpgCodecTest, CmykFromImageMagickKeepsItsInks)
{
    // Pure red is C 0, M 255, Y 255, K 0 in ImageMagick's naive conversion.
    const std::string path = MakeWithImageMagick("red.jpg", "-size 8x8 xc:red -colorspace CMYK -quality 100");
    Decoded ours = ReadJpeg(path);
    ASSERT_TRUE(ours.opened);
    ASSERT_TRUE(ours.format == PixelFormatCmyk8);
    const uint8_t* pixel = reinterpret_cast<const uint8_t*>(ours.rows.data());
    EXPECT_LE(pixel[0], 2);
    EXPECT_GE(pixel[1], 253);
    EXPECT_GE(pixel[2], 253);
    EXPECT_LE(pixel[3], 2);
}

struct ResolutionCase {
    const char* name;
    const char* exiftoolArguments;
    double horizontal;
    double vertical;
};

class JpgResolutionTest : public JpgCodecTest, public testing::WithParamInterface<ResolutionCase> {};

TEST_P(JpgResolutionTest, ComesFromJfifOrExif)
{
    const ResolutionCase& c = GetParam();
    const std::string path = MakeWithImageMagick("resolution.jpg", "-size 8x8 xc:gray50");
    ASSERT_EQ(0, RunTool(std::string("exiftool -q -overwrite_original ") + c.exiftoolArguments + " " + Quoted(path)));
    Decoded ours = ReadJpeg(path);
    ASSERT_TRUE(ours.opened);
    EXPECT_NEAR(ours.horizontalDpi, c.horizontal, 0.001);
    EXPECT_NEAR(ours.verticalDpi, c.vertical, 0.001);
}

#define JFIF(unit, x, y) "-JFIF:ResolutionUnit=" unit " -JFIF:XResolution=" x " -JFIF:YResolution=" y
INSTANTIATE_TEST_SUITE_P(
    Files, JpgResolutionTest,
    testing::Values(
        ResolutionCase{"UnitNoneSquarePixels", JFIF("none", "1", "1"), 96, 96},
        ResolutionCase{"UnitNoneDensitiesAboveOne", JFIF("none", "300", "150"), 300, 150},
        ResolutionCase{"Inches", JFIF("inches", "300", "200"), 300, 200},
        ResolutionCase{"Centimetres", JFIF("cm", "28", "28"), 71.12, 71.12},
        ResolutionCase{"VerticalZeroTakesHorizontal", JFIF("inches", "300", "0"), 300, 300},
        ResolutionCase{"HorizontalZeroTakesVertical", JFIF("cm", "0", "100"), 254, 254},
        ResolutionCase{"BothZeroGiveTheDefaults", JFIF("inches", "0", "0"), 96, 96},
        ResolutionCase{"ExifCentimetres",
                       JFIF("none", "1", "1") " -IFD0:ResolutionUnit=cm -IFD0:XResolution=100 -IFD0:YResolution=50",
                       254, 127},
        ResolutionCase{"ExifInches",
                       JFIF("none", "1", "1") " -IFD0:ResolutionUnit=inches -IFD0:XResolution=240"
                                              " -IFD0:YResolution=180",
                       240, 180},
        ResolutionCase{"ExifWithoutJfif",
                       "-JFIF:all= -IFD0:ResolutionUnit=inches -IFD0:XResolution=600 -IFD0:YResolution=600", 600,
                       600},
        ResolutionCase{"JfifUnitBeforeExif",
                       JFIF("inches", "72", "72") " -IFD0:ResolutionUnit=inches -IFD0:XResolution=300"
                                                  " -IFD0:YResolution=300",
                       72, 72},
        ResolutionCase{"NeitherJfifNorExif", "-JFIF:all=", 96, 96},
        // Exif unit 1 ("no unit") is an aspect as JFIF's unit 0: its values
        // are no dots per inch.
        ResolutionCase{"ExifNoUnitSquarePixels",
                       JFIF("none", "1", "1") " -IFD0:ResolutionUnit=none -IFD0:XResolution=1 -IFD0:YResolution=1",
                       96, 96},
        ResolutionCase{"ExifNoUnitWithoutJfif",
                       "-JFIF:all= -IFD0:ResolutionUnit=none -IFD0:XResolution=1 -IFD0:YResolution=1", 96, 96},
        ResolutionCase{"ExifNoUnitKeepsJfifDensities",
                       JFIF("none", "300", "150") " -IFD0:ResolutionUnit=none -IFD0:XResolution=1"
                                                  " -IFD0:YResolution=1",
                       300, 150}),
    [](const testing::TestParamInfo<ResolutionCase>& info) { return std::string(info.param.name); });
#undef JFIF

TEST_F(JpgCodecTest, TwoComponentsAreAnUnknownImageType)
{
    // libjpeg writes any number of components; no other tool makes such a
    // file.
    const std::string path = folder.File("two.jpg");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct compress;
    jpeg_error_mgr errors;
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    jpeg_stdio_dest(&compress, out);
    compress.image_width = 4;
    compress.image_height = 2;
    compress.input_components = 2;
    compress.in_color_space = JCS_UNKNOWN;
    jpeg_set_defaults(&compress);
    jpeg_start_compress(&compress, TRUE);
    uint8_t row[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    for (int y = 0; y < 2; ++y) {
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    std::fclose(out);
    ASSERT_EQ(ExifTool(path, "ColorComponents"), "2");

    ClearLastCodecMessage();
    Decoded ours = ReadJpeg(path);
    EXPECT_FALSE(ours.opened);
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "Unknown image type");

    auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    ImageInfo info;
    ShutdownCodecs();
    RegisterCodec(&CreateJpgCodec);
    EXPECT_FALSE(ReadImageInfoFromFile(file, info, FormatDecoder::kModeHeader, "jpg"));
    ShutdownCodecs();
    file->Close();
}


// ---------------------------------------------------------------- ICC profiles

struct IccSizeCase {
    uint32_t size;
    int markers;    // 0: too large, left out
    bool metadata;  // the metadata library rewrites the file afterwards
};

class JpgIccSizeTest : public JpgCodecTest, public testing::WithParamInterface<IccSizeCase> {};

TEST_P(JpgIccSizeTest, ProfileSplitIntoMarkersComesBackByteExact)
{
    const IccSizeCase& c = GetParam();
    Picture picture = Pattern(PixelFormat(19), 4, 4);
    picture.icc = PaddedProfile(SrgbProfile(), c.size);
    const std::string path = folder.File("icc.jpg");
    knExiv* metadata = nullptr;
    if (c.metadata) {
        metadata = new knExiv;
        metadata->GetData()->exif["Exif.Image.Make"] = "TestMaker";
    }
    ASSERT_TRUE(WriteJpeg(path, picture, metadata));
    if (c.metadata) {
        ASSERT_EQ(ExifTool(path, "Make"), "TestMaker");
    }

    const std::string file = ReadBytes(path);
    EXPECT_EQ(CountIccSegments(file), c.markers);
    Decoded ours = ReadJpeg(path);
    ASSERT_TRUE(ours.opened);
    // The image is written whether or not the profile fits.
    EXPECT_EQ(ours.rowsRead, 4);
    if (c.markers == 0) {
        EXPECT_TRUE(ours.icc.empty());
        return;
    }
    EXPECT_EQ(ours.icc.size(), picture.icc.size());
    EXPECT_TRUE(ours.icc == picture.icc);
    // exiftool joins the markers on its own.
    EXPECT_TRUE(ToolOutput("exiftool -b -ICC_Profile " + Quoted(path)) == picture.icc);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpgIccSizeTest,
                         testing::Values(IccSizeCase{3000, 1, false}, IccSizeCase{kIccBytesPerMarker, 1, false},
                                         IccSizeCase{kIccBytesPerMarker + 1, 2, false},
                                         IccSizeCase{kIccBytesPerMarker + 1, 2, true},
                                         IccSizeCase{kIccBytesPerMarker + 3, 2, true},
                                         IccSizeCase{2 * kIccBytesPerMarker + 2, 3, true},
                                         IccSizeCase{kIccBytesPerMarker * kIccMaxMarkers, 255, false},
                                         IccSizeCase{kIccBytesPerMarker * kIccMaxMarkers + 1, 0, false}),
                         [](const testing::TestParamInfo<IccSizeCase>& info) {
                             return "Bytes" + std::to_string(info.param.size) +
                                    (info.param.metadata ? "WithMetadata" : "");
                         });

TEST_F(JpgCodecTest, ProfileMustFitThePixelFormat)
{
    // A gray profile stays with a gray image.
    Picture gray = Pattern(PixelFormat(10), 4, 4);
    gray.icc = GrayProfile();
    ASSERT_TRUE(WriteJpeg(folder.File("gray.jpg"), gray));
    EXPECT_TRUE(ReadJpeg(folder.File("gray.jpg")).icc == gray.icc);

    // An RGB profile in a CMYK file is dropped when read.
    Picture cmyk = Pattern(PixelFormatCmyk8, 4, 4);
    ASSERT_TRUE(WriteJpeg(folder.File("cmyk.jpg"), cmyk));
    const std::string srgb = SrgbProfile();
    WriteBytes(folder.File("cmyk-rgb.jpg"),
               InsertAfterStart(ReadBytes(folder.File("cmyk.jpg")), IccSegment(1, 1, srgb)));
    Decoded read = ReadJpeg(folder.File("cmyk-rgb.jpg"));
    ASSERT_TRUE(read.opened);
    EXPECT_TRUE(read.format == PixelFormatCmyk8);
    EXPECT_TRUE(read.icc.empty());
}

TEST_F(JpgCodecTest, IccMarkersMustMakeUpOneWholeProfile)
{
    const std::string profile = PaddedProfile(SrgbProfile(), 4000);
    const std::string first = profile.substr(0, 1500);
    const std::string second = profile.substr(1500, 1500);
    const std::string third = profile.substr(3000);
    const std::string shortMarker = std::string("\xFF\xE2\x00\x0F", 4) + std::string("ICC_PROFILE\0\x01", 13);
    struct Case {
        const char* name;
        std::string segments;
        bool kept;
    };
    const Case cases[] = {
        {"in order", IccSegment(1, 3, first) + IccSegment(2, 3, second) + IccSegment(3, 3, third), true},
        {"out of order", IccSegment(3, 3, third) + IccSegment(1, 3, first) + IccSegment(2, 3, second), true},
        {"other APP2 data between",
         IccSegment(1, 3, first) + std::string("\xFF\xE2\x00\x06MPF\0", 8) + IccSegment(2, 3, second) +
             IccSegment(3, 3, third),
         true},
        {"a part missing", IccSegment(1, 3, first) + IccSegment(3, 3, third), false},
        {"a part twice", IccSegment(1, 3, first) + IccSegment(2, 3, second) + IccSegment(2, 3, second), false},
        {"counts differ", IccSegment(1, 3, first) + IccSegment(2, 2, second) + IccSegment(3, 3, third), false},
        {"sequence 0", IccSegment(0, 3, first) + IccSegment(2, 3, second) + IccSegment(3, 3, third), false},
        {"sequence above the count",
         IccSegment(1, 3, first) + IccSegment(2, 3, second) + IccSegment(4, 3, third), false},
        {"no data at all", IccSegment(1, 1, ""), false},
        {"too short to be one", shortMarker, false},
    };
    Picture picture = Pattern(PixelFormat(19), 4, 4);
    const std::string plain = folder.File("plain.jpg");
    ASSERT_TRUE(WriteJpeg(plain, picture));
    const std::string bytes = ReadBytes(plain);
    for (const Case& c : cases) {
        const std::string path = folder.File("markers.jpg");
        WriteBytes(path, InsertAfterStart(bytes, c.segments));
        Decoded read = ReadJpeg(path);
        ASSERT_TRUE(read.opened) << c.name;
        EXPECT_EQ(read.rowsRead, 4) << c.name;
        if (c.kept)
            EXPECT_TRUE(read.icc == profile) << c.name;
        else
            EXPECT_TRUE(read.icc.empty()) << c.name;
    }
}


// ---------------------------------------------------------------- bad input

// Where the entropy-coded data of the first scan begins.
size_t ScanDataStart(const std::string& file)
{
    std::vector<Segment> segments = ListSegments(file);
    if (segments.empty() || segments.back().marker != 0xDA)
        return 0;
    return segments.back().offset + 4 + segments.back().data.size();
}

// The file with the frame header's height and width replaced.
std::string WithDeclaredSize(const std::string& file, uint16_t width, uint16_t height)
{
    std::string patched = file;
    for (const Segment& segment : ListSegments(file)) {
        if (segment.marker >= 0xC0 && segment.marker <= 0xC2) {
            const size_t at = segment.offset + 4;  // precision, then height and width
            patched[at + 1] = static_cast<char>(height >> 8);
            patched[at + 2] = static_cast<char>(height & 0xFF);
            patched[at + 3] = static_cast<char>(width >> 8);
            patched[at + 4] = static_cast<char>(width & 0xFF);
        }
    }
    return patched;
}

bool IsUniformGray(const std::string& samples, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i) {
        const int value = static_cast<uint8_t>(samples[i]);
        if (value < 126 || value > 130)
            return false;
    }
    return true;
}

class JpgBadInputTest : public JpgCodecTest {
protected:
    void SetUp() override
    {
        JpgCodecTest::SetUp();
        baselinePath = MakeWithImageMagick("baseline.jpg", "-size 64x64 gradient:red-blue -swirl 120 -quality 90");
        progressivePath = MakeWithImageMagick(
            "progressive.jpg", "-size 64x64 gradient:yellow-navy -swirl 120 -quality 90 -interlace JPEG");
        baseline = ReadBytes(baselinePath);
        progressive = ReadBytes(progressivePath);
        ASSERT_GT(ScanDataStart(baseline), 0u);
        ASSERT_GT(ScanDataStart(progressive), 0u);
    }

    Decoded ReadBytesAsJpeg(const std::string& bytes, int32_t maxRows = 0x7FFFFFFF)
    {
        const std::string path = folder.File("bad.jpg");
        WriteBytes(path, bytes);
        return ReadJpeg(path, PixelFormat(19), maxRows);
    }

    std::string baselinePath;
    std::string progressivePath;
    std::string baseline;
    std::string progressive;
};

TEST_F(JpgBadInputTest, TruncatedFileOpensWithWhatIsThere)
{
    const Decoded whole = ReadBytesAsJpeg(baseline);
    ASSERT_TRUE(whole.opened);
    EXPECT_TRUE(whole.warnings.empty());
    const size_t rowBytes = 64 * 3;
    const size_t scan = ScanDataStart(baseline);

    // Without its end-of-image marker: every pixel is there.
    Decoded noEnd = ReadBytesAsJpeg(baseline.substr(0, baseline.size() - 2));
    ASSERT_TRUE(noEnd.opened);
    EXPECT_EQ(noEnd.rowsRead, 64);
    EXPECT_TRUE(noEnd.rows == whole.rows);

    // Half the scan: the top as before, the bottom filled in by libjpeg
    // (blocks without data decode as mid-gray).
    // The reader says that the file is truncated, once, and nothing else
    // (libjpeg's own complaint about the missing data is the same news).
    Decoded half = ReadBytesAsJpeg(baseline.substr(0, scan + (baseline.size() - scan) / 2));
    ASSERT_TRUE(half.opened);
    EXPECT_EQ(half.rowsRead, 64);
    EXPECT_TRUE(half.rows.compare(0, rowBytes, whole.rows, 0, rowBytes) == 0);
    EXPECT_TRUE(IsUniformGray(half.rows, 63 * rowBytes, rowBytes));
    EXPECT_EQ(half.warnings, std::vector<std::string>{"File truncated"});

    // No scan data at all: too little data for the image (every block of
    // every component takes at least two bits), refused as damaged. (It
    // used to open with libjpeg's fill-in for every block.)
    Decoded none = ReadBytesAsJpeg(baseline.substr(0, scan));
    EXPECT_FALSE(none.opened);
    EXPECT_EQ(none.message, "Damaged file: its data cannot hold an image of 64 x 64 pixels");

    // A progressive file cut in its later scans still opens whole.
    Decoded progressiveHalf = ReadBytesAsJpeg(progressive.substr(0, progressive.size() / 2));
    ASSERT_TRUE(progressiveHalf.opened);
    EXPECT_EQ(progressiveHalf.rowsRead, 64);
    EXPECT_EQ(progressiveHalf.warnings, std::vector<std::string>{"File truncated"});

    // Cut inside the header there is no image to open.
    for (size_t length : {size_t(3), size_t(20), scan / 2}) {
        Decoded cut = ReadBytesAsJpeg(baseline.substr(0, length));
        EXPECT_FALSE(cut.opened) << length;
    }
}

TEST_F(JpgBadInputTest, CorruptFilesNeverCrashOrHang)
{
    // Random byte changes anywhere in a baseline file (headers included),
    // and in the scans of a progressive one, whose frame header is left
    // alone so that no variant declares a huge image to decode whole.
    uint32_t state = 12345;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int opened = 0;
    for (int variant = 0; variant < 300; ++variant) {
        const bool useProgressive = variant % 3 == 2;
        std::string bytes = useProgressive ? progressive : baseline;
        const size_t from = useProgressive ? ScanDataStart(progressive) : 2;
        const int changes = 1 + static_cast<int>(next() % 8);
        for (int i = 0; i < changes; ++i)
            bytes[from + next() % (bytes.size() - from)] = static_cast<char>(next());
        Decoded read = ReadBytesAsJpeg(bytes, 64);
        if (read.opened) {
            ++opened;
            EXPECT_GE(read.width, 1);
            EXPECT_LE(read.width, 65500);
            EXPECT_GE(read.height, 1);
            EXPECT_LE(read.height, 65500);
        }
    }
    // Most changes hit the scan data, which libjpeg decodes with warnings.
    EXPECT_GT(opened, 100);
}

TEST_F(JpgBadInputTest, HugeDeclaredSizes)
{
    // A baseline file whose data cannot code the blocks it declares is
    // refused as damaged at once. (It used to open and decode millions of
    // rows from data that is not there.)
    Decoded huge = ReadBytesAsJpeg(WithDeclaredSize(baseline, 65500, 65500), 16);
    EXPECT_FALSE(huge.opened);
    EXPECT_EQ(huge.message, "Damaged file: its data cannot hold an image of 65500 x 65500 pixels");

    // A progressive file keeps every coefficient of the image (gigabytes
    // here): refused instead of taken.
    Decoded hugeProgressive = ReadBytesAsJpeg(WithDeclaredSize(progressive, 65500, 65500), 16);
    EXPECT_FALSE(hugeProgressive.opened);
}

// libjpeg's warnings about damaged data reach the codec layer's warnings,
// not standard error; only the first is passed on, as libjpeg itself does.
TEST_F(JpgBadInputTest, LibraryWarningsAreCodecWarnings)
{
    // Stray bytes before the start-of-scan marker.
    const size_t sos = baseline.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    std::string damaged = baseline.substr(0, sos) + "\x12\x34\x56" + baseline.substr(sos);
    testing::internal::CaptureStderr();
    const Decoded read = ReadBytesAsJpeg(damaged);
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read.opened);
    EXPECT_EQ(read.rowsRead, 64);
    EXPECT_EQ(printed, "");
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings[0].rfind("Corrupt JPEG data", 0), 0u) << read.warnings[0];

    // Corrupt scan data: many bad spots, one warning.
    std::string noisy = baseline;
    const size_t scan = ScanDataStart(baseline);
    for (size_t i = scan + 10; i + 10 < noisy.size(); i += 97)
        noisy[i] = static_cast<char>(0xFF);
    testing::internal::CaptureStderr();
    const Decoded corrupt = ReadBytesAsJpeg(noisy);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_LE(corrupt.warnings.size(), 1u);

    // Reading only the description says nothing, also of a progressive
    // file cut short (whose scans are all read to start decoding): the
    // decoding that follows says it.
    const std::string path = folder.File("cut.jpg");
    WriteBytes(path, progressive.substr(0, progressive.size() / 2));
    ShutdownCodecs();
    RegisterCodec(&CreateJpgCodec);
    CollectedWarnings().clear();
    SetCodecWarningCallback(&CollectWarning);
    auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    ImageInfo info;
    EXPECT_TRUE(ReadImageInfoFromFile(file, info, FormatDecoder::kModeMetadata, ""));
    file->Close();
    SetCodecWarningCallback(nullptr);
    ShutdownCodecs();
    EXPECT_TRUE(CollectedWarnings().empty());
    EXPECT_EQ(ReadJpeg(path).warnings, std::vector<std::string>{"File truncated"});
}

// A large image whose data is little but real (one colour: every block a
// DC code and an end of block) is no damaged file.
TEST_F(JpgBadInputTest, LargeUniformImagesOpen)
{
    const std::string path = MakeWithImageMagick("uniform.jpg", "-size 6000x4000 xc:'#7090b0' -quality 90");
    const Decoded uniform = ReadJpeg(path, PixelFormat(kPixelFormatBgr24), 8);
    ASSERT_TRUE(uniform.opened) << uniform.message;
    EXPECT_EQ(uniform.width, 6000);
    EXPECT_EQ(uniform.rowsRead, 8);
    EXPECT_TRUE(uniform.warnings.empty());
}

TEST_F(JpgBadInputTest, EndlessScansAreRefused)
{
    // The last scan repeated: libjpeg takes a few bogus repetitions with a
    // warning, but thousands would keep it busy.
    const size_t lastScan = progressive.rfind("\xFF\xDA");
    ASSERT_NE(lastScan, std::string::npos);
    const std::string scan = progressive.substr(lastScan, progressive.size() - 2 - lastScan);
    auto repeated = [&](int times) {
        std::string bytes = progressive.substr(0, progressive.size() - 2);
        for (int i = 0; i < times; ++i)
            bytes += scan;
        return bytes + "\xFF\xD9";
    };
    EXPECT_TRUE(ReadBytesAsJpeg(repeated(20)).opened);
    EXPECT_FALSE(ReadBytesAsJpeg(repeated(1500)).opened);
}


// ---------------------------------------------------------------- writing

// Pixels without structure: JPEG cannot compress them much.
Picture Noise(const PixelFormat& format, int32_t width, int32_t height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.format = format;
    uint32_t state = 99;
    const size_t bytes = static_cast<size_t>(width) * height * format.GetBytesPerPixel();
    for (size_t i = 0; i < bytes; ++i) {
        state = state * 1103515245u + 12345u;
        picture.rows += static_cast<char>(state >> 24);
    }
    return picture;
}

bool EndsWithEndOfImage(const std::string& bytes)
{
    return bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\xFF\xD9") == 0;
}

// A file on disk that stores at most `capacity` bytes (-1: all), like a
// disk that fills up, and that has a name (so that the writer could rewrite
// it).
QelFile* LimitedFile(const std::string& path, int64_t capacity)
{
    auto plan = std::make_shared<FaultPlan>();
    plan->capacity = capacity;
    return new FaultFile(new wxQelFile(path.c_str(), QelFile::kModeCreate), plan);
}

// The codec layer's callbacks, recorded.
struct Callbacks {
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
    static std::vector<std::string>& Questions()
    {
        static std::vector<std::string> questions;
        return questions;
    }
    static int& YesAnswers()
    {
        static int answers = 0;
        return answers;
    }
    static void Error(const char* text) { Errors().push_back(text); }
    static bool Retry(const char* text)
    {
        Questions().push_back(text);
        return YesAnswers()-- > 0;
    }
    static void Install(int yesAnswers)
    {
        Errors().clear();
        Questions().clear();
        YesAnswers() = yesAnswers;
        SetCodecErrorCallback(&Error);
        SetCodecRetryCallback(&Retry);
    }
    static void Remove()
    {
        SetCodecErrorCallback(nullptr);
        SetCodecRetryCallback(nullptr);
    }
};

class JpgWriterTest : public JpgCodecTest {
protected:
    void TearDown() override { Callbacks::Remove(); }

    // Opens the writer on the stream and writes up to `rows` rows; the
    // result of the whole, including Close.
    bool Write(QelFile* file, const Picture& picture, int rows, knMetadata* metadata = nullptr,
               std::string* writerMessage = nullptr)
    {
        ImageInfo info;
        info.Set(picture.width, picture.height, picture.format, picture.horizontalDpi, picture.verticalDpi);
        info.SetMetadata(metadata);
        JpgEncoder encoder;
        bool ok = encoder.Open(file, info, 1.0, 1.0);
        const uint64_t rowBytes = info.GetRowBytes();
        for (int y = 0; ok && y < rows; ++y) {
            ScanLine line(picture.width, picture.format,
                          const_cast<char*>(picture.rows.data() + rowBytes * static_cast<uint64_t>(y)), nullptr);
            ok = encoder.WriteLine(line);
        }
        const bool closed = encoder.Close();
        if (writerMessage)
            *writerMessage = encoder.GetLastMessage().c_str();
        return ok && closed;
    }
};

TEST_F(JpgWriterTest, JfifDensityIsRoundedAndKeptWithinItsField)
{
    struct Case {
        double horizontal, vertical;
        const char* x;
        const char* y;
    };
    const Case cases[] = {
        {300.4, 150.6, "300", "151"},
        {65534.6, 72, "65535", "72"},
        {100000, 1e9, "65535", "65535"},
    };
    for (const Case& c : cases) {
        Picture picture = Pattern(PixelFormat(10), 2, 2);
        picture.horizontalDpi = c.horizontal;
        picture.verticalDpi = c.vertical;
        const std::string path = folder.File("density.jpg");
        ASSERT_TRUE(WriteJpeg(path, picture));
        EXPECT_EQ(ExifTool(path, "JFIF:ResolutionUnit"), "1");
        EXPECT_EQ(ExifTool(path, "JFIF:XResolution"), c.x) << c.horizontal;
        EXPECT_EQ(ExifTool(path, "JFIF:YResolution"), c.y) << c.vertical;
    }
}

TEST_F(JpgWriterTest, TakesAtMost65500PixelsEachWay)
{
    Picture wide = Pattern(PixelFormat(19), 1, 1);
    wide.width = 65500;
    wide.height = 2;
    wide.rows.assign(static_cast<size_t>(65500) * 2 * 3, '\x40');
    const std::string path = folder.File("wide.jpg");
    ASSERT_TRUE(WriteJpeg(path, wide));
    Decoded read = ReadJpeg(path);
    EXPECT_EQ(read.width, 65500);
    EXPECT_EQ(read.rowsRead, 2);

    wide.width = 65501;
    wide.rows.assign(static_cast<size_t>(65501) * 2 * 3, '\x40');
    ClearLastCodecMessage();
    EXPECT_FALSE(WriteJpeg(path, wide));
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "Image is too large for image format");
}

TEST_F(JpgWriterTest, WriteErrorsAreReportedAndLeaveTheFileUnfinished)
{
    const Picture picture = Noise(PixelFormat(19), 128, 64);
    struct Case {
        const char* name;
        uint64_t capacity;   // stored bytes before the disk is full
    };
    const Case cases[] = {{"nothing fits", 0}, {"full in a row", 6000}};
    for (const Case& c : cases) {
        Callbacks::Install(0);
        ClearLastCodecMessage();
        ScriptedFileLog log;
        EXPECT_FALSE(Write(new ScriptedFile(log, ScriptedFile::FullAfter(c.capacity)), picture, 64)) << c.name;
        // libjpeg's own message comes first, as the writer's table words it.
        ASSERT_FALSE(Callbacks::Errors().empty()) << c.name;
        EXPECT_EQ(Callbacks::Errors()[0], "File write error (disk full?)") << c.name;
        EXPECT_STREQ(GetLastCodecMessage().c_str(), "File write error (disk full?)");
        EXPECT_EQ(Callbacks::Questions(), std::vector<std::string>{"File write error (disk full?)"}) << c.name;
        EXPECT_TRUE(log.closed) << c.name;
        EXPECT_EQ(log.bytes.size(), c.capacity) << c.name;
        EXPECT_FALSE(EndsWithEndOfImage(log.bytes)) << c.name;
    }

    // A device that is really full.
    Callbacks::Install(0);
    auto* full = new wxQelFile("/dev/full", QelFile::kModeCreate);
    if (full->IsOpen()) {
        EXPECT_FALSE(Write(full, picture, 64));
        ASSERT_FALSE(Callbacks::Errors().empty());
        EXPECT_EQ(Callbacks::Errors()[0], "File write error (disk full?)");
    } else {
        full->Close();
    }
}

TEST_F(JpgWriterTest, TheWriterKeepsLibjpegsMessage)
{
    const Picture picture = Noise(PixelFormat(19), 128, 64);
    Callbacks::Install(0);
    ClearLastCodecMessage();
    ScriptedFileLog log;
    std::string message;
    EXPECT_FALSE(Write(new ScriptedFile(log, ScriptedFile::FullAfter(6000)), picture, 64, nullptr, &message));
    EXPECT_EQ(message, "File write error (disk full?)");
    // A writer that succeeds has nothing to tell.
    Callbacks::Install(0);
    ScriptedFileLog good;
    EXPECT_TRUE(Write(new ScriptedFile(good), picture, 64, nullptr, &message));
    EXPECT_EQ(message, "");
}

TEST_F(JpgWriterTest, ShortWriteIsRetriedWhenTheUserSaysSo)
{
    const Picture picture = Noise(PixelFormat(19), 128, 64);
    bool first = true;
    ScriptedFileLog log;
    auto script = [&first](uint32_t asked, uint64_t) -> uint32_t {
        if (!first)
            return asked;
        first = false;
        return asked / 3;
    };
    Callbacks::Install(1);
    EXPECT_TRUE(Write(new ScriptedFile(log, script), picture, 64));
    EXPECT_EQ(Callbacks::Questions().size(), 1u);
    EXPECT_TRUE(Callbacks::Errors().empty());
    // The same file as one written without a hitch.
    ScriptedFileLog plain;
    EXPECT_TRUE(Write(new ScriptedFile(plain), picture, 64));
    EXPECT_TRUE(EndsWithEndOfImage(log.bytes));
    EXPECT_TRUE(log.bytes == plain.bytes);
}

TEST_F(JpgWriterTest, OnlyAWholeFileTakesTheMetadata)
{
    const Picture picture = Noise(PixelFormat(19), 128, 64);
    struct Case {
        const char* name;
        int64_t capacity; // -1: no limit
        int rows;
        bool written;
    };
    const Case cases[] = {
        {"whole", -1, 64, true},
        {"disk full in a row", 6000, 64, false},
        {"closed before the last row", -1, 20, false},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File("metadata.jpg");
        auto* metadata = new knExiv;
        metadata->GetData()->exif["Exif.Image.Make"] = "TestMaker";
        EXPECT_EQ(Write(LimitedFile(path, c.capacity), picture, c.rows, metadata), c.written) << c.name;
        const std::string bytes = ReadBytes(path);
        EXPECT_EQ(EndsWithEndOfImage(bytes), c.written) << c.name;
        EXPECT_EQ(ExifTool(path, "Make"), c.written ? "TestMaker" : "") << c.name;
    }
}

TEST_F(JpgWriterTest, MetadataWrittenForEachKindOfOutput)
{
    char today[16] = {};
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    std::strftime(today, sizeof today, "%Y:%m:%d", &local);

    auto withIptcCity = [] {
        auto* holder = new knExiv;
        holder->GetData()->iptc["Iptc.Application2.City"] = "Lyon";
        return holder;
    };
    auto withMake = [] {
        auto* holder = new knExiv;
        holder->GetData()->exif["Exif.Image.Make"] = "TestMaker";
        return holder;
    };
    struct Case {
        const char* name;
        PixelFormat format;
        knMetadata* metadata;
        const char* date;       // IPTC digitization date, "" none
        const char* city;
        const char* make;
        const char* xResolution;  // Exif, "" none
    };
    const Case cases[] = {
        // A CMYK file has no JFIF header: the date brings Exif with the
        // resolution along.
        {"CMYK without metadata", PixelFormatCmyk8, nullptr, today, "", "", "300"},
        {"CMYK with IPTC", PixelFormatCmyk8, withIptcCity(), "", "Lyon", "", "300"},
        {"RGB without metadata", PixelFormat(19), nullptr, "", "", "", ""},
        {"gray with Exif", PixelFormat(10), withMake(), "", "", "TestMaker", "300"},
    };
    for (const Case& c : cases) {
        Picture picture = Pattern(c.format, 6, 4);
        picture.horizontalDpi = 300;
        picture.verticalDpi = 300;
        const std::string path = folder.File("kinds.jpg");
        ASSERT_TRUE(WriteJpeg(path, picture, c.metadata)) << c.name;
        EXPECT_EQ(ExifTool(path, "IPTC:DigitalCreationDate"), c.date) << c.name;
        EXPECT_EQ(ExifTool(path, "IPTC:City"), c.city) << c.name;
        EXPECT_EQ(ExifTool(path, "EXIF:Make"), c.make) << c.name;
        EXPECT_EQ(ExifTool(path, "EXIF:XResolution"), c.xResolution) << c.name;
        if (!*c.xResolution) {
            EXPECT_EQ(ToolOutput("exiftool -s -EXIF:all -IPTC:all -XMP:all " + Quoted(path)), "") << c.name;
        }
        Decoded read = ReadJpeg(path);
        EXPECT_NEAR(read.horizontalDpi, 300, 0.01) << c.name;
    }
}

} // namespace
