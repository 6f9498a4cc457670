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
#include "formats/tests/jpegtestsupport.h"
#include "formats/tests/scriptedfile.h"
#include "foundation/memfile.h"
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
    const std::string independent = DecodeWithImageMagick(path, cmyk ? "cmyk" : "rgb");
    const std::string expected = gray ? Tripled(picture.rows) : picture.rows;
    EXPECT_GT(Psnr(expected, independent), 32.0);
}

INSTANTIATE_TEST_SUITE_P(AcceptedFormatsAndWidths, JpgRoundTripTest,
                         testing::Combine(testing::Values(10, 19, PixelFormatCmyk8.GetCode(), 23),
                                          testing::Values(1, 3, 7)));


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
    const std::string independent = DecodeWithImageMagick(path, made.samples);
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
        ResolutionCase{"NeitherJfifNorExif", "-JFIF:all=", 96, 96}),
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
};

class JpgIccSizeTest : public JpgCodecTest, public testing::WithParamInterface<IccSizeCase> {};

TEST_P(JpgIccSizeTest, ProfileSplitIntoMarkersComesBackByteExact)
{
    const IccSizeCase& c = GetParam();
    Picture picture = Pattern(PixelFormat(19), 4, 4);
    picture.icc = PaddedProfile(SrgbProfile(), c.size);
    const std::string path = folder.File("icc.jpg");
    ASSERT_TRUE(WriteJpeg(path, picture));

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
    EXPECT_TRUE(Capture("exiftool -b -ICC_Profile " + Quoted(path)) == picture.icc);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpgIccSizeTest,
                         testing::Values(IccSizeCase{3000, 1}, IccSizeCase{kIccBytesPerMarker, 1},
                                         IccSizeCase{kIccBytesPerMarker + 1, 2},
                                         IccSizeCase{kIccBytesPerMarker * kIccMaxMarkers, 255},
                                         IccSizeCase{kIccBytesPerMarker * kIccMaxMarkers + 1, 0}));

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
    const size_t rowBytes = 64 * 3;
    const size_t scan = ScanDataStart(baseline);

    // Without its end-of-image marker: every pixel is there.
    Decoded noEnd = ReadBytesAsJpeg(baseline.substr(0, baseline.size() - 2));
    ASSERT_TRUE(noEnd.opened);
    EXPECT_EQ(noEnd.rowsRead, 64);
    EXPECT_TRUE(noEnd.rows == whole.rows);

    // Half the scan: the top as before, the bottom filled in by libjpeg
    // (blocks without data decode as mid-gray).
    Decoded half = ReadBytesAsJpeg(baseline.substr(0, scan + (baseline.size() - scan) / 2));
    ASSERT_TRUE(half.opened);
    EXPECT_EQ(half.rowsRead, 64);
    EXPECT_TRUE(half.rows.compare(0, rowBytes, whole.rows, 0, rowBytes) == 0);
    EXPECT_TRUE(IsUniformGray(half.rows, 63 * rowBytes, rowBytes));

    // No scan data at all: libjpeg decodes the first block row from zero
    // bits, every later one without data.
    Decoded none = ReadBytesAsJpeg(baseline.substr(0, scan));
    ASSERT_TRUE(none.opened);
    EXPECT_EQ(none.rowsRead, 64);
    EXPECT_TRUE(IsUniformGray(none.rows, 16 * rowBytes, 48 * rowBytes));

    // A progressive file cut in its later scans still opens whole.
    Decoded progressiveHalf = ReadBytesAsJpeg(progressive.substr(0, progressive.size() / 2));
    ASSERT_TRUE(progressiveHalf.opened);
    EXPECT_EQ(progressiveHalf.rowsRead, 64);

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
    // A baseline file needs memory for a row of blocks only: it opens and
    // its rows read, decoded from data that is not there.
    Decoded huge = ReadBytesAsJpeg(WithDeclaredSize(baseline, 65500, 65500), 16);
    ASSERT_TRUE(huge.opened);
    EXPECT_EQ(huge.width, 65500);
    EXPECT_EQ(huge.height, 65500);
    EXPECT_EQ(huge.rowsRead, 16);

    // A progressive file keeps every coefficient of the image (gigabytes
    // here): refused instead of taken.
    Decoded hugeProgressive = ReadBytesAsJpeg(WithDeclaredSize(progressive, 65500, 65500), 16);
    EXPECT_FALSE(hugeProgressive.opened);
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

} // namespace
