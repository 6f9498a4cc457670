#include <gtest/gtest.h>

#include <lcms2.h>

#include <string>

#include "formats/tests/codectesting.h"
#include "formats/tests/fakecodecs.h"
#include "formats/tests/testprofiles.h"
#include "foundation/convertrow.h"
#include "foundation/memfile.h"
#include "foundation/rowconverter.h"
#include "foundation/tests/memfilebytes.h"

namespace {

const FakeFormat kFake{"Fake", "fak", "FAKE", "FK"};

class FormatDecoderTest : public testing::Test {
protected:
    void SetUp() override
    {
        FakeStats::Reset();
        ClearLastCodecMessage();
    }
    void TearDown() override { CloseAll(); }

    void CloseAll()
    {
        DeleteDecoder(&m_decoder);
        if (m_file)
            m_file->Close();
        m_file = nullptr;
    }

    // A reader on a stream holding the bytes, put at `offset`.
    FormatDecoder* OpenOn(const std::string& bytes, int64_t offset = 0)
    {
        m_file = MemFileWith(bytes);
        m_file->Seek(offset, QelFile::kFromStart);
        m_decoder = m_codec.CreateDecoderFor(m_file);
        return m_decoder;
    }

    FakeCodec m_codec{kFake};
    QelFile* m_file = nullptr;
    FormatDecoder* m_decoder = nullptr;
};

} // namespace

TEST_F(FormatDecoderTest, RowsComeInOrderAndStopAfterTheLast)
{
    // 2 x 2 pixels of "24 bit RGB" (index 20).
    const std::string rows = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_TRUE(OpenOn(FakeFileBytes("FK", 2, 2, 20, rows)));
    ASSERT_TRUE(m_decoder->Open());
    EXPECT_EQ(m_decoder->GetState(), FormatBase::kStateReady);
    ASSERT_NE(m_decoder->GetImageInfo(), nullptr);
    EXPECT_EQ(m_decoder->GetImageInfo()->GetWidth(), 2);
    EXPECT_DOUBLE_EQ(m_decoder->GetImageInfo()->GetHorizontalDpi(), 96.0);

    ScanLine line(2, PixelFormat(20), nullptr, nullptr);
    ASSERT_TRUE(m_decoder->ReadNextLine(line));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.GetDataConst()), 6), rows.substr(0, 6));
    ASSERT_TRUE(m_decoder->ReadNextLine(line));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.GetDataConst()), 6), rows.substr(6, 6));

    // Past the last row: false, and the stream is not touched.
    const int64_t position = m_file->Tell();
    EXPECT_FALSE(m_decoder->ReadNextLine(line));
    EXPECT_EQ(m_file->Tell(), position);
    EXPECT_EQ(m_decoder->GetCurrentRow(), 2);

    m_decoder->Close();
    EXPECT_EQ(m_decoder->GetState(), FormatBase::kStateClosed);
    EXPECT_EQ(m_decoder->GetImageInfo(), nullptr);
    EXPECT_EQ(m_decoder->GetRowBuffer(), nullptr);
    EXPECT_EQ(FakeStats::Get().decoderReleases, 1);
}

TEST_F(FormatDecoderTest, ReadNextLineConvertsToTheLinesFormat)
{
    // One row of two pixels; the expected bytes follow from the memory
    // orders: 20 holds blue, green, red, 19 red, green, blue, 22 blue,
    // green, red, alpha; a palette entry is in the layout of 22.
    const std::string palette = [] {
        std::string entries(256 * 4, '\0');
        const std::string first = Bytes({10, 20, 30, 255});
        const std::string second = Bytes({40, 50, 60, 128});
        entries.replace(0, 4, first);
        entries.replace(4, 4, second);
        return entries;
    }();
    struct Case {
        const char* why;
        int fileFormat;
        std::string fileBytes;
        int lineFormat;
        std::string expected;
    };
    const Case cases[] = {
        {"same format, read straight", 20, Bytes({1, 2, 3, 4, 5, 6}), 20, Bytes({1, 2, 3, 4, 5, 6})},
        {"24 bit RGB into 24 bit BGR swaps bytes", 20, Bytes({1, 2, 3, 4, 5, 6}), 19, Bytes({3, 2, 1, 6, 5, 4})},
        {"24 bit BGR into 24 bit RGB", 19, Bytes({1, 2, 3, 4, 5, 6}), 20, Bytes({3, 2, 1, 6, 5, 4})},
        {"gray into 32 bit ARGB", 10, Bytes({7, 200}), 22, Bytes({7, 7, 7, 255, 200, 200, 200, 255})},
        {"paletted through the palette", 5, palette + Bytes({1, 0}), 22,
         Bytes({40, 50, 60, 128, 10, 20, 30, 255})},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenOn(FakeFileBytes("FK", 2, 1, c.fileFormat, c.fileBytes))) << c.why;
        ASSERT_TRUE(m_decoder->Open()) << c.why;
        ScanLine line(2, PixelFormat(c.lineFormat), nullptr, nullptr);
        ASSERT_TRUE(m_decoder->ReadNextLine(line)) << c.why;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.GetDataConst()), c.expected.size()), c.expected)
            << c.why;
        CloseAll();
    }
}

TEST_F(FormatDecoderTest, RowsConvertThroughTheReadersOwnConverter)
{
    // sRGB primaries with a linear tone curve: a mid grey of 0x80 comes out
    // near 188 in sRGB.
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    const std::string profile = SaveProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(linear);

    const std::string grey = Bytes({0x80, 0x80, 0x80, 0, 0, 0});
    auto readAs20 = [&](RowConverter* converter) {
        EXPECT_TRUE(OpenOn(FakeFileBytes("FK", 2, 1, 19, grey)));
        m_decoder->SetRowConverter(converter);
        EXPECT_EQ(m_decoder->GetRowConverter(), converter);
        EXPECT_TRUE(m_decoder->Open());
        ScanLine line(2, PixelFormat(20), nullptr, nullptr);
        EXPECT_TRUE(m_decoder->ReadNextLine(line));
        std::string row(reinterpret_cast<const char*>(line.GetDataConst()), 6);
        CloseAll();
        return row;
    };
    RowConverter own;
    own.SetSourceProfile(profile.data(), profile.size());
    const std::string managed = readAs20(&own);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(static_cast<uint8_t>(managed[i]), 188, 2) << i;
    // The process-wide converter has no profile: a plain reordering.
    EXPECT_EQ(readAs20(nullptr), grey);
    // A reader with a converter of its own does not take the process-wide
    // profile.
    SetSourceProfile(profile.data(), profile.size());
    RowConverter none;
    EXPECT_EQ(readAs20(&none), grey);
    EXPECT_NE(readAs20(nullptr), grey);
    SetSourceProfile(nullptr, 0);
}

TEST_F(FormatDecoderTest, ALineNarrowerThanTheImageIsRefused)
{
    ASSERT_TRUE(OpenOn(FakeFileBytes("FK", 4, 1, 10, Bytes({1, 2, 3, 4}))));
    ASSERT_TRUE(m_decoder->Open());
    ScanLine narrow(2, PixelFormat(10), nullptr, nullptr);
    EXPECT_FALSE(m_decoder->ReadNextLine(narrow));
    EXPECT_EQ(m_decoder->GetCurrentRow(), 1);
}

TEST_F(FormatDecoderTest, AFailedOpenClosesTheReaderOnce)
{
    // A truncated header.
    ASSERT_TRUE(OpenOn(std::string("FK") + '\x02'));
    EXPECT_FALSE(m_decoder->Open());
    EXPECT_EQ(m_decoder->GetState(), FormatBase::kStateFailed);
    EXPECT_EQ(m_decoder->GetImageInfo(), nullptr);
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "File truncated");
    // Deleting closes again, which must not release the library twice.
    DeleteDecoder(&m_decoder);
    EXPECT_EQ(FakeStats::Get().decoderReleases, 1);
}

TEST_F(FormatDecoderTest, ProbingLeavesThePositionAndReportsNothing)
{
    static int errors = 0;
    errors = 0;
    SetCodecErrorCallback([](const char*) { ++errors; });
    struct Case {
        std::string bytes;
        bool recognised;
    };
    const Case cases[] = {
        {"xxxFK\x01\x01\x0a" "A", true},
        {"xxxGIF89a", false},
        {"xxxF", false},  // shorter than the signature
        {"xxx", false},   // nothing at the position
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenOn(c.bytes, 3));
        EXPECT_EQ(m_decoder->ProbeHeader(), c.recognised) << c.bytes;
        EXPECT_EQ(m_file->Tell(), 3) << c.bytes;
        EXPECT_TRUE(m_decoder->GetReportErrors());
        EXPECT_EQ(m_decoder->GetState(), FormatBase::kStateOpened);
        CloseAll();
    }
    SetCodecErrorCallback(nullptr);
    EXPECT_EQ(errors, 0);
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "");
}

// The description leaves the meaning of alpha to the reader: unknown until
// the file (TIFF's ExtraSamples) or the format (straight alpha of PNG, TGA,
// BMP) says it. (It used to default to associated, which made every TIFF
// written from straight alpha claim premultiplied colours.)
TEST_F(FormatDecoderTest, SetImageInfoLeavesTheAlphaMeaningToTheReader)
{
    ASSERT_TRUE(OpenOn(""));
    m_decoder->ResetImageInfo();
    m_decoder->SetImageInfo(3, 2, PixelFormat(kPixelFormatArgb32), 72, 150);
    ImageInfo* info = m_decoder->GetImageInfo();
    EXPECT_EQ(info->GetAlphaCode(), ImageInfo::kAlphaUnknown);
    EXPECT_DOUBLE_EQ(info->GetVerticalDpi(), 150.0);
    m_decoder->MarkStraightAlpha();
    EXPECT_EQ(info->GetAlphaCode(), ImageInfo::kAlphaUnassociated);

    info->SetAlphaCode(ImageInfo::kAlphaAssociated);
    m_decoder->SetImageInfo(3, 2, PixelFormat(kPixelFormatArgb32), 72, 72);
    EXPECT_EQ(info->GetAlphaCode(), ImageInfo::kAlphaAssociated);

    m_decoder->ResetImageInfo();
    m_decoder->SetImageInfo(3, 2, PixelFormat(kPixelFormatBgr24), 72, 72);
    m_decoder->MarkStraightAlpha();
    EXPECT_EQ(m_decoder->GetImageInfo()->GetAlphaCode(), ImageInfo::kAlphaUnknown);
}
