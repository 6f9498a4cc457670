#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/formatcodec.h"
#include "formats/qelimagecodec.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/testprofiles.h"
#include "foundation/tests/tempfolder.h"
#include "tools/imgconv/imageconverter.h"
#include "tools/imgconv/registercodecs.h"
#include "tools/imgconv/tests/testcodec.h"

namespace {

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

class ImgconvTest : public testing::Test {
protected:
    void SetUp() override
    {
        ShutdownCodecs();
        RegisterTestCodecs();
        ASSERT_TRUE(m_folder.IsValid());
        // A 2 x 2 "24 bit BGR" image (red, green, blue in memory) at 300
        // dpi with an sRGB profile and a camera make.
        m_source.width = 2;
        m_source.height = 2;
        m_source.formatCode = 19;
        m_source.horizontalDpi100 = 30000;
        m_source.verticalDpi100 = 15000;
        m_source.icc = SrgbProfile();
        m_source.make = "Maker";
        m_source.rows = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        // The name says nothing about the format: the content decides.
        m_input = m_folder.File("source.jpg");
        WriteBytes(m_input, EncodeTestImage(m_source));
    }
    void TearDown() override { ShutdownCodecs(); }

    bool Convert(const std::string& output)
    {
        string message;
        bool ok = ConvertImageFile(m_input.c_str(), output.c_str(), message);
        m_message = message.c_str();
        return ok;
    }
    TestImage ReadOutput(const std::string& path)
    {
        TestImage image;
        EXPECT_TRUE(DecodeTestImage(ReadBytes(path), image)) << path;
        return image;
    }

    TempFolder m_folder;
    TestImage m_source;
    std::string m_input;
    std::string m_message;
};

} // namespace

TEST_F(ImgconvTest, ConvertsWithTheProfileAndMetadataOfTheSource)
{
    const std::string output = m_folder.File("copy.ampt");
    ASSERT_TRUE(Convert(output)) << m_message;
    EXPECT_FALSE(Exists(output + ".part"));
    TestImage image = ReadOutput(output);
    // The writer takes 19 itself: nothing converted.
    EXPECT_EQ(image.formatCode, 19);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.horizontalDpi100, 30000u);
    EXPECT_EQ(image.verticalDpi100, 15000u);
    EXPECT_EQ(image.rows, m_source.rows);
    EXPECT_EQ(image.icc, m_source.icc);
    EXPECT_EQ(image.make, "Maker");
}

TEST_F(ImgconvTest, ABottomUpWriterGetsConvertedRowsFromTheBottom)
{
    const std::string output = m_folder.File("copy.AMPTB");
    ASSERT_TRUE(Convert(output)) << m_message;
    TestImage image = ReadOutput(output);
    // Its only format is 20 (blue, green, red in memory): each pixel's first
    // and third bytes exchanged; the bottom row is stored first.
    EXPECT_EQ(image.formatCode, 20);
    EXPECT_EQ(image.rows, Bytes({9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(image.icc, m_source.icc);
}

TEST_F(ImgconvTest, AProfileThatDoesNotFitTheOutputIsDropped)
{
    const std::string output = m_folder.File("copy.amptg");
    ASSERT_TRUE(Convert(output)) << m_message;
    TestImage image = ReadOutput(output);
    EXPECT_EQ(image.formatCode, 10);
    EXPECT_EQ(image.rows.size(), 4u);
    // An RGB profile cannot describe gray pixels; the metadata stays.
    EXPECT_TRUE(image.icc.empty());
    EXPECT_EQ(image.make, "Maker");
}

TEST_F(ImgconvTest, AnExistingOutputIsReplaced)
{
    const std::string output = m_folder.File("copy.ampt");
    WriteBytes(output, "old content");
    ASSERT_TRUE(Convert(output)) << m_message;
    EXPECT_EQ(ReadOutput(output).rows, m_source.rows);
}

TEST_F(ImgconvTest, FailuresLeaveNoPartFileAndTheOldOutput)
{
    struct Case {
        const char* why;
        std::string input;      // empty: the test image
        std::string output;
        std::string message;
    };
    const std::string garbage = m_folder.File("garbage.ampt");
    WriteBytes(garbage, "AMPTEST0 not really");
    // A name full of conversions must come out as it is.
    const std::string missing = m_folder.File("missing%s%n%d.ampt");
    const Case cases[] = {
        {"garbage", garbage, "out.ampt", "Unrecognized file format"},
        {"missing input", missing, "out.ampt", "Could not open file '" + missing + "'."},
        {"unknown extension", "", "out.xyz", "Unable to find a suitable codec for format 'xyz'"},
        {"hidden codec", "", "out.qelimage", "Unable to find a suitable codec for format 'qelimage'"},
        {"no extension", "", "out", "Unable to find a suitable codec for format ''"},
        {"missing folder", "", "nowhere/out.ampt",
         "Unable to create the file '" + m_folder.File("nowhere/out.ampt.part") + "'."},
        // The codec's own message follows on a line of its own.
        {"failing row", "", "out.amptf",
         "Could not write row 1 of '" + m_folder.File("out.amptf.part") + "'.\nSimulated row failure"},
    };
    RegisterCodec(&CreateQelImageCodec);
    for (const Case& c : cases) {
        const std::string output = m_folder.File(c.output);
        if (!c.input.empty())
            m_input = c.input;
        else
            m_input = m_folder.File("source.jpg");
        const bool folderExists = std::filesystem::exists(std::filesystem::path(output).parent_path());
        if (folderExists)
            WriteBytes(output, "old content");
        EXPECT_FALSE(Convert(output)) << c.why;
        EXPECT_EQ(m_message, c.message) << c.why;
        EXPECT_FALSE(Exists(output + ".part")) << c.why;
        if (folderExists) {
            EXPECT_EQ(ReadBytes(output), "old content") << c.why;
        }
    }
}

TEST(Imgconv, RegistersTheInMemoryCodecHidden)
{
    ShutdownCodecs();
    RegisterAllCodecs();
    FormatCodec* memory = FindCodecByExtension("qelimage");
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(memory->IsHidden());
    // It is the last one, after every file format.
    EXPECT_EQ(GetCodec(GetCodecCount() - 1), memory);
    ShutdownCodecs();
}

TEST(Imgconv, OutputExtension)
{
    EXPECT_STREQ(OutputExtension("/a/b/photo.JPG").c_str(), "JPG");
    EXPECT_STREQ(OutputExtension("archive.tar.gz").c_str(), "gz");
    EXPECT_STREQ(OutputExtension("/a/dir.d/name").c_str(), "");
    EXPECT_STREQ(OutputExtension("name.").c_str(), "");
    EXPECT_STREQ(OutputExtension("").c_str(), "");
}
