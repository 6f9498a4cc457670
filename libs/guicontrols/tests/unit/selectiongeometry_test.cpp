#include <gtest/gtest.h>

#include <cmath>

#include "libs/guicontrols/selectiongeometry.h"

TEST(SelectionGeometry, HandlePointsLieOnTheFirstAndLastPixels)
{
    const IntRect r(10, 20, 30, 40);
    const IntPoint expected[kHandleCount] = {{10, 20}, {24, 20}, {39, 20}, {10, 39},
                                             {39, 39}, {10, 59}, {24, 59}, {39, 59}};
    for (int h = 0; h < kHandleCount; ++h)
        EXPECT_EQ(HandlePoint(r, h), expected[h]) << "handle " << h;
}

TEST(SelectionGeometry, HandleBoxesForDrawingAndHitting)
{
    struct Case {
        IntRect r;
        int handle;
        HandleUse use;
        bool exists;
        IntRect box;
    };
    const Case cases[] = {
        // Corners: centred squares.
        {IntRect(100, 100, 50, 40), kHandleTopLeft, HandleUse::Hit, true, IntRect(93, 93, 14, 14)},
        {IntRect(100, 100, 50, 40), kHandleBottomRight, HandleUse::Draw, true, IntRect(146, 136, 7, 7)},
        // Middle boxes span the edge between the corner boxes when hit.
        {IntRect(100, 100, 50, 40), kHandleTopMiddle, HandleUse::Hit, true, IntRect(106, 93, 36, 14)},
        {IntRect(100, 100, 50, 40), kHandleMiddleRight, HandleUse::Hit, true, IntRect(142, 106, 14, 26)},
        {IntRect(100, 100, 50, 40), kHandleTopMiddle, HandleUse::Draw, true, IntRect(121, 97, 7, 7)},
        // A 20 x 20 selection draws no middle handles but keeps 6-pixel
        // middle hit areas.
        {IntRect(0, 0, 20, 20), kHandleTopMiddle, HandleUse::Draw, false, IntRect()},
        {IntRect(0, 0, 20, 20), kHandleMiddleLeft, HandleUse::Draw, false, IntRect()},
        {IntRect(0, 0, 20, 20), kHandleTopMiddle, HandleUse::Hit, true, IntRect(6, -7, 6, 14)},
        {IntRect(0, 0, 20, 20), kHandleMiddleLeft, HandleUse::Hit, true, IntRect(-7, 6, 14, 6)},
        // A narrow selection: the side boxes get 14 - width.
        {IntRect(0, 0, 10, 40), kHandleMiddleLeft, HandleUse::Hit, true, IntRect(-2, 6, 4, 26)},
        {IntRect(0, 0, 10, 40), kHandleTopMiddle, HandleUse::Hit, true, IntRect(4, -7, 0, 14)},
        // The smallest rectangle with drawn middle handles: 21 wide.
        {IntRect(0, 0, 21, 21), kHandleBottomMiddle, HandleUse::Draw, true, IntRect(7, 17, 7, 7)},
    };
    for (const Case& c : cases) {
        IntRect box;
        EXPECT_EQ(HandleBox(c.r, c.handle, c.use, box), c.exists) << "handle " << c.handle;
        if (c.exists) {
            EXPECT_EQ(box, c.box) << "handle " << c.handle;
        }
    }
}

TEST(SelectionGeometry, HitTestFindsMoveThenHandlesInOrder)
{
    const IntRect r(100, 100, 50, 40);
    struct Case {
        IntPoint p;
        int handle;
    };
    const Case cases[] = {
        {{93, 93}, kHandleTopLeft},        // 7 pixels outside the corner
        {{92, 92}, kHandleOutside},        // 8 pixels outside
        {{92, 100}, kHandleOutside},
        {{157, 147}, kHandleOutside},
        {{156, 146}, kHandleBottomRight},
        {{120, 120}, kHandleMove},         // more than 7 pixels inside
        {{107, 107}, kHandleMove},
        {{106, 120}, kHandleMiddleLeft},
        {{125, 100}, kHandleTopMiddle},
        {{149, 120}, kHandleMiddleRight},
        {{125, 139}, kHandleBottomMiddle},
        {{100, 139}, kHandleBottomLeft},
        {{149, 100}, kHandleTopRight},
        // The corner box (grown by one) wins over the middle box it touches.
        {{107, 95}, kHandleTopLeft},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestHandles(r, c.p), c.handle) << c.p.x << "," << c.p.y;

    // A small selection has no inside for moving; handles cover it.
    EXPECT_EQ(HitTestHandles(IntRect(0, 0, 10, 10), IntPoint(5, 5)), kHandleTopLeft);
}

TEST(SelectionGeometry, HandleDragAnchorsOppositeTheHandle)
{
    const IntRect sel(10, 20, 31, 41);
    struct Case {
        int handle;
        bool horizontal, vertical;
        IntPoint anchor;
    };
    const Case cases[] = {
        {kHandleTopLeft, true, true, {40, 60}},      {kHandleTopMiddle, false, true, {25, 60}},
        {kHandleTopRight, true, true, {10, 60}},     {kHandleMiddleLeft, true, false, {40, 40}},
        {kHandleMiddleRight, true, false, {10, 40}}, {kHandleBottomLeft, true, true, {40, 20}},
        {kHandleBottomMiddle, false, true, {25, 20}}, {kHandleBottomRight, true, true, {10, 20}},
    };
    for (const Case& c : cases) {
        const HandleDrag drag = BeginHandleDragGeometry(sel, c.handle);
        EXPECT_EQ(drag.horizontal, c.horizontal) << c.handle;
        EXPECT_EQ(drag.vertical, c.vertical) << c.handle;
        EXPECT_EQ(drag.anchor, c.anchor) << c.handle;
    }
}

TEST(SelectionGeometry, SpanIncludesBothEnds)
{
    EXPECT_EQ(SpanRect(IntPoint(10, 10), IntPoint(10, 10)), IntRect(10, 10, 1, 1));
    // Dragging up and left of the press: the press is the bottom-right pixel.
    EXPECT_EQ(SpanRect(IntPoint(50, 40), IntPoint(20, 30)), IntRect(20, 30, 31, 11));
}

TEST(SelectionGeometry, AspectReshapeKeepsTheAreaAndTheCentre)
{
    struct Case {
        FloatRect sel;
        double ratio;
        int w0, h0;
        FloatRect expected;
    };
    const Case cases[] = {
        // u = sqrt(30000) = 173.2: 173 x 173 about the old centre (250, 150).
        {FloatRect(100, 100, 300, 100), 1.0, 1000, 1000, FloatRect(164, 64, 173, 173)},
        // Ratio 2: u = sqrt(60000) = 244.9, height floor(122.47 + 0.5) = 122.
        {FloatRect(100, 100, 300, 100), 2.0, 1000, 1000, FloatRect(128, 89, 244, 122)},
        // Ratio 0.5: u = sqrt(15000) = 122.5, width 122, height 244.
        {FloatRect(100, 100, 300, 100), 0.5, 1000, 1000, FloatRect(189, 28, 122, 244)},
        // As wide as the image: full width, height by the ratio.
        {FloatRect(0, 10, 400, 100), 2.0, 400, 300, FloatRect(0, 0, 400, 200)},
        // As high as the image: full height.
        {FloatRect(50, 0, 100, 300), 0.5, 400, 300, FloatRect(25, 0, 150, 300)},
        // Too large for the image: fitted into it.
        {FloatRect(0, 0, 390, 290), 4.0, 400, 300, FloatRect(0, 95, 400, 100)},
        // Near the edge: 70 x 35 would end at 410, so it is pushed back in.
        {FloatRect(350, 250, 50, 50), 2.0, 400, 300, FloatRect(330, 258, 70, 35)},
    };
    for (const Case& c : cases) {
        const FloatRect r = AspectReshape(c.sel, c.ratio, c.w0, c.h0);
        EXPECT_EQ(r, c.expected) << c.sel.width << "x" << c.sel.height << " ratio " << c.ratio;
    }
    EXPECT_TRUE(NeedsAspectReshape(FloatRect(0, 0, 300, 100), 1.0));
    EXPECT_FALSE(NeedsAspectReshape(FloatRect(0, 0, 200, 100), 2.0));
}

TEST(SelectionGeometry, AspectCorrectionOfResizes)
{
    struct Case {
        const char* what;
        IntPoint anchor, q;
        double ratio;
        HandleDrag drag;
        IntRect expected;
    };
    const HandleDrag corner{true, true, {}};
    const HandleDrag side{true, false, {}};
    const HandleDrag topBottom{false, true, {}};
    const Case cases[] = {
        {"corner, width wins", {100, 100}, {300, 150}, 2.0, corner, IntRect(100, 100, 201, 101)},
        {"corner, height wins", {100, 100}, {120, 300}, 1.0, corner, IntRect(100, 100, 201, 201)},
        {"corner up and left", {500, 500}, {400, 450}, 1.0, corner, IntRect(400, 400, 101, 101)},
        {"corner against the bottom", {100, 950}, {300, 999}, 1.0, corner, IntRect(100, 950, 50, 50)},
        {"corner against the right", {950, 100}, {1200, 110}, 1.0, corner, IntRect(950, 100, 50, 50)},
        {"side, centred on the anchor", {100, 150}, {399, 700}, 1.0, side, IntRect(100, 1, 300, 300)},
        {"side, held inside the image", {100, 900}, {299, 0}, 1.0, side, IntRect(100, 800, 200, 200)},
        {"side, taller than the image", {0, 500}, {999, 0}, 0.5, side, IntRect(0, 0, 500, 1000)},
        {"top middle", {200, 199}, {0, 50}, 2.0, topBottom, IntRect(51, 50, 300, 150)},
        {"top middle, wider than the image", {500, 999}, {0, 0}, 2.0, topBottom, IntRect(0, 500, 1000, 500)},
    };
    for (const Case& c : cases) {
        IntPoint a = c.anchor, q = c.q;
        AspectCorrect(a, q, c.ratio, 1000, 1000, c.drag);
        EXPECT_EQ(SpanRect(a, q), c.expected) << c.what;
    }
}
