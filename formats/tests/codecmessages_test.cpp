#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/tests/fakecodecs.h"
#include "formats/tests/scriptedfile.h"

namespace {

struct Heard {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    std::vector<bool> answers;

    static Heard& Get()
    {
        static Heard heard;
        return heard;
    }
};

class CodecMessagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        Heard::Get() = Heard();
        ClearLastCodecMessage();
        SetCodecErrorCallback([](const char* text) { Heard::Get().errors.push_back(text); });
        SetCodecWarningCallback([](const char* text) { Heard::Get().warnings.push_back(text); });
        SetCodecRetryCallback(&Retry);
    }
    static bool Retry(const char* text)
    {
        Heard& heard = Heard::Get();
        heard.questions.push_back(text);
        size_t asked = heard.questions.size();
        return asked <= heard.answers.size() && heard.answers[asked - 1];
    }
    void TearDown() override
    {
        SetCodecErrorCallback(nullptr);
        SetCodecWarningCallback(nullptr);
        SetCodecRetryCallback(nullptr);
        EnableCodecCallbacks(true);
    }
};

const FakeFormat kWriter{"Fake", "fak", "FAKE", "FK"};

// A writer that is only given a stream, without writing a header.
class StreamOnlyEncoder : public FakeEncoder {
public:
    StreamOnlyEncoder() : FakeEncoder(kWriter) {}
    void UseFile(QelFile* file) { m_file = file; }
};

} // namespace

TEST_F(CodecMessagesTest, ErrorsAndWarningsReachTheirCallbacks)
{
    struct Case {
        int code;
        const char* text;
        bool result;
        size_t errors;
        size_t warnings;
        const char* last;
    };
    // Applied in order; the last message stays when no text is given.
    const Case cases[] = {
        {kCodecError, "Unknown header", false, 1, 0, "Unknown header"},
        {kCodecWarning, "Odd tag", true, 1, 1, "Odd tag"},
        {0, "Information", true, 1, 1, "Information"},
        {kCodecError, nullptr, false, 1, 1, "Information"},
        {7, nullptr, true, 1, 1, "Information"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportCodecMessage(c.code, c.text), c.result) << c.code;
        EXPECT_EQ(Heard::Get().errors.size(), c.errors) << c.code;
        EXPECT_EQ(Heard::Get().warnings.size(), c.warnings) << c.code;
        EXPECT_STREQ(GetLastCodecMessage().c_str(), c.last) << c.code;
    }
    EXPECT_EQ(Heard::Get().errors[0], "Unknown header");
    EXPECT_EQ(Heard::Get().warnings[0], "Odd tag");
}

TEST_F(CodecMessagesTest, TextsArePassedAsData)
{
    // A file name with conversions in it reaches the callback unchanged.
    const char* text = "Could not read '/tmp/100%s%d%n.jpg'";
    EXPECT_FALSE(ReportCodecError(text));
    ASSERT_EQ(Heard::Get().errors.size(), 1u);
    EXPECT_EQ(Heard::Get().errors[0], text);
}

TEST_F(CodecMessagesTest, DisabledCallbacksStillKeepTheText)
{
    EXPECT_TRUE(EnableCodecCallbacks(false));
    EXPECT_FALSE(AreCodecCallbacksEnabled());
    EXPECT_FALSE(ReportCodecError("quiet error"));
    EXPECT_TRUE(ReportCodecWarning("quiet warning"));
    EXPECT_TRUE(Heard::Get().errors.empty());
    EXPECT_TRUE(Heard::Get().warnings.empty());
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "quiet warning");
    EXPECT_FALSE(EnableCodecCallbacks(true));
    ReportCodecError("loud error");
    EXPECT_EQ(Heard::Get().errors.size(), 1u);
}

TEST_F(CodecMessagesTest, TheReportFlagOfACodecObjectSilencesIt)
{
    FakeEncoder encoder(kWriter);
    EXPECT_TRUE(encoder.SetReportErrors(false));
    EXPECT_FALSE(encoder.Report(kCodecError, "hidden"));
    EXPECT_TRUE(encoder.Report(kCodecWarning, "hidden"));
    EXPECT_TRUE(Heard::Get().errors.empty());
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "");
    EXPECT_FALSE(encoder.SetReportErrors(true));
    EXPECT_FALSE(encoder.Report(kCodecError, "shown"));
    EXPECT_EQ(Heard::Get().errors.size(), 1u);
}

TEST_F(CodecMessagesTest, EachCodecObjectKeepsWhatItReported)
{
    FakeEncoder first(kWriter);
    FakeEncoder second(kWriter);
    EXPECT_STREQ(first.GetLastMessage().c_str(), "");
    EXPECT_FALSE(first.Report(kCodecError, "first failed"));
    EXPECT_TRUE(second.Report(kCodecWarning, "second warned"));
    EXPECT_STREQ(first.GetLastMessage().c_str(), "first failed");
    EXPECT_STREQ(second.GetLastMessage().c_str(), "second warned");
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "second warned");
    // A report without text keeps the text; a silenced report is not kept.
    EXPECT_FALSE(first.Report(kCodecError, nullptr));
    first.SetReportErrors(false);
    first.Report(kCodecError, "hidden");
    EXPECT_STREQ(first.GetLastMessage().c_str(), "first failed");
    first.SetLastMessage(nullptr);
    EXPECT_STREQ(first.GetLastMessage().c_str(), "");
    // Reports that name no object reach no object.
    ReportCodecError("nobody's");
    EXPECT_STREQ(second.GetLastMessage().c_str(), "second warned");
}

TEST_F(CodecMessagesTest, EachThreadReadsItsOwnLastMessage)
{
    SetCodecErrorCallback(nullptr);
    SetCodecWarningCallback(nullptr);
    ReportCodecWarning("gui thread");
    std::atomic<int> ready{0};
    int mismatches[2] = {0, 0};
    auto run = [&](int n) {
        const std::string mine = n == 0 ? "save thread" : "preview thread";
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        for (int i = 0; i < 2000; ++i) {
            ReportCodecError(mine.c_str());
            mismatches[n] += GetLastCodecMessage().c_str() != mine;
        }
        ClearLastCodecMessage();
        mismatches[n] += !GetLastCodecMessage().IsEmpty();
    };
    std::thread save(run, 0);
    std::thread preview(run, 1);
    save.join();
    preview.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
    EXPECT_STREQ(GetLastCodecMessage().c_str(), "gui thread");
}

TEST_F(CodecMessagesTest, WriteWithRetryAsksAfterEveryShortWrite)
{
    const std::string data = "0123456789";
    struct Case {
        const char* why;
        ScriptedFile::Script script;
        std::vector<bool> answers;
        bool installRetry;
        bool result;
        size_t questions;
        std::string stored;
    };
    const Case cases[] = {
        {"everything fits", nullptr, {}, true, true, 0, data},
        // 10 bytes in pieces of 4: two short writes, each answered yes.
        {"pieces, retried", ScriptedFile::PiecesOf(4), {true, true}, true, true, 2, data},
        {"pieces, declined", ScriptedFile::PiecesOf(4), {false}, true, false, 1, "0123"},
        {"pieces, no callback", ScriptedFile::PiecesOf(4), {}, false, false, 0, "0123"},
        // 6 bytes fit; the two retries store nothing and the third answer
        // is no.
        {"full disk: yes, yes, no", ScriptedFile::FullAfter(6), {true, true, false}, true, false, 3, "012345"},
    };
    for (const Case& c : cases) {
        Heard::Get() = Heard();
        Heard::Get().answers = c.answers;
        SetCodecRetryCallback(c.installRetry ? &Retry : nullptr);
        ScriptedFileLog log;
        StreamOnlyEncoder encoder;
        encoder.UseFile(new ScriptedFile(log, c.script));
        EXPECT_EQ(WriteWithRetry(&encoder, data.data(), data.size()), c.result) << c.why;
        EXPECT_EQ(Heard::Get().questions.size(), c.questions) << c.why;
        for (const std::string& question : Heard::Get().questions)
            EXPECT_EQ(question, "File write error (disk full?)") << c.why;
        EXPECT_EQ(log.bytes, c.stored) << c.why;
        encoder.Close();
        EXPECT_TRUE(log.closed);
    }
}

TEST_F(CodecMessagesTest, WriteWithRetryWithoutAFileFails)
{
    FakeEncoder encoder(kWriter);
    EXPECT_FALSE(WriteWithRetry(&encoder, "x", 1));
    EXPECT_FALSE(WriteWithRetry(nullptr, "x", 1));
    EXPECT_TRUE(Heard::Get().questions.empty());
}

TEST_F(CodecMessagesTest, RetryQuestion)
{
    EXPECT_EQ(BuildRetryQuestion(kWriteErrorText), wxString("File write error (disk full?)\nRetry?"));
}

TEST(CodecSettings, FixedValues)
{
    const CodecSettings& settings = GetCodecSettings();
    EXPECT_EQ(settings.jpegQuality, 100);
    EXPECT_EQ(settings.pngCompressionLevel, 1);
    EXPECT_TRUE(settings.tiffMessages);
    EXPECT_EQ(settings.tiffCompression, -1);
    EXPECT_EQ(settings.tiffJpegQuality, 100);
    EXPECT_EQ(settings.tiffByteOrder, 'b');
    EXPECT_DOUBLE_EQ(settings.defaultHorizontalDpi, 96.0);
    EXPECT_DOUBLE_EQ(settings.defaultVerticalDpi, 96.0);
}
