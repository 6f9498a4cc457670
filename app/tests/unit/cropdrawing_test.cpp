/*
 * Paints small images with the crop drawing functions and reads single pixels back, so no window
 * is needed. The geometry functions are checked by their results alone: placing the picture,
 * rounding a selection and finding its locked ratio. The painted tests fill with flat colours
 * first, so that a changed pixel can only come from the call under test. Pixels are mostly chosen
 * in pairs on either side of a border, which catches an error of one pixel.
 */
#include <gtest/gtest.h>

#include "app/cropcontrol.h"
#include "foundation/qelimage.h"

namespace {

// Drops the alpha byte, so that one expected colour serves 24-bit and 32-bit images alike.
constexpr uint32_t kRgbMask = 0xFFFFFF;

uint32_t Rgb(const QelImage& image, int x, int y)
{
    return image.GetPixelArgb(x, y) & kRgbMask;
}

void Fill(QelImage& image, uint32_t rgb)
{
    // The colours are given without alpha; the top byte set here makes the fill opaque.
    image.DrawRect(0, 0, image.GetWidth(), image.GetHeight(), 0xFF000000 | rgb, kDrawFilled);
}

TEST(CropDrawing, PictureIsFittedOrEnlargedByAWholeFactorAndCentred)
{
    struct Case {
        int pictureWidth, pictureHeight, clientWidth, clientHeight;
        IntRect expected;
    };
    // What is left over is halved on each axis to centre the picture, and an odd rest is cut: 400
    // - 301 = 99 gives a left of 49. For 800 x 400 in 400 x 400 the width halves the picture to
    // 400 x 200, and the 200 free rows put it at y 100.
    const Case cases[] = {
        {800, 400, 400, 400, IntRect(0, 100, 400, 200)},  // shrunk to the width
        {300, 600, 400, 400, IntRect(100, 0, 200, 400)},  // shrunk to the height
        {400, 400, 400, 400, IntRect(0, 0, 400, 400)},    // fits exactly: as it is
        {70, 50, 300, 300, IntRect(10, 50, 280, 200)},    // four times
        {90, 90, 300, 300, IntRect(15, 15, 270, 270)},    // 360 does not fit: three times
        {100, 100, 300, 300, IntRect(50, 50, 200, 200)},  // 300 is not smaller than 300: twice
        {200, 100, 400, 400, IntRect(100, 150, 200, 100)}, // 400 wide is not smaller: as it is
        {301, 10, 400, 400, IntRect(49, 195, 301, 10)},   // no factor keeps it inside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeCropPictureRect(c.pictureWidth, c.pictureHeight, c.clientWidth, c.clientHeight), c.expected)
            << c.pictureWidth << "x" << c.pictureHeight << " in " << c.clientWidth << "x" << c.clientHeight;
    }
}

TEST(CropDrawing, CheckerboardDarkensDownwardsByTheWidthIn32BitImagesOnly)
{
    // Squares of 8: equal bit 3 of x and y is the darker grey.
    QelImage wide(96, 40, PixelFormat(kPixelFormatRgb32));
    FillCheckerboard(wide);
    EXPECT_EQ(Rgb(wide, 0, 0), 0xB8B8B8u);
    EXPECT_EQ(Rgb(wide, 8, 0), 0xF0F0F0u);
    // Rows 8 and 15: 4 and 7 darker.
    EXPECT_EQ(Rgb(wide, 0, 8), 0xECECECu);
    // 48 x 15 / 96 is 7.5 and is cut to 7. Both coordinates have bit 3 set, so this is the darker
    // grey: B8 - 7 = B1.
    EXPECT_EQ(Rgb(wide, 15, 15), 0xB1B1B1u);
    // Row 20 of a 96 pixel wide image: 48 x 20 / 96 = 10 darker.
    EXPECT_EQ(Rgb(wide, 0, 20), 0xAEAEAEu);
    EXPECT_EQ(Rgb(wide, 8, 20), 0xE6E6E6u);

    // The width, not the height, divides: 48 x 39 / 16 = 117 darker.
    QelImage narrow(16, 40, PixelFormat(kPixelFormatRgb32));
    FillCheckerboard(narrow);
    EXPECT_EQ(Rgb(narrow, 0, 39), 0x434343u);
    EXPECT_EQ(Rgb(narrow, 8, 39), 0x7B7B7Bu);
    // Far down a very narrow image the darkening stops at black.
    QelImage thin(8, 40, PixelFormat(kPixelFormatRgb32));
    FillCheckerboard(thin);
    // 48 x 39 / 8 = 234 is more than the 184 (B8) of the darker grey, so a plain subtraction would
    // wrap around to a light value.
    EXPECT_EQ(Rgb(thin, 0, 39), 0x000000u);

    // Same size and same row as the narrow image above, where the darkening was 117, so any
    // darkening in the 24-bit image would show clearly.
    QelImage plain(16, 40, PixelFormat(kPixelFormatBgr24));
    FillCheckerboard(plain);
    EXPECT_EQ(Rgb(plain, 0, 39), 0xB8B8B8u);
    EXPECT_EQ(Rgb(plain, 8, 39), 0xF0F0F0u);
}

TEST(CropDrawing, FadedPartMixesHalfAndHalfInsideTheRectangleOnly)
{
    for (int format : {kPixelFormatRgb32, kPixelFormatBgr24}) {
        QelImage bright(10, 10, PixelFormat(format));
        QelImage faded(10, 10, PixelFormat(format));
        Fill(bright, 0xFF0000);
        Fill(faded, 0x808080);
        // The rectangle covers columns and rows 2 to 6: (6, 6) is the last mixed pixel, while
        // column 1 and column 7 lie just outside.
        FadeInto(bright, faded, IntRect(2, 2, 5, 5));
        // Each channel is averaged and cut: (255 + 128) / 2 = 191, which is BF, and (0 + 128) / 2
        // = 64, which is 40.
        EXPECT_EQ(Rgb(faded, 2, 2), 0xBF4040u) << format;
        EXPECT_EQ(Rgb(faded, 6, 6), 0xBF4040u) << format;
        EXPECT_EQ(Rgb(faded, 1, 2), 0x808080u) << format;
        EXPECT_EQ(Rgb(faded, 7, 6), 0x808080u) << format;
        EXPECT_EQ(Rgb(bright, 2, 2), 0xFF0000u) << format;
    }
}

TEST(CropDrawing, CanvasShowsTheSelectionBrightAndTheRestFaded)
{
    QelImage bright(10, 10, PixelFormat(kPixelFormatRgb32));
    QelImage faded(10, 10, PixelFormat(kPixelFormatRgb32));
    QelImage canvas(10, 10, PixelFormat(kPixelFormatRgb32));
    Fill(bright, 0xEEEEEE);
    Fill(faded, 0x111111);
    // The selection covers columns 2 to 5 and rows 3 to 7. The four faded pixels checked below
    // each lie one step beyond a different edge.
    ComposeCropCanvas(bright, faded, IntRect(2, 3, 4, 5), canvas);
    EXPECT_EQ(Rgb(canvas, 2, 3), 0xEEEEEEu);
    EXPECT_EQ(Rgb(canvas, 5, 7), 0xEEEEEEu);
    EXPECT_EQ(Rgb(canvas, 1, 3), 0x111111u);
    EXPECT_EQ(Rgb(canvas, 6, 3), 0x111111u);
    EXPECT_EQ(Rgb(canvas, 2, 2), 0x111111u);
    EXPECT_EQ(Rgb(canvas, 2, 8), 0x111111u);

    // The edges are rounded, not the size: right is 10.4 + 20.2 = 30.6, so 31, and 31 - 10 gives
    // the width 21. Rounding 20.2 by itself would give 20 and move the right edge.
    EXPECT_EQ(RoundCropRect(DoubleRect(10.4, 10.5, 20.2, 5.5)), IntRect(10, 11, 21, 5));
}

TEST(CropDrawing, SelectionFrameHasDashesAndEightHandles)
{
    QelImage canvas(90, 90, PixelFormat(kPixelFormatRgb32));
    Fill(canvas, 0x808080);
    // Right and bottom 70, middles 40.
    DrawSelectionFrame(canvas, 10, 10, 61, 61, 40, 40);
    struct Case {
        int x, y;
        uint32_t rgb;
        const char* what;
    };
    // Handles are checked by their distance from the centre: 3 pixels away is the white ring, 4
    // the black one, and 2 is still inside. The right handle has its centre at x 70, so 74 is
    // black.
    const Case cases[] = {
        {18, 10, 0xFFFFFF, "top edge between dashes"},
        {23, 10, 0x000000, "top dash from 22 to 26"},
        {27, 10, 0xFFFFFF, "after the dash"},
        {23, 70, 0x000000, "bottom dash"},
        {10, 18, 0xFFFFFF, "left edge between dashes"},
        {10, 23, 0x000000, "left dash"},
        {70, 53, 0x000000, "right dash from 52 to 56"},
        {7, 7, 0xFFFFFF, "top-left handle, white inside"},
        {6, 6, 0x000000, "top-left handle, black outside"},
        {8, 8, 0x808080, "inside the handle: untouched"},
        {37, 8, 0xFFFFFF, "top handle, white"},
        {36, 8, 0x000000, "top handle, black"},
        {74, 40, 0x000000, "right handle, black"},
        {40, 73, 0xFFFFFF, "bottom handle, white"},
        {40, 40, 0x808080, "inside the frame: untouched"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rgb(canvas, c.x, c.y), c.rgb) << c.what;
}

TEST(CropDrawing, LockedAspectInPixelsNeedsBothRatios)
{
    // The fractions are turned into pixels before dividing: 0.5 x 400 = 200 over 0.5 x 200 = 100
    // gives 2. A ratio that cannot be formed is reported as -1.
    EXPECT_DOUBLE_EQ(ComputeLockedPixelAspect(400, 200, DoubleRect(0, 0, 0.5, 0.5)), 2.0);
    EXPECT_DOUBLE_EQ(ComputeLockedPixelAspect(400, 200, DoubleRect(0, 0, 0.25, 0.5)), 1.0);
    EXPECT_EQ(ComputeLockedPixelAspect(400, 0, DoubleRect(0, 0, 0.5, 0.5)), -1);
    EXPECT_EQ(ComputeLockedPixelAspect(400, 200, DoubleRect(0, 0, 0, 0.5)), -1);
    // A height this small counts as none, although dividing by it would still give a finite, huge
    // ratio.
    EXPECT_EQ(ComputeLockedPixelAspect(400, 200, DoubleRect(0, 0, 0.5, 1e-10)), -1);
    // Two undefined ratios do not make a defined one.
    EXPECT_EQ(ComputeLockedPixelAspect(400, 0, DoubleRect(0, 0, 0, 0)), -1);
}

} // namespace
