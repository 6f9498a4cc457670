/*
 * Keeps a crop rectangle in fractions of a picture and turns pointer positions in window pixels
 * into moves and resizes of it. SetImageRect has to supply the picture's place and ratio first,
 * since without a rectangle of positive size nothing is hit or dragged. BeginDrag hit-tests the
 * press and stores a mode and a fixed anchor; Drag then computes the rectangle from that anchor
 * until EndDrag clears the mode. The selection and the anchor are in fractions, while hit tests
 * and the grab distance are in window pixels.
 */
#include "app/cropselection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHandleCount = 8;

bool IsCorner(int mode)
{
    return mode == kCropHandleTopLeft || mode == kCropHandleTopRight || mode == kCropHandleBottomLeft ||
           mode == kCropHandleBottomRight;
}

// The direction in which a handle lies from its opposite handle, used when
// the pointer is level with the anchor.
double NaturalSideX(int mode)
{
    return mode == kCropHandleTopRight || mode == kCropHandleRight || mode == kCropHandleBottomRight ? 1 : -1;
}

double NaturalSideY(int mode)
{
    return mode == kCropHandleBottomLeft || mode == kCropHandleBottom || mode == kCropHandleBottomRight ? 1 : -1;
}

// A pointer beyond the anchor flips the rectangle to the other side: a right handle dragged left
// of the left edge gives -1. Level with the anchor there is no side to read, yet with a locked
// ratio the side may still have a length taken from the other axis, so the natural direction
// decides.
double SideOf(double value, double anchor, double natural)
{
    if (value > anchor)
        return 1;
    if (value < anchor)
        return -1;
    return natural;
}

// The span of two coordinates, with the computed side kept when the span
// only differs from it by rounding.
void Span(double a, double b, double computed, double& start, double& size)
{
    start = std::min(a, b);
    size = std::max(a, b) - start;
    // The subtraction may differ from the computed side in the last digits; restoring that side
    // keeps width and height in the locked ratio.
    if (std::fabs(size - computed) <= kCropSideTolerance)
        size = computed;
}

// Raised to 0 first, then lowered so that the side ends by 1.
double KeepInside(double start, double size)
{
    start = std::max(start, 0.0);
    // A start of 0.8 with a size of 0.4 becomes 0.6. The size is not touched, so one above 1 would
    // give a negative start; DragHandle caps locked sides at 1 beforehand.
    if (start + size > 1)
        start = 1 - size;
    return start;
}

} // namespace

void SelectionRect::SetImageRect(double pixelAspect, const IntRect& rect, int pictureWidth, int pictureHeight)
{
    m_imageRect = rect;
    m_pictureWidth = pictureWidth;
    m_pictureHeight = pictureHeight;
    // Dividing the wanted pixel ratio by the picture's ratio gives the ratio in fractions: a
    // square crop (1) of a 400 by 200 picture (2) gives 0.5, which is half the width and the full
    // height, or 200 by 200 pixels.
    const double pictureRatio =
        pictureWidth > 0 && pictureHeight > 0 ? static_cast<double>(pictureWidth) / pictureHeight : -1;
    // Two undefined ratios must not make a defined one.
    m_aspect = pixelAspect > 0 && pictureRatio > 0 ? pixelAspect / pictureRatio : -1;
}

void SelectionRect::Maximize(double centreX, double centreY)
{
    double width = 1;
    double height = 1;
    // One side fills the picture and the other is at most 1: an aspect of 0.5 gives 0.5 by 1, and
    // 2 gives 1 by 0.5. This also keeps the upper bounds of the clamps below from falling under 0.
    if (m_aspect > 0) {
        width = m_aspect;
        if (m_aspect > 1) {
            width = 1;
            height = 1 / m_aspect;
        }
    }
    // With a width of 0.5 and a centre of 0.9 the wanted start of 0.65 is held at 0.5, so the
    // selection ends at the picture's edge.
    const double x = std::clamp(centreX - width / 2, 0.0, 1 - width);
    const double y = std::clamp(centreY - height / 2, 0.0, 1 - height);
    m_selection = DoubleRect(x, y, width, height);
}

DoubleRect SelectionRect::GetPixelRect() const
{
    // The default rectangle has sides of -1; raising them to 0 keeps the clamp bounds in order.
    // Sizes are limited before positions because the room left for x and y depends on them.
    const double rw = std::max(m_imageRect.width, 0);
    const double rh = std::max(m_imageRect.height, 0);
    const double w = std::clamp(m_selection.width * rw, 0.0, rw);
    const double h = std::clamp(m_selection.height * rh, 0.0, rh);
    const double x = std::clamp(m_selection.x * rw, 0.0, rw - w);
    const double y = std::clamp(m_selection.y * rh, 0.0, rh - h);
    return DoubleRect(x + m_imageRect.x, y + m_imageRect.y, w, h);
}

// Works in the units of the given rectangle: HitTest passes window pixels, BeginDrag passes
// fractions. A number that is no handle gives the top-left point.
DoublePoint SelectionRect::HandlePoint(const DoubleRect& r, int handle)
{
    const double left = r.x;
    const double right = r.x + r.width;
    const double top = r.y;
    const double bottom = r.y + r.height;
    const double middleX = r.x + r.width / 2;
    const double middleY = r.y + r.height / 2;
    switch (handle) {
    case kCropHandleTopLeft:
        return DoublePoint(left, top);
    case kCropHandleTop:
        return DoublePoint(middleX, top);
    case kCropHandleTopRight:
        return DoublePoint(right, top);
    case kCropHandleLeft:
        return DoublePoint(left, middleY);
    case kCropHandleRight:
        return DoublePoint(right, middleY);
    case kCropHandleBottomLeft:
        return DoublePoint(left, bottom);
    case kCropHandleBottom:
        return DoublePoint(middleX, bottom);
    case kCropHandleBottomRight:
        return DoublePoint(right, bottom);
    default:
        return DoublePoint(left, top);
    }
}

CropDragMode SelectionRect::HitTest(int x, int y) const
{
    // Negative sides are the default of a selection that has not been set yet.
    if (!HasImageRect() || m_selection.width < 0 || m_selection.height < 0)
        return kCropDragNone;
    const DoubleRect r = GetPixelRect();
    int best = kCropDragNone;
    double bestDistance = 0;
    for (int handle = kCropHandleTopLeft; handle <= kHandleCount; ++handle) {
        const DoublePoint p = HandlePoint(r, handle);
        const double dx = x - p.x;
        const double dy = y - p.y;
        const double distance = dx * dx + dy * dy;
        // Strictly smaller: the first of equally close handles wins.
        if (best == kCropDragNone || distance < bestDistance) {
            best = handle;
            bestDistance = distance;
        }
    }
    // Handles are tried before the inside, so a very small selection cannot be moved by its
    // middle: at 10 by 10 pixels the centre has a squared distance of 25 to the edge midpoints,
    // and the top handle is taken.
    if (bestDistance < kCropHandleGrabDistanceSquared)
        return static_cast<CropDragMode>(best);
    if (x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height)
        return kCropDragMove;
    return kCropDragNone;
}

CropCursorKind SelectionRect::CursorKindOf(int mode)
{
    switch (mode) {
    case kCropHandleTopLeft:
    case kCropHandleBottomRight:
        return kCropCursorSizeNWSE;
    case kCropHandleTop:
    case kCropHandleBottom:
        return kCropCursorSizeNS;
    case kCropHandleTopRight:
    case kCropHandleBottomLeft:
        return kCropCursorSizeNESW;
    case kCropHandleLeft:
    case kCropHandleRight:
        return kCropCursorSizeWE;
    case kCropDragMove:
        return kCropCursorMove;
    default:
        return kCropCursorArrow;
    }
}

CropCursorKind SelectionRect::GetCursorKind(int x, int y) const
{
    // During a drag the cursor stays that of the grabbed handle, even when the pointer is no
    // longer near it.
    return CursorKindOf(m_dragMode != kCropDragNone ? m_dragMode : HitTest(x, y));
}

void SelectionRect::BeginDrag(int x, int y)
{
    m_dragMode = HitTest(x, y);
    if (m_dragMode == kCropDragNone)
        return;
    m_dragStart = IntPoint(x, y);
    // A move remembers the old top-left corner, a resize the point that stays put: for the
    // top-right handle, 9 - 3 = 6 is the bottom-left one.
    if (m_dragMode == kCropDragMove)
        m_anchor = DoublePoint(m_selection.x, m_selection.y);
    else
        m_anchor = HandlePoint(m_selection, kCropDragMove - m_dragMode);
}

void SelectionRect::Drag(int x, int y)
{
    // A press that came before the picture had its place drags nothing.
    if (m_dragMode == kCropDragNone || !HasImageRect())
        return;
    if (m_dragMode != kCropDragMove) {
        DragHandle(x, y);
        return;
    }
    const IntRect& r = m_imageRect;
    // The offset counts from the press and not from the previous call, so rounding does not add up
    // and the selection rejoins the pointer when it returns from beyond the edge.
    double fx = static_cast<double>(x - m_dragStart.x) / r.width + m_anchor.x;
    double fy = static_cast<double>(y - m_dragStart.y) / r.height + m_anchor.y;
    fx = std::max(fx, 0.0);
    fy = std::max(fy, 0.0);
    if (fx + m_selection.width > 1)
        fx = 1 - m_selection.width;
    if (fy + m_selection.height > 1)
        fy = 1 - m_selection.height;
    m_selection.x = fx;
    m_selection.y = fy;
}

void SelectionRect::DragHandle(int x, int y)
{
    const IntRect& r = m_imageRect;
    const double px = std::clamp(static_cast<double>(x - r.x) / r.width, 0.0, 1.0);
    const double py = std::clamp(static_cast<double>(y - r.y) / r.height, 0.0, 1.0);
    const double ax = m_anchor.x;
    const double ay = m_anchor.y;
    const double dx = std::fabs(px - ax);
    const double dy = std::fabs(py - ay);
    const double a = m_aspect;
    const bool locked = a > 0;
    const double sideX = SideOf(px, ax, NaturalSideX(m_dragMode));
    const double sideY = SideOf(py, ay, NaturalSideY(m_dragMode));

    double w = m_selection.width;
    double h = m_selection.height;
    // Starting from the old selection keeps the other axis unchanged when an edge handle is
    // dragged without a locked ratio.
    DoubleRect next = m_selection;
    if (IsCorner(m_dragMode)) {
        if (locked) {
            // The axis that asks for the larger rectangle wins: with an aspect of 2, dx 0.3 and dy
            // 0.2, a * dy is 0.4, so the result is 0.4 by 0.2.
            w = std::max(dx, a * dy);
            h = a * dy > dx ? dy : w / a;
            if (w > 1) {
                w = 1;
                h = 1 / a;
            }
            // Tested after the width, because the height derived from it can still be too large:
            // with an aspect of 0.5 and dx 0.8 the height would be 1.6, so it becomes 1 and the
            // width 0.5.
            if (h > 1) {
                h = 1;
                w = a;
            }
        } else {
            w = dx;
            h = dy;
        }
        Span(ax, ax + sideX * w, w, next.x, next.width);
        Span(ay, ay + sideY * h, h, next.y, next.height);
    } else if (m_dragMode == kCropHandleTop || m_dragMode == kCropHandleBottom) {
        h = dy;
        if (locked) {
            w = a * h;
            if (w > 1) {
                w = 1;
                h = 1 / a;
            }
            // The anchor is the midpoint of the opposite edge, so the derived side grows evenly to
            // both sides of it.
            Span(ax - w / 2, ax + w / 2, w, next.x, next.width);
        }
        Span(ay, ay + sideY * h, h, next.y, next.height);
    } else {
        w = dx;
        if (locked) {
            h = w / a;
            if (h > 1) {
                h = 1;
                w = a;
            }
            Span(ay - h / 2, ay + h / 2, h, next.y, next.height);
        }
        Span(ax, ax + sideX * w, w, next.x, next.width);
    }
    // A side derived from the ratio can pass the picture's edge although the pointer is clamped.
    // The rectangle is then shifted and not shrunk, which keeps the ratio but may move the
    // anchored point.
    next.x = KeepInside(next.x, next.width);
    next.y = KeepInside(next.y, next.height);
    m_selection = next;
}
