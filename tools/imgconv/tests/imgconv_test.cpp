#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/formatcodec.h"
#include "formats/qelimagecodec.h"
#include "formats/standardcodecs.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/testprofiles.h"
#include "foundation/tests/tempfolder.h"
#include "tools/imgconv/resizeoptions.h"
#include "tools/imgconv/imageconverter.h"
#include "tools/imgconv/tests/realcodecstest.h"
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
    // Each message is one line naming the file the user gave and the
    // reason: the system's text for files that cannot be opened or made,
    // the codec's own message for the rest. (They used to be vaguer, and
    // named the part file.)
    const Case cases[] = {
        {"garbage", garbage, "out.ampt", "'" + garbage + "' is not a supported image"},
        {"missing input", missing, "out.ampt", "cannot read '" + missing + "': No such file or directory"},
        {"unknown extension", "", "out.xyz",
         "cannot write '" + m_folder.File("out.xyz") + "': no image format has the extension 'xyz'"},
        {"hidden codec", "", "out.qelimage",
         "cannot write '" + m_folder.File("out.qelimage") + "': no image format has the extension 'qelimage'"},
        {"no extension", "", "out",
         "cannot write '" + m_folder.File("out") + "': the name has no extension to choose an image format by"},
        {"missing folder", "", "nowhere/out.ampt",
         "cannot write '" + m_folder.File("nowhere/out.ampt") + "': No such file or directory"},
        {"failing row", "", "out.amptf",
         "cannot write '" + m_folder.File("out.amptf") + "': row 1: Simulated row failure"},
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
    RegisterStandardCodecs();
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

namespace {

class ImgconvRealFilesTest : public RealCodecsTest {};

} // namespace

// A format that is only read is named as such; a truncated JPEG converts,
// with the warning that it is truncated, naming it, once.
TEST_F(ImgconvRealFilesTest, ReadOnlyFormatsAndTruncatedFilesAreSaidSo)
{
    const std::string source = m_folder.File("photo.jpg");
    ASSERT_EQ(0, RunTool("/usr/bin/convert -size 160x120 gradient:red-blue -swirl 200 -quality 92 " +
                         Quoted(source)));
    string message;
    EXPECT_FALSE(ConvertImageFile(source.c_str(), m_folder.File("out.gif").c_str(), message));
    EXPECT_STREQ(message.c_str(), ("cannot write '" + m_folder.File("out.gif") +
                                   "': GIF can be read but not written").c_str());

    const std::string whole = ReadBytes(source);
    const std::string cut = m_folder.File("cut.jpg");
    WriteBytes(cut, whole.substr(0, whole.size() / 2));
    const std::string output = m_folder.File("cut.png");
    QelStringList warnings;
    ASSERT_TRUE(ConvertImageFile(cut.c_str(), output.c_str(), message, &warnings)) << message.c_str();
    ASSERT_EQ(warnings.Count(), 1u);
    EXPECT_STREQ(warnings[0].c_str(), ("'" + cut + "': File truncated").c_str());
    EXPECT_EQ(MagickPixels(output, "rgb", 8).size(), 160u * 120 * 3);

    // A whole file warns of nothing.
    QelStringList none;
    ASSERT_TRUE(ConvertImageFile(source.c_str(), output.c_str(), message, &none)) << message.c_str();
    EXPECT_EQ(none.Count(), 0u);
}

// The help lists every format the registered codecs read, and among them
// those they write, with their extensions, and the options.
TEST_F(ImgconvRealFilesTest, HelpListsTheFormatsReadAndWritten)
{
    const std::string help = BuildImgconvHelp();
    const size_t read = help.find("Formats read:\n");
    const size_t written = help.find("Formats written:\n");
    ASSERT_NE(read, std::string::npos);
    ASSERT_NE(written, std::string::npos);
    ASSERT_LT(read, written);
    EXPECT_EQ(help.rfind("usage: imgconv IN OUT [options]\n", 0), 0u);
    EXPECT_NE(help.find("--help"), std::string::npos);
    const std::string reads = help.substr(read, written - read);
    const std::string writes = help.substr(written);
    for (const char* line : {"  GIF - Graphics Interchange Format (gif)\n", "  Raw (cr2,"})
        EXPECT_NE(reads.find(line), std::string::npos) << line;
    for (const char* line :
         {"  TIFF - Tagged Image File Format (tif, tiff)\n", "  PNG - Portable Network Graphics (png, ping)\n",
          "  JPEG - JFIF Compliant (jpg, jpeg, jpe, jfif, jif)\n", "  BMP - Windows Bitmap (bmp, dib)\n",
          "  TGA - Truevision Targa (tga, targa, tpic, vda, icb, vst)\n"}) {
        EXPECT_NE(reads.find(line), std::string::npos) << line;
        EXPECT_NE(writes.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(writes.find("GIF"), std::string::npos);
    EXPECT_EQ(writes.find("Raw"), std::string::npos);
    EXPECT_EQ(help.find("QelImage"), std::string::npos);
}
