// The geometry of the selection rectangle, free of windows: handle points
// and boxes, the hit test, the anchor of a handle drag, the rectangle a drag
// spans, the reshape to an aspect ratio and the aspect correction of a
// resize. Window rectangles are in preview-window pixels, the others in
// original-image pixels.
#pragma once

#include "foundation/geometry.h"

// Handle indices; 8 is the inside (move), -1 outside.
enum SelectionHandle : int {
    kHandleOutside = -1,
    kHandleTopLeft = 0,
    kHandleTopMiddle = 1,
    kHandleTopRight = 2,
    kHandleMiddleLeft = 3,
    kHandleMiddleRight = 4,
    kHandleBottomLeft = 5,
    kHandleBottomMiddle = 6,
    kHandleBottomRight = 7,
    kHandleMove = 8,
};
constexpr int kHandleCount = 8;
// Handle sizes for hit testing and for drawing.
constexpr int kHandleHitSize = 14;
constexpr int kHandleDrawSize = 7;
// The band around the rectangle's edge in which handles are searched.
constexpr int kHandleBand = 7;

// Column and row of a handle, each -1, 0 or 1.
void HandlePosition(int handle, int& column, int& row);
IntPoint HandlePoint(const IntRect& r, int handle);
enum class HandleUse { Hit, Draw };
// The box of a handle for hit testing (kHandleHitSize) or drawing
// (kHandleDrawSize); false when the handle has no box (a middle handle of a
// rectangle too small to draw one).
bool HandleBox(const IntRect& r, int handle, HandleUse use, IntRect& box);
// "Inside": 0 <= p.x - x < width and likewise for y.
bool RectContains(const IntRect& r, const IntPoint& p);
// The handle under p for a selection shown at r (window pixels).
int HitTestHandles(const IntRect& r, const IntPoint& p);

// What a drag by the handle changes, and the fixed point it resizes about,
// for a selection whose values truncate to sel.
struct HandleDrag {
    bool horizontal = true;
    bool vertical = true;
    IntPoint anchor;
};
HandleDrag BeginHandleDragGeometry(const IntRect& sel, int handle);

// The rectangle that spans the anchor and q, both included.
IntRect SpanRect(const IntPoint& anchor, const IntPoint& q);

// The selection reshaped to width / height = ratio inside an image of
// W0 x H0, centred on its old centre. sel is (x, y, c, b).
FloatRect AspectReshape(const FloatRect& sel, double ratio, int imageWidth, int imageHeight);
// Whether the selection's proportions differ from the ratio by more than
// the tolerance of the reshape.
bool NeedsAspectReshape(const FloatRect& sel, double ratio);

// Corrects the pointer (and a copy of the anchor) of a resize so that the
// spanned rectangle keeps the ratio and stays inside the image.
void AspectCorrect(IntPoint& anchor, IntPoint& q, double ratio, int imageWidth, int imageHeight,
                   const HandleDrag& drag);
