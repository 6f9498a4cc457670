#include <gtest/gtest.h>

#include <climits>

#include "libs/guicontrols/imgnavbase.h"
#include "libs/guicontrols/navigatorlayout.h"

TEST(NavigatorLayout, TwoPanesOfAWindowAndTheirSplitBar)
{
    const std::vector<float> halves = {0.0f, 0.5f};
    EXPECT_EQ(PaneRectangle(halves, 0, 400, 300), IntRect(0, 0, 197, 300));    // x 0 to 196
    EXPECT_EQ(PaneRectangle(halves, 1, 400, 300), IntRect(203, 0, 197, 300));  // x 203 to 399
    EXPECT_EQ(SplitBarRectangle(halves, 1, 400, 300), IntRect(197, 0, 6, 300)); // x 197 to 202
    // One pane fills the window.
    EXPECT_EQ(PaneRectangle({0.0f}, 0, 400, 300), IntRect(0, 0, 400, 300));

    struct Case {
        int x;
        int split;
    };
    const Case cases[] = {{200, 1}, {191, 1}, {209, 1}, {190, -1}, {210, -1}, {0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindSplitAt(halves, c.x, 400), c.split) << c.x;
    EXPECT_EQ(FindSplitAt({0.0f}, 0, 400), -1);  // a single pane has no split

    // The pane under a point; on the bar itself the first record.
    EXPECT_EQ(PaneRecordAt(halves, 250, 10, 400, 300), 1u);
    EXPECT_EQ(PaneRecordAt(halves, 10, 10, 400, 300), 0u);
    EXPECT_EQ(PaneRecordAt(halves, 199, 10, 400, 300), 0u);
}

TEST(NavigatorLayout, SplitDragsStayWithinTheWindow)
{
    EXPECT_FLOAT_EQ(SplitFractionForDrag(200, 1100, 1000, 400), 0.75f);
    EXPECT_FLOAT_EQ(SplitFractionForDrag(200, 1500, 1000, 400), 1.0f);
    EXPECT_FLOAT_EQ(SplitFractionForDrag(200, 500, 1000, 400), 0.0f);
    EXPECT_FLOAT_EQ(SplitFractionForDrag(200, 500, 1000, 0), 0.0f);
}

TEST(NavigatorLayout, ScrollBarValuesAndTheCentreTheyAskFor)
{
    EXPECT_EQ(ScrollBarFor(0.25, 400, 1000, 2), (ScrollBarValues{500, 400, 2000, 400}));
    // Beyond the range of int the values stop at its end.
    EXPECT_EQ(ScrollBarFor(0, 400, 300000, 100000).range, INT_MAX);
    // Less than one zoomed pixel: no range.
    EXPECT_EQ(ScrollBarFor(0, 400, 1000, 0.0001).range, 0);

    EXPECT_DOUBLE_EQ(CentreForScroll(100, 400, 2000), 0.15);
    EXPECT_DOUBLE_EQ(CentreForScroll(100, 401, 2000), 0.15);  // thumb halved in whole pixels
    EXPECT_TRUE(IsKeepCentreMarker(CentreForScroll(10, 400, 0)));
}

TEST(NavigatorLayout, ZoomChoiceAndProgressRow)
{
    const char* const labels[kZoomLevelCount] = {"25%", "50%", "100%", "125%", "150%",
                                                 "175%", "200%", "300%", "400%"};
    for (int i = 0; i < kZoomLevelCount; ++i)
        EXPECT_EQ(ZoomLevelLabel(kZoomLevels[i]), labels[i]);
    EXPECT_EQ(DefaultZoomEntry(), 2);
    EXPECT_EQ(ProgressRow(12, 2.0, 10.0), 30);
    EXPECT_EQ(ProgressRow(1, 1.0, 0.0), -1);

    EXPECT_TRUE(DrawsOnlyPart(2000 * 1000, 100 * 100));
    EXPECT_FALSE(DrawsOnlyPart(150 * 100, 100 * 100));
    EXPECT_TRUE(DrawsOnlyPart(300, 100));   // three times the part
    EXPECT_FALSE(DrawsOnlyPart(299, 100));  // 299 / 100 is 2
}
