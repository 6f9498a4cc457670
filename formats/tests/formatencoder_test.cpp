#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/metadata/knmetadata.h"
#include "formats/tests/fakecodecs.h"
#include "formats/tests/scriptedfile.h"
#include "formats/tests/testprofiles.h"

namespace {

const FakeFormat kWriter{"Fake", "fak", "FAKE", "FK"};
const FakeFormat kGrayWriter{"Gray", "gry", "GRAY", "GR", true, true, false, {PixelFormat(10)}};
const FakeFormat kSmallWriter{"Small", "sml", "SMAL", "SM", true, true, false, {PixelFormat(19)}, false};
const FakeFormat kBadHeaderWriter{"Bad", "bad", "BAD ", "BD", true, true, false, {PixelFormat(19)}, true, true};

// Header of the fake format for 2 x 2 pixels of index 19: "FK", 2, 2, 19.
const std::string kHeader = std::string("FK") + '\x02' + '\x02' + '\x13';

// The retry answers to give, in order, and the questions asked.
struct RetryScript {
    std::vector<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> errors;

    static RetryScript*& Current()
    {
        static RetryScript* current = nullptr;
        return current;
    }
    static bool Answer(const char* text)
    {
        RetryScript* script = Current();
        script->questions.push_back(text);
        size_t asked = script->questions.size();
        return asked <= script->answers.size() && script->answers[asked - 1];
    }
    static void Error(const char* text) { Current()->errors.push_back(text); }
};

class FormatEncoderTest : public testing::Test {
protected:
    void SetUp() override
    {
        FakeStats::Reset();
        ClearLastCodecMessage();
        RetryScript::Current() = &m_retry;
        SetCodecRetryCallback(&RetryScript::Answer);
        SetCodecErrorCallback(&RetryScript::Error);
        m_info.Set(2, 2, PixelFormat(20), 300, 300);
    }
    void TearDown() override
    {
        if (m_encoder)
            m_encoder->Close();
        DeleteEncoder(&m_encoder);
        SetCodecRetryCallback(nullptr);
        SetCodecErrorCallback(nullptr);
        RetryScript::Current() = nullptr;
    }

    FormatEncoder* Open(const FakeFormat& format, ScriptedFile::Script script = nullptr)
    {
        m_codec.reset(new FakeCodec(format));
        m_encoder = m_codec->CreateEncoder();
        m_openResult = m_encoder->Open(new ScriptedFile(m_log, std::move(script)), m_info, 1.0, 1.0);
        return m_encoder;
    }

    // A row of 2 pixels of "24 bit RGB" (blue, green, red in memory).
    const ScanLine& RgbRow(int first)
    {
        m_row.Create(2, PixelFormat(20), nullptr, nullptr);
        for (int i = 0; i < 6; ++i)
            m_row.GetData()[i] = static_cast<uint8_t>(first + i);
        return m_row;
    }

    ImageInfo m_info;
    ScanLine m_row;
    ScriptedFileLog m_log;
    RetryScript m_retry;
    std::unique_ptr<FakeCodec> m_codec;
    FormatEncoder* m_encoder = nullptr;
    bool m_openResult = false;
};

// The rows' expected bytes: a 20 row (blue, green, red) stored as 19 (red,
// green, blue) has the first and third byte of each pixel exchanged.
std::string Bgr(int first)
{
    std::string bytes;
    for (int pixel = 0; pixel < 2; ++pixel) {
        int base = first + pixel * 3;
        bytes += static_cast<char>(base + 2);
        bytes += static_cast<char>(base + 1);
        bytes += static_cast<char>(base);
    }
    return bytes;
}

} // namespace

TEST_F(FormatEncoderTest, WritesConvertedRowsAndFinishesTheFile)
{
    const std::string profile = SrgbProfile();
    m_info.SetIccProfile(profile.data(), static_cast<uint32_t>(profile.size()), "");
    m_info.SetMetadata(CreateMetadata());

    m_codec.reset(new FakeCodec(kWriter));
    m_encoder = m_codec->CreateEncoder();
    ASSERT_TRUE(m_encoder->Open(new ScriptedFile(m_log), m_info, 1.5, 2.0));
    EXPECT_EQ(m_encoder->GetState(), FormatBase::kStateReady);
    EXPECT_DOUBLE_EQ(m_encoder->GetHorizontalScale(), 1.5);
    EXPECT_DOUBLE_EQ(m_encoder->GetVerticalScale(), 2.0);
    // The copy has the writer's format and carries the extras.
    ImageInfo* copy = m_encoder->GetImageInfo();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetPixelFormat() == PixelFormat(19));
    EXPECT_TRUE(m_info.GetPixelFormat() == PixelFormat(20));
    EXPECT_NE(copy->GetMetadata(), nullptr);
    EXPECT_TRUE(m_encoder->HasCompatibleIccProfile());

    EXPECT_FALSE(m_encoder->IsLastLine());
    ASSERT_TRUE(m_encoder->WriteLine(RgbRow(1)));
    EXPECT_TRUE(m_encoder->IsLastLine());
    ASSERT_TRUE(m_encoder->WriteLine(RgbRow(11)));
    // Past the last row: refused, nothing written, the writer still fine.
    const int writes = m_log.writes;
    EXPECT_FALSE(m_encoder->WriteLine(RgbRow(21)));
    EXPECT_EQ(m_log.writes, writes);
    EXPECT_EQ(m_encoder->GetState(), FormatBase::kStateReady);

    EXPECT_TRUE(m_encoder->Close());
    EXPECT_EQ(m_encoder->GetState(), FormatBase::kStateClosed);
    EXPECT_TRUE(m_log.closed);
    EXPECT_EQ(m_encoder->GetFile(), nullptr);
    EXPECT_EQ(m_encoder->GetImageInfo(), nullptr);
    EXPECT_EQ(m_log.bytes, kHeader + Bgr(1) + Bgr(11) + kFakeTrailer);
    EXPECT_EQ(FakeStats::Get().finishedFiles, 1);
    EXPECT_EQ(FakeStats::Get().metadataWrites, 1);
    EXPECT_EQ(FakeStats::Get().releasesWithoutInfo, 0);
    // Closing again does nothing.
    EXPECT_TRUE(m_encoder->Close());
    EXPECT_EQ(FakeStats::Get().encoderReleases, 1);
}

TEST_F(FormatEncoderTest, ARowThatCannotBeWrittenFailsWithoutFinishingTheFile)
{
    // Room for the header and half a row; the user says yes, yes, no.
    m_retry.answers = {true, true, false};
    m_info.SetMetadata(CreateMetadata());
    ASSERT_TRUE(Open(kWriter, ScriptedFile::FullAfter(kHeader.size() + 3)));
    ASSERT_TRUE(m_openResult);

    EXPECT_FALSE(m_encoder->WriteLine(RgbRow(1)));
    EXPECT_EQ(m_retry.questions,
              std::vector<std::string>(3, "File write error (disk full?)"));
    EXPECT_EQ(m_retry.errors, std::vector<std::string>{"File write error (disk full?)"});
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "File write error (disk full?)");

    // Failed, closed and cleaned up at once: the library state was freed
    // (the sanitizer tree sees a leak otherwise), the file not finished,
    // no metadata written, the description copy gone.
    EXPECT_EQ(m_encoder->GetState(), FormatBase::kStateFailed);
    EXPECT_TRUE(m_log.closed);
    EXPECT_EQ(m_encoder->GetFile(), nullptr);
    EXPECT_EQ(m_encoder->GetImageInfo(), nullptr);
    EXPECT_EQ(m_log.bytes, kHeader + Bgr(1).substr(0, 3));
    const FakeStats& stats = FakeStats::Get();
    EXPECT_EQ(stats.encoderReleases, 1);
    EXPECT_EQ(stats.failedReleases, 1);
    EXPECT_EQ(stats.finishedFiles, 0);
    EXPECT_EQ(stats.metadataWrites, 0);

    // The owner's Close afterwards reports the failure and releases nothing
    // again; further rows are refused.
    EXPECT_FALSE(m_encoder->Close());
    EXPECT_FALSE(m_encoder->WriteLine(RgbRow(1)));
    EXPECT_EQ(FakeStats::Get().encoderReleases, 1);
}

TEST_F(FormatEncoderTest, ShortWritesAreRetriedFromWhereTheyStopped)
{
    struct Case {
        const char* why;
        ScriptedFile::Script script;
        std::vector<bool> answers;
        size_t questions;
    };
    // Writes of the header (5 bytes), two rows (6 each) and the trailer (3).
    const Case cases[] = {
        // Every write stores 4 bytes at most: the header and each row need
        // one more attempt, the trailer none.
        {"pieces of 4 bytes", ScriptedFile::PiecesOf(4), {true, true, true}, 3},
        // The second and third writes store nothing, then the disk has room.
        {"a full disk that frees up",
         [](uint32_t asked, uint64_t stored) -> uint32_t {
             static int calls = 0;
             if (stored == 0)
                 calls = 0;
             ++calls;
             return calls == 2 || calls == 3 ? 0 : asked;
         },
         {true, true}, 2},
    };
    for (const Case& c : cases) {
        m_log = ScriptedFileLog();
        m_retry = RetryScript();
        m_retry.answers = c.answers;
        ASSERT_TRUE(Open(kWriter, c.script)) << c.why;
        ASSERT_TRUE(m_openResult) << c.why;
        EXPECT_TRUE(m_encoder->WriteLine(RgbRow(1))) << c.why;
        EXPECT_TRUE(m_encoder->WriteLine(RgbRow(11))) << c.why;
        EXPECT_TRUE(m_encoder->Close()) << c.why;
        EXPECT_EQ(m_log.bytes, kHeader + Bgr(1) + Bgr(11) + kFakeTrailer) << c.why;
        EXPECT_EQ(m_retry.questions.size(), c.questions) << c.why;
        DeleteEncoder(&m_encoder);
    }
}

TEST_F(FormatEncoderTest, AShortWriteWithoutRetryCallbackFailsAtOnce)
{
    SetCodecRetryCallback(nullptr);
    ASSERT_TRUE(Open(kWriter, ScriptedFile::PiecesOf(4)));
    // The header already needed a second attempt.
    EXPECT_FALSE(m_openResult);
    EXPECT_EQ(m_encoder->GetState(), FormatBase::kStateReady);
    EXPECT_TRUE(m_retry.questions.empty());
}

TEST_F(FormatEncoderTest, AFailedFinishIsReported)
{
    // Room for the image but not for the trailer; the user declines.
    m_retry.answers = {false};
    m_info.SetMetadata(CreateMetadata());
    ASSERT_TRUE(Open(kWriter, ScriptedFile::FullAfter(kHeader.size() + 12)));
    ASSERT_TRUE(m_encoder->WriteLine(RgbRow(1)));
    ASSERT_TRUE(m_encoder->WriteLine(RgbRow(11)));
    EXPECT_FALSE(m_encoder->Close());
    EXPECT_EQ(m_encoder->GetState(), FormatBase::kStateFailed);
    EXPECT_TRUE(m_log.closed);
    EXPECT_EQ(m_encoder->GetImageInfo(), nullptr);
    EXPECT_EQ(FakeStats::Get().metadataWrites, 0);
    EXPECT_FALSE(m_encoder->Close());
    EXPECT_EQ(FakeStats::Get().encoderReleases, 1);
}

TEST_F(FormatEncoderTest, ImagesAboveTheLimitAreRefusedByWritersWithoutLargeImages)
{
    struct Case {
        int32_t width;
        int32_t height;
        const FakeFormat* format;
        bool opens;
    };
    const Case cases[] = {
        {65500, 65500, &kSmallWriter, true},
        {65501, 1, &kSmallWriter, false},
        {1, 65501, &kSmallWriter, false},
        {65501, 65501, &kWriter, true},
    };
    for (const Case& c : cases) {
        m_log = ScriptedFileLog();
        ClearLastCodecMessage();
        m_info.Set(c.width, c.height, PixelFormat(19), 96, 96);
        Open(*c.format);
        EXPECT_EQ(m_openResult, c.opens) << c.width << " x " << c.height;
        if (!c.opens) {
            EXPECT_STREQ(GetLastCodecMessage().c_str(), "Image is too large for image format");
            EXPECT_TRUE(m_log.bytes.empty());
            EXPECT_TRUE(m_log.closed);
            EXPECT_EQ(m_encoder->GetState(), FormatBase::kStateFailed);
            EXPECT_EQ(m_encoder->GetImageInfo(), nullptr);
        } else {
            EXPECT_FALSE(m_log.bytes.empty());
        }
        m_encoder->Close();
        DeleteEncoder(&m_encoder);
    }
}

TEST_F(FormatEncoderTest, AFailedHeaderLeavesTheWriterForTheCallerToClose)
{
    ASSERT_TRUE(Open(kBadHeaderWriter));
    EXPECT_FALSE(m_openResult);
    EXPECT_EQ(m_encoder->GetState(), FormatBase::kStateReady);
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "Header refused");
    m_encoder->Close();
    EXPECT_TRUE(m_log.closed);
    EXPECT_EQ(FakeStats::Get().encoderReleases, 1);
}

TEST_F(FormatEncoderTest, ALineNarrowerThanTheImageFailsTheWriter)
{
    ASSERT_TRUE(Open(kWriter));
    ScanLine narrow(1, PixelFormat(19), nullptr, nullptr);
    EXPECT_FALSE(m_encoder->WriteLine(narrow));
    EXPECT_EQ(m_encoder->GetState(), FormatBase::kStateFailed);
    EXPECT_TRUE(m_log.closed);
    EXPECT_EQ(m_log.bytes, kHeader);
}

TEST_F(FormatEncoderTest, TheProfileMustFitTheFilesFormat)
{
    const std::string profile = SrgbProfile();
    m_info.SetIccProfile(profile.data(), static_cast<uint32_t>(profile.size()), "");
    ASSERT_NE(m_info.GetIccProfile(), nullptr);

    ASSERT_TRUE(Open(kGrayWriter));
    EXPECT_TRUE(m_encoder->GetImageInfo()->GetPixelFormat() == PixelFormat(10));
    EXPECT_FALSE(m_encoder->HasCompatibleIccProfile());
    m_encoder->Close();
    DeleteEncoder(&m_encoder);

    ASSERT_TRUE(Open(kWriter));
    EXPECT_TRUE(m_encoder->HasCompatibleIccProfile());
}
