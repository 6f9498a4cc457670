// Documents for the size tests: PNG files of a given size and resolution
// made by ImageMagick, opened into main documents (width and height kept in
// one unit) or plain documents.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/filterdoc.h"
#include "formats/codecregistry.h"
#include "formats/pngcodec.h"
#include "foundation/tests/tempfolder.h"

// Empties the codec registry when the tests are done.
class PngCodecEnvironment : public ::testing::Environment {
public:
    void TearDown() override { ShutdownCodecs(); }
};

class SizeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        if (FindCodecByExtension("png"))
            return;
        static ::testing::Environment* const environment =
            ::testing::AddGlobalTestEnvironment(new PngCodecEnvironment);
        (void)environment;
        RegisterCodec(CreatePngCodec);
    }

    // A grey PNG of the size, its resolution in pixels per inch.
    std::string MakeImage(const std::string& name, int width, int height, int ppi)
    {
        const std::string path = m_folder.File(name);
        const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " xc:gray -units PixelsPerInch -density " + std::to_string(ppi) + " '" + path +
                                    "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    // The document of a width x height image at the resolution, opened.
    template <class Document = ResampleJobMain>
    std::unique_ptr<Document> Open(int width, int height, int ppi = 72)
    {
        const std::string name =
            std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(ppi) + ".png";
        auto document = std::make_unique<Document>();
        EXPECT_TRUE(document->OpenFile(wxString::FromUTF8(MakeImage(name, width, height, ppi).c_str())));
        return document;
    }

    static uint32_t OutputWidth(const FilterDoc& document)
    {
        uint32_t width = 0, height = 0;
        document.GetOutputPixelSize(width, height);
        return width;
    }
    static uint32_t OutputHeight(const FilterDoc& document)
    {
        uint32_t width = 0, height = 0;
        document.GetOutputPixelSize(width, height);
        return height;
    }

    TempFolder m_folder;
};
