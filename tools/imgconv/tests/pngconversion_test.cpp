// PNG files through the conversion driver with the real codecs: the colour
// profile, resolution and pixels of a file made by ImageMagick survive
// PNG -> PNG, and a damaged file fails with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/tests/codectesting.h"
#include "formats/tests/pngtestsupport.h"
#include "formats/tests/testprofiles.h"
#include "foundation/tests/tempfolder.h"
#include "tools/imgconv/tests/realcodecstest.h"

using namespace pngtest;

namespace {

// The chunk types of a PNG file, in order, separated by blanks, and the
// data of the first chunk of `wanted` type.
std::string ChunkTypes(const std::string& file, const std::string& wanted, std::string& data)
{
    std::string types;
    data.clear();
    const std::vector<PngChunk> chunks = ParseChunks(file);
    for (const PngChunk& chunk : chunks)
        types += (types.empty() ? "" : " ") + chunk.type;
    if (const PngChunk* first = FindChunk(chunks, wanted))
        data = first->data;
    return types;
}

class PngConversionTest : public RealCodecsTest {};

} // namespace

TEST_F(PngConversionTest, AnSrgbProfileResolutionAndPixelsSurvivePngToPng)
{
    const std::string srgb = SrgbProfile();
    const std::string icc = m_folder.File("srgb.icc");
    const std::string raw = m_folder.File("pixels.raw");
    const std::string source = m_folder.File("source.png");
    const std::string output = m_folder.File("copy.png");
    WriteBytes(icc, srgb);
    std::string pixels;
    for (int i = 0; i < 7 * 5 * 4; ++i)
        pixels += static_cast<char>(i * 37 + 11);
    WriteBytes(raw, pixels);
    ASSERT_EQ(0, RunTool("/usr/bin/convert -size 7x5 -depth 8 rgba:'" + raw + "' -profile '" + icc +
                         "' -units PixelsPerInch -density 240x120 PNG32:'" + source + "'"));
    ASSERT_EQ(ToolOutput("/usr/bin/convert '" + source + "' icc:-"), srgb) << "the fixture carries no profile";

    ASSERT_TRUE(Convert(source, output)) << m_message;
    EXPECT_FALSE(std::filesystem::exists(output + ".part"));
    EXPECT_EQ(ToolOutput("/usr/bin/convert '" + output + "' icc:-"), srgb);
    EXPECT_EQ(MagickPixels(output, "rgba", 8), MagickPixels(source, "rgba", 8));
    // 240 and 120 dpi both ways: 9449 and 4724 pixels per metre.
    std::string sourcePhys, outputPhys;
    ChunkTypes(ReadBytes(source), "pHYs", sourcePhys);
    ASSERT_EQ(sourcePhys, std::string("\0\0\x24\xe9\0\0\x12\x74\x01", 9));
    // The profile alone describes the colours.
    EXPECT_EQ(ChunkTypes(ReadBytes(output), "pHYs", outputPhys), "IHDR iCCP pHYs IDAT IEND");
    EXPECT_EQ(outputPhys, sourcePhys);
}

TEST_F(PngConversionTest, ATruncatedPngFailsWithTheReasonAndLeavesNoOutput)
{
    const std::string source = m_folder.File("source.png");
    const std::string cut = m_folder.File("cut.png");
    const std::string output = m_folder.File("copy.png");
    ASSERT_EQ(0, RunTool("/usr/bin/convert -size 64x48 gradient:red-blue PNG24:'" + source + "'"));
    // Cut 40 bytes into the image data.
    const size_t data = ReadBytes(source).find("IDAT");
    ASSERT_NE(data, std::string::npos);
    ASSERT_EQ(0, CutCopy(source, data + 40, cut));
    EXPECT_FALSE(Convert(cut, output));
    EXPECT_NE(m_message.find("File truncated"), std::string::npos) << m_message;
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(output + ".part"));
}
