/*
 * Runs the selection rectangle of a preview window: pointer input becomes a rectangle in
 * original-image pixels, and Draw converts it back to window pixels. A press in OnMouse hit-tests
 * the handles and sets the drag mode. Drag events then work out a new rectangle and pass it
 * through SetRectSourceCoords, which rounds and clips it, and RefreshSelectionRect, which repaints
 * and tells the navigator. OnLeftUp ends the drag. The drag mode also governs the animation, which
 * runs on only while the mode is idle.
 */
#include "libs/guicontrols/selectionrectview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/log.h>
#include <wx/stopwatch.h>

#include "libs/guicontrols/imagenavigator.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "libs/guicontrols/selectionlinepainter.h"

namespace {

wxStockCursor CursorForHandle(int handle)
{
    switch (handle) {
    case kHandleTopLeft:
    case kHandleBottomRight: return wxCURSOR_SIZENWSE;
    case kHandleTopMiddle:
    case kHandleBottomMiddle: return wxCURSOR_SIZENS;
    case kHandleTopRight:
    case kHandleBottomLeft: return wxCURSOR_SIZENESW;
    case kHandleMiddleLeft:
    case kHandleMiddleRight: return wxCURSOR_SIZEWE;
    case kHandleMove: return wxCURSOR_SIZING;
    default: return wxCURSOR_ARROW;
    }
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

int64_t ToolkitMilliseconds()
{
    return wxGetLocalTimeMillis().GetValue();
}

// The status bar is reached through the log's status level, under the
// frame's log component.
const char* const kStatusComponent = "wx.frame";

void LogStatus(const wxString& text)
{
    // The text goes in as an argument and not as the format, so a percent sign in it would be
    // printed as it is.
    wxLogger(wxLOG_Status, __FILE__, __LINE__, __func__, kStatusComponent).Log("%s", text);
}

// Four lines around a rectangle, none sharing a pixel with another.
void OutlineRect(SelectionLinePainter& painter, const IntRect& r, int phase, int rightPhase, int bottomPhase,
                 int leftPhase)
{
    // A pixel drawn twice in exclusive-or or inverted mode would return to its old colour, so the
    // side lines leave the corners to the top and bottom. For a rectangle at (10, 20) of 5 x 4,
    // the top and bottom cover x 10 to 14 at y 20 and 23, and the sides cover y 21 and 22.
    painter.DrawLine(r.x, r.y, r.x + r.width, r.y, phase);
    painter.DrawLine(r.x + r.width - 1, r.y + 1, r.x + r.width - 1, r.y + r.height - 1, rightPhase);
    painter.DrawLine(r.x, r.y + r.height - 1, r.x + r.width, r.y + r.height - 1, bottomPhase);
    painter.DrawLine(r.x, r.y + 1, r.x, r.y + r.height - 1, leftPhase);
}

}  // namespace

wxBEGIN_EVENT_TABLE(knSelectionRectView, wxEvtHandler)
    EVT_TIMER(wxID_ANY, knSelectionRectView::OnTimer)
wxEND_EVENT_TABLE()

knSelectionRectView::knSelectionRectView(PreviewWindow* window, wxImageNavigator* navigator)
    : m_window(window), m_navigator(navigator), m_clock(ToolkitMilliseconds)
{
}

knSelectionRectView::~knSelectionRectView()
{
    StopAnimation();
}

bool knSelectionRectView::HasRect() const
{
    // A defined rectangle can still be empty, for instance when clipping to the image leaves
    // nothing of it.
    return m_selection.IsDefined() && m_selection.width > 0 && m_selection.height > 0;
}

IntRect knSelectionRectView::GetWindowRect() const
{
    const FloatRect r = m_navigator->ConvertRect(m_selection, kSpaceOriginal, kSpacePreview);
    return IntRect(ClampToInt(r.x), ClampToInt(r.y), ClampToInt(r.width), ClampToInt(r.height));
}

IntRect knSelectionRectView::ImageBounds() const
{
    uint32_t w = 0, h = 0;
    m_navigator->GetOriginalSize(w, h);
    // A size above INT32_MAX would turn negative in the cast, so it is capped first.
    return IntRect(0, 0, static_cast<int>(std::min<uint32_t>(w, INT32_MAX)),
                   static_cast<int>(std::min<uint32_t>(h, INT32_MAX)));
}

void knSelectionRectView::SetRectSourceCoords(const ImageRect& rect)
{
    // Stopping first makes the StartAnimation below begin afresh, and its immediate tick is what
    // repaints an idle selection. During a drag no animation starts, so the caller has to follow
    // up with RefreshSelectionRect.
    StopAnimation();
    IntRect whole = RoundRect(rect);
    whole.Intersect(ImageBounds());
    ImageRect clipped = rect;
    // Only the FloatRect part is replaced. Whatever else the ImageRect carries stays as the caller
    // passed it.
    static_cast<FloatRect&>(clipped) = FloatRect(whole);
    m_selection = clipped;
    if (rect.IsDefined() && m_dragMode == kSelectionIdle)
        StartAnimation();
    if (!rect.IsDefined()) {
        m_window->Refresh(false);
        ClearStatusText();
    }
}

void knSelectionRectView::UpdateStatusText()
{
    if (!wxLog::IsLevelEnabled(wxLOG_Status, kStatusComponent))
        return;
    LogStatus(wxString::Format("X:%d, Y:%d  (%dx%d)", ClampToInt(m_selection.x), ClampToInt(m_selection.y),
                               ClampToInt(m_selection.width), ClampToInt(m_selection.height)));
    m_statusShown = true;
}

void knSelectionRectView::ClearStatusText()
{
    // The empty text is sent only when this view has put text there, so a status message from
    // elsewhere is not wiped.
    if (!m_statusShown)
        return;
    LogStatus(wxString());
    m_statusShown = false;
}

void knSelectionRectView::RefreshSelectionRect()
{
    UpdateStatusText();
    m_window->Refresh(false);
    m_navigator->OnSelectionChanged();
}

void knSelectionRectView::SetAspectLock(bool on)
{
    if (!on) {
        m_aspectLock = false;
        return;
    }
    uint32_t w = 0, h = 0;
    m_navigator->GetOutputSize(w, h);
    // No ratio can be formed from an empty output size, so the lock ends up off although it was
    // asked for.
    if (w == 0 || h == 0) {
        m_aspectLock = false;
        return;
    }
    m_aspectRatio = static_cast<double>(w) / h;
    m_aspectLock = true;
    // The lock and ratio are already stored here, so a selection drawn later follows them even if
    // there is nothing to reshape now. An output of 3000 x 2000 gives 1.5.
    if (!HasRect() || !NeedsAspectReshape(m_selection, m_aspectRatio))
        return;
    const IntRect image = ImageBounds();
    ImageRect reshaped = m_selection;
    static_cast<FloatRect&>(reshaped) = AspectReshape(m_selection, m_aspectRatio, image.width, image.height);
    SetRectSourceCoords(reshaped);
    RefreshSelectionRect();
}

void knSelectionRectView::SetDragMode(int mode)
{
    // The mode has to be stored before StartAnimation, whose first tick stops the timer again if
    // the mode is not idle.
    m_dragMode = mode;
    StopAnimation();
    if (mode == kSelectionIdle) {
        StartAnimation();
    } else if (mode == kSelectionMoving) {
        // Every step of a move is measured from this rectangle and view centre, not from the step
        // before.
        m_moveStartRect = m_selection;
        m_moveStartCentre = m_navigator->GetCentreIn(kSpaceOriginal);
    }
}

void knSelectionRectView::BeginHandleDrag(int handle)
{
    // A handle out of range leaves the geometry of the previous drag in place.
    if (handle < 0 || handle >= kHandleCount)
        return;
    const IntRect sel(ClampToInt(m_selection.x), ClampToInt(m_selection.y), ClampToInt(m_selection.width),
                      ClampToInt(m_selection.height));
    m_handleDrag = BeginHandleDragGeometry(sel, handle);
}

int knSelectionRectView::HitTest(const IntPoint& point) const
{
    if (!HasRect())
        return kHandleOutside;
    // The test uses window pixels, on the same rectangle that Draw outlines.
    return HitTestHandles(GetWindowRect(), point);
}

void knSelectionRectView::UpdateCursor(const IntPoint& point)
{
    if (m_window->IsOverSplit(wxPoint(point.x, point.y)))
        return;
    m_window->SetCursor(wxCursor(CursorForHandle(HitTest(point))));
}

IntPoint knSelectionRectView::PointToSource(const IntPoint& point) const
{
    const wxSize client = m_window->GetClientSize();
    // The pointer is held to the client area, so a drag beyond the edge grows the selection
    // through scrolling only. In a client 800 wide, x 850 counts as 799. The inner maximum keeps
    // the limit at 0 for an empty client area.
    const double x = std::min(std::max(point.x, 0), std::max(client.x - 1, 0));
    const double y = std::min(std::max(point.y, 0), std::max(client.y - 1, 0));
    const DoublePoint p = m_navigator->ConvertPoint(x, y, kSpacePreview, kSpaceOriginal);
    return IntPoint(ClampToInt(p.x), ClampToInt(p.y));
}

void knSelectionRectView::ScrollIfNeeded(const IntPoint& point)
{
    const wxSize client = m_window->GetClientSize();
    const DoublePoint p = m_navigator->ConvertPoint(point.x, point.y, kSpacePreview, kSpaceOutputFraction);
    const DoubleRect visible =
        m_navigator->ConvertDoubleRect(DoubleRect(0, 0, client.x, client.y), kSpacePreview, kSpaceOutputFraction);
    const double right = visible.x + visible.width, bottom = visible.y + visible.height;
    const bool insideX = p.x >= visible.x && p.x <= right;
    const bool insideY = p.y >= visible.y && p.y <= bottom;
    if (insideX && insideY)
        return;
    const FloatPoint centre = m_navigator->GetCentreIn(kSpaceOutputFraction);
    // The new centres are held within the image, as for every drag, so that
    // none can read as the keep marker.
    auto within = [](double v) { return std::min(std::max(v, 0.0), 1.0); };
    // The centre shifts by as much as the pointer overshoots the visible part, and an axis without
    // overshoot keeps its centre. With 0.2 to 0.6 visible, the centre at 0.4 and the pointer at
    // 0.65, the new centre is 0.45.
    const double x = insideX ? kKeepCentre : within(centre.x + (p.x < visible.x ? p.x - visible.x : p.x - right));
    const double y = insideY ? kKeepCentre : within(centre.y + (p.y < visible.y ? p.y - visible.y : p.y - bottom));
    m_navigator->SetCentre(x, y);
}

bool knSelectionRectView::OnMouse(wxMouseEvent& event)
{
    const IntPoint p(event.GetX(), event.GetY());
    // A move is left out here because its own branch scrolls with a look-ahead.
    if (event.LeftIsDown() && m_dragMode != kSelectionMoving)
        ScrollIfNeeded(p);

    if (event.LeftDown()) {
        if (!m_window->HasCapture())
            m_window->CaptureMouse();
        const int handle = HitTest(p);
        m_pressPointer = p;
        m_previousPointer = p;
        if (handle == kHandleOutside) {
            const IntPoint source = PointToSource(p);
            // A new selection starts as one source pixel whose bottom right handle is then
            // dragged. The rectangle has to be set before BeginHandleDrag, which reads its
            // geometry from m_selection.
            SetRectSourceCoords(ImageRect(FloatRect(static_cast<float>(source.x), static_cast<float>(source.y), 1, 1)));
            SetDragMode(kSelectionDrawing);
            BeginHandleDrag(kHandleBottomRight);
        } else if (handle == kHandleMove) {
            SetDragMode(kSelectionMoving);
        } else {
            SetDragMode(kSelectionResizing);
            BeginHandleDrag(handle);
        }
        m_window->Refresh(true);
        return true;
    }

    // Without the mouse capture a drag event changes nothing.
    if (event.Dragging() && m_dragMode != kSelectionIdle && m_window->HasCapture()) {
        const IntRect image = ImageBounds();
        if (m_dragMode == kSelectionDrawing || m_dragMode == kSelectionResizing) {
            IntPoint q = PointToSource(p);
            IntPoint anchor = m_handleDrag.anchor;
            if (m_aspectLock)
                AspectCorrect(anchor, q, m_aspectRatio, image.width, image.height, m_handleDrag);
            IntRect spanned = SpanRect(anchor, q);
            spanned.Intersect(image);
            FloatRect next(spanned);
            // Without the lock, a handle that works along one axis must leave the other as it was,
            // so those values come from the current selection. With the lock both axes follow the
            // pointer.
            if (!m_aspectLock) {
                if (!m_handleDrag.horizontal) {
                    next.x = m_selection.x;
                    next.width = m_selection.width;
                }
                if (!m_handleDrag.vertical) {
                    next.y = m_selection.y;
                    next.height = m_selection.height;
                }
            }
            // Pointer steps that stay within the same source pixel cause no repaint and no call to
            // the navigator.
            if (RoundRect(next) != RoundRect(m_selection)) {
                ImageRect updated = m_selection;
                static_cast<FloatRect&>(updated) = next;
                SetRectSourceCoords(updated);
                RefreshSelectionRect();
            }
        } else if (m_dragMode == kSelectionMoving) {
            // The tested point lies 20 pixels ahead in the direction of travel, so the view
            // scrolls before the pointer reaches the edge. From x 100 to 103 the test uses 123,
            // and an axis without movement gets no nudge.
            ScrollIfNeeded(IntPoint(p.x + kMoveScrollNudge * Sign(p.x - m_previousPointer.x),
                                    p.y + kMoveScrollNudge * Sign(p.y - m_previousPointer.y)));
            m_previousPointer = p;
            uint32_t W = 0, H = 0, w0 = 0, h0 = 0;
            m_navigator->GetOutputSize(W, H);
            m_navigator->GetOriginalSize(w0, h0);
            if (w0 && h0) {
                // Window pixels per original pixel. With an output width of 2000, zoom 0.5 and an
                // original width of 4000 this is 0.25, so 10 pixels of pointer travel move the
                // selection by 40.
                const double sx = W * m_navigator->GetZoom() / w0;
                const double sy = H * m_navigator->GetZoom() / h0;
                const FloatPoint centre = m_navigator->GetCentreIn(kSpaceOriginal);
                // The view may have scrolled since the press, and adding the shift of its centre
                // keeps the selection under the pointer.
                const double dx = static_cast<double>(centre.x) - m_moveStartCentre.x;
                const double dy = static_cast<double>(centre.y) - m_moveStartCentre.y;
                const double width = m_moveStartRect.width, height = m_moveStartRect.height;
                double x = std::floor(m_moveStartRect.x + dx + (p.x - m_pressPointer.x) / sx + 0.5);
                double y = std::floor(m_moveStartRect.y + dy + (p.y - m_pressPointer.y) / sy + 0.5);
                // The upper limit is applied before 0, so a selection wider than the image would
                // land at 0. In an image 1000 wide, a selection of 300 at x 850 is held at 700.
                x = std::max(std::min(x, static_cast<double>(image.width) - width), 0.0);
                y = std::max(std::min(y, static_cast<double>(image.height) - height), 0.0);
                ImageRect moved = m_moveStartRect;
                static_cast<FloatRect&>(moved) = FloatRect(static_cast<float>(x), static_cast<float>(y),
                                                           static_cast<float>(width), static_cast<float>(height));
                SetRectSourceCoords(moved);
                RefreshSelectionRect();
            }
        }
        return true;
    }

    if (event.LeftUp()) {
        OnLeftUp(p);
        return true;
    }

    if (HasRect() && m_dragMode == kSelectionIdle)
        UpdateCursor(p);
    return false;
}

void knSelectionRectView::OnLeftUp(const IntPoint& point)
{
    if (m_window->HasCapture())
        m_window->ReleaseMouse();
    // Both axes have to stay within the tolerance: pressed at (100, 100), a release at (103, 98)
    // is a click and one at (104, 100) is not. Only drawing is tested, so a click on a handle or
    // inside the selection keeps it. The mode is set directly because SetDragMode would start the
    // animation.
    if (m_dragMode == kSelectionDrawing &&
        ((std::abs(point.x - m_pressPointer.x) <= kClickTolerance &&
          std::abs(point.y - m_pressPointer.y) <= kClickTolerance) ||
         m_selection.width <= 0 || m_selection.height <= 0)) {
        // A click: no selection, and no drag left running, so that the
        // space bar can pan again at once.
        m_dragMode = kSelectionIdle;
        m_navigator->ClearSelection();
        return;
    }
    SetDragMode(kSelectionIdle);
    m_navigator->OnSelectionChanged();
    UpdateCursor(point);
}

void knSelectionRectView::Draw(OverlayCanvas& canvas, int dashPhase, bool copyMode)
{
    const IntRect r = GetWindowRect();
    {
        SelectionLinePainter painter(canvas, copyMode);
        // The right side takes the width into its phase so that the dashes run on round the top
        // right corner. With phase 0 and width 10, the top ends on step 1 of the period of 8 and
        // the right side begins on step 2.
        OutlineRect(painter, r, dashPhase, dashPhase + r.width, dashPhase + 1, dashPhase + 2);
        if (m_window->IsSelectionEnabled() && m_dragMode == kSelectionIdle) {
            for (int handle = 0; handle < kHandleCount; ++handle) {
                IntRect box;
                if (HandleBox(r, handle, HandleUse::Draw, box))
                    OutlineRect(painter, box, kSolidLine, kSolidLine, kSolidLine, kSolidLine);
            }
        }
        painter.Finish();
    }
}

void knSelectionRectView::StartAnimation()
{
    if (m_timer)
        return;
    // With the toolkit's clock, a last step at 0 makes the tick below advance the phase at once
    // instead of waiting a full step.
    m_lastStepTime = 0;
    m_timer = std::make_unique<wxTimer>(this);
    m_timer->Start(kAnimationIntervalMs);
    AnimationTick();
}

void knSelectionRectView::StopAnimation()
{
    if (!m_timer)
        return;
    m_timer->Stop();
    m_timer.reset();
}

void knSelectionRectView::AnimationTick()
{
    if (m_dragMode != kSelectionIdle) {
        StopAnimation();
        return;
    }
    // The timer keeps running during a render, so the dashes resume by themselves afterwards.
    if (m_navigator->IsRendering())
        return;
    const int64_t now = m_clock();
    // The timer fires about every 50 ms and a step needs 245, so a tick at 200 ms waits and the
    // one at 250 steps.
    if (now - m_lastStepTime < kAnimationStepMs)
        return;
    m_lastStepTime = now;
    // The dash pattern repeats every 8 pixels, so the wrap from 7 to 0 shows no jump.
    m_phase = (m_phase + 1) % kAnimationPhases;
    m_window->Refresh(false);
}

void knSelectionRectView::OnTimer(wxTimerEvent&)
{
    AnimationTick();
}
