#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/numbertext.h"
#include "foundation/tests/support/germanlocale.h"

namespace {

struct TextCase {
    int minIntegerDigits;
    int minDecimals;
    int decimals;
    double value;
    const char* expected;
};

const TextCase kPointCases[] = {
    {1, 0, 2, 1.5, "1.5"},
    {1, 0, 2, 2.0, "2"},
    {1, 0, 2, 0.25, "0.25"},
    {3, 0, 2, 5.5, "005.5"},
    {1, 2, 2, 2.0, "2.00"},
    {1, 1, 3, 2.5004, "2.5"},
    {1, 3, 1, 1.0, "1.000"},      // the minimum decimals win over fewer decimals
    {1, 0, 2, 0.125, "0.13"},     // moved away from zero before rounding
    {1, 0, 2, -0.125, "-0.13"},
    {1, 0, 0, 2.5, "3"},
    {1, 0, 2, 1e-13, "0"},
    {1, 0, 2, -1e-13, "0"},
    {1, 0, 2, -0.001, "0"},       // shows as zero: no minus sign
    {0, 0, 2, 0.5, "0.5"},
    {3, 0, 0, -7, "-007"},        // padded after the sign
    {1, 0, 2, 1234567.891, "1234567.89"},
    {1, 0, 4, 300.0 / 2.54, "118.1102"},
};

TEST(NumberText, PointFormat)
{
    for (const TextCase& c : kPointCases)
        EXPECT_EQ(FormatNumberText(c.minIntegerDigits, c.minDecimals, c.decimals, true, c.value), c.expected)
            << c.value << " " << c.minIntegerDigits << "." << c.minDecimals << "." << c.decimals;
    EXPECT_EQ(FormatNumberC(1.25, 2), "1.25");
    EXPECT_EQ(FormatNumberC(-3, 0), "-3");
}

TEST(NumberText, LocalFormInTheCLocaleMatchesThePointFormat)
{
    for (const TextCase& c : kPointCases)
        EXPECT_EQ(FormatNumberText(c.minIntegerDigits, c.minDecimals, c.decimals, false, c.value), c.expected)
            << c.value;
}

TEST(NumberText, GermanLocale)
{
    GermanLocale german;
    if (!german.IsOk())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps.sh generates it)";
    EXPECT_EQ(FormatNumberText(1, 0, 2, false, 1.5), "1,5");
    EXPECT_EQ(FormatNumberText(1, 0, 2, false, 2.0), "2");
    EXPECT_EQ(FormatNumberText(3, 1, 2, false, -5.25), "-005,25");
    EXPECT_EQ(FormatNumberText(1, 0, 2, false, 1234567.891), "1234567,89");
    // Stored texts never take the locale's separator.
    EXPECT_EQ(FormatNumberText(1, 0, 2, true, 1.5), "1.5");
    EXPECT_EQ(FormatNumberC(1.25, 2), "1.25");
    EXPECT_EQ(FormatByteSize(1536), "1,5 KB");

    double value = 0;
    EXPECT_TRUE(ParseNumber("1,5", value));
    EXPECT_DOUBLE_EQ(value, 1.5);
    EXPECT_TRUE(ParseNumber("2.25", value));
    EXPECT_DOUBLE_EQ(value, 2.25);
    EXPECT_FALSE(ParseNumber("1,5x", value));
    EXPECT_DOUBLE_EQ(value, 2.25);
}

TEST(NumberText, ParseInTheCLocale)
{
    double value = -1;
    EXPECT_TRUE(ParseNumber("2.5", value));
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_TRUE(ParseNumber("-3", value));
    EXPECT_DOUBLE_EQ(value, -3);
    EXPECT_TRUE(ParseNumber(" 4.25 ", value));
    EXPECT_DOUBLE_EQ(value, 4.25);
    for (const char* text : {"1,5", "", "abc", "2.5 mm", "inf", "nan", "1e999"}) {
        value = 7;
        EXPECT_FALSE(ParseNumber(text, value)) << text;
        EXPECT_EQ(value, 7) << text;
    }
}

TEST(NumberText, ByteSizeBoundaries)
{
    struct Case {
        uint64_t bytes;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 bytes"},
        {1000, "1000 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 KB"},
        {1025, "1 KB"},             // 1.00098
        {1100, "1.07 KB"},          // 1.07421875
        {1536, "1.5 KB"},
        {1048575, "1024 KB"},       // 1023.999 rounds to 1024.00
        {1048576, "1 MB"},
        {1572864, "1.5 MB"},
        {1073741823, "1024 MB"},
        {1073741824, "1 GB"},
        {1099511627775ull, "1024 GB"},
        {1099511627776ull, "1 TB"},
        {6047313952768ull, "5.5 TB"},
        {UINT64_MAX, "16777216 TB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes), c.expected) << c.bytes;
}

} // namespace
