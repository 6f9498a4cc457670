#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/qelimage.h"

TEST(QelImageRows, RowSizeRuleForEveryDepth)
{
    struct Case {
        PixelFormat format;
        int width;
        int bytesPerRow;  // worked out by hand from bits x width
    };
    const Case cases[] = {
        {7, 1, 1},  {7, 3, 1},   {7, 8, 1},   {7, 9, 2},      // 1 bit: whole bytes
        {8, 4, 1},  {8, 5, 2},                                  // 2 bits
        {9, 2, 1},  {9, 3, 2},                                  // 4 bits
        {10, 1, 4}, {10, 4, 4},  {10, 5, 8},                    // 8 bits: multiples of 4
        {11, 3, 8}, {16, 2, 4},  {12, 3, 8},                    // 16 bits
        {20, 1, 4}, {20, 3, 12}, {19, 4, 12}, {20, 5, 16},      // 24 bits
        {21, 3, 12}, {13, 1, 4},                                // 32 bits
        {24, 1, 8}, {24, 3, 20}, {25, 2, 12},                   // 48 bits
        {26, 3, 24}, {27, 1, 8},                                // 64 bits
        {PixelFormat::FromLcmsType(0x4001B), 1, 12},            // 72 bits
        {PixelFormat::FromLcmsType(0x4001B), 2, 20},
        {21, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format.GetCode() << " width " << c.width);
        EXPECT_EQ(QelImage::RowBytesFor(c.width, c.format), c.bytesPerRow);
        QelImage image(c.width, 2, c.format);
        EXPECT_EQ(image.GetBytesPerRow(), c.bytesPerRow);
        EXPECT_EQ(image.GetWidth(), c.width);
    }
}

// Rows shorter than their pixels would overlap and let the last row reach
// past the block; a computed row wider than an int cannot be addressed.
// Both are refused, leaving an empty image of the asked format.
TEST(QelImageRows, RowsThatCannotHoldTheirPixelsAreRefused)
{
    uint8_t external[64] = {};
    struct Case {
        const char* why;
        int width;
        PixelFormat format;
        int bytesPerRow;
        bool usable;
    };
    const Case cases[] = {
        {"one byte short", 4, PixelFormat(kPixelFormatRgb32), 15, false},
        {"exactly the pixels", 4, PixelFormat(kPixelFormatRgb32), 16, true},
        {"bottom-up, one byte short", 4, PixelFormat(kPixelFormatRgb32), -15, false},
        {"bottom-up, exactly the pixels", 4, PixelFormat(kPixelFormatRgb32), -16, true},
        {"packed, one byte short", 9, PixelFormat(kPixelFormatGray1), 1, false},
        {"packed, whole bytes", 9, PixelFormat(kPixelFormatGray1), 2, true},
        {"computed row beyond an int", 0x20000000, PixelFormat(kPixelFormatRgb32), 0, false},
        {"computed row just within an int", 0x1FFFFFFF, PixelFormat(kPixelFormatRgb32), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QelImage view;
        EXPECT_EQ(view.Attach(external, c.width, 2, c.format, c.bytesPerRow), c.usable);
        EXPECT_EQ(view.IsEmpty(), !c.usable);
        if (!c.usable) {
            EXPECT_EQ(view.GetPixels(), nullptr);
            EXPECT_EQ(view.GetBytesPerRow(), 0);
            EXPECT_EQ(view.GetWidth(), 0);
            EXPECT_EQ(view.GetFormat(), c.format);
        } else {
            EXPECT_NE(view.GetBytesPerRow(), 0);
        }
        // Creating allocates; the usable shapes of a gigabyte are not tried.
        if (!c.usable || static_cast<int64_t>(c.width) * 2 < 1000) {
            QelImage created(8, 8, PixelFormat(kPixelFormatGray8));
            EXPECT_EQ(created.Create(c.width, 2, c.format, c.bytesPerRow), c.usable);
            EXPECT_EQ(created.IsEmpty(), !c.usable);
            EXPECT_EQ(created.IsOwner(), c.usable);
        }
    }
    EXPECT_EQ(QelImage::New(4, 2, PixelFormat(kPixelFormatRgb32), 12), nullptr);
}

TEST(QelImageCreate, OwnsItsBlockAndStartsBottomUpRowsAtTheEnd)
{
    QelImage image(4, 3, PixelFormat(21));
    ASSERT_NE(image.GetPixels(), nullptr);
    EXPECT_TRUE(image.IsOwner());

    QelImage up(4, 3, PixelFormat(21), -16);
    ASSERT_NE(up.GetPixels(), nullptr);
    EXPECT_EQ(up.GetBytesPerRow(), -16);
    // Row 2 is the first row of the block; writing every row stays inside it
    // (the sanitizer tree checks that).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            up.SetPixelValue(x, y, static_cast<uint32_t>(y * 10 + x));
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(up.GetPixelValue(3, y), static_cast<uint32_t>(y * 10 + 3));
    // Row 1 lies 16 bytes below row 0 in memory.
    EXPECT_EQ(up.GetPixels()[-16 + 12], 13);

    QelImage empty(0, 5, PixelFormat(21));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsOwner());
    EXPECT_EQ(empty.GetPixelValue(0, 0), 0u);
    empty.SetPixelValue(0, 0, 1);  // nothing to write to

    QelImage negative(PixelFormat(21));
    EXPECT_FALSE(negative.Create(-1, 4, PixelFormat(21)));
    EXPECT_TRUE(negative.IsEmpty());
    EXPECT_EQ(QelImage::New(3, -2, PixelFormat(21)), nullptr);
}

TEST(QelImageCreate, ReusesTheBlockOnlyForTheSameSizeAndDirection)
{
    QelImage image(100, 100, PixelFormat(21));
    uint8_t* block = image.GetPixels();
    ASSERT_NE(block, nullptr);
    image.SetPixelValue(7, 3, 0xCAFEBABE);

    // 200 x 50 at 800 bytes a row is the same 40000 bytes: kept, contents too.
    ASSERT_TRUE(image.Create(200, 50, PixelFormat(21)));
    EXPECT_EQ(image.GetPixels(), block);
    EXPECT_EQ(image.GetWidth(), 200);
    EXPECT_EQ(image.GetBytesPerRow(), 800);
    // The old pixel (7, 3) lies at byte 3 * 400 + 28 = 1228 = row 1, pixel 107.
    EXPECT_EQ(image.GetPixelValue(107, 1), 0xCAFEBABEu);

    // The same size with rows running the other way must not keep the
    // pointer: row 0 now lies at the block's end.
    ASSERT_TRUE(image.Create(200, 50, PixelFormat(21), -800));
    EXPECT_NE(image.GetPixels(), block);
    for (int y = 0; y < 50; ++y)
        image.SetPixelValue(199, y, 1);

    // One more row needs a bigger block.
    ASSERT_TRUE(image.Create(100, 101, PixelFormat(21)));
    EXPECT_EQ(image.GetHeight(), 101);
    image.SetPixelValue(99, 100, 5);
    EXPECT_EQ(image.GetPixelValue(99, 100), 5u);

    // A zero size frees the block.
    ASSERT_TRUE(image.Create(0, 0, PixelFormat(21)));
    EXPECT_FALSE(image.IsOwner());
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(QelImageCreate, BottomUpReuseMovesRowZeroToTheNewLastRow)
{
    QelImage image(10, 4, PixelFormat(21), -40);  // block of 160 bytes
    uint8_t* rowZero = image.GetPixels();        // block + 120
    ASSERT_TRUE(image.Create(20, 2, PixelFormat(21), -80));
    // Same block, but row 0 now starts at block + 80.
    EXPECT_EQ(image.GetPixels(), rowZero - 40);
    image.SetPixelValue(19, 1, 9);
    EXPECT_EQ(image.GetPixelValue(19, 1), 9u);

    QelImage same(PixelFormat(10));
    ASSERT_TRUE(same.SetSize(8, 2));
    EXPECT_TRUE(same.GetFormat().IsIndex(10));
    EXPECT_EQ(same.GetBytesPerRow(), 8);
}

TEST(QelImageViews, ViewsSharePixelsAndNeverFreeThem)
{
    QelImage source(8, 6, PixelFormat(20));
    std::memset(source.GetPixels(), 0, static_cast<size_t>(source.GetBytesPerRow()) * 6);

    QelImage part;
    part.ViewRect(source, 2, 3, 4, 2);
    EXPECT_FALSE(part.IsOwner());
    EXPECT_EQ(part.GetPixels(), source.GetPixels() + 2 * 3 + 3 * source.GetBytesPerRow());
    EXPECT_EQ(part.GetBytesPerRow(), source.GetBytesPerRow());
    EXPECT_EQ(part.GetWidth(), 4);
    part.SetPixelValue(1, 1, 0x123456);
    EXPECT_EQ(source.GetPixelValue(3, 4), 0x123456u);

    {
        auto* whole = new QelImage;
        *whole = source;
        EXPECT_EQ(whole->GetPixels(), source.GetPixels());
        EXPECT_TRUE(whole->GetFormat().IsIndex(20));
        QelImage* pointer = whole;
        DeleteQelImage(pointer);
        EXPECT_EQ(pointer, nullptr);
    }
    // The source survives the deleted view.
    EXPECT_EQ(source.GetPixelValue(3, 4), 0x123456u);
    QelImage* none = nullptr;
    DeleteQelImage(none);

    // Sub-byte formats: pixel 2 of a 4-bit image starts at byte 1.
    QelImage nibbles(8, 2, PixelFormat(9));
    QelImage inner;
    inner.ViewRect(nibbles, 2, 1, 4, 1);
    EXPECT_EQ(inner.GetPixels(), nibbles.GetPixels() + 1 + nibbles.GetBytesPerRow());

    // Viewing a part of itself keeps the image's own block alive.
    QelImage self(6, 6, PixelFormat(10));
    self.SetPixelValue(3, 2, 77);
    self.ViewRect(self, 2, 2, 3, 3);
    EXPECT_EQ(self.GetPixelValue(1, 0), 77u);

    // Attach frees what was owned and shows external pixels.
    uint8_t external[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    self.Attach(external, 2, 2, PixelFormat(10), 4);
    EXPECT_FALSE(self.IsOwner());
    EXPECT_EQ(self.GetPixelValue(1, 1), 6u);
}

TEST(QelImagePixels, EdgesWrapOrClamp)
{
    QelImage image(5, 4, PixelFormat(10));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            image.SetPixelValue(x, y, static_cast<uint32_t>(10 * y + x));

    struct Case {
        int x, y;
        unsigned flags;
        uint32_t value;  // 10 * row + column of the pixel that is read
    };
    const Case reads[] = {
        {-5, 3, 0, 30},  {7, 1, 0, 14},  {2, -1, 0, 2},   {9, 9, 0, 34},
        {-1, 0, 0x100, 4}, {-5, 3, 0x100, 30}, {-6, 3, 0x100, 34}, {7, 1, 0x100, 12},
        {2, -1, 0x100, 32}, {5, 4, 0x100, 0}, {-11, -9, 0x100, 34},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " flags " << c.flags);
        EXPECT_EQ(image.GetPixelValue(c.x, c.y, c.flags), c.value);
    }

    image.SetPixelValue(-1, 0, 99);
    image.SetPixelValue(5, 2, 99);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(image.GetPixelValue(x, y), static_cast<uint32_t>(10 * y + x));
    image.SetPixelValue(-1, 0, 99, 0x100);
    EXPECT_EQ(image.GetPixelValue(4, 0), 99u);
    image.SetPixelArgb(7, -1, 0xFFFFFFFF, 0x100);
    EXPECT_EQ(image.GetPixelValue(2, 3), 255u);
}

TEST(QelImagePixels, ValuesAtEveryDepthLieWhereTheLayoutSays)
{
    struct Case {
        PixelFormat format;
        int x;
        uint64_t value;
        std::vector<uint8_t> row;  // expected bytes of row 0, worked out by hand
    };
    const Case cases[] = {
        // 1 bit: pixel 3 is bit 3 of byte 0; pixel 9 bit 1 of byte 1.
        {7, 3, 1, {0x08, 0x00}},
        {7, 9, 1, {0x00, 0x02}},
        // 2 bits: pixel 2 is bits 4-5.
        {8, 2, 3, {0x30, 0x00}},
        // 4 bits: pixel 1 is the high nibble.
        {9, 1, 0xA, {0xA0, 0x00}},
        {10, 1, 0x7F, {0x00, 0x7F}},
        {11, 1, 0x1234, {0x00, 0x00, 0x34, 0x12}},
        {20, 1, 0x112233, {0, 0, 0, 0x33, 0x22, 0x11}},
        {21, 1, 0xAABBCCDD, {0, 0, 0, 0, 0xDD, 0xCC, 0xBB, 0xAA}},
        {24, 1, 0x0000333322221111ull, {0, 0, 0, 0, 0, 0, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33}},
        {27, 0, 0x4444333322221111ull, {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.GetCode());
        QelImage image(10, 1, c.format);
        std::memset(image.GetPixels(), 0, static_cast<size_t>(image.GetBytesPerRow()));
        image.SetPixelValue64(c.x, 0, c.value);
        for (size_t i = 0; i < c.row.size(); ++i)
            EXPECT_EQ(image.GetPixels()[i], c.row[i]) << "byte " << i;
        EXPECT_EQ(image.GetPixelValue64(c.x, 0), c.value);
        if (c.format.GetBitsPerPixel() <= 32) {
            EXPECT_EQ(image.GetPixelValue(c.x, 0), c.value);
            image.SetPixelValue(c.x, 0, 0);
            EXPECT_EQ(image.GetPixelValue64(c.x, 0), 0u);
        } else {
            // 32-bit access does not reach deeper pixels.
            EXPECT_EQ(image.GetPixelValue(c.x, 0), 0u);
        }
    }

    // Packed writes keep the neighbours' bits.
    QelImage bits(8, 1, PixelFormat(7));
    bits.GetPixels()[0] = 0xF0;
    bits.SetPixelValue(3, 0, 1);
    bits.SetPixelValue(5, 0, 0);
    EXPECT_EQ(bits.GetPixels()[0], 0xD8);
}

TEST(QelImagePixels, ColoursThroughArgb)
{
    QelImage rgb(2, 1, PixelFormat(20));
    rgb.SetPixelArgb(0, 0, 0xFF102030);
    EXPECT_EQ(rgb.GetPixelValue(0, 0), 0x102030u);
    EXPECT_EQ(rgb.GetPixelArgb(0, 0), 0xFF102030u);
    // 8-bit channels widen by repeating the byte.
    EXPECT_EQ(rgb.GetPixelArgb64(0, 0), 0xFFFF101020203030ull);

    QelImage deep(2, 1, PixelFormat(24));  // red, green, blue words
    deep.SetPixelArgb(1, 0, 0x80112233);
    EXPECT_EQ(deep.GetPixelValue64(1, 0), 0x333322221111ull);
    EXPECT_EQ(deep.GetPixelArgb(1, 0), 0xFF112233u);
    deep.SetPixelArgb64(0, 0, 0xFFFF123456789ABCull);
    EXPECT_EQ(deep.GetPixelValue64(0, 0), 0x9ABC56781234ull);

    QelImage gray16(1, 1, PixelFormat(11));
    // A 16-bit gray value written as a pixel keeps its low byte.
    gray16.SetPixelValue64(0, 0, 0x1234);
    EXPECT_EQ(gray16.GetPixelValue(0, 0), 0x1234u);
    EXPECT_EQ(gray16.GetPixelArgb(0, 0), 0xFF121212u);

    QelImage alphaGray(1, 1, PixelFormat(12));
    alphaGray.SetPixelArgb(0, 0, 0x80FFFFFF);
    EXPECT_EQ(alphaGray.GetPixelValue(0, 0), 0x80FFu);
    EXPECT_EQ(alphaGray.GetPixelArgb(0, 0), 0x80FFFFFFu);
}
