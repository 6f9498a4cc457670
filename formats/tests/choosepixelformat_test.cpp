#include <gtest/gtest.h>

#include <vector>

#include "formats/choosepixelformat.h"

namespace {

// The writers' accepted formats, in their order.
const std::vector<PixelFormat> kJpeg = {10, 19, PixelFormatCmyk8, 23};
const std::vector<PixelFormat> kPng = {10, 11, 12, 13, 19, 20, 22, 25, 27};
const std::vector<PixelFormat> kTiff = {10, 19, 22, PixelFormatCmyk8, 23, 11, 24, 27,
                                        PixelFormatCmyk16, 28, PixelFormatLab8, PixelFormatLab16};
const std::vector<PixelFormat> kBmp = {10, 20, 21, 22};
const std::vector<PixelFormat> kMemory = {19, 20, 21, 22};

// YCbCr, 3 channels of 1 byte: a colour model outside the eight kinds.
const PixelFormat kYCbCr8 = PixelFormat::FromLcmsType((7u << 16) | (3u << 3) | 1u);

} // namespace

// Each expectation is worked out by hand from the rule: cost = K x 65536 + d,
// K from the colour-model table (rows image, columns candidate), d the gain
// in bits per channel or the loss + 256; an equal format wins at once, the
// earlier one wins a tie.
TEST(ChooseClosestPixelFormat, PicksTheCheapestAcceptedFormat)
{
    struct Case {
        const char* why;
        const std::vector<PixelFormat>* accepted;
        PixelFormat image;
        PixelFormat expected;
    };
    const Case cases[] = {
        // 48-bit RGB (model 4, 16 bits) as JPEG: 19 costs 0 x 65536 + 248,
        // gray 4 x 65536 + 248, CMYK 3 x 65536 + 248.
        {"16-bit RGB to JPEG", &kJpeg, 25, 19},
        {"own format kept", &kJpeg, 10, 10},
        // 23 stands after PixelFormatCmyk8, which would cost 0 as well.
        {"CMYK kept even after a zero-cost custom CMYK", &kJpeg, 23, 23},
        {"custom CMYK kept", &kJpeg, PixelFormatCmyk8, PixelFormatCmyk8},
        // ARGB to gray K 5, to BGR K 2, to CMYK K 3.
        {"ARGB to JPEG", &kJpeg, 22, 19},
        // Lab to gray 5, to BGR 2, to CMYK 4.
        {"Lab to JPEG", &kJpeg, PixelFormatLab8, 19},
        // Alpha-gray to gray K 2, to BGR K 3.
        {"alpha-gray to JPEG", &kJpeg, 12, 10},
        // Paletted to gray K 3, to BGR (19) K 0: the first RGB-like format.
        {"paletted to PNG", &kPng, 5, 19},
        // 32-bit RGB: 19 (BGR) and 20 (RGB) both cost 0, 19 comes first.
        {"tie goes to the earlier format", &kPng, 21, 19},
        // 48-bit BGR: 19 costs 248 (narrowing), 25 costs 0.
        {"16-bit BGR keeps 16 bits in PNG", &kPng, 24, 25},
        {"64-bit RGB to PNG", &kPng, 26, 25},
        // CMYK to RGB (20) K 1, d 0; to 25 K 1, d 8.
        {"CMYK to PNG", &kPng, 23, 20},
        // 64-bit CMYK: 25 costs 1 x 65536 + 0, 20 costs 1 x 65536 + 248.
        {"16-bit CMYK to PNG", &kPng, 28, 25},
        // 1-bit gray: 10 widens by 7, 11 by 15.
        {"the smallest widening wins", &kPng, 7, 10},
        // 4444 ARGB (4 bits): 22 widens by 4, 27 by 12.
        {"4-bit ARGB to PNG", &kPng, 15, 22},
        {"24-bit RGB to TIFF", &kTiff, 20, 19},
        // 48-bit RGB: 24 costs 0, 19 costs 248.
        {"48-bit RGB to TIFF", &kTiff, 25, 24},
        // PixelFormatCmyk16 costs 0 before it, 28 is the image's own.
        {"64-bit CMYK kept in TIFF", &kTiff, 28, 28},
        {"custom Lab kept in TIFF", &kTiff, PixelFormatLab16, PixelFormatLab16},
        // 16-bit alpha-gray: 27 (ARGB) costs 1 x 65536 + 0, 11 costs
        // 2 x 65536, 22 costs 1 x 65536 + 248.
        {"16-bit alpha-gray to TIFF", &kTiff, 13, 27},
        // 64-bit ARGB to 22: K 0, d = 8 - 16 + 256 = 248.
        {"64-bit ARGB to BMP", &kBmp, 27, 22},
        // CMYK to 20 and to 21 both K 1; 20 comes first.
        {"CMYK to BMP", &kBmp, 23, 20},
        {"24-bit BGR to BMP", &kBmp, 19, 20},
        // Alpha-gray to gray K 2, to ARGB K 1.
        {"alpha-gray to BMP", &kBmp, 12, 22},
        // 16-bit gray: 19 and 20 cost 2 x 65536 + 248 each.
        {"16-bit gray to memory", &kMemory, 11, 19},
        {"48-bit RGB to memory", &kMemory, 25, 19},
        {"64-bit ARGB to memory", &kMemory, 27, 22},
        // An unknown model costs 999 everywhere; only d differs.
        {"unknown colour model", &kBmp, kYCbCr8, 10},
    };
    for (const Case& c : cases) {
        PixelFormat chosen =
            ChooseClosestPixelFormat(c.accepted->data(), static_cast<int>(c.accepted->size()), c.image);
        EXPECT_TRUE(chosen == c.expected && c.expected == chosen)
            << c.why << ": got " << chosen.GetDescription(true).c_str();
    }
}

TEST(ChooseClosestPixelFormat, IndexZeroAloneAcceptsAnyFormat)
{
    const PixelFormat any[] = {PixelFormat(0)};
    EXPECT_TRUE(ChooseClosestPixelFormat(any, 1, PixelFormat(28)) == PixelFormat(28));
    EXPECT_TRUE(ChooseClosestPixelFormat(any, 1, PixelFormatLab8) == PixelFormatLab8);

    // Beside another format index 0 is an ordinary (unusable) candidate:
    // its colour model is none, so it costs 999 x 65536.
    const PixelFormat withRgb[] = {PixelFormat(0), PixelFormat(19)};
    EXPECT_TRUE(ChooseClosestPixelFormat(withRgb, 2, PixelFormat(25)) == PixelFormat(19));
}

TEST(ChooseClosestPixelFormat, ConversionCostOutsideTheEightModels)
{
    EXPECT_EQ(ColorModelConversionCost(ColorModelNone, ColorModelRgb), 999u);
    EXPECT_EQ(ColorModelConversionCost(ColorModelRgb, 9), 999u);
    EXPECT_EQ(ColorModelConversionCost(ColorModelLab, ColorModelGray), 5u);
}
