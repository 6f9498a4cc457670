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

} // namespace
