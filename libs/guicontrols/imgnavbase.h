// The toolkit-free geometry of the image navigator: the sizes it works with,
// the zoom and the view centre, conversions between its five coordinate
// spaces, the thumbnail fit, the centre clamp, pointer drags that move the
// view, and the state that schedules preview renders.
//
// The navigator shows a thumbnail of the whole original image in a small
// navigation window, with a frame around the visible part, and a zoomable
// preview of the resized (output) image in one or more panes. Every change of
// geometry ends in UpdateView, which calls the virtual operations that the
// pixel side (QelImageNavigator) and the control (wxImageNavigator) fill.
//
// Everything here runs on the GUI thread, except that the render thread sets
// the pass-finished flag under its lock.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/geometry.h"
#include "foundation/qelthread.h"

// The coordinate spaces the conversions take.
enum NavigatorSpace : int {
    kSpaceOutputFraction = 0,  // 0 to 1 across the output width and height
    kSpaceOriginal = 1,        // pixels of the source image
    kSpaceOutput = 2,          // pixels of the resized image
    kSpaceNavigation = 3,      // client pixels of the navigation window
    kSpacePreview = 4,         // client pixels of one preview pane
};

// A centre coordinate that means "leave this axis as it is"; any value whose
// truncation toward zero is -1 counts as this marker.
constexpr double kKeepCentre = -1.0;
bool IsKeepCentreMarker(double value);

// Each value plus 0.5, truncated toward zero; values beyond the range of int
// are held at its ends.
IntRect RoundRect(const FloatRect& rect);
// A double truncated toward zero into the range of int (NaN gives 0).
int ClampToInt(double value);

class ImageNavigatorBase {
public:
    static constexpr double kMinZoom = 0.00001;
    static constexpr double kMaxZoom = 100000;
    static constexpr int kIdleDelayMs = 750;

    ImageNavigatorBase();
    virtual ~ImageNavigatorBase();
    ImageNavigatorBase(const ImageNavigatorBase&) = delete;
    ImageNavigatorBase& operator=(const ImageNavigatorBase&) = delete;

    // ---- Operations the pixel side and the control fill ----
    // Rendered rows (-99: the whole region) are ready to be shown.
    virtual void OnRowsDone(int rows);
    virtual void UpdateThumbnail(const IntRect& thumbnail);
    virtual void UpdateHighlight(const IntRect& frame);
    virtual void UpdatePreview(const FloatRect& visibleOriginal, const IntRect& visibleWindow, bool readSource);
    virtual void UpdateScrollBars();
    virtual void StartRender(const FloatRect& visibleOriginal, const FloatRect& visibleOutput,
                             const IntRect& visibleWindow);
    virtual void StopRender();
    virtual void SetAutoRender(bool on);
    // Milliseconds of some clock; only differences matter.
    virtual uint32_t GetTimeMs() = 0;
    virtual bool IsDraggingSplit();
    // Receives the render thread to stop and delete.
    virtual void DeleteRenderThread(std::unique_ptr<QelThread> thread);

    // ---- Queries ----
    void GetOriginalSize(uint32_t& width, uint32_t& height) const;
    void GetOutputSize(uint32_t& width, uint32_t& height) const;
    void GetPreviewWindowSize(uint32_t& width, uint32_t& height) const;
    void GetNavigationWindowSize(uint32_t& width, uint32_t& height) const;
    double GetZoom() const { return m_zoom; }
    bool GetAutoRender() const { return m_autoRender; }
    const IntRect& GetThumbnailRect() const { return m_thumbnail; }
    // The view is complete when original, output and preview-window sizes
    // are all non-zero.
    bool HasAllSizes() const;

    DoublePoint ConvertPoint(double x, double y, int fromSpace, int toSpace) const;
    DoubleRect ConvertDoubleRect(const DoubleRect& rect, int fromSpace, int toSpace) const;
    FloatRect ConvertRect(const FloatRect& rect, int fromSpace, int toSpace) const;
    FloatPoint GetCentreIn(int space) const;
    // The part of the output image that the preview window shows.
    FloatRect GetVisibleRect(int space) const;

    // ---- Changes ----
    void SetOriginalSize(uint32_t width, uint32_t height);
    void SetNavigationWindowSize(uint32_t width, uint32_t height);
    void SetPreviewWindowSize(uint32_t width, uint32_t height);
    void SetOutputSize(uint32_t width, uint32_t height);
    void SetZoom(double zoom);
    // Output fractions; kKeepCentre leaves that axis unchanged.
    void SetCentre(double x, double y);
    void ResetView();
    void UpdateView(bool readSource);
    void RequestRender();

    // Pointer drags in the navigation window and pan drags in a preview.
    void BeginNavigationDrag(int x, int y, bool inPreview);
    void DragNavigation(int x, int y);
    void DragNavigationGuarded(int x, int y);
    void CancelDrags();
    bool IsNavigationDragging() const { return m_dragging; }

    // ---- Pane grid ----
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    int GetSplitsPerWindow() const { return m_splitsPerWindow; }
    int64_t GetPaneCount() const;
    int64_t GetPreviousPaneCount() const { return m_previousPaneCount; }
    // The pane that the next or running render pass renders.
    int64_t GetCurrentPane() const { return m_currentPane; }

    // Scheduling state, for the tick and for tests.
    bool IsRenderRequested() const { return m_renderRequested; }

protected:
    // Raises each non-marker coordinate into the range that keeps the
    // zoomed output covering the preview window.
    void ClampCentre(double& x, double& y) const;

    // The pass-finished flag, shared with the render thread.
    bool TakeJustFinished();
    void SetJustFinished();
    void ClearJustFinished();
    // The pass-finished lock; the pixel side takes it inside its status lock.
    QelThreadLock& JustFinishedLock() { return m_bJustFinishedLock; }

    bool m_autoRender = true;
    int m_splitsPerWindow = 1;
    bool m_splitDragActive = false;
    std::unique_ptr<QelThread> m_renderThread;
    bool m_refitThumbnail = true;
    uint32_t m_originalWidth = 0, m_originalHeight = 0;
    uint32_t m_outputWidth = 0, m_outputHeight = 0;
    uint32_t m_navigationWidth = 0, m_navigationHeight = 0;
    uint32_t m_previewWidth = 0, m_previewHeight = 0;
    IntRect m_thumbnail{0, 0, 0, 0};
    int m_fitOriginalWidth = 0, m_fitOriginalHeight = 0;
    int m_fitNavigationWidth = 0, m_fitNavigationHeight = 0;
    double m_centreX = 0.5, m_centreY = 0.5;
    double m_zoom = 1.0;
    bool m_dragging = false, m_dragMoved = false, m_dragGrabbed = false, m_dragInPreview = false;
    double m_dragStartCentreX = 0, m_dragStartCentreY = 0;
    int m_dragStartX = 0, m_dragStartY = 0;
    uint32_t m_requestTime = 0;
    bool m_bJustFinished = false;
    QelThreadLock m_bJustFinishedLock{"ImageNavigatorbase::m_bJustFinishedLock"};
    bool m_renderRequested = false;
    bool m_requestTimeTaken = false;
    int m_columns = 1, m_rows = 1;
    int64_t m_previousPaneCount = 1;
    int64_t m_currentPane = 0;
    bool m_dragGuard = false;
    int m_idleDelay = kIdleDelayMs;

private:
    void FitThumbnail();
    // Moves the centre for a drag; values are held within the image first,
    // so that a pointer far outside can never read as the keep marker.
    void SetCentreFromDrag(double x, double y);
    bool CanConvert(int fromSpace, int toSpace) const;
    bool HasThumbnail() const { return m_thumbnail.width > 0 && m_thumbnail.height > 0; }
};
