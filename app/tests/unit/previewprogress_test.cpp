#include <gtest/gtest.h>

#include <vector>

#include "app/navsourceimage.h"
#include "app/previewprogress.h"

namespace {

struct Call {
    float progress;
    float rows;
    // What the call shows: -2 nothing, else the gauge's value; rows handed
    // over, -1 for none.
    float gauge;
    int rowsDone;
};

void RunCalls(uint32_t regionRows, int64_t pane, int64_t panes, const std::vector<Call>& calls, const char* what)
{
    PreviewProgressThrottle throttle;
    throttle.SetRows(regionRows);
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        const PreviewProgressThrottle::Report report = throttle.Step(c.progress, c.rows, pane, panes);
        if (c.gauge < -1) {
            EXPECT_FALSE(report.show) << what << " call " << i;
            continue;
        }
        EXPECT_TRUE(report.show) << what << " call " << i;
        EXPECT_FLOAT_EQ(report.gauge, c.gauge) << what << " call " << i;
        EXPECT_EQ(report.rowsDone, c.rowsDone) << what << " call " << i;
    }
}

constexpr float kNothing = -2;

TEST(PreviewProgress, GaugeAdvancesByPane)
{
    // Four panes: the second pane (index 1) half done is 37.5 % overall.
    RunCalls(400, 1, 4, {{0.5f, 0.5f, 0.375f, 200}}, "pane 1 of 4");
    RunCalls(400, 3, 4, {{1.0f, 1.0f, 1.0f, 400}}, "last pane done");
    RunCalls(400, 0, 1, {{0.25f, 0.2f, 0.25f, 80}}, "one pane");
}

TEST(PreviewProgress, SmallStepsAreShownAtLeastEverySecondCall)
{
    // 100 rows: a step must exceed 24 / 100 = 0.24 once something is shown.
    RunCalls(100, 0, 1,
        {
            {0.10f, 0.10f, 0.10f, 10},  // the first call always shows
            {0.20f, 0.20f, kNothing, -1}, // +0.10: skipped once
            {0.25f, 0.25f, 0.25f, -1},  // shown as the second call, rows +0.15 too small
            {0.60f, 0.60f, 0.60f, 60},  // +0.35: shown with rows
            {0.70f, 0.62f, kNothing, -1},
            {0.80f, 0.90f, 0.80f, 90},  // second call: rows +0.30 handed over
        },
        "100 rows");
}

TEST(PreviewProgress, RegionsOfAtMost24RowsHandOverRowsOnlyOnce)
{
    for (uint32_t rows : {1u, 12u, 24u}) {
        RunCalls(rows, 0, 1,
            {
                {0.30f, 0.30f, 0.30f, static_cast<int>(rows * 0.30f)},
                {0.60f, 0.60f, kNothing, -1},
                {0.90f, 0.90f, 0.90f, -1},
                {1.00f, 1.00f, kNothing, -1},
                {1.00f, 1.00f, 1.00f, -1},
            },
            "small region");
    }
    // 25 rows: a whole region's step (1.0 > 0.96) still hands rows over.
    RunCalls(25, 0, 1, {{0.01f, 0.0f, 0.01f, 0}, {1.0f, 1.0f, 1.0f, 25}}, "25 rows");
}

TEST(PreviewProgress, StepIsLargeEnoughWhileNothingWasShown)
{
    PreviewProgressThrottle throttle;
    throttle.SetRows(1000);
    EXPECT_TRUE(throttle.IsStepLargeEnough(0));
    // A first report at 0 leaves the last progress at 0: still every step.
    throttle.Step(0, 0, 0, 1);
    EXPECT_TRUE(throttle.IsStepLargeEnough(0.001f));
    throttle.Step(0.5f, 0.5f, 0, 1);
    EXPECT_FALSE(throttle.IsStepLargeEnough(0.024f));
    EXPECT_TRUE(throttle.IsStepLargeEnough(0.025f));
}

TEST(ThumbnailRead, LargeSourcesGoThroughAnIntermediateImage)
{
    struct Case {
        int sourceWidth, sourceHeight;
        bool direct;
        int width, height;
        bool scaled;
    };
    const Case cases[] = {
        // Each axis is capped on its own.
        {5000, 600, false, 1200, 600, true},
        {600, 5000, false, 600, 800, true},
        {3000, 2000, false, 1200, 800, true},
        // Within the caps: read 1:1, then stretched.
        {1000, 700, false, 1000, 700, false},
        {1200, 800, false, 1200, 800, false},
        // Within the thumbnail area: scaled up directly.
        {100, 50, true, 0, 0, false},
        {149, 100, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        const ThumbnailReadPlan plan = PlanThumbnailRead(c.sourceWidth, c.sourceHeight, 149, 100);
        EXPECT_EQ(plan.direct, c.direct) << c.sourceWidth << "x" << c.sourceHeight;
        if (c.direct)
            continue;
        EXPECT_EQ(plan.width, c.width) << c.sourceWidth << "x" << c.sourceHeight;
        EXPECT_EQ(plan.height, c.height) << c.sourceWidth << "x" << c.sourceHeight;
        EXPECT_EQ(plan.scaledRead, c.scaled) << c.sourceWidth << "x" << c.sourceHeight;
    }
}

} // namespace
