// The pixel side of the image navigator, still free of the widget toolkit.
//
// It reads the image through a knNavSourceImage and keeps every picture the
// navigator shows: the thumbnail (plain and with the frame of the visible
// area), one render image and one display image per preview pane, and a
// background that shows the source scaled to the visible area until the
// render is done. A render pass runs on a thread of its own: it reads the
// visible part of the source, in output pixels, into the current pane's
// render image and calls RenderRegion, where the owner runs its resize
// method over it; rows that are done are copied into the pane's display
// image while the job runs. The GUI tick schedules passes: after a change of
// the view it waits until more than 750 ms have passed without a further
// change, then renders pane 0, then each further pane in turn.
//
// Stopping a pass is cooperative: an abort counter that the job polls, then
// a wait in 50 ms steps.
//
// Threads: RenderPass and, inside it, RenderRegion run on the render thread;
// everything else (OnTick, OnRowsDone and every geometry change) runs on the
// GUI thread. The render thread reads the geometry, the source and the
// current pane's render image, which the GUI thread changes only after
// StopRender has collected the thread. It writes the render status under the
// status lock and the pass-finished flag under its own lock, taken inside
// the status lock.
//
// An owner that fills RenderRegion must call StopRendering in its own
// destructor, while its part of the object still exists.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/pixelformat.h"
#include "foundation/qelimage.h"
#include "foundation/qelthread.h"
#include "libs/guicontrols/imgnavbase.h"
#include "libs/guicontrols/imgnavsource.h"

// Pixel formats of the navigator's pictures.
constexpr int kNavDisplayFormat = 19;  // "24 bit BGR": red, green, blue bytes
constexpr int kNavAlphaFormat = 22;    // "32 bit ARGB": blue, green, red, alpha bytes

// OnRowsDone's value for "the whole region".
constexpr int kRowsWholeRegion = -99;

// A pane's render image is replaced when it is smaller than the region or
// more than this many times as large in either direction.
constexpr int kRenderImageSlack = 8;
bool RenderImageNeedsResize(int imageWidth, int imageHeight, int regionWidth, int regionHeight);

enum NavRenderStatus : int {
    kRenderIdle = 0,
    kRenderRunning = 1,
    kRenderFinished = 2,
};

class QelImageNavigator : public ImageNavigatorBase {
public:
    static constexpr int kStopPollMs = 50;

    QelImageNavigator();
    ~QelImageNavigator() override;

    // ---- Engine operations ----
    void OnRowsDone(int rows) override;
    void UpdateThumbnail(const IntRect& thumbnail) override;
    void UpdateHighlight(const IntRect& frame) override;
    void UpdatePreview(const FloatRect& visibleOriginal, const IntRect& visibleWindow, bool readSource) override;
    void StartRender(const FloatRect& visibleOriginal, const FloatRect& visibleOutput,
                     const IntRect& visibleWindow) override;
    void StopRender() override;

    // ---- Hooks ----
    virtual void OnPaneGridChanged();
    // Receives the thumbnail to show.
    virtual void SetNavigationImage(QelImage* image);
    // A display image changed (pane index, or -1 for all panes); background
    // says that the panes show the unrendered background.
    virtual void OnPaneUpdated(int64_t pane, bool background);
    virtual void ThreadSleep(int milliseconds) = 0;
    // Makes and starts a thread that runs RenderPass; null when that fails.
    virtual std::unique_ptr<QelThread> CreateRenderThread() = 0;
    virtual bool IsRenderThreadRunning(QelThread* thread) = 0;
    void DeleteRenderThread(std::unique_ptr<QelThread> thread) override = 0;
    // RenderRegion over a plain image.
    virtual void RenderImageRegion(QelImage& image, QelImage& target, const IntPoint& origin, int64_t pane);
    // Bracket every read of the source.
    virtual void BeginSourceAccess();
    virtual void EndSourceAccess();
    // On the render thread: the owner resizes the region whose top-left
    // corner lies at origin (output pixels) into the target, for the given
    // pane, polling IsAbortRequested. Progress reaches the GUI thread's
    // OnRowsDone through the owner's own progress handling.
    virtual void RenderRegion(knNavSourceImage& source, QelImage& target, const IntPoint& origin, int64_t pane);

    // ---- Source and panes ----
    // Output -1 takes the source's size for that side.
    void SetSource(const knNavSourceImage* source, int64_t outputWidth, int64_t outputHeight, bool resetView,
                   bool readSource);
    void SetSourceImage(QelImage* image, bool resetView);
    void ResetSource();
    void SetPaneGrid(int columns, int rows, int splits);
    void CreatePaneImages(const PixelFormat& format);
    void EnsureDisplayImages();
    PixelFormat GetPreviewFormat() const;
    static void ReadSourceRegion(knNavSourceImage& source, const FloatRect& rect, QelImage& destination,
                                 const IntRect& destinationRect, bool checker);

    // ---- Rendering ----
    void ShowRenderedRows(const IntRect& rows);
    // On the render thread.
    void RenderPass(bool force);
    // The GUI tick, every 300 ms or so.
    void OnTick();
    void RefreshPreview();
    // Back to pane 0 and stop; before the owner changes or deletes what the
    // source reads.
    void StopRendering();
    bool IsRendering() const { return m_renderStatus.load() == kRenderRunning; }
    int GetRenderStatus() const { return m_renderStatus.load(); }
    // Polled by the owner's resize job on the render thread.
    bool IsAbortRequested() const { return m_abortCounter.load() != 0; }
    int32_t GetAbortCount() const { return m_abortCounter.load(); }

    // ---- Pictures ----
    const knNavSourceImage* GetSource() const { return m_source.get(); }
    const IntRect& GetLastProgress() const { return m_lastProgress; }
    QelImage* GetPlainThumbnail() const { return m_plainThumbnail.get(); }
    QelImage* GetHighlightedThumbnail() const { return m_highlightedThumbnail.get(); }
    QelImage* GetBackground() const { return m_background.get(); }
    QelImage* GetDisplayImage(int64_t pane) const;
    QelImage* GetRenderImage(int64_t pane) const;
    const QelImage* GetRenderTarget() const { return m_renderTarget.get(); }
    IntPoint GetRegionOrigin() const { return m_regionOrigin; }
    const FloatRect& GetLastVisibleArea() const { return m_lastVisible; }

protected:
    // The end of a pass: finished (and the pass-finished flag set) when it
    // ran to its end without an abort, idle otherwise.
    void EndPass(bool completed);

private:
    bool RunPassSteps(bool force);

    std::unique_ptr<knNavSourceImage> m_source;
    IntRect m_lastProgress{0, 0, 0, -1};
    std::unique_ptr<QelImage> m_plainThumbnail;
    std::unique_ptr<QelImage> m_highlightedThumbnail;
    std::vector<std::unique_ptr<QelImage>> m_renderImages;
    std::unique_ptr<QelImage> m_renderTarget;
    IntPoint m_regionOrigin{0, 0};
    std::atomic<int> m_renderStatus{kRenderIdle};
    QelThreadLock m_renderStatusLock{"QelImageNavigator::m_renderStatusLock"};
    std::unique_ptr<QelImage> m_background;
    std::vector<std::unique_ptr<QelImage>> m_displayImages;
    FloatRect m_lastVisible{0, 0, 0, 0};
    std::atomic<int32_t> m_abortCounter{0};
};
