#include <gtest/gtest.h>

#include "libs/wxkt/src/app/apptitle.h"

namespace {

TEST(AppTitle, DisplayVersionCutsOneTrailingZero)
{
    struct Case {
        const char* version;
        const char* expected;
    };
    const Case cases[] = {
        {"6.1.0", "6.1"}, {"6.0", "6"}, {"6.0.0", "6.0"}, {"6.1.2", "6.1.2"},
        {"10", "10"},     {"", ""},     {"6.10", "6.10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeDisplayVersion(c.version), c.expected) << c.version;
}

TEST(AppTitle, TitleWithAndWithoutTheVersion)
{
    struct Case {
        const char* version;
        bool show;
        const char* expected;
    };
    const Case cases[] = {
        {"6.1", true, "Kanovel Ampliora 6.1"},
        {"6.1", false, "Kanovel Ampliora 6"},
        {"6", false, "Kanovel Ampliora 6"},
        {"1.2", true, "Kanovel Ampliora 1.2"},
        {"1.2", false, "Kanovel Ampliora"},
        {"12.0", false, "Kanovel Ampliora"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeTitleText("Kanovel Ampliora", c.version, c.show), c.expected) << c.version << c.show;
}

TEST(AppTitle, NoVersionOnlyAsTheFirstArgument)
{
    wxArrayString arguments;
    arguments.Add("ampliora");
    EXPECT_FALSE(IsNoVersionArgument(arguments));
    arguments.Add("--noversion");
    EXPECT_TRUE(IsNoVersionArgument(arguments));
    arguments[1] = "photo.jpg";
    arguments.Add("--noversion");
    EXPECT_FALSE(IsNoVersionArgument(arguments));
    arguments[1] = "--noversion=1";
    EXPECT_FALSE(IsNoVersionArgument(arguments));
    EXPECT_FALSE(IsNoVersionArgument(wxArrayString()));
}

} // namespace
