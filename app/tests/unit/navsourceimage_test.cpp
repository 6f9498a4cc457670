/*
 * Checks what amNavSourceImage reports about a document's image and what it draws into a small
 * thumbnail. The pictures are generated with ImageMagick's convert command, opened as a
 * ResampleJobMain, and wrapped by a source that refers to the document's own image, so the
 * document is kept alive beside it. The drawing tests fill a 149 x 100 image with a known colour,
 * let ReadThumbnail draw into a rectangle of it, and probe single pixels inside and outside that
 * rectangle.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/navsourceimage.h"
#include "app/tests/unit/sizetesting.h"
#include "common/amimage.h"
#include "foundation/qelimage.h"

namespace {

// GetPixelArgb returns alpha in the top byte; masking it off leaves the colour alone to be
// compared.
constexpr uint32_t kRgbMask = 0xFFFFFF;

class NavSource : public SizeDocumentTest {
protected:
    // A picture red on its left half, blue on its right half.
    std::unique_ptr<ResampleJobMain> OpenHalves(int width, int height)
    {
        // The name holds only the width, so two pictures of equal width in one test would share a
        // file.
        const std::string path = m_folder.File("halves" + std::to_string(width) + ".png");
        // Whole-number division: 2500 gives two halves of 1250, while an odd width would come out
        // one pixel narrower than asked for.
        const std::string half = std::to_string(width / 2) + "x" + std::to_string(height);
        const std::string command =
            "convert -size " + half + " xc:red -size " + half + " xc:blue +append -depth 8 '" + path + "'";
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(std::system(command.c_str()), 0);
        auto document = std::make_unique<ResampleJobMain>();
        EXPECT_TRUE(document->OpenFile(wxString::FromUTF8(path.c_str())));
        return document;
    }

    // A black thumbnail area.
    static std::unique_ptr<QelImage> Thumbnail()
    {
        auto image = std::make_unique<QelImage>(149, 100, PixelFormat(kPixelFormatBgr24));
        image->DrawRect(0, 0, 149, 100, 0xFF000000, kDrawFilled);
        return image;
    }
};

TEST_F(NavSource, ServesTheOrientedCropOfTheDocumentImage)
{
    auto document = OpenHalves(2500, 300);
    amNavSourceImage source(document->GetSourceImage());
    EXPECT_TRUE(source.HasImage());
    EXPECT_TRUE(source.IsReady());
    EXPECT_EQ(source.GetWidth(), 2500);
    EXPECT_EQ(source.GetHeight(), 300);
    EXPECT_EQ(source.GetPixelFormat(), PixelFormat(kPixelFormatBgr24));
    std::unique_ptr<knNavSourceImage> clone = source.Clone();
    // A clone refers to the same document image; the pixels are not duplicated.
    EXPECT_EQ(static_cast<amNavSourceImage*>(clone.get())->GetDocumentImage(), document->GetSourceImage());

    // A quarter turn exchanges the sides. The source was created before it, so it must ask the
    // image each time instead of remembering 2500 x 300.
    document->GetSourceImage()->GetTransform().Rotate(1, false);
    document->GetSourceImage()->ResetLineCache();
    EXPECT_EQ(source.GetWidth(), 300);
    EXPECT_EQ(source.GetHeight(), 2500);

    // A source without an image answers with no image and width 0.
    const amNavSourceImage empty(nullptr);
    EXPECT_FALSE(empty.HasImage());
    EXPECT_EQ(empty.GetWidth(), 0);
}

TEST_F(NavSource, WideSourceThumbnailThroughTheIntermediateImage)
{
    // 2500 x 300 is read at 1200 x 300 first, then stretched to 149 x 18.
    auto document = OpenHalves(2500, 300);
    amNavSourceImage source(document->GetSourceImage());
    ASSERT_TRUE(source.IsReady());
    std::unique_ptr<QelImage> image = Thumbnail();
    QelImage& thumbnail = *image;
    // The rectangle covers rows 41 to 58: 300 * 149 / 2500 is about 18 rows, centred by (100 - 18)
    // / 2 = 41.
    source.ReadThumbnail(thumbnail, 0, 41, 149, 18, 0);
    EXPECT_EQ(thumbnail.GetPixelArgb(5, 45) & kRgbMask, 0xFF0000u);
    // The colours meet near x = 74. The probes at 70 and 80 keep some distance, since scaling may
    // mix the colours at the seam.
    EXPECT_EQ(thumbnail.GetPixelArgb(70, 50) & kRgbMask, 0xFF0000u);
    EXPECT_EQ(thumbnail.GetPixelArgb(80, 50) & kRgbMask, 0x0000FFu);
    EXPECT_EQ(thumbnail.GetPixelArgb(145, 58) & kRgbMask, 0x0000FFu);
    // Outside the rectangle nothing is drawn.
    EXPECT_EQ(thumbnail.GetPixelArgb(70, 40) & kRgbMask, 0u);
    // Row 59 is the first one below the rectangle, as row 40 is the last one above it.
    EXPECT_EQ(thumbnail.GetPixelArgb(70, 59) & kRgbMask, 0u);
}

TEST_F(NavSource, SmallSourcesAreScaledStraightIntoTheThumbnail)
{
    // 100 x 50 has to be enlarged and 1000 x 500 reduced. Both are 2:1, so the same rectangle of
    // 149 x 74 suits them.
    for (int width : {100, 1000}) {
        auto document = OpenHalves(width, width / 2);
        amNavSourceImage source(document->GetSourceImage());
        ASSERT_TRUE(source.IsReady());
        std::unique_ptr<QelImage> image = Thumbnail();
        QelImage& thumbnail = *image;
        source.ReadThumbnail(thumbnail, 0, 13, 149, 74, 0);
        EXPECT_EQ(thumbnail.GetPixelArgb(3, 20) & kRgbMask, 0xFF0000u) << width;
        EXPECT_EQ(thumbnail.GetPixelArgb(145, 80) & kRgbMask, 0x0000FFu) << width;
        EXPECT_EQ(thumbnail.GetPixelArgb(70, 5) & kRgbMask, 0u) << width;
    }
}

TEST_F(NavSource, TranslucentPixelsBlendOnceIntoTheThumbnail)
{
    // A half transparent red source large enough for the intermediate
    // image: the intermediate keeps the pixels as they are, and only the
    // stretch into the thumbnail mixes them with what is there (green), so
    // the red is not darkened twice.
    const std::string path = m_folder.File("veil.png");
    // PNG32 forces an alpha channel into the file, and the quotes keep the shell from interpreting
    // the parentheses.
    const std::string command = "convert -size 1500x300 xc:'rgba(255,0,0,0.5)' -depth 8 PNG32:'" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ResampleJobMain document;
    ASSERT_TRUE(document.OpenFile(wxString::FromUTF8(path.c_str())));
    amNavSourceImage source(document.GetSourceImage());
    ASSERT_TRUE(source.IsReady());
    EXPECT_TRUE(source.GetPixelFormat().HasAlpha());
    QelImage thumbnail(149, 100, PixelFormat(kPixelFormatBgr24));
    thumbnail.DrawRect(0, 0, 149, 100, 0xFF00C000, kDrawFilled);
    // kBlendAlpha asks for mixing with the green already there; the opaque pictures above are
    // drawn with 0.
    source.ReadThumbnail(thumbnail, 0, 35, 149, 30, kBlendAlpha);
    // Probes columns 0, 37, 74, 111 and 148, so both edges are included.
    for (int x = 0; x < 149; x += 37) {
        const uint32_t rgb = thumbnail.GetPixelArgb(x, 50);
        // Half of 255 is about 128, and half of the green 0xC0 (192) is 96. Red darkened twice
        // would come to about 64, far outside the tolerance of 3.
        EXPECT_NEAR(static_cast<int>((rgb >> 16) & 0xFF), 128, 3) << x;
        EXPECT_NEAR(static_cast<int>((rgb >> 8) & 0xFF), 96, 3) << x;
        EXPECT_NEAR(static_cast<int>(rgb & 0xFF), 0, 3) << x;
    }
    // Outside the rectangle: untouched.
    EXPECT_EQ(thumbnail.GetPixelArgb(70, 20) & kRgbMask, 0x00C000u);
}

} // namespace
