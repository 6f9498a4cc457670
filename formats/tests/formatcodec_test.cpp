#include <gtest/gtest.h>

#include "formats/formatcodec.h"
#include "formats/tests/fakecodecs.h"
#include "foundation/memfile.h"

namespace {

const FakeFormat kJpegLike{"JPEG - JFIF Compliant", "jpg;jpeg;jpe;jfif;jif", "JPEG", "\xFF\xD8\xFF"};
const FakeFormat kBmpLike{"BMP - Windows Bitmap", "bmp;dib", "BMP ", "BM"};
const FakeFormat kGifLike{"GIF - Graphics Interchange Format", "gif", "GIFf", "GIF8", true, false};

} // namespace

TEST(FormatCodec, FilePatternsAndFilterEntries)
{
    FakeCodec jpeg(kJpegLike);
    FakeCodec bmp(kBmpLike);
    FakeCodec gif(kGifLike);

    EXPECT_STREQ(jpeg.GetFilePattern(false).c_str(), "*.jpg;*.jpeg;*.jpe;*.jfif;*.jif");
    EXPECT_STREQ(jpeg.GetFilePattern(true).c_str(), "*.jpg");
    // Several extensions: the first one's pattern is repeated at the end.
    EXPECT_STREQ(bmp.GetFilterEntry(false).c_str(), "BMP - Windows Bitmap (*.bmp;*.dib)|*.bmp;*.dib;*.bmp");
    EXPECT_STREQ(bmp.GetFilterEntry(true).c_str(), "BMP - Windows Bitmap (*.bmp)|*.bmp");
    EXPECT_STREQ(gif.GetFilterEntry(false).c_str(), "GIF - Graphics Interchange Format (*.gif)|*.gif");

    QelStringList extensions = jpeg.GetExtensions();
    ASSERT_EQ(extensions.Count(), 5u);
    EXPECT_STREQ(extensions[0].c_str(), "jpg");
    EXPECT_STREQ(extensions[4].c_str(), "jif");
}

TEST(FormatCodec, TypeCodeHasTheFirstCharacterHighest)
{
    static_assert(FourCharCode("JPEG") == 0x4A504547u, "J P E G");
    static_assert(FourCharCode("BMP ") == 0x424D5020u, "trailing blank kept");
    static_assert(FourCharCode("    ") == 0x20202020u, "four blanks");
    FakeCodec bmp(kBmpLike);
    EXPECT_EQ(bmp.GetTypeCode(), FourCharCode("BMP "));
}

TEST(FormatCodec, CapabilitiesAndReadersOnAStream)
{
    FakeCodec bmp(kBmpLike);
    FakeCodec gif(kGifLike);
    EXPECT_TRUE(bmp.CanDecode());
    EXPECT_TRUE(bmp.CanEncode());
    EXPECT_TRUE(gif.CanDecode());
    EXPECT_FALSE(gif.CanEncode());

    QelFile* file = MemFile::CreateEmpty();
    FormatDecoder* decoder = bmp.CreateDecoderFor(file);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetState(), FormatBase::kStateOpened);
    EXPECT_EQ(decoder->GetFile(), file);
    EXPECT_EQ(decoder->GetRowBuffer(), nullptr);
    DeleteDecoder(&decoder);
    EXPECT_EQ(decoder, nullptr);
    file->Close();

    EXPECT_TRUE(bmp.HasExtension("DIB"));
    EXPECT_FALSE(bmp.HasExtension("di"));
    EXPECT_FALSE(bmp.HasExtension(".bmp"));
}
