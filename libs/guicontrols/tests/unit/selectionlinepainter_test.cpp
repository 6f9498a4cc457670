/*
 * Checks selection lines at three levels: the arithmetic that splits a run into dashes, the
 * combining of one pixel, and whole lines drawn into a small image and read back. A line goes from
 * the painter through a canvas, which wraps the image and carries the combine function and the
 * pen. The line tests read pixels only after the painter has gone out of scope or Finish was
 * called.
 */
#include <gtest/gtest.h>

#include <vector>

#include "libs/guicontrols/selectionlinepainter.h"

namespace {

// A canvas of one colour in format 19.
class Plain : public QelImage {
public:
    Plain(int width, int height, uint32_t rgb) : QelImage(width, height, PixelFormat(19))
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPixelArgb(x, y, 0xFF000000u | rgb);
    }
};

// Drops the alpha byte, so results compare with colours in the form that Plain takes.
uint32_t Rgb(const QelImage& image, int x, int y)
{
    return image.GetPixelArgb(x, y) & 0xFFFFFF;
}

}  // namespace

TEST(SelectionLinePainter, DashesMarchWithThePhase)
{
    using D = std::vector<DashSegment>;
    struct Case {
        int s, e, phase;
        D dashes;
    };
    // Dashes of 4 repeat every 8 from s - phase % 8, cut to s inclusive and e exclusive. In the
    // last case 41 % 8 is 1, so they start at 4, 12, 20 and 28; the first loses pixel 4 and the
    // last stops at 30.
    const Case cases[] = {
        {0, 20, 0, D{{0, 4}, {8, 12}, {16, 20}}},
        {0, 20, 8, D{{0, 4}, {8, 12}, {16, 20}}},   // a whole period later: the same
        {0, 20, 3, D{{0, 1}, {5, 9}, {13, 17}}},    // starts at -3, 5, 13
        {0, 20, 11, D{{0, 1}, {5, 9}, {13, 17}}},
        {0, 20, -3, D{{3, 7}, {11, 15}, {19, 20}}}, // the remainder keeps the sign
        {10, 12, 0, D{{10, 12}}},
        {10, 10, 0, D{}},
        {5, 30, 1 + 40, D{{5, 8}, {12, 16}, {20, 24}, {28, 30}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DashSegments(c.s, c.e, c.phase), c.dashes) << c.s << ".." << c.e << " phase " << c.phase;
}

TEST(SelectionLinePainter, OverlayPixelsCombineBitwise)
{
    Plain rgb(2, 1, 0x123456);
    OverlayPixel(rgb, 0, 0, 0x808080, OverlayFunction::Xor);
    // Per byte: 0x12 ^ 0x80 = 0x92, 0x34 ^ 0x80 = 0xB4, 0x56 ^ 0x80 = 0xD6.
    EXPECT_EQ(Rgb(rgb, 0, 0), 0x92B4D6u);
    OverlayPixel(rgb, 0, 0, 0x808080, OverlayFunction::Xor);
    EXPECT_EQ(Rgb(rgb, 0, 0), 0x123456u);  // twice gives the original back
    OverlayPixel(rgb, 1, 0, 0, OverlayFunction::Invert);
    EXPECT_EQ(Rgb(rgb, 1, 0), 0xEDCBA9u);
    OverlayPixel(rgb, 1, 0, 0xABCDEF, OverlayFunction::Copy);
    EXPECT_EQ(Rgb(rgb, 1, 0), 0xABCDEFu);
    OverlayPixel(rgb, 5, 0, 0, OverlayFunction::Invert);  // outside: nothing

    // Alpha stays where the image has it.
    QelImage argb(1, 1, PixelFormat(22));
    // An alpha of 0x40 would turn into 0xBF if it were inverted along with the colour.
    argb.SetPixelArgb(0, 0, 0x40123456);
    OverlayPixel(argb, 0, 0, 0, OverlayFunction::Invert);
    EXPECT_EQ(argb.GetPixelArgb(0, 0), 0x40EDCBA9u);
}

TEST(SelectionLinePainter, SolidLinesAreExclusiveOrGreyAndLeaveOutTheirEnd)
{
    Plain image(20, 10, 0x102030);
    OverlayCanvas canvas(image);
    {
        SelectionLinePainter painter(canvas, true);
        painter.DrawLine(12, 3, 2, 3, kSolidLine);  // ordered: 2 up to 12
        // Starts one row below the horizontal line. Sharing pixel (5, 3) would flip it twice, back
        // to the background.
        painter.DrawLine(5, 9, 5, 4, kSolidLine);   // 4 up to 9, so row 9 stays
    }
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Rgb(image, x, 3), x >= 2 && x < 12 ? 0x90A0B0u : 0x102030u) << x;
    EXPECT_EQ(Rgb(image, 5, 4), 0x90A0B0u);
    EXPECT_EQ(Rgb(image, 5, 8), 0x90A0B0u);
    EXPECT_EQ(Rgb(image, 5, 9), 0x102030u);
    // The painter restored the canvas and left it without a pen.
    EXPECT_EQ(canvas.GetFunction(), OverlayFunction::Copy);
    EXPECT_FALSE(canvas.HasPen());
}

TEST(SelectionLinePainter, DashedLinesInCopyAndInvertMode)
{
    Plain copy(20, 3, 0x336699);
    OverlayCanvas copyCanvas(copy);
    SelectionLinePainter whiteAndBlack(copyCanvas, true);
    whiteAndBlack.DrawLine(0, 1, 20, 1, 0);
    whiteAndBlack.Finish();
    // In this mode the gaps are painted too, in white, so no background shows along the line.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Rgb(copy, x, 1), (x % 8) < 4 ? 0x000000u : 0xFFFFFFu) << x;
    EXPECT_EQ(Rgb(copy, 3, 0), 0x336699u);

    Plain invert(20, 3, 0x336699);
    OverlayCanvas invertCanvas(invert);
    // Differs from Copy, so a painter that merely reset the function to Copy would fail the check
    // below.
    invertCanvas.SetFunction(OverlayFunction::Xor);  // restored after the line
    SelectionLinePainter inverted(invertCanvas, false);
    inverted.DrawLine(0, 1, 20, 1, 2);
    EXPECT_EQ(invertCanvas.GetFunction(), OverlayFunction::Xor);
    inverted.Finish();
    // Phase 2: dashes start at -2, 6, 14.
    for (int x = 0; x < 20; ++x) {
        // The gaps keep the background here; a dash inverts it, 0x336699 to 0xCC9966.
        const bool dash = x < 2 || (x >= 6 && x < 10) || (x >= 14 && x < 18);
        EXPECT_EQ(Rgb(invert, x, 1), dash ? 0xCC9966u : 0x336699u) << x;
    }
}

TEST(SelectionLinePainter, AnOutlineTouchesEachPixelOnce)
{
    // The four sides of a rectangle as the selection draws them: exclusive-or
    // twice on a shared corner would cancel out, so the runs must not meet.
    Plain image(12, 12, 0x000000);
    OverlayCanvas canvas(image);
    SelectionLinePainter painter(canvas, true);
    const IntRect r(2, 2, 6, 5);
    painter.DrawLine(r.x, r.y, r.x + r.width, r.y, kSolidLine);
    // The rectangle covers columns 2 to 7 and rows 2 to 6. The top and bottom runs own the
    // corners, so the sides cover rows 3 to 5 only.
    painter.DrawLine(r.x + r.width - 1, r.y + 1, r.x + r.width - 1, r.y + r.height - 1, kSolidLine);
    painter.DrawLine(r.x, r.y + r.height - 1, r.x + r.width, r.y + r.height - 1, kSolidLine);
    painter.DrawLine(r.x, r.y + 1, r.x, r.y + r.height - 1, kSolidLine);
    painter.Finish();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 8 && y >= 2 && y < 7;
            const bool edge = inside && (x == 2 || x == 7 || y == 2 || y == 6);
            // On black, one pass leaves 0x808080 and a second gives 0, so a doubled corner shows
            // as a hole.
            EXPECT_EQ(Rgb(image, x, y), edge ? 0x808080u : 0u) << x << "," << y;
        }
}
