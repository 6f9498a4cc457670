// Render scheduling with a fake clock and real render threads: when the GUI
// tick starts a pass, which pane it renders, and how stops and aborts end.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "libs/guicontrols/tests/unit/imgnavtestsupport.h"

namespace {

class Schedule : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = MakeGradient(200, 100);
        knNavSourceImage view(source.get());
        nav.SetPreviewWindowSize(100, 100);
        nav.SetSource(&view, 400, 200, true, true);
        ASSERT_TRUE(nav.HasAllSizes());
        ASSERT_TRUE(nav.IsRenderRequested());
    }

    // One tick at the given time. A pass it starts is let run to its end
    // before the tick returns, so that the next tick sees it finished.
    // Returns whether the tick started a pass.
    bool TickAt(uint32_t time)
    {
        const int before = nav.threadsCreated;
        nav.now = time;
        nav.OnTick();
        if (nav.threadsCreated == before)
            return false;
        EXPECT_TRUE(nav.WaitForStatus(kRenderFinished));
        return true;
    }

    // Ticks every 300 ms from first to last (inclusive), with changes of the
    // view at the given times (before the tick of the same time); gives the
    // times at which passes started.
    std::vector<uint32_t> Run(uint32_t first, uint32_t last, const std::vector<uint32_t>& changes)
    {
        std::vector<uint32_t> starts;
        size_t next = 0;
        for (uint32_t t = first; t <= last; t += 300) {
            while (next < changes.size() && changes[next] <= t) {
                nav.now = changes[next];
                nav.SetZoom(nav.GetZoom() == 1 ? 1.25 : 1);
                ++next;
            }
            if (TickAt(t))
                starts.push_back(t);
        }
        return starts;
    }

public:
    std::unique_ptr<QelImage> source;
    TestNavigator nav;
};

}  // namespace

TEST_F(Schedule, PassStartsOnceMoreThanTheIdleDelayPassedSinceTheFirstTickAfterTheLastChange)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> changes;
        std::vector<uint32_t> starts;
    };
    // The set-up's change counts as made at 0; ticks from 300 on.
    const std::vector<Case> cases = {
        {"one change at 0: time taken at 300, 900 - 300 is not enough", {}, {1200}},
        {"changes at 0 and 400: time taken at 600", {400}, {1500}},
        {"a change after a pass renders again", {1300}, {1200, 2400}},
        {"changes every 300 ms hold the pass back", {300, 600, 900, 1200}, {2100}},
    };
    for (const Case& c : cases) {
        TestNavigator& n = nav;
        n.SetZoom(1);  // back to the state of the set-up, at time 0
        n.now = 0;
        n.RequestRender();
        EXPECT_EQ(Run(300, 3000, c.changes), c.starts) << c.what;
        n.StopRendering();
    }
}

TEST_F(Schedule, MoreThanNotAtLeastTheIdleDelay)
{
    EXPECT_FALSE(TickAt(100));  // the request time is taken: 100
    EXPECT_FALSE(TickAt(850));  // exactly 750 ms later
    EXPECT_TRUE(TickAt(851));
}

TEST_F(Schedule, RequestTimeWrapsAroundTheClock)
{
    EXPECT_FALSE(TickAt(0xFFFFFF00u));
    EXPECT_FALSE(TickAt(0xFFFFFF00u + 700));   // wrapped past 0
    EXPECT_TRUE(TickAt(0xFFFFFF00u + 800));
}

TEST_F(Schedule, TwoPanesRenderOneAfterTheOther)
{
    nav.SetPaneGrid(2, 1, 1);
    nav.UpdateView(true);
    EXPECT_FALSE(TickAt(1000));
    EXPECT_TRUE(TickAt(1800));  // pane 0 after the delay
    EXPECT_EQ(nav.GetCurrentPane(), 0);
    // The tick that sees pane 0 finished shows it and starts pane 1 at once.
    EXPECT_TRUE(TickAt(2100));
    EXPECT_EQ(nav.wholeRegionReports, 1);
    EXPECT_EQ(nav.GetCurrentPane(), 1);
    // After the last pane: back to pane 0, and nothing more to render.
    EXPECT_FALSE(TickAt(2400));
    EXPECT_EQ(nav.wholeRegionReports, 2);
    EXPECT_EQ(nav.GetCurrentPane(), 0);
    for (uint32_t t = 2700; t < 6000; t += 300)
        EXPECT_FALSE(TickAt(t));
    EXPECT_EQ(nav.renderedPanes, (std::vector<int64_t>{0, 1}));
}

TEST_F(Schedule, AutoRenderOffKeepsTheRequestPending)
{
    nav.SetAutoRender(false);
    for (uint32_t t = 300; t < 6000; t += 300)
        EXPECT_FALSE(TickAt(t));
    EXPECT_TRUE(nav.IsRenderRequested());

    // The owner renders pane 0 itself; further panes wait for auto render.
    nav.SetPaneGrid(1, 1, 2);
    nav.UpdateView(true);
    nav.RefreshPreview();
    ASSERT_TRUE(nav.WaitForStatus(kRenderFinished));
    EXPECT_FALSE(TickAt(6000));
    EXPECT_EQ(nav.GetCurrentPane(), 1);
    for (uint32_t t = 6300; t < 9000; t += 300)
        EXPECT_FALSE(TickAt(t));
    nav.SetAutoRender(true);
    EXPECT_TRUE(TickAt(9000));  // no delay for the further pane
    EXPECT_EQ(nav.renderedPanes, (std::vector<int64_t>{0, 1}));
}

TEST_F(Schedule, ChangeRightAfterAPassEndedIsRenderedNotTheOldRegion)
{
    // A pass ends; before the next tick the view changes. The change's stop
    // collects the finished thread; the next tick must not show the old
    // region under the new geometry, nor lose the new request.
    nav.RefreshPreview();
    ASSERT_TRUE(nav.WaitForStatus(kRenderFinished));
    nav.now = 1000;
    nav.SetZoom(2);
    EXPECT_FALSE(TickAt(1300));
    EXPECT_EQ(nav.wholeRegionReports, 0);
    EXPECT_TRUE(nav.IsRenderRequested());
    EXPECT_FALSE(TickAt(1600));
    EXPECT_TRUE(TickAt(2200));
    EXPECT_EQ(nav.renderedPanes.size(), 2u);
}

TEST_F(Schedule, StopRenderWithoutAThreadOnlyClearsTheRequest)
{
    nav.OnRowsDone(5);
    EXPECT_EQ(nav.GetLastProgress().height, 5);
    const int sleeps = nav.sleeps;
    nav.StopRender();
    EXPECT_FALSE(nav.IsRenderRequested());
    EXPECT_EQ(nav.GetLastProgress().height, -1);
    EXPECT_EQ(nav.sleeps, sleeps);
    EXPECT_EQ(nav.threadsDeleted, 0);
}

TEST_F(Schedule, AbortedPassEndsIdleAndShowsNothing)
{
    std::atomic<bool> running{false};
    nav.work = [&](knNavSourceImage&, QelImage&, const IntPoint&, int64_t) {
        running = true;
        while (!nav.IsAbortRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    nav.RefreshPreview();
    EXPECT_TRUE(nav.IsRendering());
    const int64_t start = GetMilliseconds();
    while (!running && GetMilliseconds() - start < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(running);

    nav.StopRender();
    EXPECT_EQ(nav.GetRenderStatus(), kRenderIdle);
    EXPECT_FALSE(nav.IsRendering());
    EXPECT_EQ(nav.threadsDeleted, 1);
    EXPECT_GT(nav.GetAbortCount(), 0);
    // Reports after the abort are ignored, and the tick neither shows the
    // aborted pass nor moves to another pane.
    const size_t updates = nav.paneUpdates.size();
    nav.OnRowsDone(10);
    EXPECT_EQ(nav.paneUpdates.size(), updates);
    nav.now = 5000;
    nav.OnTick();
    EXPECT_EQ(nav.wholeRegionReports, 0);
    EXPECT_EQ(nav.GetCurrentPane(), 0);
    // The next pass starts with the counter at 0 again.
    nav.work = nullptr;
    nav.RefreshPreview();
    EXPECT_EQ(nav.GetAbortCount(), 0);
    ASSERT_TRUE(nav.WaitForStatus(kRenderFinished));
}

TEST_F(Schedule, PassThatFailsEndsIdleSoThatStopReturns)
{
    struct Case {
        const char* what;
        std::function<void(Schedule&)> prepare;
    };
    const Case cases[] = {
        {"the region render throws",
         [](Schedule& s) {
             s.nav.work = [](knNavSourceImage&, QelImage&, const IntPoint&, int64_t) {
                 throw std::runtime_error("render failed");
             };
         }},
        {"the render image cannot be made",
         [](Schedule& s) {
             // A visible region of 10^9 output pixels across: rows too long
             // to allocate, refused before any memory is taken.
             s.nav.SetPreviewWindowSize(10000, 10);
             s.nav.SetOutputSize(2000000000u, 10);
             s.nav.SetZoom(0.00001);
         }},
    };
    for (const Case& c : cases) {
        c.prepare(*this);
        nav.RefreshPreview();
        ASSERT_TRUE(nav.WaitForStatus(kRenderIdle)) << c.what;
        nav.StopRender();  // returns: the status is not left at "rendering"
        EXPECT_EQ(nav.threadsDeleted, nav.threadsCreated) << c.what;
        nav.now += 5000;
        nav.OnTick();
        EXPECT_EQ(nav.wholeRegionReports, 0) << c.what;
        EXPECT_EQ(nav.accessDepth, 0) << c.what;
    }
}

TEST_F(Schedule, ThreadThatCannotStartLeavesTheNavigatorIdle)
{
    nav.failThreadCreation = true;
    nav.RefreshPreview();
    EXPECT_EQ(nav.GetRenderStatus(), kRenderIdle);
    nav.StopRender();
    EXPECT_EQ(nav.threadsDeleted, 0);
}

TEST_F(Schedule, DisplayImagesAreSizedBeforeThePassBegins)
{
    // A new pane grid leaves empty display images; they get the preview size
    // from the thread that starts the pass, before the render thread exists.
    nav.SetPaneGrid(1, 1, 2);
    ASSERT_EQ(nav.GetDisplayImage(0)->GetWidth(), 0);
    nav.RefreshPreview();
    ASSERT_FALSE(nav.displaySizeAtCreation.empty());
    EXPECT_EQ(nav.displaySizeAtCreation.back(), IntRect(0, 0, 100, 100));
    ASSERT_TRUE(nav.WaitForStatus(kRenderFinished));
}

TEST_F(Schedule, NewRenderImagesWaitForThePassToStop)
{
    std::atomic<bool> running{false};
    nav.work = [&](knNavSourceImage&, QelImage&, const IntPoint&, int64_t) {
        running = true;
        while (!nav.IsAbortRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    nav.RefreshPreview();
    const int64_t start = GetMilliseconds();
    while (!running && GetMilliseconds() - start < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(running);
    // The pass writes the render images: replacing them stops it first.
    nav.CreatePaneImages(PixelFormat(22));
    EXPECT_EQ(nav.GetRenderStatus(), kRenderIdle);
    EXPECT_EQ(nav.threadsDeleted, 1);
    EXPECT_EQ(nav.GetRenderImage(0)->GetFormat(), PixelFormat(22));
}
