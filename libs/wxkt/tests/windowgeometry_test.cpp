/*
 * Follows a window's place through its whole cycle: pixels become a text of fractions of the
 * client area, the text is parsed back, and the fractions become pixels again. Text that cannot be
 * used is expected to give the default place, maximized.
 */
#include <gtest/gtest.h>

#include <string>

#include "libs/wxkt/src/imageapp/windowgeometry.h"

namespace {

TEST(WindowGeometry, StoredAsFractionsOfTheClientArea)
{
    struct Case {
        wxRect frame;
        bool maximized;
        wxRect area;
        const char* expected;
    };
    // Positions count from the area's corner, not from the screen's: in the second row (112 - 22)
    // / 900 gives 0.1000 for the top and 1152 / 1440 gives 0.8000 for the width. In the third, 240
    // / 1024 = 0.234375 is rounded to 0.2344.
    const Case cases[] = {
        {{0, 22, 720, 900}, false, {0, 22, 1440, 900}, "0.0000;0.0000;0.5000;1.0000"},
        {{144, 112, 1152, 720}, true, {0, 22, 1440, 900}, "0.1000;0.1000;0.8000;0.8000;Maximize"},
        // A window on a second display to the left.
        {{-640, 0, 320, 240}, false, {0, 0, 1280, 1024}, "-0.5000;0.0000;0.2500;0.2344"},
        // No client area to measure against.
        {{0, 0, 100, 100}, false, {0, 0, 0, 0}, kDefaultWindowGeometry},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(FormatWindowGeometry(c.frame, c.maximized, c.area).utf8_str().data()), c.expected);
}

TEST(WindowGeometry, ParsedBackOrTheDefault)
{
    struct Case {
        const char* text;
        float left, top, width, height;
        bool maximize;
    };
    // One bad number rejects the whole text, so no row mixes parsed and default values. Positions
    // may lie outside 0 to 1, but a size must be above zero.
    const Case cases[] = {
        {"0.0000;0.0000;0.5000;1.0000", 0, 0, 0.5f, 1, false},
        {"0.1;0.2;0.3;0.4;Maximize", 0.1f, 0.2f, 0.3f, 0.4f, true},
        // Any fifth word maximizes.
        {"0.1;0.2;0.3;0.4;x", 0.1f, 0.2f, 0.3f, 0.4f, true},
        {"0.1;0.2;0.3;0.4;", 0.1f, 0.2f, 0.3f, 0.4f, false},
        {"-0.5;1.5;0.25;0.25", -0.5f, 1.5f, 0.25f, 0.25f, false},
        // Fewer than four numbers, and damage, give the default.
        {"0.1;0.2;0.3", 0.05f, 0.05f, 0.9f, 0.9f, true},
        {"", 0.05f, 0.05f, 0.9f, 0.9f, true},
        {"a;b;c;d", 0.05f, 0.05f, 0.9f, 0.9f, true},
        {"nan;0;0.5;0.5", 0.05f, 0.05f, 0.9f, 0.9f, true},
        {"0;inf;0.5;0.5", 0.05f, 0.05f, 0.9f, 0.9f, true},
        {"0;0;1e30;0.5", 0.05f, 0.05f, 0.9f, 0.9f, true},
        {"-3e9;0;0.5;0.5", 0.05f, 0.05f, 0.9f, 0.9f, true},
        {"0;0;0;0.5", 0.05f, 0.05f, 0.9f, 0.9f, true},
        {"0;0;0.5;-0.5", 0.05f, 0.05f, 0.9f, 0.9f, true},
        {"0,5;0;0.5;0.5", 0.05f, 0.05f, 0.9f, 0.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const WindowFractions f = ParseWindowGeometry(c.text);
        EXPECT_FLOAT_EQ(f.left, c.left);
        EXPECT_FLOAT_EQ(f.top, c.top);
        EXPECT_FLOAT_EQ(f.width, c.width);
        EXPECT_FLOAT_EQ(f.height, c.height);
        EXPECT_EQ(f.maximize, c.maximize);
    }
}

TEST(WindowGeometry, FractionsToPixelsAndBack)
{
    const wxRect area(0, 22, 1440, 878);
    const wxRect rect = FractionsToRect(ParseWindowGeometry(kDefaultWindowGeometry), area);
    // Pixels are cut, not rounded: 0.05 * 878 = 43.9 gives 43 and 0.9 * 878 = 790.2 gives 790.
    EXPECT_EQ(rect, wxRect(72, 22 + 43, 1296, 790));

    // What is stored comes back to the same place on the same screen.
    const wxRect frame(200, 100, 800, 600);
    const wxRect back = FractionsToRect(ParseWindowGeometry(FormatWindowGeometry(frame, false, area)), area);
    // Four decimals and the cut can cost a pixel: 78 / 878 is stored as 0.0888, which gives 77.97,
    // so y comes back as 99 instead of 100.
    EXPECT_NEAR(back.x, frame.x, 1);
    EXPECT_NEAR(back.y, frame.y, 1);
    EXPECT_NEAR(back.width, frame.width, 1);
    EXPECT_NEAR(back.height, frame.height, 1);
}

TEST(WindowGeometry, SettingsKeys)
{
    EXPECT_EQ(WindowSettingsKey(""), "WindowSettings/Main");
    EXPECT_EQ(WindowSettingsKey("Crop"), "WindowSettings/Crop/Main");
}

} // namespace
