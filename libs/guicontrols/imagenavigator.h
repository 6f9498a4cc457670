// The image navigator as a toolkit control: a view of the document/view
// framework and the navigator engine in one. It builds the navigation
// window with the thumbnail, a panel with a grid of preview windows (each
// showing one or two panes), two scroll bars, an optional label with the
// zoom choice and an optional tool strip; it fills the engine's toolkit
// hooks (clock, sleep, render thread, pictures, scroll bars), turns mouse,
// keyboard and scroll events into navigator operations, and declares the
// hooks through which the application learns of tool-strip actions, pane
// changes and the render thread's life.
//
// The owner fills the engine's RenderRegion (on the render thread, for the
// pane it is given), implements knNavSourceImage for its document, and, in
// its own destructor, calls StopRendering before its part of the object
// goes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/docview.h>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "foundation/imagerect.h"
#include "libs/guicontrols/imgnav.h"

class knToolWindow;
class PreviewWindow;
struct PaneRecord;
class wxBoxSizer;
class wxGridSizer;
class wxStaticText;
class wxWindow;

// Constructor flags.
enum NavigatorFlags : int {
    kNavigatorNavigationWindow = 1,  // a navigation window with the thumbnail
    kNavigatorZoomChoice = 2,        // the label and the zoom choice
};

// Selection modes.
enum NavigatorSelectionMode : int {
    kSelectionOff = 0,
    kSelectionTool = 1,
    kSelectionToolAspect = 2,  // the selection tool, aspect lock requested
};

class wxImageNavigator : public wxView, public QelImageNavigator {
public:
    class NavigationWindow;
    class ScrollBar;
    class ComboBoxPreviewZoom;
    class MyThread;

    wxImageNavigator(wxWindow* parent, int navigationWidth, int navigationHeight, wxWindow* navigationParent,
                     int flags, const wxString& label);
    ~wxImageNavigator() override;

    // ---- View ----
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;

    // ---- Hooks and engine operations ----
    bool IsDraggingSplit() override;
    // Builds the preview windows for the pane grid.
    virtual void CreatePreviewPanes();
    void OnPaneGridChanged() override;
    // Enables the crop button when the active pane's window has a selection.
    virtual void OnSelectionChanged();
    // Tool-strip actions, for the application to fill.
    virtual void CropToSelection(bool crop);
    virtual void FlipHorizontal();
    virtual void FlipVertical();
    virtual void RotateLeft();
    virtual void RotateRight();
    virtual void ResetImage();
    virtual void ClearSource();
    virtual void ClearSourceView();
    // The active pane changed while there are several panes.
    virtual void OnActivePaneChanged();
    // Called first by OnUpdate.
    virtual void OnDocumentUpdate(wxView* sender, wxObject* hint);
    // After the render thread object is made and before it starts; after
    // it is deleted.
    virtual void OnRenderThreadCreated();
    virtual void OnRenderThreadDeleted();

    void UpdateScrollBars() override;
    void SetNavigationImage(QelImage* image) override;
    void OnPaneUpdated(int64_t pane, bool background) override;
    uint32_t GetTimeMs() override;
    void ThreadSleep(int milliseconds) override;
    std::unique_ptr<QelThread> CreateRenderThread() override;
    bool IsRenderThreadRunning(QelThread* thread) override;
    void DeleteRenderThread(std::unique_ptr<QelThread> thread) override;

    // ---- Windows ----
    wxWindow* GetPanel() const;
    wxBoxSizer* GetOuterSizer() const { return m_outerSizer; }
    NavigationWindow* GetNavigationWindow() const;
    const std::vector<PreviewWindow*>& GetPreviewWindows() const { return m_previewWindows; }
    PaneRecord* GetPaneRecord(int64_t pane) const;
    ScrollBar* GetHorizontalScrollBar() const;
    ScrollBar* GetVerticalScrollBar() const;
    ComboBoxPreviewZoom* GetZoomChoice() const;
    wxStaticText* GetLabel() const;
    knToolWindow* GetToolWindow() const;
    wxGridSizer* GetPreviewGrid() const { return m_previewGrid; }

    int64_t GetActivePane() const;
    void SetActivePane(int64_t pane);
    PreviewWindow* GetActivePreviewWindow() const;

    // ---- Selection ----
    bool HasSelection() const;
    ImageRect GetSelection() const;
    void SetSelection(const ImageRect& selection);
    void ClearSelection();
    void ClearSelections();
    void SetSelectionMode(int mode);
    int GetSelectionMode() const { return m_selectionMode; }
    void StartSelection(bool aspect);
    void EndSelection();
    void SetAspectLock(bool on);

    void CreateToolWindow(bool withEditTools);
    void SetNavigationToolTip(const wxString& text);
    void SetZoomToolTip(const wxString& text);

    // Passed to every render pass; the application clears it.
    void SetForceSourceRead(bool force) { m_forceSourceRead = force; }
    bool GetForceSourceRead() const { return m_forceSourceRead; }

    // The zoom choice's entry i: the note on the first non-100% choice of
    // the run, then the zoom.
    void ChooseZoomEntry(int entry);
    static bool WasZoomNoteShown();
    static void ResetZoomNoteForTesting();

    // Set by the application while it forces a relayout: preview size
    // events are then ignored.
    static void SetSuspendResize(bool suspend);
    static bool IsResizeSuspended();

    // The split drag shared by all navigators (one pointer, one drag).
    struct SplitDrag {
        int record = -1;
        int startScreenX = 0;
        int startSplitX = 0;
    };
    static SplitDrag& GetSplitDrag();
    void SetDraggingSplit(bool active) { m_splitDragActive = active; }
    // The next number of the pane-record counter.
    static int64_t TakePaneRecordIndex();

    // The tool strip's enabled states, as OnUpdate sets them.
    void RefreshToolStates();

    // Called by the windows when they go before the navigator does.
    void ForgetPreviewWindow(PreviewWindow* window);

private:
    void DestroyPreviewWindows();

    // The windows belong to their toolkit parents; the references empty
    // themselves when a window goes first.
    wxWeakRef<wxWindow> m_panel;
    wxWindow* m_paneParent = nullptr;
    bool m_forceSourceRead = true;
    wxWeakRef<wxWindow> m_toolWindow;
    wxGridSizer* m_previewGrid = nullptr;
    wxBoxSizer* m_previewRowSizer = nullptr;
    wxBoxSizer* m_outerSizer = nullptr;
    wxWindow* m_parent = nullptr;
    wxWeakRef<wxWindow> m_navigationWindow;
    std::vector<PreviewWindow*> m_previewWindows;
    std::vector<PaneRecord*> m_paneRecords;
    wxWeakRef<wxWindow> m_horizontalBar;
    wxWeakRef<wxWindow> m_verticalBar;
    wxWeakRef<wxWindow> m_label;
    wxWeakRef<wxWindow> m_zoomChoice;
    int m_selectionMode = kSelectionOff;
};
