/*
 * Keeps the navigator's view (sizes, zoom, centre, thumbnail rectangle) and converts points and
 * rectangles between the coordinate spaces, with fractions of the output as the common middle
 * form. The setters for sizes, zoom and centre store their value and end in UpdateView, which
 * refits the thumbnail if needed, clamps the centre, hands the resulting rectangles to the virtual
 * hooks and leaves a render request behind. Drags turn pointer positions into a new centre and go
 * through SetCentre as well. The pass-finished flag has a lock of its own.
 */
#include "libs/guicontrols/imgnavbase.h"

#include <algorithm>
#include <climits>
#include <cmath>

// A range rather than the exact value -1: -1.0 and -1.5 count as the marker, -2.0 and -0.5 do not.
// ClampCentre and SetCentre test each axis separately, so one axis can move while the other stays.
bool IsKeepCentreMarker(double value)
{
    return value > -2.0 && value <= -1.0;
}

int ClampToInt(double value)
{
    // Converting NaN or an out-of-range double to int is undefined in C++, so these cases are
    // settled before the cast. The cast itself drops the fraction: 2.9 gives 2.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

IntRect RoundRect(const FloatRect& rect)
{
    // Adding a half before the fraction is dropped turns 2.5 into 3 and 2.4 into 2. Position and
    // size are rounded separately, so the right edge can differ by a pixel from the rounded edge
    // of the input.
    return IntRect(ClampToInt(static_cast<double>(rect.x) + 0.5), ClampToInt(static_cast<double>(rect.y) + 0.5),
                   ClampToInt(static_cast<double>(rect.width) + 0.5),
                   ClampToInt(static_cast<double>(rect.height) + 0.5));
}

ImageNavigatorBase::ImageNavigatorBase() = default;

ImageNavigatorBase::~ImageNavigatorBase() = default;

// Empty defaults let UpdateView and the setters call the hooks without checking whether a derived
// class shows anything.
void ImageNavigatorBase::OnRowsDone(int) {}
void ImageNavigatorBase::UpdateThumbnail(const IntRect&) {}
void ImageNavigatorBase::UpdateHighlight(const IntRect&) {}
void ImageNavigatorBase::UpdatePreview(const FloatRect&, const IntRect&, bool) {}
void ImageNavigatorBase::UpdateScrollBars() {}
void ImageNavigatorBase::StartRender(const FloatRect&, const FloatRect&, const IntRect&) {}
void ImageNavigatorBase::StopRender() {}

void ImageNavigatorBase::SetAutoRender(bool on)
{
    m_autoRender = on;
}

bool ImageNavigatorBase::IsDraggingSplit()
{
    return false;
}

// Takes over the thread object, which is destroyed once the call is over, after the stop request.
// Null is accepted.
void ImageNavigatorBase::DeleteRenderThread(std::unique_ptr<QelThread> thread)
{
    if (thread)
        thread->RequestStop(true);
}

void ImageNavigatorBase::GetOriginalSize(uint32_t& width, uint32_t& height) const
{
    width = m_originalWidth;
    height = m_originalHeight;
}

void ImageNavigatorBase::GetOutputSize(uint32_t& width, uint32_t& height) const
{
    width = m_outputWidth;
    height = m_outputHeight;
}

void ImageNavigatorBase::GetPreviewWindowSize(uint32_t& width, uint32_t& height) const
{
    width = m_previewWidth;
    height = m_previewHeight;
}

void ImageNavigatorBase::GetNavigationWindowSize(uint32_t& width, uint32_t& height) const
{
    width = m_navigationWidth;
    height = m_navigationHeight;
}

bool ImageNavigatorBase::HasAllSizes() const
{
    // These six are the divisors and factors of the conversions. The navigation window is left out
    // on purpose of the test: without it only the thumbnail space is lost, which CanConvert
    // checks.
    return m_originalWidth && m_originalHeight && m_outputWidth && m_outputHeight && m_previewWidth &&
           m_previewHeight;
}

int64_t ImageNavigatorBase::GetPaneCount() const
{
    // The cast comes first so that the whole product is computed in 64 bits.
    return static_cast<int64_t>(m_columns) * m_rows * m_splitsPerWindow;
}

bool ImageNavigatorBase::CanConvert(int fromSpace, int toSpace) const
{
    if (!HasAllSizes())
        return false;
    // The thumbnail space needs a thumbnail: without one (no navigation
    // window, or one of size 0) it has no scale to convert by.
    const bool needsThumbnail = fromSpace == kSpaceNavigation || toSpace == kSpaceNavigation;
    return !needsThumbnail || HasThumbnail();
}

// Works in two steps: the first switch brings the point to fractions of the output, the second
// takes it to the target space. Output fractions themselves fall into the default branch and pass
// unchanged. A failed conversion gives (-1, -1), which SetCentre would read as the keep marker on
// both axes.
DoublePoint ImageNavigatorBase::ConvertPoint(double x, double y, int fromSpace, int toSpace) const
{
    if (fromSpace == toSpace)
        return DoublePoint(x, y);
    if (!CanConvert(fromSpace, toSpace))
        return DoublePoint(-1, -1);

    const double W = m_outputWidth, H = m_outputHeight;
    // Whole-number halves: a window 101 wide has its centre at 50. ClampCentre halves the same
    // way, and the two must agree or the clamped view would miss the image edge by a pixel.
    const double halfW = m_previewWidth / 2u, halfH = m_previewHeight / 2u;
    const double tx = m_thumbnail.x, ty = m_thumbnail.y, tw = m_thumbnail.width, th = m_thumbnail.height;

    switch (fromSpace) {
    case kSpaceOriginal:
        x /= m_originalWidth;
        y /= m_originalHeight;
        break;
    case kSpaceOutput:
        x /= W;
        y /= H;
        break;
    case kSpaceNavigation:
        x = (x - tx) / tw;
        y = (y - ty) / th;
        break;
    case kSpacePreview:
        // With output width 1000, zoom 0.5, a window 200 wide and centre 0.5, pixel 0 gives (0 -
        // 100) / 500 + 0.5 = 0.3 and pixel 200 gives 0.7.
        x = (x - halfW) / (W * m_zoom) + m_centreX;
        y = (y - halfH) / (H * m_zoom) + m_centreY;
        break;
    default:
        break;
    }
    switch (toSpace) {
    case kSpaceOriginal:
        x *= m_originalWidth;
        y *= m_originalHeight;
        break;
    case kSpaceOutput:
        x *= W;
        y *= H;
        break;
    case kSpaceNavigation:
        x = x * tw + tx;
        y = y * th + ty;
        break;
    case kSpacePreview:
        x = (x - m_centreX) * m_zoom * W + halfW;
        y = (y - m_centreY) * m_zoom * H + halfH;
        break;
    default:
        break;
    }
    return DoublePoint(x, y);
}

DoubleRect ImageNavigatorBase::ConvertDoubleRect(const DoubleRect& rect, int fromSpace, int toSpace) const
{
    if (fromSpace == toSpace)
        return rect;
    if (!CanConvert(fromSpace, toSpace))
        return DoubleRect(-1, -1, 0, 0);
    // Converting both corners and subtracting makes the offsets of the spaces cancel out of the
    // size.
    const DoublePoint a = ConvertPoint(rect.x, rect.y, fromSpace, toSpace);
    const DoublePoint b = ConvertPoint(rect.x + rect.width, rect.y + rect.height, fromSpace, toSpace);
    return DoubleRect(a.x, a.y, b.x - a.x, b.y - a.y);
}

FloatRect ImageNavigatorBase::ConvertRect(const FloatRect& rect, int fromSpace, int toSpace) const
{
    // The arithmetic stays in double; only the result is narrowed to float.
    return FloatRect(ConvertDoubleRect(DoubleRect(rect), fromSpace, toSpace));
}

FloatPoint ImageNavigatorBase::GetCentreIn(int space) const
{
    return FloatPoint(ConvertPoint(m_centreX, m_centreY, kSpaceOutputFraction, space));
}

FloatRect ImageNavigatorBase::GetVisibleRect(int space) const
{
    if (!HasAllSizes())
        return FloatRect(0, 0, 0, 0);
    DoubleRect v = ConvertDoubleRect(DoubleRect(0, 0, m_previewWidth, m_previewHeight), kSpacePreview,
                                     kSpaceOutputFraction);
    // Clipping is done in fractions, where the image spans 0 to 1 on both axes. For output width
    // 100, zoom 1, a window 200 wide and centre 0.5, the span starts at -0.5 with width 2; the
    // start moves to 0 and the width is then cut to 1.
    if (v.x < 0)
        v.x = 0;
    if (v.y < 0)
        v.y = 0;
    if (v.x + v.width > 1)
        v.width = 1 - v.x;
    if (v.y + v.height > 1)
        v.height = 1 - v.y;
    // Converted after clipping, so in preview space the result is the part of the window that the
    // image covers: in the example above, x 50 and width 100.
    if (space != kSpaceOutputFraction)
        v = ConvertDoubleRect(v, kSpaceOutputFraction, space);
    return FloatRect(v);
}

void ImageNavigatorBase::ClampCentre(double& x, double& y) const
{
    auto clampAxis = [this](double& c, uint32_t window, uint32_t output) {
        if (IsKeepCentreMarker(c))
            return;
        const double zoomed = static_cast<double>(output) * m_zoom;
        // An image that fits into the window is centred. This also covers an output size of 0, so
        // a centre set before the output size is known becomes 0.5.
        if (static_cast<double>(window) >= zoomed) {
            c = 0.5;
            return;
        }
        const uint32_t half = window / 2u;
        // Keeps the window within the image. For 1000 zoomed pixels and a window of 201, half is
        // 100 and the centre stays between 0.1 and 0.899; the odd pixel counts on the far side.
        c = std::max(c, half / zoomed);
        c = std::min(c, 1.0 - (window - half) / zoomed);
    };
    clampAxis(x, m_previewWidth, m_outputWidth);
    clampAxis(y, m_previewHeight, m_outputHeight);
}

void ImageNavigatorBase::FitThumbnail()
{
    const uint32_t w0 = m_originalWidth, h0 = m_originalHeight;
    const uint32_t nw = m_navigationWidth, nh = m_navigationHeight;
    IntRect fit(0, 0, 0, 0);
    if (w0 && h0 && nw && nh) {
        // Products in 64 bits: the same quotients as 32-bit arithmetic
        // wherever that does not overflow.
        uint64_t width = w0, height = h0;
        // Only shrinks; an image that fits keeps its size. 4000 x 3000 in a 200 x 200 window
        // becomes 200 x 150 at y 25. For 3000 x 4000 the full width would need a height of 266, so
        // the height is set to 200 and the width becomes 150.
        if (w0 > nw || h0 > nh) {
            const uint64_t heightAtFullWidth = static_cast<uint64_t>(nw) * h0 / w0;
            if (heightAtFullWidth <= nh) {
                width = nw;
                height = heightAtFullWidth;
            } else {
                width = static_cast<uint64_t>(w0) * nh / h0;
                height = nh;
            }
        }
        // A panorama in a small window still gets a thumbnail one pixel
        // thick, so that the thumbnail space keeps a scale.
        width = std::max<uint64_t>(width, 1);
        height = std::max<uint64_t>(height, 1);
        fit = IntRect(static_cast<int>((nw - width) / 2), static_cast<int>((nh - height) / 2),
                      static_cast<int>(width), static_cast<int>(height));
    }
    m_thumbnail = fit;
    // Remembers the sizes this fit was made for; UpdateView compares them and skips the refit
    // while they are unchanged.
    m_fitOriginalWidth = static_cast<int>(w0);
    m_fitOriginalHeight = static_cast<int>(h0);
    m_fitNavigationWidth = static_cast<int>(nw);
    m_fitNavigationHeight = static_cast<int>(nh);
    // Called even when a size is 0, so an override must cope with an empty rectangle.
    UpdateThumbnail(m_thumbnail);
    m_refitThumbnail = false;
}

void ImageNavigatorBase::UpdateView(bool readSource)
{
    // The size and zoom setters have done both already; ResetView can come here directly and
    // relies on it.
    m_currentPane = 0;
    StopRender();

    if (m_refitThumbnail || static_cast<uint32_t>(m_fitOriginalWidth) != m_originalWidth ||
        static_cast<uint32_t>(m_fitOriginalHeight) != m_originalHeight ||
        static_cast<uint32_t>(m_fitNavigationWidth) != m_navigationWidth ||
        static_cast<uint32_t>(m_fitNavigationHeight) != m_navigationHeight)
        FitThumbnail();

    if (HasAllSizes()) {
        // Must come before the rectangles below, which are all derived from the centre. A new zoom
        // or size can push the old centre out of its range.
        ClampCentre(m_centreX, m_centreY);
        const FloatRect frame = GetVisibleRect(kSpaceNavigation);
        UpdateHighlight(HasThumbnail() ? RoundRect(frame) : IntRect(0, 0, 0, 0));
        UpdatePreview(GetVisibleRect(kSpaceOriginal), RoundRect(GetVisibleRect(kSpacePreview)), readSource);
        UpdateScrollBars();
        m_renderRequested = true;
        m_requestTimeTaken = false;
    } else {
        UpdateHighlight(IntRect(0, 0, 0, 0));
        UpdatePreview(FloatRect(0, 0, 0, 0), IntRect(0, 0, 0, 0), readSource);
        UpdateScrollBars();
    }
}

void ImageNavigatorBase::SetOriginalSize(uint32_t width, uint32_t height)
{
    StopRender();
    m_currentPane = 0;
    m_originalWidth = width;
    m_originalHeight = height;
    UpdateView(false);
}

void ImageNavigatorBase::SetNavigationWindowSize(uint32_t width, uint32_t height)
{
    StopRender();
    m_currentPane = 0;
    m_navigationWidth = width;
    m_navigationHeight = height;
    UpdateView(false);
}

void ImageNavigatorBase::SetPreviewWindowSize(uint32_t width, uint32_t height)
{
    StopRender();
    m_currentPane = 0;
    m_previewWidth = width;
    m_previewHeight = height;
    // A window of size 0 is stored but not shown: the hooks are not called and the last pictures
    // stay until a real size arrives.
    if (width && height)
        UpdateView(true);
}

void ImageNavigatorBase::SetOutputSize(uint32_t width, uint32_t height)
{
    StopRender();
    m_currentPane = 0;
    // Compared before the members are overwritten; setting the same size again still updates the
    // view, but with readSource false.
    const bool changed = width != m_outputWidth || height != m_outputHeight;
    m_outputWidth = width;
    m_outputHeight = height;
    UpdateView(changed);
}

void ImageNavigatorBase::SetZoom(double zoom)
{
    StopRender();
    m_currentPane = 0;
    m_zoom = std::min(std::max(zoom, kMinZoom), kMaxZoom);
    UpdateView(true);
}

void ImageNavigatorBase::SetCentre(double x, double y)
{
    // Clamping before the comparison means that pushing further against an edge counts as no
    // change, so the early return below leaves a running render alone.
    ClampCentre(x, y);
    const bool xChanges = !IsKeepCentreMarker(x) && x != m_centreX;
    const bool yChanges = !IsKeepCentreMarker(y) && y != m_centreY;
    if (!xChanges && !yChanges)
        return;
    m_currentPane = 0;
    StopRender();
    if (!IsKeepCentreMarker(x))
        m_centreX = x;
    if (!IsKeepCentreMarker(y))
        m_centreY = y;
    UpdateView(true);
}

void ImageNavigatorBase::ResetView()
{
    const bool zoomChanges = m_zoom != 1.0;
    // Set before SetCentre, whose clamp depends on the zoom.
    m_zoom = 1.0;
    const double oldX = m_centreX, oldY = m_centreY;
    SetCentre(0.5, 0.5);
    // When the centre was already in place, SetCentre showed nothing; the
    // new zoom must still reach the preview, the frame and the scroll bars.
    if (zoomChanges && oldX == m_centreX && oldY == m_centreY)
        UpdateView(true);
}

// Raises the same request as UpdateView, but without stopping a pass or touching the pictures.
void ImageNavigatorBase::RequestRender()
{
    if (!HasAllSizes())
        return;
    m_renderRequested = true;
    m_requestTimeTaken = false;
}

void ImageNavigatorBase::BeginNavigationDrag(int x, int y, bool inPreview)
{
    if (!HasAllSizes())
        return;
    // The navigation window's drags need a thumbnail to measure by.
    if (!inPreview && !HasThumbnail())
        return;
    m_dragging = true;
    m_dragMoved = false;
    m_dragGrabbed = true;
    m_dragStartX = x;
    m_dragStartY = y;
    m_dragStartCentreX = m_centreX;
    m_dragStartCentreY = m_centreY;
    m_dragInPreview = inPreview;
    if (inPreview)
        return;
    const IntRect frame = RoundRect(GetVisibleRect(kSpaceNavigation));
    const bool inside = x >= frame.x && x - frame.x < frame.width && y >= frame.y && y - frame.y < frame.height;
    // A press outside the frame does not grab it: the view jumps to the pointer at once and then
    // follows it. A press inside keeps the distance between pointer and frame centre.
    if (!inside) {
        m_dragGrabbed = false;
        DragNavigationGuarded(x, y);
    }
}

void ImageNavigatorBase::DragNavigationGuarded(int x, int y)
{
    // Moving the centre runs the hooks, and a drag call arriving from within them is dropped here
    // instead of nesting.
    if (m_dragGuard)
        return;
    m_dragGuard = true;
    DragNavigation(x, y);
    m_dragGuard = false;
}

void ImageNavigatorBase::DragNavigation(int x, int y)
{
    if (!m_dragging)
        return;
    // A press without movement is not a drag. Once the pointer has moved, returning to the start
    // point must be handled, or the view would stay at the previous position.
    if (m_dragGrabbed && !m_dragMoved && x == m_dragStartX && y == m_dragStartY)
        return;
    m_dragMoved = true;
    if (m_dragInPreview) {
        if (!HasAllSizes())
            return;
        // Negative because the image follows the pointer, so the centre moves the other way. With
        // output width 1000 and zoom 0.5, dragging 50 pixels right takes the centre from 0.5 to
        // 0.4. Offsets count from the start of the drag, so clamping on the way does not add up.
        const double zw = -(static_cast<double>(m_outputWidth) * m_zoom);
        const double zh = -(static_cast<double>(m_outputHeight) * m_zoom);
        SetCentreFromDrag((x - m_dragStartX) / zw + m_dragStartCentreX, (y - m_dragStartY) / zh + m_dragStartCentreY);
        return;
    }
    if (!HasThumbnail())
        return;
    const double tw = m_thumbnail.width, th = m_thumbnail.height;
    // With a thumbnail 200 wide at x 20, an ungrabbed pointer at 120 sets the centre to 0.5; a
    // grabbed frame moved by 20 pixels shifts it by 0.1.
    if (!m_dragGrabbed)
        SetCentreFromDrag((x - m_thumbnail.x) / tw, (y - m_thumbnail.y) / th);
    else
        SetCentreFromDrag((x - m_dragStartX) / tw + m_dragStartCentreX, (y - m_dragStartY) / th + m_dragStartCentreY);
}

void ImageNavigatorBase::SetCentreFromDrag(double x, double y)
{
    // Every value below 0 or above 1 ends at the same edge after the clamp
    // in SetCentre; holding it here keeps far-out pointers (-1.3 reads as
    // the keep marker) moving the view to that edge.
    SetCentre(std::min(std::max(x, 0.0), 1.0), std::min(std::max(y, 0.0), 1.0));
}

void ImageNavigatorBase::CancelDrags()
{
    // The centre stays where the drag left it; later DragNavigation calls return at their first
    // test.
    m_dragging = false;
    m_splitDragActive = false;
}

bool ImageNavigatorBase::TakeJustFinished()
{
    // Reading and clearing under one hold of the lock reports each finish once; a finish set
    // between two separate holds would be lost.
    QelThreadLocker lock(m_bJustFinishedLock, __LINE__, __FILE__);
    const bool finished = m_bJustFinished;
    m_bJustFinished = false;
    return finished;
}

void ImageNavigatorBase::SetJustFinished()
{
    QelThreadLocker lock(m_bJustFinishedLock, __LINE__, __FILE__);
    m_bJustFinished = true;
}

void ImageNavigatorBase::ClearJustFinished()
{
    QelThreadLocker lock(m_bJustFinishedLock, __LINE__, __FILE__);
    m_bJustFinished = false;
}
