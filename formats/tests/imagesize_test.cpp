#include <gtest/gtest.h>

#include "formats/imagesize.h"

TEST(ImageSize, RowAndImageBytesAreCheckedIn64Bits)
{
    // Row bytes (width x bits + 7) / 8, worked out by hand.
    EXPECT_EQ(CheckedRowBytes(1, 1), 1u);
    EXPECT_EQ(CheckedRowBytes(9, 1), 2u);
    EXPECT_EQ(CheckedRowBytes(3, 24), 9u);
    EXPECT_EQ(CheckedRowBytes(100000, 64), 800000u);
    EXPECT_EQ(CheckedRowBytes(0, 24), 0u);
    EXPECT_EQ(CheckedRowBytes(-5, 24), 0u);
    EXPECT_EQ(CheckedRowBytes(10, 0), 0u);
    // 0x7FFFFFFF is the largest row; 2^28 pixels of 64 bits make 2^31.
    EXPECT_EQ(CheckedRowBytes(0x7FFFFFFF, 8), 0x7FFFFFFFu);
    EXPECT_EQ(CheckedRowBytes(int64_t(1) << 28, 64), 0u);
    // A width whose product with the depth would overflow 64 bits.
    EXPECT_EQ(CheckedRowBytes(INT64_MAX, 64), 0u);

    uint64_t bytes = 1;
    // 65535 x 65535 pixels of 48 bits: 393210 bytes a row, 25 769 017 350
    // in all; 32-bit arithmetic would wrap.
    EXPECT_TRUE(CheckedImageBytes(65535, 65535, 48, UINT64_MAX, bytes));
    EXPECT_EQ(bytes, 393210ull * 65535ull);
    EXPECT_FALSE(CheckedImageBytes(65535, 65535, 48, 1ull << 32, bytes));
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(CheckedImageBytes(4, 4, 8, 16, bytes));
    EXPECT_EQ(bytes, 16u);
    EXPECT_FALSE(CheckedImageBytes(4, 4, 8, 15, bytes));
    EXPECT_FALSE(CheckedImageBytes(4, 0, 8, UINT64_MAX, bytes));
    EXPECT_FALSE(CheckedImageBytes(4, -1, 8, UINT64_MAX, bytes));
    EXPECT_FALSE(CheckedImageBytes(0x7FFFFFFF, INT64_MAX, 8, UINT64_MAX, bytes));
}
