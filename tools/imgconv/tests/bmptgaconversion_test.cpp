// The conversion driver with the real BMP and TGA codecs: files made by
// ImageMagick converted into each format and read back by ImageMagick,
// which must see the same picture (BMP stores its rows bottom-up, TGA files
// from ImageMagick start at the bottom-left corner).
#include <gtest/gtest.h>

#include <string>

#include "formats/codecregistry.h"
#include "formats/standardcodecs.h"
#include "formats/tests/codectesting.h"
#include "foundation/tests/tempfolder.h"
#include "tools/imgconv/imageconverter.h"

namespace {

class BmpTgaConversionTest : public MagickPicturesTest {
protected:
    void SetUp() override
    {
        ShutdownCodecs();
        RegisterStandardCodecs();
        MagickPicturesTest::SetUp();
    }
    void TearDown() override { ShutdownCodecs(); }
};

} // namespace

TEST_F(BmpTgaConversionTest, EveryReadableFileConvertsRightSideUpIntoEveryFormat)
{
    struct Source {
        const char* name;
        bool alpha;
        const char* output; // ImageMagick's output, with its options
    };
    const Source sources[] = {
        {"BMP3 24 bits", false, "BMP3:"},
        {"BMP 32 bits with alpha", true, "BMP:"},
        {"BMP RLE8", false, "-colors 40 -compress RLE BMP3:"},
        {"BMP 565", false, "-define bmp:subtype=RGB565 BMP:"},
        {"TGA from the bottom-left", false, "TGA:"},
        {"TGA from the top-left", false, "-orient TopLeft TGA:"},
        {"TGA run-length with alpha", true, "-compress RLE TGA:"},
        {"TGA colour-mapped", false, "-type Palette TGA:"},
        {"TGA gray", false, "-type Grayscale TGA:"},
    };
    for (const Source& source : sources) {
        // The name says nothing: the content decides.
        const std::string input = m_folder.File("input.img");
        ASSERT_EQ(0, RunImageMagick("'" + (source.alpha ? m_alpha : m_colour) + "' " + source.output + "'" +
                                    input + "'"));
        // The source as decoded by ImageMagick, in 8 bits per channel.
        const std::string output = source.output;
        const std::string reference =
            ImageMagickRgba(input, true, output.compare(output.size() - 4, 4, "TGA:") == 0 ? "TGA:" : "");
        ASSERT_FALSE(reference.empty()) << source.name;
        for (const char* extension : {"bmp", "tga"}) {
            SCOPED_TRACE(testing::Message() << source.name << " to " << extension);
            const std::string convertedPath = m_folder.File(std::string("output.") + extension);
            string message;
            ASSERT_TRUE(ConvertImageFile(input.c_str(), convertedPath.c_str(), message)) << message.c_str();
            // 5- and 6-bit channels scale a little differently.
            const std::string converted = ImageMagickRgba(convertedPath, true);
            ASSERT_EQ(converted.size(), reference.size());
            EXPECT_LE(LargestDifference(converted, reference), std::string(source.name) == "BMP 565" ? 4 : 0);
        }
    }
}
