#include <gtest/gtest.h>

#include "app/cropselection.h"

namespace {

// A picture of 400 x 200 pixels shown at (50, 20) in the window, 1:1, with
// a selection of the given fractions and the ratio they have in pixels.
SelectionRect MakeSelection(const DoubleRect& selection, const IntRect& picture = IntRect(50, 20, 400, 200))
{
    SelectionRect rect;
    rect.SetSelection(selection);
    const double pixelAspect = selection.width * picture.width / (selection.height * picture.height);
    rect.SetImageRect(pixelAspect, picture, picture.width, picture.height);
    return rect;
}

void ExpectRect(const DoubleRect& actual, const DoubleRect& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << what;
}

TEST(CropSelection, PixelRectFollowsThePicturesPlace)
{
    const SelectionRect rect = MakeSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
    ExpectRect(rect.GetPixelRect(), DoubleRect(150, 70, 200, 100), "inside");
    // A selection that reaches past the picture is held inside it.
    SelectionRect outside = MakeSelection(DoubleRect(0.8, 0.9, 0.5, 0.5));
    ExpectRect(outside.GetPixelRect(), DoubleRect(250, 120, 200, 100), "held inside");
}

TEST(CropSelection, HitTestTakesTheClosestHandleBelowSixtySquaredPixels)
{
    // Selection pixels: (150, 70) to (350, 170); midpoints x 250, y 120.
    const SelectionRect rect = MakeSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
    struct Case {
        int x, y;
        CropDragMode expected;
    };
    const Case cases[] = {
        {150, 70, kCropHandleTopLeft},     {250, 70, kCropHandleTop},
        {350, 70, kCropHandleTopRight},    {150, 120, kCropHandleLeft},
        {350, 120, kCropHandleRight},      {150, 170, kCropHandleBottomLeft},
        {250, 170, kCropHandleBottom},     {350, 170, kCropHandleBottomRight},
        // Just outside the selection, within the distance: still the handle
        // (7^2 + 0 = 49 < 60; 5^2 + 5^2 = 50 < 60).
        {143, 70, kCropHandleTopLeft},     {355, 175, kCropHandleBottomRight},
        // 8^2 = 64 is too far: outside, so nothing.
        {142, 70, kCropDragNone},          {358, 120, kCropDragNone},
        // Inside, away from the handles: move; on the edge: move too.
        {200, 100, kCropDragMove},         {200, 70, kCropDragMove},
        // Far outside.
        {10, 10, kCropDragNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rect.HitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(CropSelection, EquallyCloseHandlesGoToTheFirst)
{
    // A selection 12 pixels wide: the top-left and top handles are 6
    // pixels apart, and (153, 70) is 3 pixels from both.
    const SelectionRect rect = MakeSelection(DoubleRect(0.25, 0.25, 12.0 / 400, 0.5));
    EXPECT_EQ(rect.HitTest(153, 70), kCropHandleTopLeft);
    EXPECT_EQ(rect.HitTest(154, 70), kCropHandleTop);
}

TEST(CropSelection, CursorKinds)
{
    struct Case {
        int mode;
        CropCursorKind kind;
    };
    const Case cases[] = {
        {kCropHandleTopLeft, kCropCursorSizeNWSE},    {kCropHandleBottomRight, kCropCursorSizeNWSE},
        {kCropHandleTop, kCropCursorSizeNS},          {kCropHandleBottom, kCropCursorSizeNS},
        {kCropHandleTopRight, kCropCursorSizeNESW},   {kCropHandleBottomLeft, kCropCursorSizeNESW},
        {kCropHandleLeft, kCropCursorSizeWE},         {kCropHandleRight, kCropCursorSizeWE},
        {kCropDragMove, kCropCursorMove},             {kCropDragNone, kCropCursorArrow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionRect::CursorKindOf(c.mode), c.kind) << c.mode;
    // During a drag the handle being dragged decides, wherever the pointer is.
    SelectionRect rect = MakeSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(rect.GetCursorKind(10, 10), kCropCursorArrow);
    rect.BeginDrag(350, 170);
    EXPECT_EQ(rect.GetCursorKind(10, 10), kCropCursorSizeNWSE);
    rect.EndDrag();
    EXPECT_EQ(rect.GetCursorKind(10, 10), kCropCursorArrow);
}

TEST(CropSelection, CornerDragsKeepTheRatioAndStayInThePicture)
{
    struct Case {
        const char* what;
        int fromX, fromY, toX, toY;
        DoubleRect expected;
    };
    // The selection's ratio in fractions is 1 (0.5 x 0.5), its pixel ratio 2.
    const Case cases[] = {
        {"bottom-right outwards", 350, 170, 390, 170, DoubleRect(0.25, 0.25, 0.6, 0.6)},
        {"bottom-right, height wins", 350, 170, 300, 200, DoubleRect(0.25, 0.25, 0.65, 0.65)},
        {"top-left inwards", 150, 70, 200, 95, DoubleRect(0.375, 0.375, 0.375, 0.375)},
        // Far beyond the bottom-right corner: the pointer is held at the
        // picture's corner.
        {"beyond the picture", 350, 170, 900, 900, DoubleRect(0.25, 0.25, 0.75, 0.75)},
        // Crossing the anchor flips the side the corner moves to; level
        // with it, the handle's own side stays.
        {"across the anchor", 350, 170, 100, 70, DoubleRect(0.125, 0.25, 0.125, 0.125)},
    };
    for (const Case& c : cases) {
        SelectionRect rect = MakeSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
        rect.BeginDrag(c.fromX, c.fromY);
        rect.Drag(c.toX, c.toY);
        const DoubleRect s = rect.GetSelection();
        EXPECT_NEAR(s.width / s.height, 1.0, 1e-9) << c.what;
        EXPECT_GE(s.x, 0) << c.what;
        EXPECT_GE(s.y, 0) << c.what;
        EXPECT_LE(s.x + s.width, 1 + 1e-9) << c.what;
        EXPECT_LE(s.y + s.height, 1 + 1e-9) << c.what;
        ExpectRect(s, c.expected, c.what);
    }
}

TEST(CropSelection, CornerDraggedBeyondThePictureStopsAtItsEdge)
{
    // A wide ratio in fractions (2): the height is the larger side's
    // limit.
    SelectionRect rect = MakeSelection(DoubleRect(0.1, 0.1, 0.4, 0.2));
    rect.BeginDrag(50 + 200, 20 + 60);
    rect.Drag(2000, 2000);
    const DoubleRect s = rect.GetSelection();
    // Width limited to 1, height 1 / 2, pushed back inside from the anchor.
    ExpectRect(s, DoubleRect(0, 0.1, 1, 0.5), "held at the width");
}

TEST(CropSelection, EdgeDragsCentreOnTheOppositeEdge)
{
    SelectionRect bottom = MakeSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
    bottom.BeginDrag(250, 170);
    bottom.Drag(250, 190); // y fraction 0.85: the height 0.6 from the top edge
    ExpectRect(bottom.GetSelection(), DoubleRect(0.2, 0.25, 0.6, 0.6), "bottom edge");

    SelectionRect right = MakeSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
    right.BeginDrag(350, 120);
    right.Drag(330, 120); // x fraction 0.7: the width 0.45 from the left edge
    ExpectRect(right.GetSelection(), DoubleRect(0.25, 0.275, 0.45, 0.45), "right edge");

    // A side that would pass the picture is limited with the ratio kept.
    SelectionRect wide = MakeSelection(DoubleRect(0.3, 0.4, 0.4, 0.2));
    wide.BeginDrag(250, 100); // top edge; anchor the bottom middle (0.5, 0.6)
    wide.Drag(250, 0);        // height 0.6 would need width 1.2
    ExpectRect(wide.GetSelection(), DoubleRect(0, 0.1, 1, 0.5), "limited edge");
}

TEST(CropSelection, MovingStopsAtThePicturesEdges)
{
    SelectionRect rect = MakeSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
    rect.BeginDrag(200, 100);
    EXPECT_EQ(rect.GetDragMode(), kCropDragMove);
    rect.Drag(260, 110); // 60 px right (0.15), 10 px down (0.05)
    ExpectRect(rect.GetSelection(), DoubleRect(0.4, 0.3, 0.5, 0.5), "moved");
    rect.Drag(1000, 1000);
    ExpectRect(rect.GetSelection(), DoubleRect(0.5, 0.5, 0.5, 0.5), "right and bottom edges");
    EXPECT_DOUBLE_EQ(rect.GetSelection().x + rect.GetSelection().width, 1.0);
    rect.Drag(-1000, -1000);
    ExpectRect(rect.GetSelection(), DoubleRect(0, 0, 0.5, 0.5), "left and top edges");
    rect.EndDrag();
    rect.Drag(300, 150);
    ExpectRect(rect.GetSelection(), DoubleRect(0, 0, 0.5, 0.5), "no drag after the release");
}

TEST(CropSelection, MaximizeCentresTheLargestSelectionOfTheRatio)
{
    struct Case {
        const char* what;
        DoubleRect selection;
        DoubleRect expected;
    };
    const Case cases[] = {
        // Ratio 2 in fractions: full width, height 1/2, centred on 0.3 and
        // then pushed inside.
        {"wide", DoubleRect(0.1, 0.1, 0.4, 0.2), DoubleRect(0, 0, 1, 0.5)},
        {"wide, centred", DoubleRect(0.3, 0.4, 0.4, 0.2), DoubleRect(0, 0.25, 1, 0.5)},
        // Ratio 1/2: height 1, width 1/2, centred on x = 0.8 and pushed back.
        {"tall", DoubleRect(0.7, 0.3, 0.2, 0.4), DoubleRect(0.5, 0, 0.5, 1)},
    };
    for (const Case& c : cases) {
        SelectionRect rect = MakeSelection(c.selection);
        const DoubleRect& s = c.selection;
        rect.Maximize(s.x + s.width / 2, s.y + s.height / 2);
        ExpectRect(rect.GetSelection(), c.expected, c.what);
    }
}

TEST(CropSelection, NoLockedRatioDragsFreelyAndMaximizesToTheWholePicture)
{
    SelectionRect rect;
    rect.SetSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
    rect.SetImageRect(-1, IntRect(0, 0, 100, 100), 100, 100);
    EXPECT_LE(rect.GetAspect(), 0);
    rect.BeginDrag(75, 75);
    rect.Drag(90, 80);
    ExpectRect(rect.GetSelection(), DoubleRect(0.25, 0.25, 0.65, 0.55), "free corner");
    rect.EndDrag();
    rect.BeginDrag(50, 80); // bottom edge: only the height moves
    rect.Drag(50, 60);
    ExpectRect(rect.GetSelection(), DoubleRect(0.25, 0.25, 0.65, 0.35), "free edge");
    rect.Maximize(0.5, 0.5);
    ExpectRect(rect.GetSelection(), DoubleRect(0, 0, 1, 1), "whole picture");

    // Two undefined ratios give none, not 1.
    SelectionRect flat;
    flat.SetImageRect(-1, IntRect(0, 0, 100, 100), 0, 0);
    EXPECT_LE(flat.GetAspect(), 0);
}

TEST(CropSelection, PressBeforeThePictureHasItsPlaceDragsNothing)
{
    SelectionRect rect;
    rect.SetSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
    EXPECT_FALSE(rect.HasImageRect());
    rect.BeginDrag(10, 10);
    EXPECT_EQ(rect.GetDragMode(), kCropDragNone);
    rect.Drag(20, 20);
    ExpectRect(rect.GetSelection(), DoubleRect(0.25, 0.25, 0.5, 0.5), "unchanged");
}

} // namespace
