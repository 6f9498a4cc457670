/*
 * Checks the pixel arithmetic of FlattenToolImage on images one row high, where a pixel's column
 * is also the number of its test case. RedRow builds the input from a list of alpha values and At
 * reads a result pixel back. The tests cover the default grey, colours given by the caller, and
 * images that have no alpha or no data at all.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include <wx/image.h>

#include "libs/guicontrols/toolbitmap.h"

namespace {

struct Rgb {
    int r, g, b;
};

// A one-row image of red pixels (255, 40, 0) with the given alpha values.
wxImage RedRow(const std::vector<int>& alphas)
{
    wxImage image(static_cast<int>(alphas.size()), 1);
    // Creates the alpha channel, which the per-pixel SetAlpha below needs to write into.
    image.SetAlpha();
    for (int x = 0; x < image.GetWidth(); ++x) {
        image.SetRGB(x, 0, 255, 40, 0);
        image.SetAlpha(x, 0, static_cast<unsigned char>(alphas[static_cast<size_t>(x)]));
    }
    return image;
}

Rgb At(const wxImage& image, int x)
{
    return {image.GetRed(x, 0), image.GetGreen(x, 0), image.GetBlue(x, 0)};
}

TEST(FlattenToolImage, MixesPartialAlphaWithTheGreyAndMasksTheRest)
{
    struct Case {
        int alpha;
        Rgb expected;
    };
    // Mixing is (u c + (249 - u) b) / 249 with u = alpha - 1 and the grey
    // b = 176, in integer division.
    const Case cases[] = {
        {0, {255, 0, 255}},
        {1, {255, 0, 255}},
        {2, {176, 175, 175}},   // u = 1: (255 + 248 * 176) / 249 = 176
        {125, {215, 108, 88}},  // (124 * 255 + 125 * 176) / 249 = 215
        {200, {239, 67, 35}},
        {249, {254, 40, 0}},    // u = 248: not yet the pixel's own colour
        {250, {255, 40, 0}},
        {255, {255, 40, 0}},
    };
    std::vector<int> alphas;
    // Column i of the image belongs to cases[i]; the comparison loop below relies on this order.
    for (const Case& c : cases)
        alphas.push_back(c.alpha);
    const wxImage source = RedRow(alphas);
    const wxImage flat = FlattenToolImage(source, wxNullColour, kToolMaskColour);
    // Ends the test on an invalid image, since the size and pixel reads below need its data.
    ASSERT_TRUE(flat.IsOk());
    EXPECT_FALSE(flat.HasAlpha());
    EXPECT_EQ(flat.GetWidth(), source.GetWidth());
    EXPECT_EQ(flat.GetHeight(), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Rgb got = At(flat, static_cast<int>(i));
        EXPECT_EQ(got.r, cases[i].expected.r) << "alpha " << cases[i].alpha;
        EXPECT_EQ(got.g, cases[i].expected.g) << "alpha " << cases[i].alpha;
        EXPECT_EQ(got.b, cases[i].expected.b) << "alpha " << cases[i].alpha;
    }
    // The source keeps its alpha.
    EXPECT_TRUE(source.HasAlpha());
}

TEST(FlattenToolImage, GivenBackgroundAndMaskColours)
{
    // Alpha 0 takes the mask branch and 125 the mixing branch, both with colours that differ from
    // the defaults.
    const wxImage flat = FlattenToolImage(RedRow({0, 125}), wxColour(0, 0, 0), wxColour(0, 255, 0));
    const Rgb masked = At(flat, 0);
    EXPECT_EQ(masked.r, 0);
    EXPECT_EQ(masked.g, 255);
    EXPECT_EQ(masked.b, 0);
    // (124 * 255 + 125 * 0) / 249 = 126
    EXPECT_EQ(At(flat, 1).r, 126);
    // 124 * 40 / 249 = 19.9, which integer division cuts to 19.
    EXPECT_EQ(At(flat, 1).g, 19);
}

TEST(FlattenToolImage, ImageWithoutAlphaIsCopied)
{
    wxImage image(2, 1);
    image.SetRGB(0, 0, 1, 2, 3);
    // This pixel has the mask colour itself; in an image without alpha it passes through like any
    // other colour.
    image.SetRGB(1, 0, 255, 0, 255);
    const wxImage flat = FlattenToolImage(image, wxNullColour, kToolMaskColour);
    ASSERT_TRUE(flat.IsOk());
    EXPECT_EQ(At(flat, 0).r, 1);
    EXPECT_EQ(At(flat, 0).b, 3);
    EXPECT_EQ(At(flat, 1).g, 0);
    EXPECT_FALSE(FlattenToolImage(wxImage(), wxNullColour, kToolMaskColour).IsOk());
}

} // namespace
