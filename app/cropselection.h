// The crop rectangle of the crop window as the user drags it: a selection
// in fractions of the picture (0..1 on both axes) with a locked width to
// height ratio, eight handles (corners and edge midpoints) and a move
// handle inside. The control tells it where the picture lies in its
// window, and it turns mouse positions in window pixels into a new
// selection that keeps the ratio and never leaves the picture.
//
// Handles: 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6 bottom-left,
// 7 bottom, 8 bottom-right; 9 - k is the handle opposite k. Without a
// locked ratio (an aspect of 0 or less) the sides move freely.
//
// No toolkit: the control's events call it, and tests call it directly.
#pragma once

#include "foundation/geometry.h"

// What a point of the window hits.
enum CropDragMode : int {
    kCropDragNone = 0,
    kCropHandleTopLeft = 1,
    kCropHandleTop = 2,
    kCropHandleTopRight = 3,
    kCropHandleLeft = 4,
    kCropHandleRight = 5,
    kCropHandleBottomLeft = 6,
    kCropHandleBottom = 7,
    kCropHandleBottomRight = 8,
    kCropDragMove = 9,
};

// The cursor a point asks for.
enum CropCursorKind : int {
    kCropCursorArrow = 0,
    kCropCursorSizeWE = 1,
    kCropCursorSizeNS = 2,
    kCropCursorSizeNESW = 3,
    kCropCursorSizeNWSE = 4,
    kCropCursorMove = 5,
};

// A handle is taken when the pointer is closer than this squared distance
// (in window pixels) to its point: about 7.7 pixels.
constexpr double kCropHandleGrabDistanceSquared = 60;
// A computed side within this of the span of the two points is taken as
// it is, so that rounding never changes the ratio.
constexpr double kCropSideTolerance = 1e-6;

class SelectionRect {
public:
    SelectionRect() = default;
    virtual ~SelectionRect() = default;

    // The selection in fractions of the picture.
    const DoubleRect& GetSelection() const { return m_selection; }
    void SetSelection(const DoubleRect& selection) { m_selection = selection; }
    // The locked width / height of the selection in fractions; 0 or less:
    // none.
    double GetAspect() const { return m_aspect; }

    // Where the picture lies in the window and how large it is in pixels;
    // the ratio in fractions follows from the ratio in pixels (none when
    // that or the picture's own ratio is undefined).
    void SetImageRect(double pixelAspect, const IntRect& rect, int pictureWidth, int pictureHeight);
    const IntRect& GetImageRect() const { return m_imageRect; }
    bool HasImageRect() const { return m_imageRect.width > 0 && m_imageRect.height > 0; }

    // The largest selection with the locked ratio, centred on the point
    // (fractions) and then pushed back inside the picture; the whole
    // picture without a locked ratio.
    void Maximize(double centreX, double centreY);

    // The selection in window pixels, inside the picture's rectangle.
    DoubleRect GetPixelRect() const;

    CropDragMode HitTest(int x, int y) const;
    CropCursorKind GetCursorKind(int x, int y) const;
    void BeginDrag(int x, int y);
    void Drag(int x, int y);
    void EndDrag() { m_dragMode = kCropDragNone; }
    CropDragMode GetDragMode() const { return m_dragMode; }
    bool IsDragging() const { return m_dragMode != kCropDragNone; }

    // The point of a handle of a rectangle (1..8).
    static DoublePoint HandlePoint(const DoubleRect& rect, int handle);
    static CropCursorKind CursorKindOf(int mode);

private:
    void DragHandle(int x, int y);

    DoubleRect m_selection{-1, -1, -1, -1};
    double m_aspect = -1;
    IntRect m_imageRect{-1, -1, -1, -1};
    int m_pictureWidth = -1;
    int m_pictureHeight = -1;
    IntPoint m_dragStart;
    DoublePoint m_anchor;
    CropDragMode m_dragMode = kCropDragNone;
};
