#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>

#include "libs/wxkt/src/app/gui/embeddedimage.h"
#include "embedded/wxkttestimages.h"


namespace {

TEST(EmbeddedImage, BuildRecordDecodesToThePicture)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // picture.png: 3 x 2, red, with a blue pixel at (1, 0) and a green one
    // at (2, 1).
    const wxImage image = LoadEmbeddedImage(kEmbedded_picture, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetBlue(0, 0), 0);
    EXPECT_EQ(image.GetBlue(1, 0), 255);
    EXPECT_EQ(image.GetRed(1, 0), 0);
    EXPECT_EQ(image.GetGreen(2, 1), 255);
    EXPECT_EQ(image.GetRed(2, 1), 0);
}

TEST(EmbeddedImage, LengthPrefixDecidesWhatIsRead)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    const uint32_t size = GetEmbeddedImageSize(kEmbedded_picture);
    ASSERT_GT(size, 8u);
    // The PNG signature follows the length.
    EXPECT_EQ(kEmbedded_picture[4], 0x89);
    EXPECT_EQ(kEmbedded_picture[5], 'P');

    // A record whose length cuts the file short does not decode, and one of
    // length 0 is no image.
    std::vector<unsigned char> cut(kEmbedded_picture, kEmbedded_picture + 4 + size);
    cut[0] = static_cast<unsigned char>(size / 2);
    cut[1] = cut[2] = cut[3] = 0;
    EXPECT_FALSE(LoadEmbeddedImage(cut.data()).IsOk());
    const unsigned char empty[4] = {0, 0, 0, 0};
    EXPECT_FALSE(LoadEmbeddedImage(empty).IsOk());
    EXPECT_FALSE(LoadEmbeddedImage(nullptr).IsOk());
}

} // namespace
