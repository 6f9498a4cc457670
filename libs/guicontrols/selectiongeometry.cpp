/*
 * Computes where selection handles lie, which one a point hits, and how a drag or an aspect ratio
 * changes the rectangle. The hit test builds on HandleBox, HandlePoint and HandlePosition in turn.
 * For a resize, BeginHandleDragGeometry supplies the anchor and the free axes, AspectCorrect
 * adjusts anchor and pointer, and SpanRect makes a rectangle of the two. Integer rectangles count
 * whole pixels, so the last one lies at start + size - 1.
 */
#include "libs/guicontrols/selectiongeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/units.h"

namespace {

constexpr double kAspectTolerance = 0.0000001;

bool IsMiddleColumn(int handle)
{
    return handle == kHandleTopMiddle || handle == kHandleBottomMiddle;
}

bool IsMiddleRow(int handle)
{
    return handle == kHandleMiddleLeft || handle == kHandleMiddleRight;
}

int RoundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

}  // namespace

// An index that is no handle, kHandleMove included, yields 0, 0, which HandlePoint turns into the
// centre.
void HandlePosition(int handle, int& column, int& row)
{
    static constexpr int kColumns[kHandleCount] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static constexpr int kRows[kHandleCount] = {-1, -1, -1, 0, 0, 1, 1, 1};
    if (handle < 0 || handle >= kHandleCount) {
        column = row = 0;
        return;
    }
    column = kColumns[handle];
    row = kRows[handle];
}

IntPoint HandlePoint(const IntRect& r, int handle)
{
    int column = 0, row = 0;
    HandlePosition(handle, column, row);
    // For x = 10 and width 100 the three columns give 10, 59 and 109. The first relies on -1 / 2
    // truncating to 0.
    return IntPoint(r.x + ((column + 1) * r.width - 1) / 2, r.y + ((row + 1) * r.height - 1) / 2);
}

bool HandleBox(const IntRect& r, int handle, HandleUse use, IntRect& box)
{
    const int s = use == HandleUse::Hit ? kHandleHitSize : kHandleDrawSize;
    int width = s, height = s;
    if (IsMiddleColumn(handle)) {
        if (use == HandleUse::Draw) {
            // A side must be at least 21 pixels long for its middle handle to be drawn: 20 - 7 is
            // 13, below 14.
            if (r.width - kHandleDrawSize < kHandleHitSize)
                return false;
        } else {
            // For hits the middle handle stretches along the side between the corner boxes: a
            // width of 100 leaves 86.
            width = std::max(r.width - kHandleHitSize, 0);
        }
    } else if (IsMiddleRow(handle)) {
        if (use == HandleUse::Draw) {
            if (r.height - kHandleDrawSize < kHandleHitSize)
                return false;
        } else {
            // On a selection narrower than 14 the box loses the selection's width, 6 giving 8,
            // which limits how far the left and right boxes overlap.
            width = r.width < kHandleHitSize ? s - r.width : s;
            height = std::max(r.height - kHandleHitSize, 0);
        }
    }
    const IntPoint p = HandlePoint(r, handle);
    box = IntRect(p.x - width / 2, p.y - height / 2, width, height);
    return true;
}

bool RectContains(const IntRect& r, const IntPoint& p)
{
    // The differences are taken in 64 bits so that coordinates far apart cannot overflow.
    const int64_t dx = static_cast<int64_t>(p.x) - r.x, dy = static_cast<int64_t>(p.y) - r.y;
    return dx >= 0 && dx < r.width && dy >= 0 && dy < r.height;
}

int HitTestHandles(const IntRect& r, const IntPoint& p)
{
    IntRect grown = r;
    grown.Inflate(kHandleBand, kHandleBand, kHandleBand, kHandleBand);
    if (!RectContains(grown, p))
        return kHandleOutside;
    IntRect shrunk = r;
    shrunk.Inflate(-kHandleBand, -kHandleBand, -kHandleBand, -kHandleBand);
    // A selection 14 pixels or less in either direction has no inside left after the shrinking, so
    // it never reports a move.
    if (RectContains(shrunk, p))
        return kHandleMove;
    // The lowest index wins where boxes overlap, so corners and sides at the top come first on a
    // small selection.
    for (int handle = 0; handle < kHandleCount; ++handle) {
        IntRect box;
        if (!HandleBox(r, handle, HandleUse::Hit, box))
            continue;
        // The extra pixel reaches the band's far rim: for x = 0 and width 100 the band ends at
        // 106, but the right corner box at 105.
        box.Inflate(1, 1, 1, 1);
        if (RectContains(box, p))
            return handle;
    }
    return kHandleOutside;
}

HandleDrag BeginHandleDragGeometry(const IntRect& sel, int handle)
{
    HandleDrag drag;
    drag.horizontal = !IsMiddleColumn(handle);
    drag.vertical = !IsMiddleRow(handle);
    int column = 0, row = 0;
    HandlePosition(handle, column, row);
    // The anchor is the edge opposite the handle: for x = 10 and width 100 a left handle gets 109
    // and a right one 10. A middle handle gets the centre, 60, about which AspectCorrect grows
    // that axis.
    drag.anchor.x = column < 0 ? sel.x + sel.width - 1
                               : column == 0 ? sel.x + static_cast<int>(sel.width * 0.5) : sel.x;
    drag.anchor.y = row < 0 ? sel.y + sel.height - 1 : row == 0 ? sel.y + static_cast<int>(sel.height * 0.5) : sel.y;
    return drag;
}

IntRect SpanRect(const IntPoint& anchor, const IntPoint& q)
{
    return IntRect(std::min(anchor.x, q.x), std::min(anchor.y, q.y), std::abs(q.x - anchor.x) + 1,
                   std::abs(q.y - anchor.y) + 1);
}

bool NeedsAspectReshape(const FloatRect& sel, double ratio)
{
    // Written as negated comparisons so that NaN sides are refused along with zero and negative
    // ones.
    if (!(sel.height > 0) || !(sel.width > 0))
        return false;
    return std::fabs(static_cast<double>(sel.width) / sel.height - ratio) > kAspectTolerance;
}

FloatRect AspectReshape(const FloatRect& sel, double ratio, int imageWidth, int imageHeight)
{
    const double c = sel.width, b = sel.height;
    const double w0 = imageWidth, h0 = imageHeight;
    double width, height;
    // A selection that fills the image in just one direction keeps that side, and the other
    // follows from the ratio.
    if (c >= w0 && b < h0) {
        width = w0;
        height = w0 / ratio;
    } else if (b >= h0 && c < w0) {
        height = h0;
        width = h0 * ratio;
    } else {
        // Otherwise the area is kept: 200 x 100 at ratio 1 gives a root of 141.4 and so 141 x 141.
        // The shorter side is rounded first and the longer one derived from it.
        const double u = std::sqrt(c * b * ratio);
        if (ratio >= 1) {
            height = std::floor(u / ratio + 0.5);
            width = height * ratio;
        } else {
            width = std::floor(u + 0.5);
            height = width / ratio;
        }
    }
    // A side derived from the ratio can exceed the image, as when a full width of 1000 at ratio
    // 0.5 asks for a height of 2000, so the pair is fitted before rounding.
    FitKeepAspect(width, height, w0, h0, true);
    width = std::max(std::floor(width + 0.5), 1.0);
    height = std::max(std::floor(height + 0.5), 1.0);

    auto place = [](double start, double oldSide, double side, double limit) {
        // The old centre is kept unless an edge is in the way: start 80, old side 20, new side 60
        // and limit 100 give 60, which is then pulled back to 40.
        double v = std::max(start + oldSide / 2 - side / 2, 0.0);
        if (v + side > limit)
            v = limit - side;
        return std::floor(v + 0.5);
    };
    const double x = place(sel.x, c, width, w0);
    const double y = place(sel.y, b, height, h0);
    return FloatRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                     static_cast<float>(height));
}

// The ratio g is width over height and must be above zero, since it is divided by. The pointer is
// clamped into the image first; o is the width that its height l calls for.
void AspectCorrect(IntPoint& a, IntPoint& q, double g, int imageWidth, int imageHeight, const HandleDrag& drag)
{
    const int w0 = imageWidth, h0 = imageHeight;
    q.y = std::min(std::max(q.y, 0), h0 - 1);
    const int l = std::abs(q.y - a.y) + 1;
    int o = RoundHalfUp(l * g);
    const int dirY = q.y < a.y ? -1 : 1;

    if (drag.horizontal) {
        q.x = std::min(std::max(q.x, 0), w0 - 1);
        const int dirX = q.x < a.x ? -1 : 1;
        const int r = std::abs(q.x - a.x) + 1;
        if (drag.vertical) {
            // A corner drag follows the larger demand: width 100 and height 40 at ratio 2 become
            // 100 x 50.
            int t = std::max(r, o);
            int u = r < o ? l : RoundHalfUp(r / g);
            // The room includes the anchor's own pixel, so an anchor at x = 30 has 31 pixels to
            // its left.
            const int roomX = dirX < 0 ? a.x + 1 : w0 - a.x;
            const int roomY = dirY < 0 ? a.y + 1 : h0 - a.y;
            if (t > roomX) {
                t = roomX;
                u = RoundHalfUp(t / g);
            }
            // This limit comes second and only shrinks the pair, so the width limit above still
            // holds.
            if (u > roomY) {
                u = roomY;
                t = RoundHalfUp(u * g);
            }
            q.x = a.x + dirX * (t - 1);
            q.y = a.y + dirY * (u - 1);
        } else {
            int t = RoundHalfUp(r / g);
            if (t > h0) {
                t = h0;
                q.x = a.x + dirX * (RoundHalfUp(h0 * g) - 1);
            }
            // The derived height is centred on the anchor and then shifted into the image: a.y = 5
            // and t = 20 give -4, so the rows become 0 to 19.
            int top = std::max(a.y - (t - 1) / 2, 0);
            int bottom = top + t - 1;
            if (bottom > h0 - 1) {
                top = h0 - t;
                bottom = h0 - 1;
            }
            // The anchor itself moves here; reusing the result as the anchor of the next
            // correction would make the centre drift.
            a.y = top;
            q.y = bottom;
        }
        return;
    }

    // A drag of the top or bottom side ignores the pointer's x. If the width does not fit, the
    // height is cut back: at ratio 2 in an image 100 wide it ends at 50.
    if (o > w0) {
        o = w0;
        q.y = a.y + dirY * (RoundHalfUp(w0 / g) - 1);
    }
    int left = std::max(a.x - (o - 1) / 2, 0);
    int right = left + o - 1;
    if (right > w0 - 1) {
        left = w0 - o;
        right = w0 - 1;
    }
    a.x = left;
    q.x = right;
}
