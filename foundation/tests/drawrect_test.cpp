#include <gtest/gtest.h>

#include <climits>

#include "foundation/blitflags.h"
#include "foundation/qelimage.h"
#include "foundation/tests/tightimage.h"

namespace {

int CountNonZero(QelImage& image)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += image.GetPixelValue64(x, y) != 0;
    return count;
}

}  // namespace

// The colour 0xFF204080 in each format, worked out by hand from the value
// rules: gray level (21 R + 27 G + 16 B) / 64 = 69, its top bits for the
// packed grays; 555 keeps the top 5 bits of each channel; the 16-bit
// formats repeat each byte.
TEST(DrawRect, FilledRectanglesAtEveryDepth)
{
    struct Case {
        PixelFormat format;
        uint32_t colour;
        uint64_t value;
    };
    const Case cases[] = {
        {7, 0xFFFFFFFF, 1},
        {8, 0xFF204080, 69 >> 6},
        {9, 0xFF204080, 69 >> 4},
        {10, 0xFF204080, 69},
        {16, 0xFF204080, (0x20 >> 3) << 10 | (0x40 >> 3) << 5 | 0x80 >> 3},
        {20, 0xFF204080, 0x204080},
        {21, 0xFF204080, 0xFF204080},
        {25, 0xFF204080, 0x2020'4040'8080ull},
        {27, 0xFF204080, 0xFFFF'2020'4040'8080ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format.GetCode());
        TightImage image(10, 8, c.format);
        image->DrawRect(5, 5, 3, 2, c.colour, kDrawFilled);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 5 && x < 8 && y >= 5 && y < 7;
                ASSERT_EQ(image->GetPixelValue64(x, y), inside ? c.value : 0u) << x << ", " << y;
            }
        // Hanging over every edge: clipped, and the sanitizer tree would
        // catch a write outside the exact block.
        TightImage edges(10, 8, c.format);
        edges->DrawRect(-3, -3, 5, 5, c.colour, kDrawFilled);
        edges->DrawRect(8, 6, 10, 10, c.colour, kDrawFilled);
        edges->DrawRect(-5, 3, 100, 1, c.colour, kDrawFilled);
        edges->DrawRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, c.colour, kDrawFilled);
        edges->DrawRect(10, 0, 5, 5, c.colour, kDrawFilled);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = (x < 2 && y < 2) || (x >= 8 && y >= 6) || y == 3;
                ASSERT_EQ(edges->GetPixelValue64(x, y), inside ? c.value : 0u) << x << ", " << y;
            }
    }
}

// The outline is four lines that share no pixel: a 1 x 1 rectangle sets one
// pixel, 2 x 2 four, otherwise the perimeter 2 (w + h) - 4; drawing it twice
// with XOR restores the image.
TEST(DrawRect, OutlinesTouchEachPerimeterPixelOnce)
{
    struct Case {
        int width, height, pixels;
    };
    const Case cases[] = {{1, 1, 1}, {2, 2, 4}, {3, 3, 8}, {5, 3, 12}, {1, 4, 4}, {4, 1, 4}, {2, 5, 10}, {0, 3, 0},
                          {3, 0, 0}, {-2, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TightImage image(8, 8, PixelFormat(10));
        image->DrawRect(1, 2, c.width, c.height, 0xFFFFFFFF, 0);
        EXPECT_EQ(CountNonZero(*image), c.pixels);
        if (c.pixels > 0) {
            EXPECT_EQ(image->GetPixelValue(1, 2), 255u);
            EXPECT_EQ(image->GetPixelValue(1 + c.width - 1, 2 + c.height - 1), 255u);
        }

        TightImage xored(8, 8, PixelFormat(10));
        xored->DrawRect(1, 2, c.width, c.height, 0xFFFFFFFF, BlendXor);
        EXPECT_EQ(CountNonZero(*xored), c.pixels);
        xored->DrawRect(1, 2, c.width, c.height, 0xFFFFFFFF, BlendXor);
        EXPECT_EQ(CountNonZero(*xored), 0);
    }
    // An outline across the image's corner draws only what lies inside.
    TightImage corner(4, 4, PixelFormat(21));
    corner->DrawRect(-1, -1, 3, 3, 0xFF00FF00, 0);
    EXPECT_EQ(CountNonZero(*corner), 3);  // (1, 0), (0, 1), (1, 1)
    EXPECT_EQ(corner->GetPixelValue(1, 1), 0xFF00FF00u);
}

// Blended fills go through a temporary ARGB image in chunks (the whole
// rectangle up to 65536 pixels, else row by row); both give the
// per-pixel rule: here saturated addition, per byte by hand, and alpha
// weighting ((A + 1) c + (255 - A) p) / 256.
TEST(DrawRect, BlendedFillsInChunks)
{
    for (int size : {10, 300}) {
        SCOPED_TRACE(testing::Message() << size << " x " << size);
        QelImage image(size + 2, size + 2, PixelFormat(21));
        for (int y = 0; y < size + 2; ++y)
            for (int x = 0; x < size + 2; ++x)
                image.SetPixelValue(x, y, 0x80F01008);
        image.DrawRect(1, 1, size, size, 0x40204080, kDrawFilled | BlendAdd);
        for (int y = 0; y < size + 2; ++y)
            for (int x = 0; x < size + 2; ++x) {
                const bool inside = x >= 1 && x <= size && y >= 1 && y <= size;
                ASSERT_EQ(image.GetPixelValue(x, y), inside ? 0xC0FF5088u : 0x80F01008u) << x << ", " << y;
            }
    }
    // 0x80 alpha over a 24-bit image: red (129 x 0xFF + 127 x 0x10) / 256 =
    // 0x88, green 127 x 0x20 / 256 = 0x0F, blue (129 x 0x80 + 127 x 0x30) / 256.
    TightImage rgb(3, 1, PixelFormat(20));
    for (int x = 0; x < 3; ++x)
        rgb->SetPixelValue(x, 0, 0x102030);
    rgb->DrawRect(1, 0, 5, 1, 0x80FF0080, kDrawFilled | kBlendAlpha);
    EXPECT_EQ(rgb->GetPixelValue(0, 0), 0x102030u);
    EXPECT_EQ(rgb->GetPixelValue(1, 0), 0x880F58u);
    EXPECT_EQ(rgb->GetPixelValue(2, 0), 0x880F58u);
}

TEST(DrawRect, LinesRunBetweenEitherOrderOfEnds)
{
    TightImage image(10, 6, PixelFormat(10));
    image->DrawHLine(7, 2, 1, 0xFFFFFFFF, 0);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(image->GetPixelValue(x, 1), x >= 2 && x <= 7 ? 255u : 0u) << x;
    image->DrawVLine(0, 5, 3, 0xFFFFFFFF, 0);
    EXPECT_EQ(CountNonZero(*image), 6 + 3);
    image->DrawVLine(9, 4, 4, 0xFFFFFFFF, 0);
    EXPECT_EQ(CountNonZero(*image), 6 + 3 + 1);
    // Ends far outside, lines outside: the row clipped, nothing else.
    image->DrawHLine(INT_MAX, INT_MIN, 0, 0xFFFFFFFF, 0);
    image->DrawHLine(-5, -2, 2, 0xFFFFFFFF, 0);
    image->DrawHLine(10, 20, 2, 0xFFFFFFFF, 0);
    image->DrawVLine(3, INT_MIN, -1, 0xFFFFFFFF, 0);
    image->DrawVLine(-1, 0, 5, 0xFFFFFFFF, 0);
    EXPECT_EQ(CountNonZero(*image), 6 + 3 + 1 + 10);
}

TEST(DrawRect, NothingForTransparency256AndEmptyImages)
{
    TightImage image(6, 6, PixelFormat(21), 0x11);
    for (unsigned flags : {0u, kDrawFilled, kDrawFilled | unsigned(BlendAdd), kDrawFilled | kBlendAlpha,
                           unsigned(BlendXor)}) {
        image->DrawRect(0, 0, 6, 6, 0xFFFFFFFF, flags | kDrawNothing);
        image->DrawHLine(0, 5, 2, 0xFFFFFFFF, flags | kDrawNothing);
        image->DrawVLine(2, 0, 5, 0xFFFFFFFF, flags | kDrawNothing);
    }
    for (uint8_t b : image.Bytes())
        EXPECT_EQ(b, 0x11);

    QelImage empty(PixelFormat(21));
    empty.DrawRect(0, 0, 5, 5, 0xFFFFFFFF, kDrawFilled);
    empty.DrawRect(0, 0, 5, 5, 0xFFFFFFFF, kDrawFilled | BlendAdd);
    empty.DrawHLine(0, 5, 0, 0xFFFFFFFF, 0);
    EXPECT_TRUE(empty.IsEmpty());
}
