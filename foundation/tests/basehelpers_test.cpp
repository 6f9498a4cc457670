#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/bytebuffer.h"
#include "foundation/geometry.h"
#include "foundation/memory.h"

TEST(Fills, EachWidthWritesLittleEndianValuesAtAnyAlignment)
{
    struct Case {
        const char* name;
        size_t unit;
        void (*fill)(void*, uint64_t, size_t);
        uint64_t value;
    };
    const Case cases[] = {
        {"16", 2, [](void* d, uint64_t v, size_t n) { FillValues16(d, static_cast<uint16_t>(v), n); }, 0xA1B2},
        {"24", 3, [](void* d, uint64_t v, size_t n) { FillValues24(d, static_cast<uint32_t>(v), n); }, 0xFFC1D2E3},
        {"32", 4, [](void* d, uint64_t v, size_t n) { FillValues32(d, static_cast<uint32_t>(v), n); }, 0x11223344},
        {"48", 6, [](void* d, uint64_t v, size_t n) { FillValues48(d, v, n); }, 0xFFFF665544332211ull},
        {"64", 8, [](void* d, uint64_t v, size_t n) { FillValues64(d, v, n); }, 0x8877665544332211ull},
    };
    for (const Case& c : cases) {
        for (size_t offset = 0; offset < 4; ++offset) {
            for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(33)}) {
                std::vector<uint8_t> buffer(offset + count * c.unit + 8, 0xEE);
                c.fill(buffer.data() + offset, c.value, count);
                for (size_t i = 0; i < count * c.unit; ++i) {
                    uint8_t expected = static_cast<uint8_t>(c.value >> (8 * (i % c.unit)));
                    ASSERT_EQ(buffer[offset + i], expected)
                        << c.name << " offset " << offset << " count " << count << " byte " << i;
                }
                for (size_t i = 0; i < offset; ++i)
                    ASSERT_EQ(buffer[i], 0xEE) << c.name << " wrote before the destination";
                for (size_t i = offset + count * c.unit; i < buffer.size(); ++i)
                    ASSERT_EQ(buffer[i], 0xEE) << c.name << " wrote past the destination";
            }
        }
    }
}

TEST(CopyStrided, CopiesRowsWithDifferentStrides)
{
    const uint8_t source[] = {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9};
    uint8_t destination[15];
    std::memset(destination, 0, sizeof destination);
    CopyStrided(destination, source, 3, 3, 5, 4);
    const uint8_t expected[] = {1, 2, 3, 0, 0, 4, 5, 6, 0, 0, 7, 8, 9, 0, 0};
    EXPECT_EQ(0, std::memcmp(destination, expected, sizeof expected));

    uint8_t block[12] = {};
    CopyStrided(block, source, 4, 3, 4, 4);
    EXPECT_EQ(0, std::memcmp(block, source, 12));

    // A negative stride walks upwards (bottom-up rows).
    uint8_t flipped[6] = {};
    const uint8_t two[] = {1, 2, 3, 4, 5, 6};
    CopyStrided(flipped + 3, two, 3, 2, -3, 3);
    const uint8_t flippedExpected[] = {4, 5, 6, 1, 2, 3};
    EXPECT_EQ(0, std::memcmp(flipped, flippedExpected, 6));
}

TEST(Memory, NullFreeAndEquality)
{
    QelFree(nullptr);
    const char a[] = "abcd";
    const char b[] = "abce";
    EXPECT_TRUE(QelMemEqual(a, b, 3));
    EXPECT_FALSE(QelMemEqual(a, b, 4));
    EXPECT_TRUE(QelMemEqual(a, b, 0));
    char buffer[4];
    QelMemSet(buffer, 0x1FF, 4);
    for (char c : buffer)
        EXPECT_EQ(static_cast<uint8_t>(c), 0xFF);
}

TEST(IntRect, IntersectTable)
{
    struct Case {
        IntRect a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},    // touching edges
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},     // contained
        {{2, 3, 4, 5}, {0, 0, 10, 10}, {2, 3, 4, 5}},
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}}, // negative origin
        {{0, 0, 10, 10}, {0, 20, 10, 10}, {0, 0, 0, 0}},  // apart vertically
        {{0, 0, 10, 10}, {3, -4, 2, 30}, {3, 0, 2, 10}},
    };
    for (const Case& c : cases) {
        IntRect r = c.a;
        r.Intersect(c.b);
        EXPECT_EQ(r, c.expected) << c.a.x << "," << c.a.y << " with " << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.a.GetIntersection(c.b), c.expected);
    }
}

TEST(Geometry, DefaultsConversionsAndInflate)
{
    IntRect none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none, IntRect(0, 0, -1, -1));
    EXPECT_TRUE(FloatRect().IsEmpty());
    EXPECT_TRUE(DoubleRect().IsEmpty());

    IntRect r(10, 10, 5, 5);
    r.Inflate(1, 2, 3, 4);
    EXPECT_EQ(r, IntRect(9, 8, 9, 11));

    EXPECT_EQ(IntPoint(FloatPoint(2.9f, -2.9f)), IntPoint(2, -2));
    FloatPoint p = FloatPoint(1.5f, 2.0f) * 2.0f - FloatPoint(1.0f, 1.0f);
    EXPECT_EQ(p, FloatPoint(2.0f, 3.0f));

    FloatRect f(0, 0, 10, 10);
    f.Intersect(FloatRect(10, 0, 1, 1));
    EXPECT_EQ(f, FloatRect(0, 0, 0, 0));
    FloatRect g(0.5f, 0.5f, 2, 2);
    g.Intersect(FloatRect(1, 1, 4, 4));
    EXPECT_EQ(g, FloatRect(1, 1, 1.5f, 1.5f));

    DoubleRect d(FloatRect(1.5f, 2, 3, 4));
    EXPECT_EQ(d, DoubleRect(1.5, 2, 3, 4));
    EXPECT_EQ(FloatRect(d), FloatRect(1.5f, 2, 3, 4));
}

TEST(ByteBuffer, GrowsToPowersOfTwoAndShrinksByDivisor)
{
    ByteBuffer buffer;
    EXPECT_EQ(buffer.Capacity(), 0u);
    ASSERT_TRUE(buffer.SetSize(300, 0));
    EXPECT_EQ(buffer.Capacity(), 512u);
    EXPECT_EQ(buffer.Size(), 300u);
    std::memset(buffer.Data(), 0x5A, 300);
    const uint8_t* block = buffer.Data();

    // 100 is not below 512 / 8 = 64: the block stays.
    ASSERT_TRUE(buffer.SetSize(100, 8));
    EXPECT_EQ(buffer.Data(), block);
    EXPECT_EQ(buffer.Capacity(), 512u);
    EXPECT_EQ(buffer.Size(), 100u);

    // 100 is below 512 / 4 = 128: a smaller block, keeping the bytes.
    ASSERT_TRUE(buffer.SetSize(100, 4));
    EXPECT_EQ(buffer.Capacity(), 256u);
    EXPECT_EQ(buffer.Size(), 100u);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(buffer.Data()[i], 0x5A);

    ASSERT_TRUE(buffer.SetSize(257, 0));
    EXPECT_EQ(buffer.Capacity(), 512u);
    ASSERT_TRUE(buffer.SetSize(1, 0));
    EXPECT_EQ(buffer.Capacity(), 512u);
}

TEST(ByteBuffer, ExternalMemoryIsNeverFreedAndIsCopiedOnGrowth)
{
    uint8_t outside[16];
    for (int i = 0; i < 16; ++i)
        outside[i] = static_cast<uint8_t>(i);
    {
        ByteBuffer buffer;
        buffer.SetExternal(outside, 16);
        EXPECT_TRUE(buffer.IsExternal());
        ASSERT_TRUE(buffer.SetSize(1000, 0));
        EXPECT_FALSE(buffer.IsExternal());
        EXPECT_EQ(buffer.Capacity(), 1024u);
        EXPECT_EQ(0, std::memcmp(buffer.Data(), outside, 16));
    }
    {
        // Destroying an external buffer must leave the memory alone (the
        // sanitizer tree catches a free of stack memory).
        ByteBuffer buffer;
        buffer.SetExternal(outside, 16);
    }
}
