#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "foundation/base64.h"
#include "foundation/hash.h"
#include "foundation/random.h"

// Reference values were computed with an independent implementation of the
// algorithm. They are stored in preview and cache keys, so they must never
// change.
TEST(HashBytes, KnownValues)
{
    struct Case {
        std::string bytes;
        uint32_t hash;
    };
    const Case cases[] = {
        {std::string(), 0x0u},
        {"a", 0x3000000u},
        {"abc", 0xdd07ff79u},
        {"abcd", 0x65646362u},
        {"abcde", 0xaeafb5a9u},
        {std::string("abc\0", 4), 0x65006362u},
        {"The quick brown fox", 0x23daad23u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashBytes(c.bytes.data(), c.bytes.size()), c.hash) << c.bytes;
    // The length takes part: a trailing zero byte changes the hash.
    EXPECT_NE(HashBytes("abc", 3), HashBytes("abc\0", 4));
}

TEST(HashCombine, KnownValues)
{
    EXPECT_EQ(HashCombine(0x12345678u, "abc", 3), 0x9d481113u);
    EXPECT_EQ(HashCombine(HashCombine(0, "Lanczos", 7), "\x01\x02", 2), 0x2641538bu);
    // Order matters.
    EXPECT_NE(HashCombine(HashCombine(0, "a", 1), "b", 1), HashCombine(HashCombine(0, "b", 1), "a", 1));
}

TEST(Base64, EncodeTableWithAllTailLengths)
{
    struct Case {
        std::string bytes;
        const char* plain;
        const char* padded;
    };
    const Case cases[] = {
        {"", "", ""},
        {"a", "YQ", "YQ="},          // one "=" for a one-byte tail
        {"ab", "YWI", "YWI="},       // and for a two-byte tail
        {"abc", "YWJj", "YWJj"},
        {"abcd", "YWJjZA", "YWJjZA="},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {std::string("\xFB\xFF\x00", 3), "+/8A", "+/8A"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(EncodeBase64(c.bytes.data(), c.bytes.size(), false).c_str(), c.plain);
        EXPECT_STREQ(EncodeBase64(c.bytes.data(), c.bytes.size(), true).c_str(), c.padded);
    }
    string large = EncodeBase64(std::string(300, 'x').data(), 300, false);
    EXPECT_EQ(large.Length(), 400u);
    EXPECT_EQ(large.Capacity(), 512u);  // reserved for (300 * 4 + 12) / 3 characters
}

TEST(Base64, DecodeTable)
{
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"YWJj", "abc"},
        {"YWJjZA==", "abcd"},
        {"YWJjZA", "abcd"},
        {"YWI=", "ab"},
        {"YWJj ZGVm", "abc"},       // stops at the first blank
        {"YQ", "a"},
        {"Y", ""},
        {"", ""},
        {"+/8A", std::string("\xFB\xFF\x00", 3)},
    };
    for (const Case& c : cases) {
        size_t length = 99;
        string decoded = DecodeBase64(c.text, &length);
        EXPECT_EQ(length, c.bytes.size()) << c.text;
        EXPECT_EQ(std::string(decoded.c_str(), length), c.bytes) << c.text;
        EXPECT_EQ(decoded.c_str()[length], 0);
    }
    size_t length = 1;
    DecodeBase64(nullptr, &length);
    EXPECT_EQ(length, 0u);
}

TEST(Base64, RoundTripsEveryByteValue)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    for (size_t n = 0; n <= bytes.size(); n += 37) {
        for (bool padding : {false, true}) {
            string text = EncodeBase64(bytes.data(), n, padding);
            size_t length = 0;
            string back = DecodeBase64(text.c_str(), &length);
            ASSERT_EQ(length, n);
            ASSERT_EQ(0, std::memcmp(back.c_str(), bytes.data(), n));
        }
    }
}

TEST(Random, FixedSeedGivesAFixedSequence)
{
    RandomState state;
    SeedRandom(state, 12345);
    const uint32_t expected[] = {0x4df94d1au, 0xe66fd9e6u, 0x958c56bdu, 0x152373b9u, 0x8cbfe002u};
    for (uint32_t value : expected)
        EXPECT_EQ(NextRandom(state), value);

    RandomState a, b;
    SeedRandom(a, 777);
    SeedRandom(b, 777);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(NextRandom(a), NextRandom(b));
    SeedRandom(b, 778);
    EXPECT_NE(NextRandom(a), NextRandom(b));
}

TEST(Random, RangesStayInBounds)
{
    RandomState state;
    SeedRandom(state, 1);
    std::set<int32_t> seen;
    for (int i = 0; i < 200000; ++i) {
        int32_t v = RandomInRange(state, -4000, 4001);
        ASSERT_GE(v, -4000);
        ASSERT_LE(v, 4000);
        seen.insert(v);
    }
    EXPECT_TRUE(seen.count(-4000) && seen.count(4000));

    for (int i = 0; i < 1000; ++i) {
        int32_t v = RandomInRange(state, 10, 5);  // reversed: (5, 10]
        ASSERT_GT(v, 5);
        ASSERT_LE(v, 10);
    }
    // Extreme bounds do not overflow.
    for (int i = 0; i < 1000; ++i) {
        int32_t v = RandomInRange(state, INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
    }

    RandomState before = state;
    EXPECT_EQ(RandomInRange(state, 3, 3), 3);
    EXPECT_EQ(0, std::memcmp(&before, &state, sizeof state));  // no lane advanced
    EXPECT_EQ(RandomBelow(state, 0), 0u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_LT(RandomBelow(state, 7), 7u);
}
