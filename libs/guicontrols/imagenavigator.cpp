/*
 * Puts the navigator engine on screen and carries events and pictures between the engine and its
 * windows. The constructor builds the thumbnail window, the panel, the scroll bars and a grid of
 * preview windows. After that the engine calls in through its hooks: CreateRenderThread and
 * DeleteRenderThread bracket a pass, and OnPaneUpdated gives each pane record the picture it is to
 * paint. Windows and navigator can go in either order, so the navigator mostly holds weak
 * references and its destructor tells surviving windows to forget it. The active pane, the record
 * counter and the zoom note flag are shared by all navigators, so a pane number read from them
 * need not exist in this one.
 */
#include "libs/guicontrols/imagenavigator.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "foundation/settings.h"
#include "foundation/translate.h"
#include "libs/guicontrols/messagedialog.h"
#include "libs/guicontrols/navigatorlayout.h"
#include "libs/guicontrols/navigatortoolwindow.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "libs/guicontrols/qelimagedraw.h"
#include "libs/guicontrols/selectionrectview.h"

namespace {

// Shared by all navigators; the GUI thread alone touches them.
int64_t g_activePane = 0;
// The next number TakePaneRecordIndex gives out. DestroyPreviewWindows sets it back to 0, so each
// grid that is built starts counting from 0 again.
int64_t g_paneRecordCounter = 0;
// Set after ChooseZoomEntry has shown the note, whichever navigator it was.
bool g_zoomNoteShown = false;
bool g_suspendResize = false;
wxImageNavigator::SplitDrag g_splitDrag;

// Space between the bottom row's controls.
constexpr int kBottomRowGap = 4;
// The render thread's priority kind.
constexpr int kRenderThreadPriority = 1;

const char* const kZoomNoteKey = "PreviewZoomWarning";
const char* const kZoomNoteText =
    "Note that this option doesn't actually resize the image. It merely magnifies the preview temporarily.";
const char* const kZoomNoteCheckBox = "Don't display this message again";

}  // namespace

// ---- Construction and destruction ----

wxImageNavigator::wxImageNavigator(wxWindow* parent, int navigationWidth, int navigationHeight,
                                   wxWindow* navigationParent, int flags, const wxString& label)
    : m_parent(parent)
{
    // Without a parent of its own the navigation window goes under the navigator's parent.
    if (flags & kNavigatorNavigationWindow) {
        m_navigationWindow = new NavigationWindow(navigationParent ? navigationParent : parent, this,
                                                  wxSize(navigationWidth, navigationHeight));
    }

    wxWindow* panel =
        new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    // m_panel empties itself when the panel goes, but m_paneParent is a plain pointer to the same
    // window. CreatePreviewPanes therefore checks GetPanel before it uses m_paneParent.
    m_panel = panel;
    m_paneParent = panel;

    int barHeight = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, panel);
    int barWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, panel);
    // A metric of 0 would give a bar without thickness; -1 is the toolkit's mark for a default
    // size, so the bar picks its own.
    if (barHeight == 0)
        barHeight = -1;
    if (barWidth == 0)
        barWidth = -1;

    if (flags & kNavigatorZoomChoice) {
        m_label = new wxStaticText(panel, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
        m_zoomChoice = new ComboBoxPreviewZoom(panel, this);
    }
    ScrollBar* horizontal = new ScrollBar(panel, this, wxSB_HORIZONTAL, wxSize(-1, barHeight));
    ScrollBar* vertical = new ScrollBar(panel, this, wxSB_VERTICAL, wxSize(barWidth, -1));
    m_horizontalBar = horizontal;
    m_verticalBar = vertical;

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    m_previewRowSizer = new wxBoxSizer(wxHORIZONTAL);
    panelSizer->Add(m_previewRowSizer, 1, wxEXPAND);
    auto* bottomRow = new wxBoxSizer(wxHORIZONTAL);
    if (m_label)
        bottomRow->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kBottomRowGap);
    if (m_zoomChoice)
        bottomRow->Add(m_zoomChoice, 0, wxRIGHT, kBottomRowGap);
    bottomRow->Add(horizontal, 1, wxALIGN_CENTER_VERTICAL);
    // Keeps the corner below the vertical bar free, so the horizontal bar ends where the previews
    // end.
    bottomRow->AddSpacer(vertical->GetBestSize().x);
    panelSizer->Add(bottomRow, 0, wxEXPAND);
    panel->SetSizer(panelSizer);

    // A virtual call made during construction, so this class's version runs even when a derived
    // class overrides it.
    CreatePreviewPanes();
    // The bar is appended after the grid. Later grids are inserted at index 0, which keeps them to
    // the left of the bar.
    m_previewRowSizer->Add(vertical, 0, wxEXPAND);

    // Not set on a window here; the owner fetches it with GetOuterSizer and places it.
    // CreateToolWindow later inserts the strip above the panel.
    m_outerSizer = new wxBoxSizer(wxVERTICAL);
    m_outerSizer->Add(panel, 1, wxEXPAND);

    // Raised to 0 before the cast, since a client side of -1 would turn into 4294967295.
    if (m_navigationWindow) {
        const wxSize client = m_navigationWindow->GetClientSize();
        SetNavigationWindowSize(static_cast<uint32_t>(std::max(client.x, 0)),
                                static_cast<uint32_t>(std::max(client.y, 0)));
    }
    SetSelectionMode(kSelectionOff);
}

// The order matters. Rendering stops first, because a running pass uses this object and stopping
// it needs this class's thread hooks, which are gone once the engine's own destructor runs. The
// thumbnail window loses its picture while the engine, which owns the thumbnails, still exists.
wxImageNavigator::~wxImageNavigator()
{
    StopRendering();
    if (wxDocument* document = GetDocument()) {
        // A wxDocument may delete itself when its last view leaves, so the pointer is not used
        // after this call. Emptying the view's document pointer keeps the wxView destructor from
        // leaving the document a second time.
        document->RemoveView(this);
        SetDocument(nullptr);
    }
    if (NavigationWindow* navigation = GetNavigationWindow()) {
        navigation->SetImage(nullptr);
        navigation->ForgetNavigator();
    }
    DestroyPreviewWindows();
    // Windows that outlive the navigator (they belong to their parents)
    // stop calling it.
    if (ScrollBar* bar = GetHorizontalScrollBar())
        bar->ForgetNavigator();
    if (ScrollBar* bar = GetVerticalScrollBar())
        bar->ForgetNavigator();
    if (ComboBoxPreviewZoom* choice = GetZoomChoice())
        choice->ForgetNavigator();
    if (knToolWindow* tools = GetToolWindow())
        tools->ForgetNavigator();
}

// Empties both lists before it destroys anything. A window that goes calls ForgetPreviewWindow,
// which would otherwise erase from the list being walked; with the lists already empty that call
// finds nothing and returns. The records live inside the windows, so their pointers have to go as
// well.
void wxImageNavigator::DestroyPreviewWindows()
{
    std::vector<PreviewWindow*> windows;
    windows.swap(m_previewWindows);
    m_paneRecords.clear();
    for (PreviewWindow* window : windows)
        window->Destroy();
    g_paneRecordCounter = 0;
}

// Must be called while the window's records still exist, because the filter reads record->window
// through each pointer. A window that isn't listed is ignored, and records behind the removed ones
// move down.
void wxImageNavigator::ForgetPreviewWindow(PreviewWindow* window)
{
    auto it = std::find(m_previewWindows.begin(), m_previewWindows.end(), window);
    if (it == m_previewWindows.end())
        return;
    m_previewWindows.erase(it);
    m_paneRecords.erase(std::remove_if(m_paneRecords.begin(), m_paneRecords.end(),
                                       [window](PaneRecord* record) { return record->window == window; }),
                        m_paneRecords.end());
}

// ---- Window access ----

wxWindow* wxImageNavigator::GetPanel() const
{
    return m_panel.get();
}

// Null when no navigation window was asked for or when it has gone. The cast holds because the
// constructor alone fills this reference, and with this type; the same goes for the bars, the
// label and the zoom choice.
wxImageNavigator::NavigationWindow* wxImageNavigator::GetNavigationWindow() const
{
    return static_cast<NavigationWindow*>(m_navigationWindow.get());
}

wxImageNavigator::ScrollBar* wxImageNavigator::GetHorizontalScrollBar() const
{
    return static_cast<ScrollBar*>(m_horizontalBar.get());
}

wxImageNavigator::ScrollBar* wxImageNavigator::GetVerticalScrollBar() const
{
    return static_cast<ScrollBar*>(m_verticalBar.get());
}

wxImageNavigator::ComboBoxPreviewZoom* wxImageNavigator::GetZoomChoice() const
{
    return static_cast<ComboBoxPreviewZoom*>(m_zoomChoice.get());
}

wxStaticText* wxImageNavigator::GetLabel() const
{
    return static_cast<wxStaticText*>(m_label.get());
}

knToolWindow* wxImageNavigator::GetToolWindow() const
{
    return static_cast<knToolWindow*>(m_toolWindow.get());
}

// An index past the end is an ordinary case: the shared active pane may have been set by a
// navigator with more panes. Callers test for null.
PaneRecord* wxImageNavigator::GetPaneRecord(int64_t pane) const
{
    if (pane < 0 || pane >= static_cast<int64_t>(m_paneRecords.size()))
        return nullptr;
    return m_paneRecords[static_cast<size_t>(pane)];
}

// ---- View ----

void wxImageNavigator::OnDraw(wxDC*) {}

// The application's hook runs first, so the tool states are worked out from whatever it changed.
void wxImageNavigator::OnUpdate(wxView* sender, wxObject* hint)
{
    OnDocumentUpdate(sender, hint);
    RefreshToolStates();
}

void wxImageNavigator::RefreshToolStates()
{
    knToolWindow* tools = GetToolWindow();
    if (!tools)
        return;
    // Cropping depends on a selection alone, while the view tools wait until the engine knows all
    // its sizes.
    const bool complete = HasAllSizes();
    tools->SetCropEnabled(HasSelection());
    tools->EnableViewTools(complete);
}

// ---- Hooks left to the application ----

void wxImageNavigator::CropToSelection(bool) {}
void wxImageNavigator::FlipHorizontal() {}
void wxImageNavigator::FlipVertical() {}
void wxImageNavigator::RotateLeft() {}
void wxImageNavigator::RotateRight() {}
void wxImageNavigator::ResetImage() {}
void wxImageNavigator::ClearSource() {}
void wxImageNavigator::ClearSourceView() {}
void wxImageNavigator::OnActivePaneChanged() {}
void wxImageNavigator::OnDocumentUpdate(wxView*, wxObject*) {}
void wxImageNavigator::OnRenderThreadCreated() {}
void wxImageNavigator::OnRenderThreadDeleted() {}

// The engine asks this in UpdatePreview. During a drag the panes are given their display images,
// which hold one picture per pane, instead of the common background.
bool wxImageNavigator::IsDraggingSplit()
{
    return m_splitDragActive;
}

void wxImageNavigator::OnSelectionChanged()
{
    if (knToolWindow* tools = GetToolWindow())
        tools->SetCropEnabled(HasSelection());
}

// ---- Preview windows ----

void wxImageNavigator::OnPaneGridChanged()
{
    // The engine's constructor also sets a grid, but this override is not in place at that time,
    // so the constructor above builds the first panes itself.
    CreatePreviewPanes();
}

// Replaces the whole grid: the old windows go, new ones are made and their records listed, then
// the new sizer takes the old one's place. With 2 columns, 1 row and 2 splits the loop makes two
// windows, each told to hold 2 splits. Without a panel nothing is done, which covers a grid change
// after the panel has gone.
void wxImageNavigator::CreatePreviewPanes()
{
    wxWindow* panel = GetPanel();
    if (!panel || !m_previewRowSizer)
        return;
    auto* grid = new wxGridSizer(GetRows(), GetColumns(), 0, 0);
    // False leaves the windows alive, because DestroyPreviewWindows destroys them and has to clean
    // up the lists too.
    if (m_previewGrid)
        m_previewGrid->Clear(false);
    // Comes before the loop, so that the record counter is back at 0 when the new windows are
    // made.
    DestroyPreviewWindows();

    for (int i = 0; i < GetRows() * GetColumns(); ++i) {
        auto* window = new PreviewWindow(m_paneParent, this, GetSplitsPerWindow());
        window->EnableSelection(m_selectionMode != kSelectionOff);
        m_previewWindows.push_back(window);
        // These point into the window's own vector, so that vector must not grow or shrink while
        // the window is listed here.
        for (PaneRecord& record : window->GetPaneRecords())
            m_paneRecords.push_back(&record);
        grid->Add(window, 1, wxEXPAND);
    }
    // The old grid is detached (which leaves it to us) and deleted; its
    // windows went above.
    if (m_previewGrid) {
        m_previewRowSizer->Detach(m_previewGrid);
        delete m_previewGrid;
    }
    m_previewRowSizer->Insert(0, grid, 1, wxEXPAND);
    m_previewGrid = grid;
    m_previewRowSizer->Layout();
    panel->Layout();

    // Keeps the active pane where the new grid still has it: pane 3 becomes 0 in a grid of two
    // panes, while pane 1 stays. An unchanged number makes SetActivePane return at once, without a
    // refresh or the hook.
    SetActivePane(g_activePane < GetPaneCount() ? g_activePane : 0);
}

int64_t wxImageNavigator::GetActivePane() const
{
    return g_activePane;
}

PreviewWindow* wxImageNavigator::GetActivePreviewWindow() const
{
    PaneRecord* record = GetPaneRecord(g_activePane);
    return record ? record->window : nullptr;
}

// The shared number is stored even for a navigator with a single pane; the redraw and
// OnActivePaneChanged follow only when there are several.
void wxImageNavigator::SetActivePane(int64_t pane)
{
    if (pane == g_activePane)
        return;
    const int64_t old = g_activePane;
    g_activePane = pane;
    if (GetPaneCount() <= 1)
        return;
    PaneRecord* oldRecord = GetPaneRecord(old);
    PaneRecord* newRecord = GetPaneRecord(pane);
    if (oldRecord && old < GetPaneCount())
        oldRecord->window->Refresh(false);
    // When both panes are in one window the refresh above already covers the new one.
    if (newRecord && (!oldRecord || newRecord->window != oldRecord->window))
        newRecord->window->Refresh(false);
    OnActivePaneChanged();
}

// Gives records the picture to paint. A pane of -1 means all panes. With background set, records
// point to the one background image that the panes share; otherwise each points to its pane's
// display image. The records only borrow these images.
void wxImageNavigator::OnPaneUpdated(int64_t pane, bool background)
{
    if (m_previewWindows.empty())
        return;
    for (PreviewWindow* window : m_previewWindows) {
        std::vector<PaneRecord>& records = window->GetPaneRecords();
        const bool ours = pane == -1 || std::any_of(records.begin(), records.end(), [pane](const PaneRecord& r) {
                              return r.paneIndex == pane;
                          });
        if (!ours)
            continue;
        bool lost = false;
        for (PaneRecord& record : records) {
            if (pane != -1 && record.paneIndex != pane)
                continue;
            QelImage* display = GetDisplayImage(record.paneIndex);
            if (background) {
                // A pass is due, and its result will be drawn into the display image, which then
                // replaces the background on screen. Copying the background first means that
                // whatever the result does not cover still matches the current view.
                if (IsRenderRequested() && display)
                    GetBackground()->BlitTo(*display, 0, 0);
                record.image = GetBackground();
            } else {
                record.image = display;
            }
            if (!record.image)
                lost = true;
        }
        // A record without a picture leaves nothing to select on, so the window's selection is set
        // to an empty rectangle.
        if (lost) {
            if (knSelectionRectView* view = window->FindSelectionView())
                view->SetRectSourceCoords(ImageRect());
        }
        // A hidden window needs no redraw now; its records already hold the new picture for its
        // next paint.
        if (window->IsShownOnScreen())
            window->Refresh(false);
    }
}

// ---- Scroll bars, thumbnail ----

void wxImageNavigator::UpdateScrollBars()
{
    const FloatRect v = GetVisibleRect(kSpaceOutputFraction);
    uint32_t pw = 0, ph = 0, W = 0, H = 0;
    GetPreviewWindowSize(pw, ph);
    GetOutputSize(W, H);
    if (ScrollBar* bar = GetHorizontalScrollBar()) {
        const ScrollBarValues values = ScrollBarFor(v.x, pw, W, GetZoom());
        // The false holds back the toolkit's own redraw, and the Refresh that follows does it.
        bar->SetScrollbar(values.position, values.thumb, values.range, values.page, false);
        bar->Refresh();
    }
    if (ScrollBar* bar = GetVerticalScrollBar()) {
        const ScrollBarValues values = ScrollBarFor(v.y, ph, H, GetZoom());
        bar->SetScrollbar(values.position, values.thumb, values.range, values.page, false);
        bar->Refresh();
    }
}

void wxImageNavigator::SetNavigationImage(QelImage* image)
{
    NavigationWindow* navigation = GetNavigationWindow();
    if (!navigation)
        return;
    navigation->SetImage(image);
    // Drawing straight to the window shows the picture without waiting for the next paint event. A
    // null image is only passed on.
    if (image && navigation->IsShownOnScreen()) {
        wxClientDC dc(navigation);
        DrawQelImageRect(*image, dc, IntRect(0, 0, image->GetWidth(), image->GetHeight()), 0, 0);
        // Where a client device context cannot draw outside a paint, the
        // next paint shows the picture.
        navigation->Refresh(false);
    }
}

// ---- Selection ----

bool wxImageNavigator::HasSelection() const
{
    PreviewWindow* window = GetActivePreviewWindow();
    return window && window->HasSelection();
}

// A window may have no selection view yet; a default rectangle then stands for no selection.
ImageRect wxImageNavigator::GetSelection() const
{
    PreviewWindow* window = GetActivePreviewWindow();
    knSelectionRectView* view = window ? window->FindSelectionView() : nullptr;
    return view ? view->GetRect() : ImageRect();
}

// Does not call OnSelectionChanged itself, unlike ClearSelection.
void wxImageNavigator::SetSelection(const ImageRect& selection)
{
    PreviewWindow* window = GetActivePreviewWindow();
    if (!window)
        return;
    window->GetSelectionView()->SetRectSourceCoords(selection);
    window->Refresh(false);
}

void wxImageNavigator::ClearSelection()
{
    PreviewWindow* window = GetActivePreviewWindow();
    if (window) {
        if (knSelectionRectView* view = window->FindSelectionView())
            view->SetRectSourceCoords(ImageRect());
    }
    // Called even when there was nothing to clear, so the crop button ends up matching the actual
    // state in all cases.
    OnSelectionChanged();
}

// Stops the animation of the selection views in all preview windows; no rectangle is changed here.
void wxImageNavigator::ClearSelections()
{
    for (PreviewWindow* window : m_previewWindows)
        if (knSelectionRectView* view = window->FindSelectionView())
            view->StopAnimation();
}

// The mode is stored as well as passed on, because windows and a tool strip made later take it
// from m_selectionMode.
void wxImageNavigator::SetSelectionMode(int mode)
{
    m_selectionMode = mode;
    for (PreviewWindow* window : m_previewWindows)
        window->EnableSelection(mode != kSelectionOff);
    if (knToolWindow* tools = GetToolWindow())
        tools->SetToolMode(mode);
}

void wxImageNavigator::StartSelection(bool aspect)
{
    SetSelectionMode(aspect ? kSelectionToolAspect : kSelectionTool);
}

void wxImageNavigator::EndSelection()
{
    SetSelectionMode(kSelectionOff);
}

void wxImageNavigator::SetAspectLock(bool on)
{
    if (PreviewWindow* window = GetActivePreviewWindow())
        window->GetSelectionView()->SetAspectLock(on);
}

// ---- Tool strip, tooltips ----

void wxImageNavigator::CreateToolWindow(bool withEditTools)
{
    // One strip at a time. The reference empties itself when the strip goes, and then a new one
    // can be made.
    if (GetToolWindow())
        return;
    auto* tools = new knToolWindow(m_parent, this, withEditTools);
    m_toolWindow = tools;
    m_outerSizer->Insert(0, tools, 0, wxTOP | wxBOTTOM, knToolWindow::kStripBorder);
    // Mode changes made before the strip existed never reached it, so it is brought up to date
    // here.
    tools->SetToolMode(m_selectionMode);
    RefreshToolStates();
}

void wxImageNavigator::SetNavigationToolTip(const wxString& text)
{
    if (NavigationWindow* navigation = GetNavigationWindow())
        navigation->SetToolTip(text);
}

void wxImageNavigator::SetZoomToolTip(const wxString& text)
{
    if (ComboBoxPreviewZoom* choice = GetZoomChoice())
        choice->SetToolTip(text);
}

// ---- Zoom choice ----

void wxImageNavigator::ChooseZoomEntry(int entry)
{
    if (entry < 0 || entry >= kZoomLevelCount)
        return;
    const double level = kZoomLevels[entry];
    // Choosing the 100% level first does not use up the note; it waits for the first other level.
    if (!g_zoomNoteShown && level != 1) {
        MessageOptions options;
        options.checkBoxText = TranslateText(kZoomNoteCheckBox);
        ShowRememberedMessage(kZoomNoteKey, TranslateText(kZoomNoteText), wxTheApp->GetAppDisplayName(),
                              wxOK | wxICON_WARNING, wxTheApp->GetTopWindow(), GetCommonConfig(), &options);
        FlushCommonConfig();
        g_zoomNoteShown = true;
    }
    // The message's result is not looked at, so the zoom is applied however the user closes it.
    SetZoom(level);
}

bool wxImageNavigator::WasZoomNoteShown()
{
    return g_zoomNoteShown;
}

void wxImageNavigator::ResetZoomNoteForTesting()
{
    g_zoomNoteShown = false;
}

void wxImageNavigator::SetSuspendResize(bool suspend)
{
    g_suspendResize = suspend;
}

bool wxImageNavigator::IsResizeSuspended()
{
    return g_suspendResize;
}

int64_t wxImageNavigator::TakePaneRecordIndex()
{
    return g_paneRecordCounter++;
}

wxImageNavigator::SplitDrag& wxImageNavigator::GetSplitDrag()
{
    return g_splitDrag;
}

// ---- Render thread ----

uint32_t wxImageNavigator::GetTimeMs()
{
    // Keeps the low 32 bits, which start again from 0 after about 49.7 days. Callers should
    // compare times by unsigned subtraction, never by which is larger.
    return static_cast<uint32_t>(wxGetLocalTimeMillis().GetValue() & 0xFFFFFFFF);
}

void wxImageNavigator::ThreadSleep(int milliseconds)
{
    // The GUI thread and the other threads use different sleep calls. A negative time is raised to
    // 0 here, because the cast to unsigned would turn it into an enormous wait.
    if (wxThread::IsMain())
        wxMilliSleep(static_cast<unsigned long>(std::max(milliseconds, 0)));
    else
        QelThread::Sleep(milliseconds);
}

// Gives back a running thread, or null when it would not start. In that case OnRenderThreadDeleted
// is called too, so the two hooks stay paired, and StartRender sets the status back to idle.
std::unique_ptr<QelThread> wxImageNavigator::CreateRenderThread()
{
    auto thread = std::make_unique<MyThread>(this, m_forceSourceRead);
    OnRenderThreadCreated();
    if (thread->Start(kRenderThreadPriority) != QelThreadNoError) {
        thread.reset();
        OnRenderThreadDeleted();
        return nullptr;
    }
    return thread;
}

bool wxImageNavigator::IsRenderThreadRunning(QelThread* thread)
{
    return thread && thread->IsRunning();
}

// Takes over the thread object and frees it before the hook runs. When StopRender calls this, the
// thread has already stopped running.
void wxImageNavigator::DeleteRenderThread(std::unique_ptr<QelThread> thread)
{
    if (!thread)
        return;
    thread->RequestStop(true);
    thread.reset();
    OnRenderThreadDeleted();
}
