/*
 * Turns the compiler's date text into numbers and offers both forms for this build.
 */
#include "libs/wxkt/src/about/builddate.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kMonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

bool ParseCompilerDate(const char* text, BuildDate& date)
{
    // Set first, so that a failure leaves the default date and not half a result.
    date = BuildDate();
    if (!text)
        return false;
    char month[4] = {};
    int day = 0;
    int year = 0;
    int consumed = 0;
    // %n is not counted in the 3; it gives the position where nothing may follow the year. The
    // blank in the format also matches the two before a one-digit day.
    if (std::sscanf(text, "%3s %d %d%n", month, &day, &year, &consumed) != 3 || text[consumed] != 0)
        return false;
    for (int i = 0; i < 12; ++i) {
        if (std::strcmp(month, kMonthAbbreviations[i]) == 0) {
            BuildDate parsed;
            parsed.day = day;
            parsed.month = i + 1;
            parsed.year = year;
            if (!parsed.IsValid())
                return false;
            date = parsed;
            return true;
        }
    }
    return false;
}

const char* GetBuildDateText()
{
    return __DATE__;
}

BuildDate GetBuildDate()
{
    BuildDate date;
    ParseCompilerDate(GetBuildDateText(), date);
    return date;
}
