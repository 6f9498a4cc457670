#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/codecregistry.h"
#include "formats/imageinfo.h"
#include "formats/qelimagecodec.h"
#include "formats/scanline.h"
#include "formats/tests/fakecodecs.h"
#include "foundation/memfile.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/qelimage.h"

namespace {

const FakeFormat kBmp{"BMP - Windows Bitmap", "bmp;dib", "BMP ", "BM"};

class QelImageCodecTest : public testing::Test {
protected:
    void SetUp() override
    {
        ShutdownCodecs();
        RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kBmp); });
        RegisterCodec(&CreateQelImageCodec);
    }
    void TearDown() override { ShutdownCodecs(); }
};

} // namespace

TEST_F(QelImageCodecTest, FoundByExtensionOnly)
{
    FormatCodec* codec = FindCodecByExtension("qelimage");
    ASSERT_NE(codec, nullptr);
    EXPECT_TRUE(codec->IsHidden());
    EXPECT_STREQ(codec->GetDescription().c_str(), "QelImage");
    EXPECT_EQ(codec->GetTypeCode(), FourCharCode("QELI"));
    EXPECT_TRUE(codec->CanEncode());

    EXPECT_EQ(std::string(BuildSaveFileFilter().c_str()), "BMP - Windows Bitmap (*.bmp;*.dib)|*.bmp;*.dib;*.bmp");
    EXPECT_EQ(std::string(BuildOpenFileFilter("", false).c_str()).find("qelimage"), std::string::npos);
    EXPECT_EQ(FindWritableFormatIndex("qelimage"), -1);
}

TEST_F(QelImageCodecTest, NeverDetectedAndReadsNothing)
{
    for (const char* content : {"", "QELI", "qelimage"}) {
        MemFile* file = MemFileWith(content, std::strlen(content));
        EXPECT_EQ(DetectCodec(file), nullptr) << content;
        file->Close();
    }
    QelImageCodec codec;
    MemFile* file = MemFile::CreateEmpty();
    FormatDecoder* decoder = codec.CreateDecoderFor(file);
    for (FormatDecoder::ReadMode mode : {FormatDecoder::kModeProbe, FormatDecoder::kModeHeader,
                                         FormatDecoder::kModeMetadata, FormatDecoder::kModeDecode})
        EXPECT_FALSE(decoder->ReadHeader(mode)) << mode;
    EXPECT_FALSE(decoder->Open());
    DeleteDecoder(&decoder);
    file->Close();
}

TEST_F(QelImageCodecTest, RowFormatsForTheTargetImage)
{
    // By the cost rule over 19, 20, 21, 22: RGB-like 8-bit formats keep
    // theirs; gray and 16-bit images go to 19 (ties with 20, first wins);
    // ARGB goes to 22.
    struct Case {
        int source;
        int expected;
    };
    const Case cases[] = {{19, 19}, {20, 20}, {21, 21}, {22, 22}, {10, 19}, {11, 19},
                          {25, 19}, {27, 22}, {23, 20}, {5, 19}};
    for (const Case& c : cases) {
        FormatEncoder* encoder = CreateEncoderForExtension("qelimage");
        ASSERT_NE(encoder, nullptr);
        ImageInfo info;
        info.Set(2, 2, PixelFormat(c.source), 99, 99);
        uint8_t pixels[16] = {};
        ASSERT_TRUE(encoder->Open(MemFile::CreateOnBuffer(pixels, sizeof pixels), info, 1, 1)) << c.source;
        EXPECT_TRUE(encoder->GetImageInfo()->GetPixelFormat() == PixelFormat(c.expected)) << c.source;
        EXPECT_TRUE(encoder->Close());
        DeleteEncoder(&encoder);
    }
}

TEST_F(QelImageCodecTest, RowsStayWhereTheJobPutThem)
{
    // The job's scan lines point into the target image; the writer leaves
    // the pixels alone and the memory stream over them is closed without
    // freeing the image's block.
    QelImage target(3, 2, PixelFormat(22));
    ASSERT_FALSE(target.IsEmpty());
    const int rowBytes = 3 * 4;
    for (int i = 0; i < rowBytes * 2; ++i)
        target.GetPixels()[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> before(target.GetPixels(), target.GetPixels() + rowBytes * 2);

    FormatEncoder* encoder = CreateEncoderForExtension("QELIMAGE");
    ASSERT_NE(encoder, nullptr);
    EXPECT_TRUE(SupportsLargeImages("qelimage"));
    EXPECT_FALSE(encoder->IsBottomUp());
    ImageInfo info;
    info.Set(3, 2, PixelFormat(22), 99, 99);
    ASSERT_TRUE(encoder->Open(MemFile::CreateOnBuffer(target.GetPixels(), rowBytes * 2), info, 1, 1));
    for (int y = 0; y < 2; ++y) {
        ScanLine line(3, PixelFormat(22), target.GetPixels() + y * target.GetBytesPerRow(), nullptr);
        EXPECT_TRUE(encoder->WriteLine(line));
    }
    EXPECT_TRUE(encoder->Close());
    DeleteEncoder(&encoder);
    EXPECT_EQ(std::vector<uint8_t>(target.GetPixels(), target.GetPixels() + rowBytes * 2), before);
}
