/*
 * Connects the navigator's child windows and its render thread to the navigator. The small
 * navigation picture, the scroll bars and the zoom choice hold almost no state and pass input on
 * as drags, centres or entry numbers. The preview window composes its picture off screen, from
 * background through panes and selection to split bars, and then draws it in one go. Its mouse
 * handler routes each event to the selection, a split drag or a pan; m_spacePan and the
 * navigator's split-drag flag carry that choice from one event to the next.
 */
#include "libs/guicontrols/navigatorwindows.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "libs/guicontrols/navigatorcursors.h"
#include "libs/guicontrols/navigatorlayout.h"
#include "libs/guicontrols/overlaycanvas.h"
#include "libs/guicontrols/qelimagedraw.h"
#include "libs/guicontrols/selectionlinepainter.h"
#include "libs/guicontrols/selectionrectview.h"

namespace {

constexpr long kNavigatorWindowStyle = wxBORDER_SUNKEN | wxCLIP_CHILDREN | wxTAB_TRAVERSAL;
// The focus frame lies this far inside its pane.
constexpr int kFocusInset = 2;
constexpr int kEscapeKey = 27;

// Packs the colour as 0xAARRGGBB with full alpha: red 240, green 240, blue 240 becomes 0xFFF0F0F0.
uint32_t SystemArgb(wxSystemColour which)
{
    const wxColour c = wxSystemSettings::GetColour(which);
    return 0xFF000000u | static_cast<uint32_t>(c.Red()) << 16 | static_cast<uint32_t>(c.Green()) << 8 | c.Blue();
}

bool AnyButtonDown(const wxMouseEvent& event)
{
    return event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown() || event.Aux1IsDown() ||
           event.Aux2IsDown();
}

}  // namespace

// ---- Navigation window ----

wxBEGIN_EVENT_TABLE(wxImageNavigator::NavigationWindow, wxControl)
    EVT_PAINT(wxImageNavigator::NavigationWindow::OnPaint)
    EVT_ERASE_BACKGROUND(wxImageNavigator::NavigationWindow::OnEraseBackground)
    EVT_MOUSE_EVENTS(wxImageNavigator::NavigationWindow::OnMouse)
    EVT_SIZE(wxImageNavigator::NavigationWindow::OnSize)
    EVT_MOUSE_CAPTURE_LOST(wxImageNavigator::NavigationWindow::OnCaptureLost)
wxEND_EVENT_TABLE()

wxImageNavigator::NavigationWindow::NavigationWindow(wxWindow* parent, wxImageNavigator* navigator,
                                                     const wxSize& size)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, size, kNavigatorWindowStyle, wxDefaultValidator, "control"),
      m_navigator(navigator)
{
    // Tells the toolkit that OnPaint covers the window itself, so the background is not erased
    // before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(size);
    SetCursor(wxCursor(wxCURSOR_SIZING));
}

void wxImageNavigator::NavigationWindow::OnPaint(wxPaintEvent&)
{
    // Created even when there is no image, because a paint handler must always make a wxPaintDC;
    // on Windows the area would otherwise stay invalid and paint events would keep coming.
    wxPaintDC dc(this);
    if (m_image)
        DrawQelImageRect(*m_image, dc, IntRect(0, 0, m_image->GetWidth(), m_image->GetHeight()), 0, 0);
}

// A left press captures the mouse, so the drag goes on when the pointer leaves this small window.
// The drag itself is kept by the navigator; this window only reports its start, its moves and its
// end.
void wxImageNavigator::NavigationWindow::OnMouse(wxMouseEvent& event)
{
    if (!m_image || !m_navigator) {
        event.Skip();
        return;
    }
    if (event.LeftDown()) {
        if (!HasCapture())
            CaptureMouse();
        m_navigator->BeginNavigationDrag(event.GetX(), event.GetY(), false);
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        m_navigator->CancelDrags();
    } else if (event.Moving() || event.Dragging()) {
        // Both tests are needed: a button may be held from a press in another window, in which
        // case this window has no capture and must not move the view.
        if (AnyButtonDown(event) && HasCapture())
            m_navigator->DragNavigationGuarded(event.GetX(), event.GetY());
        else
            event.Skip();
    } else {
        event.Skip();
    }
}

void wxImageNavigator::NavigationWindow::OnSize(wxSizeEvent& event)
{
    event.Skip();
}

// The toolkit requires a window that captures the mouse to handle this event. The capture is
// already gone, so only the drag is ended.
void wxImageNavigator::NavigationWindow::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_navigator)
        m_navigator->CancelDrags();
}

// ---- Scroll bars ----

wxBEGIN_EVENT_TABLE(wxImageNavigator::ScrollBar, wxScrollBar)
    EVT_SCROLL(wxImageNavigator::ScrollBar::OnScroll)
    EVT_SET_FOCUS(wxImageNavigator::ScrollBar::OnSetFocus)
wxEND_EVENT_TABLE()

wxImageNavigator::ScrollBar::ScrollBar(wxWindow* parent, wxImageNavigator* navigator, long style, const wxSize& size)
    : wxScrollBar(parent, wxID_ANY, wxDefaultPosition, size, style, wxDefaultValidator, "scrollBar"),
      m_navigator(navigator)
{
}

// Moves the view along this bar's own axis and passes kKeepCentre for the other one. A bar without
// a range yields the marker for its own axis too, and then nothing is sent.
void wxImageNavigator::ScrollBar::ApplyPosition(int position)
{
    if (!m_navigator)
        return;
    const double centre = CentreForScroll(position, GetThumbSize(), GetRange());
    if (IsKeepCentreMarker(centre))
        return;
    if (IsVertical())
        m_navigator->SetCentre(kKeepCentre, centre);
    else
        m_navigator->SetCentre(centre, kKeepCentre);
}

// EVT_SCROLL also covers thumb tracking, so the view follows while the thumb is being dragged.
void wxImageNavigator::ScrollBar::OnScroll(wxScrollEvent& event)
{
    ApplyPosition(event.GetPosition());
}

// ---- Zoom choice ----

wxBEGIN_EVENT_TABLE(wxImageNavigator::ComboBoxPreviewZoom, wxChoice)
    EVT_CHOICE(wxID_ANY, wxImageNavigator::ComboBoxPreviewZoom::OnChoice)
wxEND_EVENT_TABLE()

wxImageNavigator::ComboBoxPreviewZoom::ComboBoxPreviewZoom(wxWindow* parent, wxImageNavigator* navigator)
    : wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "choice"),
      m_navigator(navigator)
{
    // Entries are appended in the order of kZoomLevels, so an index in the choice is also an index
    // in that table. OnChoice relies on this when it passes on the selection number and not a zoom
    // factor.
    for (double level : kZoomLevels)
        Append(wxString::FromUTF8(ZoomLevelLabel(level)));
    // wxChoice sends no event for a selection made in code, so this does not reach the navigator.
    SetSelection(DefaultZoomEntry());
}

void wxImageNavigator::ComboBoxPreviewZoom::OnChoice(wxCommandEvent&)
{
    if (m_navigator)
        m_navigator->ChooseZoomEntry(GetSelection());
}

// ---- Render thread ----

wxImageNavigator::MyThread::MyThread(wxImageNavigator* navigator, bool forceSourceRead)
    : QelThread("imagenavigator"), m_navigator(navigator), m_forceSourceRead(forceSourceRead)
{
}

// The wait has to happen in this destructor: Run reads m_navigator and m_forceSourceRead, which no
// longer exist when the base class destructor runs.
wxImageNavigator::MyThread::~MyThread()
{
    // Seen to its end before this part of the object goes.
    RequestStop(true);
}

// Executes on the worker thread, so the navigator must outlive this object.
void wxImageNavigator::MyThread::Run()
{
    m_navigator->RenderPass(m_forceSourceRead);
}

// ---- Preview window ----

wxBEGIN_EVENT_TABLE(PreviewWindow, wxControl)
    EVT_ERASE_BACKGROUND(PreviewWindow::OnEraseBackground)
    EVT_PAINT(PreviewWindow::OnPaint)
    EVT_SIZE(PreviewWindow::OnSize)
    EVT_MOUSE_EVENTS(PreviewWindow::OnMouse)
    EVT_IDLE(PreviewWindow::OnIdle)
    EVT_CHAR(PreviewWindow::OnChar)
    EVT_MOUSE_CAPTURE_LOST(PreviewWindow::OnCaptureLost)
wxEND_EVENT_TABLE()

PreviewWindow::PreviewWindow(wxWindow* parent, wxImageNavigator* navigator, int splits)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kNavigatorWindowStyle, wxDefaultValidator,
                "control"),
      m_navigator(navigator),
      m_closedHand(MakeHandCursor(true)),
      m_openHand(MakeHandCursor(false))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A window has at least one record, even when zero or fewer splits are asked for.
    const int count = std::max(splits, 1);
    for (int i = 0; i < count; ++i) {
        PaneRecord record;
        record.paneIndex = wxImageNavigator::TakePaneRecordIndex();
        record.window = this;
        record.navigator = navigator;
        // Spreads the records evenly over the width: with a count of 2, pane indexes 4 and 5 give
        // the fractions 0 and 0.5.
        record.splitFraction = static_cast<float>(record.paneIndex % count) / count;
        m_records.push_back(record);
    }
    SetCursor(m_openHand);
}

// The selection view goes first, while the window it was given is still whole. The capture must be
// released before the window dies, and the navigator is told last so that it drops its pointer.
PreviewWindow::~PreviewWindow()
{
    m_selectionView.reset();
    if (HasCapture())
        ReleaseMouse();
    if (m_navigator)
        m_navigator->ForgetPreviewWindow(this);
}

// Built afresh from the records on each call, so painting and hit tests follow a split while it is
// being dragged.
std::vector<float> PreviewWindow::GetSplitFractions() const
{
    std::vector<float> fractions;
    for (const PaneRecord& record : m_records)
        fractions.push_back(record.splitFraction);
    return fractions;
}

IntRect PreviewWindow::GetPaneRect(size_t record) const
{
    const wxSize client = GetClientSize();
    return PaneRectangle(GetSplitFractions(), record, client.x, client.y);
}

int PreviewWindow::FindSplit(int x) const
{
    return FindSplitAt(GetSplitFractions(), x, GetClientSize().x);
}

bool PreviewWindow::IsOverSplit(const wxPoint& point) const
{
    return FindSplit(point.x) >= 0;
}

// Creates the view on first use. HasSelection tests the pointer instead of calling this, so asking
// about a selection never creates one.
knSelectionRectView* PreviewWindow::GetSelectionView()
{
    if (!m_selectionView)
        m_selectionView = std::make_unique<knSelectionRectView>(this, m_navigator);
    return m_selectionView.get();
}

bool PreviewWindow::HasSelection() const
{
    return m_selectionView && m_navigator->HasAllSizes() && m_selectionView->HasRect();
}

void PreviewWindow::EnableSelection(bool enable)
{
    m_selectionEnabled = enable;
    if (enable) {
        // The pointer may be at rest when the mode changes, so the cursor is updated from its
        // present position without waiting for a mouse move.
        const wxPoint pointer = ScreenToClient(wxGetMousePosition());
        GetSelectionView()->UpdateCursor(IntPoint(pointer.x, pointer.y));
    } else {
        SetCursor(m_openHand);
    }
    Refresh(false);
}

// Asks for the key's present state, so it does not depend on this window having received the key
// event.
bool PreviewWindow::IsSpaceHeld()
{
    return wxGetKeyState(WXK_SPACE);
}

// ---- Composing the picture ----

void PreviewWindow::Compose(QelImage& canvas)
{
    const wxSize client = GetClientSize();
    canvas.Create(std::max(client.x, 0), std::max(client.y, 0), PixelFormat(kNavDisplayFormat));
    if (canvas.IsEmpty())
        return;
    // Laid down first because panes may leave it visible: one without an image, or with one too
    // small, draws no picture over it.
    canvas.DrawRect(0, 0, canvas.GetWidth(), canvas.GetHeight(), SystemArgb(wxSYS_COLOUR_BTNFACE), kDrawFilled);
    OverlayCanvas overlay(canvas);
    for (size_t i = 0; i < m_records.size(); ++i)
        PaintPane(overlay, m_records[i], GetPaneRect(i));
    if (HasSelection()) {
        knSelectionRectView* view = FindSelectionView();
        // Subtracting the phase makes the value passed to Draw fall as the phase rises.
        // HasSelection has already established that the view exists.
        view->Draw(overlay, knSelectionRectView::kAnimationPhases - view->GetPhase(), true);
    }
    // Drawn last, so that the bars lie over the panes and the selection.
    if (m_records.size() > 1)
        DrawSplitBars(canvas);
}

// A negative or zero width can occur when a split is dragged up against its neighbour or the
// window's edge; such a pane is left out.
void PreviewWindow::PaintPane(OverlayCanvas& overlay, const PaneRecord& record, const IntRect& rect)
{
    if (!record.image || rect.width <= 0 || rect.height <= 0)
        return;
    QelImage& canvas = overlay.GetImage();
    const QelImage& image = *record.image;
    // The pane takes the part of its image that lies at its own place in the window, so the panes
    // of a split window continue one picture. An image that does not reach the pane's far corner
    // is not drawn at all: a pane at column 103 with width 97 needs at least 200 columns.
    if (image.GetWidth() >= rect.x + rect.width && image.GetHeight() >= rect.y + rect.height)
        image.BlitRect(rect, canvas, rect.x, rect.y, 0);

    // The progress line appears only in the pane being rendered, and only once a row is finished.
    const int rowsDone = m_navigator->GetLastProgress().height;
    if (m_navigator->IsRendering() && rowsDone > 0 && record.paneIndex == m_navigator->GetCurrentPane()) {
        const int y = ProgressRow(rowsDone, m_navigator->GetZoom(), m_navigator->GetVisibleRect(kSpacePreview).y);
        SelectionLinePainter painter(overlay, false);
        painter.DrawLine(rect.x, y, rect.x + rect.width, y, kSolidLine);
        painter.Finish();
    }
    // The active pane is marked only if there is another to tell it from, counted over the whole
    // navigator and not just this window. The mark is hidden during a split drag.
    if (record.paneIndex == m_navigator->GetActivePane() && !m_navigator->IsDraggingSplit() &&
        m_navigator->GetPaneCount() >= 2) {
        IntRect frame = rect;
        frame.Inflate(-kFocusInset, -kFocusInset, -kFocusInset, -kFocusInset);
        DrawFocusFrame(canvas, frame);
    }
}

void PreviewWindow::DrawFocusFrame(QelImage& canvas, const IntRect& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // The platform draws its own focus frame; the picture goes through a
    // toolkit bitmap for it and comes back.
    wxBitmap bitmap(QelImageToWxImage(canvas));
    {
        // The inner block ends the DC's life before the bitmap is converted, since a bitmap should
        // not be read while it is selected into a DC.
        wxMemoryDC dc(bitmap);
        wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(rect.x, rect.y, rect.width, rect.height),
                                              wxCONTROL_SELECTED);
    }
    WxImageToQelImage(bitmap.ConvertToImage(), canvas);
}

void PreviewWindow::DrawSplitBars(QelImage& canvas)
{
    // One colour for each pixel column of the bar, dark at both edges and light in the middle,
    // which gives it a raised look. The table must have kSplitBarWidth entries.
    static const wxSystemColour kBarColumns[kSplitBarWidth] = {
        wxSYS_COLOUR_BTNSHADOW,    wxSYS_COLOUR_BTNFACE, wxSYS_COLOUR_BTNHIGHLIGHT,
        wxSYS_COLOUR_BTNHIGHLIGHT, wxSYS_COLOUR_BTNFACE, wxSYS_COLOUR_BTNSHADOW,
    };
    const std::vector<float> fractions = GetSplitFractions();
    // Starts at 1 because the first record has no bar before it.
    for (size_t i = 1; i < m_records.size(); ++i) {
        const IntRect bar = SplitBarRectangle(fractions, i, canvas.GetWidth(), canvas.GetHeight());
        for (int c = 0; c < kSplitBarWidth; ++c)
            canvas.DrawRect(bar.x + c, 0, 1, canvas.GetHeight(), SystemArgb(kBarColumns[c]), kDrawFilled);
    }
}

void PreviewWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    QelImage canvas{PixelFormat(kNavDisplayFormat)};
    Compose(canvas);
    if (canvas.IsEmpty())
        return;
    dc.DrawBitmap(wxBitmap(QelImageToWxImage(canvas)), 0, 0);
}

// ---- Events ----

void PreviewWindow::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    // Only a new, non-empty size reaches the navigator. While resizing is suspended the last size
    // is not updated either, so the next size event after that still counts as a change.
    if (!wxImageNavigator::IsResizeSuspended() && client.x > 0 && client.y > 0 &&
        (client.x != m_lastWidth || client.y != m_lastHeight)) {
        m_lastWidth = client.x;
        m_lastHeight = client.y;
        m_navigator->SetPreviewWindowSize(static_cast<uint32_t>(client.x), static_cast<uint32_t>(client.y));
    }
    Refresh(false);
    event.Skip();
}

// A point on a split bar lies in no pane, and PaneRecordAt then answers 0, the first record.
void PreviewWindow::ActivatePaneAt(const wxPoint& point)
{
    const wxSize client = GetClientSize();
    const size_t index = PaneRecordAt(GetSplitFractions(), point.x, point.y, client.x, client.y);
    if (index < m_records.size())
        m_navigator->SetActivePane(m_records[index].paneIndex);
}

// Ends a pan or a split drag. A Space pan falls back to held and not to none, even if the key is
// already up; OnIdle notices the release and gives the cursor back to the selection.
void PreviewWindow::EndPan()
{
    if (HasCapture())
        ReleaseMouse();
    m_navigator->CancelDrags();
    if (m_spacePan != kSpacePanNone)
        m_spacePan = kSpacePanHeld;
    SetCursor(m_openHand);
}

void PreviewWindow::OnMouse(wxMouseEvent& event)
{
    // Skipped at the outset so that the toolkit's default handling, such as taking the focus on a
    // click, still takes place on every path.
    event.Skip();
    if (event.Entering() || event.Leaving() || !m_navigator->HasAllSizes())
        return;
    const wxPoint p = event.GetPosition();
    const IntPoint point(p.x, p.y);

    bool selecting = m_selectionEnabled && m_spacePan == kSpacePanNone;
    const bool selectionDrag = m_selectionView && m_selectionView->GetDragMode() != kSelectionIdle;
    // Space turns the selection tool into a panning hand for as long as it is held, but it cannot
    // break into a selection drag that is already running.
    if (!selectionDrag && IsSpaceHeld()) {
        if (m_spacePan == kSpacePanNone)
            m_spacePan = kSpacePanHeld;
        selecting = false;
    }

    // Splits are looked up only when the pointer is not dragging. During a drag this stays -1, and
    // the flag set at the left press decides, so crossing a split line in mid-pan does not grab
    // it.
    int split = -1;
    if (!event.Dragging()) {
        split = FindSplit(p.x);
        if (event.LeftDown())
            m_navigator->SetDraggingSplit(split >= 0);
        if (split < 0) {
            if (selecting)
                GetSelectionView()->UpdateCursor(point);
            else
                SetCursor(m_openHand);
        } else {
            SetCursor(wxCursor(wxCURSOR_SIZEWE));
        }
    }

    // The flag test keeps the moves of a split drag away from the selection, as split is -1 for
    // them. Returning here means the selection view gets the event in place of the pan code below.
    if (selecting && !m_navigator->IsDraggingSplit() && split < 0) {
        if (event.LeftDown())
            ActivatePaneAt(p);
        GetSelectionView()->OnMouse(event);
        return;
    }

    wxImageNavigator::SplitDrag& drag = wxImageNavigator::GetSplitDrag();
    if (event.LeftDown()) {
        if (split < 0 && m_spacePan == kSpacePanHeld)
            m_spacePan = kSpacePanDragging;
        if (!HasCapture())
            CaptureMouse();
        if (split < 0) {
            SetCursor(m_closedHand);
            ActivatePaneAt(p);
            m_navigator->BeginNavigationDrag(p.x, p.y, true);
        } else {
            // Start values are kept in screen coordinates, and only the distance moved counts. A
            // split at column 100 grabbed at 104 and moved by 50 goes to 150, without first
            // jumping to the pointer.
            drag.record = split;
            drag.startScreenX = ClientToScreen(p).x;
            drag.startSplitX = ClampToInt(static_cast<double>(GetClientSize().x) *
                                          m_records[static_cast<size_t>(split)].splitFraction);
        }
    } else if (event.LeftUp()) {
        if (m_navigator->IsDraggingSplit()) {
            m_navigator->SetDraggingSplit(false);
            drag.record = -1;
            Refresh(false);
        }
        EndPan();
    } else if (event.Dragging() && HasCapture()) {
        // Record 0 starts at the window's left edge and has no split to move, so valid numbers
        // begin at 1. The upper test guards the index into m_records.
        if (m_navigator->IsDraggingSplit() && drag.record >= 1 && drag.record < static_cast<int>(m_records.size())) {
            m_records[static_cast<size_t>(drag.record)].splitFraction =
                SplitFractionForDrag(drag.startSplitX, ClientToScreen(p).x, drag.startScreenX, GetClientSize().x);
            Refresh(false);
        } else if (!m_navigator->IsDraggingSplit()) {
            SetCursor(m_closedHand);
            m_navigator->DragNavigationGuarded(p.x, p.y);
        }
    }
}

// Pressing or releasing Space sends no mouse event, so the change is picked up here. Held goes
// back to none once the key is up; a pan in progress is left alone until EndPan.
void PreviewWindow::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_selectionView || !m_selectionEnabled || m_selectionView->GetDragMode() != kSelectionIdle)
        return;
    if (IsSpaceHeld()) {
        SetCursor(m_openHand);
        if (m_spacePan == kSpacePanNone)
            m_spacePan = kSpacePanHeld;
    } else if (m_spacePan == kSpacePanHeld) {
        const wxPoint pointer = ScreenToClient(wxGetMousePosition());
        m_selectionView->UpdateCursor(IntPoint(pointer.x, pointer.y));
        m_spacePan = kSpacePanNone;
    }
}

// Escape is used up only when there is a selection to clear; otherwise it travels on like any
// other key.
void PreviewWindow::OnChar(wxKeyEvent& event)
{
    if (event.GetKeyCode() == kEscapeKey && HasSelection()) {
        m_navigator->ClearSelection();
        return;
    }
    event.Skip();
}

// Losing the capture counts as letting go of the button. A pan is closed by EndPan, whose
// HasCapture test matters here because the capture has already gone; with the selection tool
// active, the view is given a left-up at the pointer's present position.
void PreviewWindow::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_spacePan != kSpacePanNone || !m_selectionEnabled) {
        EndPan();
        return;
    }
    const wxPoint pointer = ScreenToClient(wxGetMousePosition());
    GetSelectionView()->OnLeftUp(IntPoint(pointer.x, pointer.y));
}
