#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "foundation/printfformat.h"

TEST(FormatPrintf, MatchesPrintfForTheConversionsTextsUse)
{
    // The reference is the C library's own snprintf, run on the same
    // format with correctly typed arguments.
    char expected[256];
    auto check = [&expected](const string& actual) { EXPECT_STREQ(actual.c_str(), expected); };

    std::snprintf(expected, sizeof expected, "%d of %d", 3, 12);
    check(FormatPrintf("%d of %d", 3, 12));
    std::snprintf(expected, sizeof expected, "[%5d|%-5d|%05d|%+d|% d]", 42, 42, -42, 7, 7);
    check(FormatPrintf("[%5d|%-5d|%05d|%+d|% d]", 42, 42, -42, 7, 7));
    std::snprintf(expected, sizeof expected, "%u %x %X %#x %o %.3d", 4000000000u, 255u, 255u, 255u, 8u, 7);
    check(FormatPrintf("%u %x %X %#x %o %.3d", 4000000000u, 255u, 255u, 255u, 8u, 7));
    std::snprintf(expected, sizeof expected, "%.2f %8.3f %-8.1f| %e %g %G", 3.14159, -2.5, 1.25, 12345.678,
                  0.0001, 1e20);
    check(FormatPrintf("%.2f %8.3f %-8.1f| %e %g %G", 3.14159, -2.5, 1.25, 12345.678, 0.0001, 1e20));
    std::snprintf(expected, sizeof expected, "%s|%10s|%-6s|%.2s|%c|100%%", "abc", "right", "left", "cut", 'Z');
    check(FormatPrintf("%s|%10s|%-6s|%.2s|%c|100%%", "abc", "right", "left", "cut", 'Z'));
    std::snprintf(expected, sizeof expected, "%ld %lu %lld %zu", -5L, 6UL, -7LL, static_cast<size_t>(8));
    check(FormatPrintf("%ld %lu %lld %zu", -5L, 6UL, -7LL, static_cast<size_t>(8)));
    std::snprintf(expected, sizeof expected, "%2$s %1$s %2$s", "a", "b");
    check(FormatPrintf("%2$s %1$s %2$s", "a", "b"));
}

TEST(FormatPrintf, UnmatchedPlaceholdersShowNothing)
{
    EXPECT_STREQ(FormatPrintf("%s-%s-%s", "x").c_str(), "x--");
    EXPECT_STREQ(FormatPrintf("%3$s|", "a", "b").c_str(), "|");
    EXPECT_STREQ(FormatPrintf("%0$s|", "a").c_str(), "|");
    EXPECT_STREQ(FormatPrintf("%d|%s", "text", 5).c_str(), "|");   // kinds swapped
    EXPECT_STREQ(FormatPrintf("%*d|", 5, 6).c_str(), "|");         // '*' would read a width
    EXPECT_STREQ(FormatPrintf("%n|%q", 1).c_str(), "|");           // no writes through %n
    EXPECT_STREQ(FormatPrintf("%s", static_cast<const char*>(nullptr)).c_str(), "");
    EXPECT_STREQ(FormatPrintf("tail %").c_str(), "tail ");
    EXPECT_STREQ(FormatPrintf(nullptr).c_str(), "");
}

TEST(FormatPrintf, IgnoresTheNumericLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
    EXPECT_STREQ(FormatPrintf("%.1f", 2.5).c_str(), "2.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
}
