#include <gtest/gtest.h>

#include <clocale>

#include "foundation/formatpositional.h"
#include "foundation/numberformat.h"

TEST(FormatNumberSpec, Table)
{
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"3.1.2", 5.0, "005.0"},
        {"+", 0.0, "0"},
        {"++", 0.0, "+0"},
        {"+", 2.5, "+2.5"},
        {"++", -2.5, "-2.5"},
        {nullptr, 1.0 / 3.0, "0.33333"},   // defaults: I=1, m=0, M=5
        {"", 2.0, "2"},
        {"3", 7.25, "007.25"},             // I alone keeps M = 5
        {".2", 3.14159, "3.14"},           // second field alone sets M
        {"..2", 3.14159, "3.14"},          // third field alone sets M
        {"2.1", 3.14159, "03.1"},          // first and second: I and M
        {"2..1", 3.14159, "03.1"},         // first and third: I and M
        {".2.3", 3.0, "3.00"},             // second and third: m and M
        {".3.1", 3.0, "3.000"},            // decimals used = max(M, m)
        {"1.0.2", 0.125, "0.13"},          // the 1e-10 nudge rounds up
        {"1.0.2", -0.125, "-0.13"},
        {"1.0.2", 1e-11, "0"},             // within 1e-10 of zero
        {"1.0.0", 2.5, "3"},               // no decimals: half away from zero
        {"1.0.0", -2.5, "-3"},
        {"3.0.0", 7.4, "007"},
        {"1.0.0", -0.4, "0"},              // shows as zero: no minus sign
        {"1.0.2", 1234567.891, "1234567.89"},
        {"0.0.2", 0.5, "0.5"},             // one integer digit always stays
        {"1.0.3", 2.0, "2"},               // point removed with no decimals left
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatNumberSpec(c.pattern, c.value).c_str(), c.expected)
            << (c.pattern ? c.pattern : "(null)") << " " << c.value;
}

TEST(FormatNumberSpec, IgnoresTheNumericLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "C.UTF-8"))
        GTEST_SKIP() << "no locale to switch to";
    EXPECT_STREQ(FormatNumberSpec("1.0.2", 1.5).c_str(), "1.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FormatPositional, Table)
{
    EXPECT_STREQ(FormatPositional("%1s-%0s", "a", "b").c_str(), "b-a");
    EXPECT_STREQ(FormatPositional("%0i%%", 7).c_str(), "7%");
    EXPECT_STREQ(FormatPositional("%0:4h", 255).c_str(), "00FF");
    EXPECT_STREQ(FormatPositional("%s and %s", "x").c_str(), "x and x");  // no number means 0
    EXPECT_STREQ(FormatPositional("%0s=%1:1.0.2f", "w", 2.125).c_str(), "w=2.13");
    EXPECT_STREQ(FormatPositional("%0F", 0.5).c_str(), "0.5");            // letters ignore case
    EXPECT_STREQ(FormatPositional("%0h", -1).c_str(), "FFFFFFFF");
    EXPECT_STREQ(FormatPositional("%0l", static_cast<int64_t>(-5000000000LL)).c_str(), "-5000000000");
    EXPECT_STREQ(FormatPositional("%0i", static_cast<int64_t>(0x100000005LL)).c_str(), "5");
    EXPECT_STREQ(FormatPositional("[%0c]", 'Q').c_str(), "[Q]");
    EXPECT_STREQ(FormatPositional("% \t+0s!", "b").c_str(), "b!");         // blanks and plus allowed
    EXPECT_STREQ(FormatPositional("%0:16p", reinterpret_cast<const void*>(0xABCull)).c_str(),
                 "0000000000000ABC");
    EXPECT_STREQ(FormatPositional("a%0zb", 1).c_str(), "ab");             // unknown letter: nothing
    EXPECT_STREQ(FormatPositional("100%").c_str(), "100");
    EXPECT_STREQ(FormatPositional(nullptr, 1).c_str(), "");
}

TEST(FormatPositional, ReusedArgumentKeepsItsFirstConversion)
{
    // Argument 0 is fetched once, with the conversion of the first
    // placeholder naming it; later placeholders show the same text.
    EXPECT_STREQ(FormatPositional("%0:3h/%0i", 10).c_str(), "00A/00A");
    EXPECT_STREQ(FormatPositional("%1i %0s %1s", "x", 42).c_str(), "42 x 42");
}

TEST(FormatPositional, MissingOrMismatchedArgumentsShowNothing)
{
    // A translated text may name more arguments than the caller passes.
    EXPECT_STREQ(FormatPositional("%0s %1s %2i", "only").c_str(), "only  ");
    EXPECT_STREQ(FormatPositional("%3s|").c_str(), "|");
    EXPECT_STREQ(FormatPositional("%-1s|", "a").c_str(), "|");           // negative number
    EXPECT_STREQ(FormatPositional("%0s|%1i", 5, "t").c_str(), "|");       // wrong kinds
    EXPECT_STREQ(FormatPositional("%0s", static_cast<const char*>(nullptr)).c_str(), "");
    // An argument that no placeholder names is skipped.
    EXPECT_STREQ(FormatPositional("%1s", "skipped", "shown").c_str(), "shown");
}
