// The selection rectangle that the user draws, resizes and moves on a
// preview window, for instance to choose the part of the image to crop. It
// lives in original-image pixels, so it stays on the same part of the
// image while the user zooms and pans. It is drawn as marching ants with
// eight handles, reports its position and size in the status bar, scrolls
// the view when a drag leaves the visible area, keeps itself inside the
// image, and can be locked to the aspect ratio of the output size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/event.h>
#include <wx/timer.h>

#include "foundation/geometry.h"
#include "foundation/imagerect.h"
#include "libs/guicontrols/selectiongeometry.h"

class OverlayCanvas;
class PreviewWindow;
class wxImageNavigator;
class wxMouseEvent;

// Drag modes.
enum SelectionDragMode : int {
    kSelectionIdle = 0,
    kSelectionDrawing = 1,
    kSelectionResizing = 2,
    kSelectionMoving = 3,
};

class knSelectionRectView : public wxEvtHandler {
public:
    static constexpr int kAnimationIntervalMs = 50;
    static constexpr int kAnimationStepMs = 245;
    static constexpr int kAnimationPhases = 8;
    // A click that moves no more than this (per axis) clears the selection.
    static constexpr int kClickTolerance = 3;
    // How far ahead of a moved selection the view scrolls.
    static constexpr int kMoveScrollNudge = 20;

    knSelectionRectView(PreviewWindow* window, wxImageNavigator* navigator);
    ~knSelectionRectView() override;

    // Defined, with a width and height above 0.
    bool HasRect() const;
    const ImageRect& GetRect() const { return m_selection; }
    // The selection in preview-window pixels, truncated.
    IntRect GetWindowRect() const;
    void SetRectSourceCoords(const ImageRect& rect);
    // Status text, repaint, and the navigator's OnSelectionChanged.
    void RefreshSelectionRect();

    void SetAspectLock(bool on);
    bool GetAspectLock() const { return m_aspectLock; }
    double GetAspectRatio() const { return m_aspectRatio; }
    void SetDragMode(int mode);
    int GetDragMode() const { return m_dragMode; }
    void BeginHandleDrag(int handle);
    int HitTest(const IntPoint& point) const;
    void UpdateCursor(const IntPoint& point);
    // True when the event was consumed.
    bool OnMouse(wxMouseEvent& event);
    void OnLeftUp(const IntPoint& point);
    void Draw(OverlayCanvas& canvas, int dashPhase, bool copyMode);

    // The marching ants.
    void StartAnimation();
    void StopAnimation();
    bool IsAnimating() const { return m_timer != nullptr; }
    int GetPhase() const { return m_phase; }
    // One step of the animation timer.
    void AnimationTick();
    // The millisecond clock of the animation; tests may replace it.
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

    IntPoint PointToSource(const IntPoint& point) const;
    void ScrollIfNeeded(const IntPoint& point);

private:
    void OnTimer(wxTimerEvent& event);
    void UpdateStatusText();
    void ClearStatusText();
    IntRect ImageBounds() const;

    PreviewWindow* m_window;
    wxImageNavigator* m_navigator;
    std::unique_ptr<wxTimer> m_timer;
    ImageRect m_selection;
    int m_phase = 0;
    int64_t m_lastStepTime = 0;
    int m_dragMode = kSelectionIdle;
    HandleDrag m_handleDrag;
    double m_aspectRatio = 1.0;
    bool m_aspectLock = false;
    FloatPoint m_moveStartCentre;
    IntPoint m_previousPointer;
    IntPoint m_pressPointer;
    ImageRect m_moveStartRect;
    bool m_statusShown = false;
    std::function<int64_t()> m_clock;

    wxDECLARE_EVENT_TABLE();
};
