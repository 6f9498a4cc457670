// The resizing front of imgconv with a pass-through method of the tests'
// own: options read into the document, the save job writing OUT, the
// thread count, progress lines, signals and failures.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/filterregistry.h"
#include "common/resizebase.h"
#include "common/tests/jobtesting.h"
#include "formats/codecregistry.h"
#include "foundation/tests/tempfolder.h"
#include "tools/imgconv/imageconverter.h"
#include "tools/imgconv/resizeoptions.h"
#include "tools/imgconv/tests/testcodec.h"

namespace {

constexpr int kWidth = 4;
constexpr int kHeight = 3;

// The source's pixel (x, y): three bytes in memory order.
std::string SourcePixel(int x, int y)
{
    return {static_cast<char>(10 * x + 1), static_cast<char>(10 * y + 2), static_cast<char>(x + y + 3)};
}

// A stream the command writes into, read back as text.
class Capture {
public:
    Capture() : m_file(std::tmpfile()) {}
    ~Capture()
    {
        if (m_file)
            std::fclose(m_file);
    }
    FILE* Get() { return m_file; }
    std::string Text()
    {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        char buffer[256];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof(buffer), m_file)) > 0)
            text.append(buffer, got);
        return text;
    }

private:
    FILE* m_file;
};

class ImgconvResize : public testing::Test {
protected:
    void SetUp() override
    {
        ShutdownCodecs();
        RegisterTestCodecs();
        UnregisterFilters();
        RegisterStandardFilters(nullptr);
        RegisterFilter(new PassThroughFilter(control), nullptr);
        ASSERT_TRUE(folder.IsValid());
        TestImage source;
        source.width = kWidth;
        source.height = kHeight;
        source.formatCode = 19;
        source.horizontalDpi100 = 7200;
        source.verticalDpi100 = 7200;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                source.rows += SourcePixel(x, y);
        input = folder.File("source.ampt");
        WriteBytes(input, EncodeTestImage(source));
        outputPath = folder.File("out.ampt");
        output.out = out.Get();
        output.err = err.Get();
    }
    void TearDown() override
    {
        UnregisterFilters();
        ShutdownCodecs();
    }

    int Run(std::vector<std::string> options, const std::string& target = "")
    {
        std::vector<std::string> arguments = {input, target.empty() ? outputPath : target};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunImgconvCommand(arguments, output);
    }
    TestImage Output(const std::string& path = "")
    {
        TestImage image;
        EXPECT_TRUE(DecodeTestImage(ReadBytes(path.empty() ? outputPath : path), image));
        return image;
    }

    TempFolder folder;
    std::string input;
    std::string outputPath;
    std::shared_ptr<PassControl> control = std::make_shared<PassControl>();
    Capture out;
    Capture err;
    ImgconvOutput output;
};

TEST_F(ImgconvResize, SizeOptionsResizeThroughTheSaveJob)
{
    WriteBytes(outputPath, "old content");
    ASSERT_EQ(Run({"-w", "200%", "-h", "200%", "-m", "tpas"}), kExitDone) << err.Text();
    EXPECT_EQ(control->runs, 1);
    const TestImage image = Output();
    ASSERT_EQ(image.width, 2u * kWidth);
    ASSERT_EQ(image.height, 2u * kHeight);
    std::string expected;
    for (int y = 0; y < 2 * kHeight; ++y)
        for (int x = 0; x < 2 * kWidth; ++x)
            expected += SourcePixel(x / 2, y / 2);
    EXPECT_EQ(image.rows, expected);
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"source.ampt", "out.ampt"}));
    EXPECT_EQ(err.Text(), "");
}

TEST_F(ImgconvResize, TransformAndPixelSizesAsTheCommandTextWritesThem)
{
    // Turned right: the source's last row becomes the first column.
    ASSERT_EQ(Run({"--rotate=\"90.00\"", "-w", "3pixels", "-m", "tpas"}), kExitDone) << err.Text();
    TestImage image = Output();
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 4u);
    EXPECT_EQ(image.rows.substr(0, 3), SourcePixel(0, kHeight - 1));

    ASSERT_EQ(Run({"--crop=0.5;0;0.5;1", "--fliphorz", "-m", "tpas"}), kExitDone) << err.Text();
    image = Output();
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 3u);
    // The right half, mirrored: its last column first.
    EXPECT_EQ(image.rows.substr(0, 3), SourcePixel(kWidth - 1, 0));
}

TEST_F(ImgconvResize, WithoutDocumentOptionsTheImageIsConverted)
{
    ASSERT_EQ(Run({"--threads", "2"}), kExitDone) << err.Text();
    EXPECT_EQ(control->runs, 0);
    EXPECT_EQ(Output().width, static_cast<uint32_t>(kWidth));
}

TEST_F(ImgconvResize, TheThreadCountGoesToTheJob)
{
    ASSERT_EQ(Run({"-w", "50%", "-m", "tpas", "--threads", "3"}), kExitDone) << err.Text();
    EXPECT_EQ(control->rowThreadsSeen, 3);
    ASSERT_EQ(Run({"-w", "50%", "-m", "tpas"}), kExitDone) << err.Text();
    EXPECT_EQ(control->rowThreadsSeen, GetDefaultRowThreadCount());
}

TEST_F(ImgconvResize, ArgumentsThatCannotBeReadAreNamed)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{"-w", "abc"}, "'abc' of -w"},
        {{"-m", "nosuch"}, "'nosuch'"},
        {{"--rotate=45"}, "'45'"},
        {{"--threads", "0", "-w", "50%"}, "--threads"},
        {{"--bogus"}, "bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        Capture errors;
        output.err = errors.Get();
        EXPECT_EQ(Run(c.arguments), kExitUsage);
        const std::string text = errors.Text();
        EXPECT_EQ(text.rfind("imgconv: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(outputPath));
    }
    // The captured streams above are closed: this one gets its own.
    Capture errors;
    output.err = errors.Get();
    EXPECT_EQ(RunImgconvCommand({input}, output), kExitUsage);
    EXPECT_EQ(errors.Text().rfind("imgconv: ", 0), 0u);
}

TEST_F(ImgconvResize, AFailedResizeLeavesTheOldOutput)
{
    const std::string failing = folder.File("out.amptf");
    WriteBytes(failing, "old content");
    EXPECT_EQ(Run({"-w", "200%", "-m", "tpas"}, failing), kExitFailed);
    EXPECT_EQ(ReadBytes(failing), "old content");
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"source.ampt", "out.amptf"}));
    const std::string text = err.Text();
    EXPECT_EQ(text, "imgconv: could not write '" + failing + "': Simulated row failure\n");

    Capture errors;
    output.err = errors.Get();
    EXPECT_EQ(Run({"-w", "200%", "-m", "tpas"}, folder.File("out.xyz")), kExitFailed);
    EXPECT_EQ(errors.Text(), "imgconv: Unable to find a suitable codec for format 'xyz'\n");
}

// SIGINT and SIGTERM stop the running job: no part file, the old output.
TEST_F(ImgconvResize, ASignalAbortsTheResizeCleanly)
{
    for (int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        WriteBytes(outputPath, "old content");
        control->beforeRow = [signalNumber](int y) {
            if (y != 1)
                return;
            std::raise(signalNumber);
            ResizeBase* job = ResizeBase::GetCurrentJob();
            while (job && !job->IsStopping())
                std::this_thread::yield();
        };
        Capture errors;
        output.err = errors.Get();
        EXPECT_EQ(Run({"-w", "200%", "-m", "tpas"}), kExitSignalBase + signalNumber);
        EXPECT_EQ(ReadBytes(outputPath), "old content");
        EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"source.ampt", "out.ampt"}));
        EXPECT_EQ(errors.Text(), "imgconv: interrupted: '" + outputPath + "' was not written\n");
    }
    // The handlers are gone again.
    struct sigaction now;
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(ImgconvResize, ProgressLinesShowTheShareAndTheTimeLeft)
{
    std::mutex lock;
    std::vector<std::string> lines;
    Latch shown;
    output.progressSink = [&](const std::string& line) {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(line);
        shown.Set();
    };
    // The method waits at its second row until a line was shown.
    control->beforeRow = [&](int y) {
        if (y == 1)
            shown.Wait(10000);
    };
    ASSERT_EQ(Run({"-w", "200%", "-m", "tpas"}), kExitDone) << err.Text();
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("% done"), std::string::npos) << lines.front();

    EXPECT_EQ(FormatProgressLine(0.42f, 65000), "42% done, about 0:01:05 left");
    EXPECT_EQ(FormatProgressLine(0.5f, 0), "50% done");
    EXPECT_EQ(FormatProgressLine(1.0f, 3600001), "100% done, about 1:00:01 left");
    EXPECT_EQ(FormatProgressLine(-1.0f, 0), "0% done");
}

TEST_F(ImgconvResize, MethodsAreListedInRegistryOrderWithTheirBuiltInPresets)
{
    ASSERT_EQ(RunImgconvCommand({"--methods"}, output), kExitDone);
    const std::string text = out.Text();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(static_cast<int>(lines.size()), GetFilterCount());
    for (int i = 0; i < GetFilterCount(); ++i) {
        const Filter* method = GetFilter(i);
        std::string presets;
        for (const amMethodPreset* preset : method->GetAllPresets())
            if (preset->HasFlags(amMethodPreset::kBuiltIn) && !preset->HasFlags(amMethodPreset::kUserMade))
                presets += (presets.empty() ? "" : ",") + preset->GetName().utf8_string();
        EXPECT_EQ(lines[i], method->GetKey().utf8_string() + "\t" + method->GetName().utf8_string() + "\t" + presets);
    }
    EXPECT_EQ(lines.back(), "tpas\tPass-through\t");
    EXPECT_EQ(lines.front().rfind("lattixxl\t", 0), 0u);

    Capture help;
    output.out = help.Get();
    ASSERT_EQ(RunImgconvCommand({"--help"}, output), kExitDone);
    const std::string helpText = help.Text();
    for (const char* word : {"usage: imgconv IN OUT [options]", "--threads", "-printw", "--crop", "--methods", "ampt"})
        EXPECT_NE(helpText.find(word), std::string::npos) << word;
}

// The plain conversion never truncates or removes a file of someone
// else's that happens to bear the part name.
TEST_F(ImgconvResize, AConversionLeavesAFileNamedLikeItsPartFile)
{
    WriteBytes(outputPath + ".part", "the user's own");
    WriteBytes(outputPath, "old content");
    string message;
    ASSERT_TRUE(ConvertImageFile(input.c_str(), outputPath.c_str(), message)) << message.c_str();
    EXPECT_EQ(ReadBytes(outputPath + ".part"), "the user's own");
    EXPECT_EQ(Output().width, static_cast<uint32_t>(kWidth));
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"source.ampt", "out.ampt", "out.ampt.part"}));

    EXPECT_FALSE(ConvertImageFile(input.c_str(), folder.File("out.amptf").c_str(), message));
    EXPECT_EQ(ReadBytes(outputPath + ".part"), "the user's own");
    EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"source.ampt", "out.ampt", "out.ampt.part"}));
}

} // namespace
