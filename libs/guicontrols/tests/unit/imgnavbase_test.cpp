#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "libs/guicontrols/imgnavbase.h"

namespace {

// Records which operations UpdateView and the changes call, in order, with
// the rectangles they pass.
class GeometryProbe : public ImageNavigatorBase {
public:
    std::vector<std::string> calls;
    IntRect thumbnail{-9, -9, -9, -9};
    IntRect frame{-9, -9, -9, -9};
    FloatRect previewOriginal;
    IntRect previewWindow;
    bool previewRead = false;
    int stops = 0;

    uint32_t GetTimeMs() override { return 0; }
    void UpdateThumbnail(const IntRect& r) override
    {
        calls.push_back("thumbnail");
        thumbnail = r;
    }
    void UpdateHighlight(const IntRect& r) override
    {
        calls.push_back("highlight");
        frame = r;
    }
    void UpdatePreview(const FloatRect& o, const IntRect& w, bool read) override
    {
        calls.push_back("preview");
        previewOriginal = o;
        previewWindow = w;
        previewRead = read;
    }
    void UpdateScrollBars() override { calls.push_back("scrollbars"); }
    void StopRender() override
    {
        calls.push_back("stop");
        ++stops;
        m_renderRequested = false;
    }

    void Reset()
    {
        calls.clear();
        stops = 0;
        m_renderRequested = false;
    }
    double CentreX() const { return m_centreX; }
    double CentreY() const { return m_centreY; }
    void SetCurrentPane(int64_t pane) { m_currentPane = pane; }
};

// A complete view: original 500 x 250, output 1000 x 500, navigation window
// 200 x 150 (thumbnail (0, 25, 200, 100)), preview 400 x 300.
void MakeComplete(GeometryProbe& nav)
{
    nav.SetOriginalSize(500, 250);
    nav.SetOutputSize(1000, 500);
    nav.SetNavigationWindowSize(200, 150);
    nav.SetPreviewWindowSize(400, 300);
}

}  // namespace

TEST(ImageNavigatorGeometry, ThumbnailFitNeverEnlargesAndCentres)
{
    struct Case {
        uint32_t w0, h0, nw, nh;
        IntRect expected;
    };
    const Case cases[] = {
        {100, 50, 200, 200, IntRect(50, 75, 100, 50)},     // fits: shown 1:1
        {4000, 1000, 200, 150, IntRect(0, 50, 200, 50)},   // fitted to the width
        {1000, 4000, 200, 150, IntRect(81, 0, 37, 150)},   // fitted to the height
        {200, 150, 200, 150, IntRect(0, 0, 200, 150)},     // exactly the window
        {15000, 100, 149, 100, IntRect(0, 49, 149, 1)},    // a panorama keeps one row
        {100, 15000, 149, 100, IntRect(74, 0, 1, 100)},    // and a tall strip one column
        // Products beyond 32 bits: 70000 x 70000 does not overflow.
        {80000, 70000, 70000, 70000, IntRect(0, 4375, 70000, 61250)},
        {0, 50, 200, 200, IntRect(0, 0, 0, 0)},            // no image
        {100, 50, 0, 0, IntRect(0, 0, 0, 0)},              // no navigation window
    };
    for (const Case& c : cases) {
        GeometryProbe nav;
        nav.SetNavigationWindowSize(c.nw, c.nh);
        nav.SetOriginalSize(c.w0, c.h0);
        EXPECT_EQ(nav.thumbnail, c.expected) << c.w0 << "x" << c.h0 << " in " << c.nw << "x" << c.nh;
        EXPECT_EQ(nav.GetThumbnailRect(), c.expected);
    }
}

TEST(ImageNavigatorGeometry, ThumbnailIsRefittedOnlyWhenItsInputsChange)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.Reset();
    nav.SetZoom(2);
    EXPECT_EQ(std::count(nav.calls.begin(), nav.calls.end(), "thumbnail"), 0);
    nav.SetNavigationWindowSize(100, 100);
    EXPECT_EQ(std::count(nav.calls.begin(), nav.calls.end(), "thumbnail"), 1);
    EXPECT_EQ(nav.thumbnail, IntRect(0, 25, 100, 50));
}

TEST(ImageNavigatorGeometry, PointsConvertThroughOutputFractions)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetZoom(2);
    nav.SetCentre(0.5, 0.5);
    struct Case {
        double x, y;
        int from, to;
        double ex, ey;
    };
    const Case cases[] = {
        {0.5, 0.5, kSpaceOutputFraction, kSpaceOriginal, 250, 125},
        {0.5, 0.5, kSpaceOutputFraction, kSpaceOutput, 500, 250},
        {0.5, 0.5, kSpaceOutputFraction, kSpaceNavigation, 100, 75},
        {0.5, 0.5, kSpaceOutputFraction, kSpacePreview, 200, 150},
        // The preview's corner: half the window over the zoomed size left of
        // the centre.
        {0, 0, kSpacePreview, kSpaceOutputFraction, 0.5 - 200.0 / 2000, 0.5 - 150.0 / 1000},
        {0, 25, kSpaceNavigation, kSpaceOriginal, 0, 0},
        {200, 125, kSpaceNavigation, kSpaceOutput, 1000, 500},
        {100, 50, kSpaceOriginal, kSpaceOutput, 200, 100},
    };
    for (const Case& c : cases) {
        const DoublePoint p = nav.ConvertPoint(c.x, c.y, c.from, c.to);
        EXPECT_NEAR(p.x, c.ex, 1e-9) << c.from << "->" << c.to;
        EXPECT_NEAR(p.y, c.ey, 1e-9) << c.from << "->" << c.to;
    }
}

TEST(ImageNavigatorGeometry, EverySpaceRoundTrips)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetZoom(1.75);
    nav.SetCentre(0.3, 0.6);
    const DoublePoint points[] = {{0, 0}, {13.25, 7.5}, {-40, 900}, {399, 299}};
    for (int from = 0; from <= 4; ++from)
        for (int to = 0; to <= 4; ++to)
            for (const DoublePoint& p : points) {
                const DoublePoint there = nav.ConvertPoint(p.x, p.y, from, to);
                const DoublePoint back = nav.ConvertPoint(there.x, there.y, to, from);
                EXPECT_NEAR(back.x, p.x, 1e-9 * (1 + std::fabs(p.x))) << from << "<->" << to;
                EXPECT_NEAR(back.y, p.y, 1e-9 * (1 + std::fabs(p.y))) << from << "<->" << to;
            }
    const FloatRect r(10, 20, 30, 40);
    const FloatRect there = nav.ConvertRect(r, kSpaceOriginal, kSpacePreview);
    const FloatRect back = nav.ConvertRect(there, kSpacePreview, kSpaceOriginal);
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.width, 30, 1e-3);
    EXPECT_NEAR(back.height, 40, 1e-3);
}

TEST(ImageNavigatorGeometry, IncompleteViewGivesMinusOneAndNoVisibleArea)
{
    GeometryProbe nav;
    nav.SetOriginalSize(500, 250);
    nav.SetOutputSize(1000, 500);  // no preview size yet
    EXPECT_FALSE(nav.HasAllSizes());
    const DoublePoint p = nav.ConvertPoint(3, 4, kSpaceOriginal, kSpaceOutput);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, -1);
    // Equal spaces return the input all the same.
    const DoublePoint same = nav.ConvertPoint(3, 4, kSpacePreview, kSpacePreview);
    EXPECT_EQ(same.x, 3);
    EXPECT_EQ(same.y, 4);
    EXPECT_EQ(nav.ConvertRect(FloatRect(1, 2, 3, 4), kSpaceOriginal, kSpaceOutput), FloatRect(-1, -1, 0, 0));
    EXPECT_EQ(nav.GetVisibleRect(kSpaceOutput), FloatRect(0, 0, 0, 0));
    // No render is requested for an incomplete view, and the frame and
    // preview are drawn empty.
    EXPECT_FALSE(nav.IsRenderRequested());
    EXPECT_EQ(nav.frame, IntRect(0, 0, 0, 0));
    EXPECT_EQ(nav.previewWindow, IntRect(0, 0, 0, 0));
}

TEST(ImageNavigatorGeometry, ZeroSizedNavigationWindowHasNoThumbnailSpace)
{
    GeometryProbe nav;
    nav.SetOriginalSize(500, 250);
    nav.SetOutputSize(1000, 500);
    nav.SetPreviewWindowSize(400, 300);  // no navigation window at all
    ASSERT_TRUE(nav.HasAllSizes());
    // The preview still works...
    EXPECT_TRUE(nav.IsRenderRequested());
    EXPECT_NEAR(nav.ConvertPoint(0.5, 0.5, kSpaceOutputFraction, kSpacePreview).x, 200, 1e-9);
    // ...but the thumbnail space has no scale: no division by a zero size.
    const DoublePoint p = nav.ConvertPoint(10, 10, kSpaceNavigation, kSpaceOutputFraction);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(nav.ConvertRect(FloatRect(0, 0, 1, 1), kSpaceOutputFraction, kSpaceNavigation),
              FloatRect(-1, -1, 0, 0));
    EXPECT_EQ(nav.frame, IntRect(0, 0, 0, 0));
    // A drag in the missing window changes nothing.
    const double before = nav.CentreX();
    nav.BeginNavigationDrag(5, 5, false);
    nav.DragNavigationGuarded(50, 50);
    EXPECT_FALSE(nav.IsNavigationDragging());
    EXPECT_EQ(nav.CentreX(), before);
}

TEST(ImageNavigatorGeometry, VisibleAreaIsClippedToTheImage)
{
    GeometryProbe nav;
    MakeComplete(nav);  // zoom 1: the preview (400 x 300) shows part of 1000 x 500
    const FloatRect v = nav.GetVisibleRect(kSpaceOutput);
    EXPECT_NEAR(v.x, 300, 1e-3);
    EXPECT_NEAR(v.y, 100, 1e-3);
    EXPECT_NEAR(v.width, 400, 1e-3);
    EXPECT_NEAR(v.height, 300, 1e-3);
    nav.SetZoom(0.25);  // 250 x 125: all of it, smaller than the window
    const FloatRect all = nav.GetVisibleRect(kSpaceOutputFraction);
    EXPECT_EQ(all, FloatRect(0, 0, 1, 1));
    // The frame on the thumbnail is the visible area in space 3, rounded.
    nav.SetZoom(1);
    EXPECT_EQ(nav.frame, IntRect(60, 45, 80, 60));
}

TEST(ImageNavigatorGeometry, CentreIsHeldInsideTheImage)
{
    // A preview 401 pixels wide over a zoomed width of 1000: the centre x
    // stays within 200/1000 and 1 - 201/1000.
    GeometryProbe nav;
    nav.SetOriginalSize(1000, 1000);
    nav.SetOutputSize(1000, 1000);
    nav.SetPreviewWindowSize(401, 300);
    nav.SetCentre(0, 0);
    EXPECT_DOUBLE_EQ(nav.CentreX(), 0.2);
    EXPECT_DOUBLE_EQ(nav.CentreY(), 0.15);
    nav.SetCentre(1, 1);
    EXPECT_DOUBLE_EQ(nav.CentreX(), 0.799);
    EXPECT_DOUBLE_EQ(nav.CentreY(), 0.85);
    // The keep marker leaves an axis alone.
    nav.SetCentre(0.5, kKeepCentre);
    EXPECT_DOUBLE_EQ(nav.CentreX(), 0.5);
    EXPECT_DOUBLE_EQ(nav.CentreY(), 0.85);
    // A zoomed output narrower than the window is centred whatever is asked.
    nav.SetZoom(0.3);
    nav.SetCentre(0.1, 0.9);
    EXPECT_DOUBLE_EQ(nav.CentreX(), 0.5);
    EXPECT_DOUBLE_EQ(nav.CentreY(), 0.5);
}

TEST(ImageNavigatorGeometry, ZoomIsClamped)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetZoom(0);
    EXPECT_DOUBLE_EQ(nav.GetZoom(), 0.00001);
    nav.SetZoom(1e9);
    EXPECT_DOUBLE_EQ(nav.GetZoom(), 100000);
}

TEST(ImageNavigatorGeometry, UpdateViewStopsThenRedrawsInOrderAndRequestsARender)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetCurrentPane(1);
    nav.Reset();
    nav.UpdateView(true);
    const std::vector<std::string> expected = {"stop", "highlight", "preview", "scrollbars"};
    EXPECT_EQ(nav.calls, expected);
    EXPECT_EQ(nav.GetCurrentPane(), 0);
    EXPECT_TRUE(nav.IsRenderRequested());
    EXPECT_TRUE(nav.previewRead);
    EXPECT_EQ(nav.previewWindow, IntRect(0, 0, 400, 300));
    EXPECT_NEAR(nav.previewOriginal.x, 150, 1e-3);  // 300 output pixels = 150 original ones
    EXPECT_NEAR(nav.previewOriginal.width, 200, 1e-3);
}

TEST(ImageNavigatorGeometry, ChangesReadTheSourceOnlyWhenNeeded)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetOutputSize(1000, 500);  // unchanged
    EXPECT_FALSE(nav.previewRead);
    nav.SetOutputSize(1200, 600);
    EXPECT_TRUE(nav.previewRead);
    nav.SetOriginalSize(500, 250);
    EXPECT_FALSE(nav.previewRead);
    nav.SetZoom(1.5);
    EXPECT_TRUE(nav.previewRead);
}

TEST(ImageNavigatorGeometry, UnchangedCentreStopsNothingAndRequestsNothing)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetCentre(0.4, 0.4);
    nav.Reset();
    nav.SetCentre(0.4, 0.4);
    nav.SetCentre(kKeepCentre, kKeepCentre);
    EXPECT_TRUE(nav.calls.empty());
    EXPECT_FALSE(nav.IsRenderRequested());
}

TEST(ImageNavigatorGeometry, ZeroPreviewWidthStopsButDoesNotUpdate)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.Reset();
    nav.SetPreviewWindowSize(0, 300);
    const std::vector<std::string> expected = {"stop"};
    EXPECT_EQ(nav.calls, expected);
    uint32_t w = 1, h = 1;
    nav.GetPreviewWindowSize(w, h);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 300u);
    EXPECT_FALSE(nav.HasAllSizes());
}

TEST(ImageNavigatorGeometry, ResetViewShowsTheNewZoomEvenWhenTheCentreStays)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetZoom(2);
    nav.Reset();
    nav.ResetView();  // the centre is 0.5, 0.5 already
    EXPECT_DOUBLE_EQ(nav.GetZoom(), 1);
    EXPECT_EQ(std::count(nav.calls.begin(), nav.calls.end(), "preview"), 1);
    EXPECT_EQ(nav.frame, IntRect(60, 45, 80, 60));
}

TEST(ImageNavigatorGeometry, PressOnTheThumbnailOutsideTheFrameJumpsThere)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetZoom(2);  // frame (80, 60, 40, 30) on the thumbnail (0, 25, 200, 100)
    ASSERT_EQ(nav.frame, IntRect(80, 60, 40, 30));
    nav.BeginNavigationDrag(40, 50, false);
    EXPECT_DOUBLE_EQ(nav.CentreX(), 0.2);
    EXPECT_DOUBLE_EQ(nav.CentreY(), 0.25);
    nav.CancelDrags();
}

TEST(ImageNavigatorGeometry, FrameGrabbedAndReleasedWithoutMovingChangesNothing)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetZoom(2);
    nav.Reset();
    nav.BeginNavigationDrag(100, 75, false);
    nav.DragNavigationGuarded(100, 75);
    nav.CancelDrags();
    EXPECT_TRUE(nav.calls.empty());
    EXPECT_DOUBLE_EQ(nav.CentreX(), 0.5);
}

TEST(ImageNavigatorGeometry, DragsMoveTheView)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetZoom(2);

    // The grabbed frame follows the pointer: 20 thumbnail pixels of 200.
    nav.BeginNavigationDrag(100, 75, false);
    nav.DragNavigationGuarded(120, 85);
    EXPECT_DOUBLE_EQ(nav.CentreX(), 0.6);
    EXPECT_DOUBLE_EQ(nav.CentreY(), 0.6);
    nav.CancelDrags();
    EXPECT_FALSE(nav.IsNavigationDragging());
    nav.DragNavigationGuarded(0, 0);  // after the end: nothing
    EXPECT_DOUBLE_EQ(nav.CentreX(), 0.6);

    // A pan in the preview moves the image with the pointer: the centre
    // moves against it by the distance over the zoomed size.
    nav.BeginNavigationDrag(200, 150, true);
    nav.DragNavigationGuarded(100, 50);
    EXPECT_DOUBLE_EQ(nav.CentreX(), 0.6 + 100.0 / 2000);
    EXPECT_DOUBLE_EQ(nav.CentreY(), 0.6 + 100.0 / 1000);
    nav.CancelDrags();
}

TEST(ImageNavigatorGeometry, DragFarOutsideTheWindowReachesTheEdge)
{
    GeometryProbe nav;
    MakeComplete(nav);
    nav.SetZoom(2);
    // The pointer leaves the thumbnail to the left so far that the plain
    // fraction (-1.3) would read as "keep this axis"; the view still goes
    // to the left edge.
    nav.BeginNavigationDrag(100, 75, false);
    nav.DragNavigationGuarded(100 - 360, 75);
    EXPECT_DOUBLE_EQ(nav.CentreX(), 200.0 / 2000);
    nav.CancelDrags();
    // Likewise far to the right of the thumbnail.
    nav.BeginNavigationDrag(100, 75, false);
    nav.DragNavigationGuarded(1000, 75);
    EXPECT_DOUBLE_EQ(nav.CentreX(), 1 - 200.0 / 2000);
    nav.CancelDrags();
}

TEST(ImageNavigatorGeometry, RoundRectAddsAHalfAndTruncates)
{
    EXPECT_EQ(RoundRect(FloatRect(1.49f, 1.5f, -0.4f, -0.6f)), IntRect(1, 2, 0, 0));
    EXPECT_EQ(RoundRect(FloatRect(1e20f, -1e20f, 2.5f, 0)), IntRect(INT_MAX, INT_MIN, 3, 0));
}
