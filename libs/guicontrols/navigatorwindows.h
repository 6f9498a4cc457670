// The windows of the image navigator: the navigation window with the
// thumbnail, the preview windows with their pane records, the scroll bars,
// the zoom choice and the render thread.
//
// A preview window composes its whole picture in memory (the panes, the
// render-progress line, the focus frame, the selection and the split bars)
// and draws that one bitmap: the overlays combine with the pixels below
// them bitwise, which the toolkit's device contexts cannot do here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/choice.h>
#include <wx/control.h>
#include <wx/cursor.h>
#include <wx/scrolbar.h>

#include "foundation/geometry.h"
#include "foundation/qelimage.h"
#include "foundation/qelthread.h"
#include "libs/guicontrols/imagenavigator.h"

class knSelectionRectView;
class OverlayCanvas;

// One pane of a preview window.
struct PaneRecord {
    int64_t paneIndex = 0;
    PreviewWindow* window = nullptr;
    wxImageNavigator* navigator = nullptr;
    // What to paint (not owned): the engine's background or the pane's
    // display image; null paints nothing.
    QelImage* image = nullptr;
    // Where the pane begins across its window's width, 0 to 1.
    float splitFraction = 0;
};

// Space-bar panning over a selection.
enum SpacePanState : int {
    kSpacePanNone = 0,
    kSpacePanHeld = 1,
    kSpacePanDragging = 2,
};

class wxImageNavigator::NavigationWindow : public wxControl {
public:
    NavigationWindow(wxWindow* parent, wxImageNavigator* navigator, const wxSize& size);

    void SetImage(QelImage* image) { m_image = image; }
    QelImage* GetImage() const { return m_image; }
    void ForgetNavigator() { m_navigator = nullptr; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    QelImage* m_image = nullptr;
    wxImageNavigator* m_navigator;

    wxDECLARE_EVENT_TABLE();
};

class wxImageNavigator::ScrollBar : public wxScrollBar {
public:
    ScrollBar(wxWindow* parent, wxImageNavigator* navigator, long style, const wxSize& size);
    void ForgetNavigator() { m_navigator = nullptr; }
    // The centre the bar's position asks for, on its axis.
    void ApplyPosition(int position);

private:
    void OnScroll(wxScrollEvent& event);
    void OnSetFocus(wxFocusEvent&) {}

    wxImageNavigator* m_navigator;

    wxDECLARE_EVENT_TABLE();
};

class wxImageNavigator::ComboBoxPreviewZoom : public wxChoice {
public:
    ComboBoxPreviewZoom(wxWindow* parent, wxImageNavigator* navigator);
    void ForgetNavigator() { m_navigator = nullptr; }

private:
    void OnChoice(wxCommandEvent& event);

    wxImageNavigator* m_navigator;

    wxDECLARE_EVENT_TABLE();
};

// The render thread: one pass of the engine.
class wxImageNavigator::MyThread : public QelThread {
public:
    MyThread(wxImageNavigator* navigator, bool forceSourceRead);
    ~MyThread() override;

protected:
    void Run() override;

private:
    wxImageNavigator* m_navigator;
    bool m_forceSourceRead;
};

class PreviewWindow : public wxControl {
public:
    PreviewWindow(wxWindow* parent, wxImageNavigator* navigator, int splits);
    ~PreviewWindow() override;

    wxImageNavigator* GetNavigator() const { return m_navigator; }
    std::vector<PaneRecord>& GetPaneRecords() { return m_records; }
    const std::vector<PaneRecord>& GetPaneRecords() const { return m_records; }
    std::vector<float> GetSplitFractions() const;
    IntRect GetPaneRect(size_t record) const;

    // The selection view, made on first request.
    knSelectionRectView* GetSelectionView();
    knSelectionRectView* FindSelectionView() const { return m_selectionView.get(); }
    // The view exists, the navigator's view is complete and a selection is
    // present.
    bool HasSelection() const;
    void EnableSelection(bool enable);
    bool IsSelectionEnabled() const { return m_selectionEnabled; }
    int GetSpacePanState() const { return m_spacePan; }
    // Whether the pointer (client coordinates) is over a split line.
    bool IsOverSplit(const wxPoint& point) const;

    const wxCursor& GetOpenHandCursor() const { return m_openHand; }
    const wxCursor& GetClosedHandCursor() const { return m_closedHand; }

    // The window's whole picture, as it is painted; canvas is made the
    // client size, format 19.
    void Compose(QelImage& canvas);

    // The space bar, as the toolkit's key-state query reports it.
    static bool IsSpaceHeld();

private:
    void PaintPane(OverlayCanvas& canvas, const PaneRecord& record, const IntRect& rect);
    void DrawFocusFrame(QelImage& canvas, const IntRect& rect);
    void DrawSplitBars(QelImage& canvas);
    int FindSplit(int x) const;
    void ActivatePaneAt(const wxPoint& point);
    void EndPan();

    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxImageNavigator* m_navigator;
    std::vector<PaneRecord> m_records;
    wxCursor m_closedHand;
    wxCursor m_openHand;
    std::unique_ptr<knSelectionRectView> m_selectionView;
    bool m_selectionEnabled = false;
    int m_spacePan = kSpacePanNone;
    int m_lastWidth = 0;
    int m_lastHeight = 0;

    wxDECLARE_EVENT_TABLE();
};
