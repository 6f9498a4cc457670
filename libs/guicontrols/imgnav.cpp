/*
 * Keeps the source, the thumbnails, the background and two images per pane, and decides when a
 * render pass runs. UpdatePreview shows the plain source at once; OnTick then waits out the idle
 * delay, starts a pass for the current pane, shows its result and goes on to the next pane.
 * RenderPass works on its own thread and writes the render images, while the display images belong
 * to the GUI thread. Whatever a pass reads may change only after StopRender has returned with the
 * pass over. The two threads meet in the abort counter, the render status and the just-finished
 * flag.
 */
#include "libs/guicontrols/imgnav.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/blitflags.h"
#include "libs/guicontrols/imgnavchecker.h"

namespace {

// Positions closer than this to a whole pixel count as whole.
constexpr double kWholePixelTolerance = 0.000001;
// The thumbnail frame is drawn at least this large.
constexpr int kMinFrameSide = 5;
// An opaque black line around an opaque white one keeps the frame visible on both light and dark
// pictures.
constexpr uint32_t kFrameOuterArgb = 0xFF000000;
constexpr uint32_t kFrameInnerArgb = 0xFFFFFFFF;

// One StopRender at a time across all navigators; touched on the GUI thread
// only.
bool g_stopRenderBusy = false;

// Brackets a read of the source so that every way out ends the access.
class SourceAccess {
public:
    explicit SourceAccess(QelImageNavigator& navigator) : m_navigator(navigator) { m_navigator.BeginSourceAccess(); }
    ~SourceAccess() { m_navigator.EndSourceAccess(); }
    SourceAccess(const SourceAccess&) = delete;
    SourceAccess& operator=(const SourceAccess&) = delete;

private:
    QelImageNavigator& m_navigator;
};

std::unique_ptr<QelImage> NewEmptyImage(int format)
{
    return std::make_unique<QelImage>(PixelFormat(format));
}

}  // namespace

// An image that is somewhat too large is kept, which saves a new allocation each time the region
// changes a little. For a region 400 wide, an image 399 wide must be resized; one 400 wide stays,
// and so does a wider one up to 400 times kRenderImageSlack. The 64-bit products cannot overflow.
bool RenderImageNeedsResize(int imageWidth, int imageHeight, int regionWidth, int regionHeight)
{
    return imageWidth < regionWidth || imageHeight < regionHeight ||
           static_cast<int64_t>(imageWidth) > static_cast<int64_t>(regionWidth) * kRenderImageSlack ||
           static_cast<int64_t>(imageHeight) > static_cast<int64_t>(regionHeight) * kRenderImageSlack;
}

QelImageNavigator::QelImageNavigator()
    : m_plainThumbnail(NewEmptyImage(kNavDisplayFormat)),
      m_highlightedThumbnail(NewEmptyImage(kNavDisplayFormat)),
      m_renderTarget(std::make_unique<QelImage>()),
      m_background(NewEmptyImage(kNavDisplayFormat))
{
    // Gives pane 0 its display and render images before any source is set.
    SetPaneGrid(1, 1, 1);
}

QelImageNavigator::~QelImageNavigator()
{
    // The owner should have stopped rendering in its own destructor; a pass
    // still running here would read this object while it goes, so it is
    // stopped without the owner's hooks, which are gone by now.
    if (m_renderThread) {
        AtomicIncrement(&m_abortCounter);
        m_renderThread->RequestStop(true);
        m_renderThread.reset();
    }
}

// Null for a pane outside the grid. The engine keeps ownership, and SetPaneGrid replaces the
// images, so the pointer must not be held across a grid change.
QelImage* QelImageNavigator::GetDisplayImage(int64_t pane) const
{
    if (pane < 0 || pane >= static_cast<int64_t>(m_displayImages.size()))
        return nullptr;
    return m_displayImages[static_cast<size_t>(pane)].get();
}

QelImage* QelImageNavigator::GetRenderImage(int64_t pane) const
{
    if (pane < 0 || pane >= static_cast<int64_t>(m_renderImages.size()))
        return nullptr;
    return m_renderImages[static_cast<size_t>(pane)].get();
}

void QelImageNavigator::OnPaneGridChanged() {}
void QelImageNavigator::SetNavigationImage(QelImage*) {}
void QelImageNavigator::OnPaneUpdated(int64_t, bool) {}
// An override must allow for nesting, since SetSource calls SetSourceImage while its own access is
// open, and for calls from two threads, since RunPassSteps opens an access too.
void QelImageNavigator::BeginSourceAccess() {}
void QelImageNavigator::EndSourceAccess() {}
void QelImageNavigator::RenderRegion(knNavSourceImage&, QelImage&, const IntPoint&, int64_t) {}

// Renders any image through the application's RenderRegion, directly on the calling thread. The
// source wrapper lives only for this call, so RenderRegion must not keep a reference to it.
void QelImageNavigator::RenderImageRegion(QelImage& image, QelImage& target, const IntPoint& origin, int64_t pane)
{
    knNavSourceImage source(&image);
    RenderRegion(source, target, origin, pane);
}

// The rows count from the top of the region. OnTick passes kRowsWholeRegion, which travels on as
// the rectangle's height and is recognised by ShowRenderedRows.
void QelImageNavigator::OnRowsDone(int rows)
{
    ShowRenderedRows(IntRect(0, 0, m_renderTarget->GetWidth(), rows));
}

// ---- Source ----

void QelImageNavigator::SetSource(const knNavSourceImage* source, int64_t outputWidth, int64_t outputHeight,
                                  bool resetView, bool readSource)
{
    // Stops the pass before the source access opens below. If the access hooks lock, a pass
    // waiting for the lock while this thread waits for the pass would hang both.
    StopRender();
    m_currentPane = 0;
    // A null source stops rendering but leaves the present source in place; ResetSource is the way
    // to empty it.
    if (!source)
        return;
    // A request of -1 takes the source's own side, so -1 with a source 640 wide gives 640. Other
    // values are held to the unsigned range: -5 becomes 0 and 5000000000 becomes 4294967295.
    auto side = [](int64_t requested, int sourceSide) -> uint32_t {
        if (requested == -1)
            return static_cast<uint32_t>(std::max(sourceSide, 0));
        return static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(requested, 0), UINT32_MAX));
    };
    m_outputWidth = side(outputWidth, source->GetWidth());
    m_outputHeight = side(outputHeight, source->GetHeight());
    m_refitThumbnail = true;

    // The engine keeps its own clone, so the caller's source object need not outlive this call.
    m_source = source->Clone();
    SourceAccess access(*this);
    // No real view has a width of 0, so the next pass finds that the view changed and reads the
    // source again.
    m_lastVisible.width = 0;

    if (m_source && m_source->HasImage()) {
        // A source that has an image but isn't ready counts as none: it is dropped, the original
        // size becomes 0 and the view is not updated with it.
        if (!m_source->IsReady()) {
            SetSourceImage(nullptr, true);
            return;
        }
        m_originalWidth = static_cast<uint32_t>(std::max(m_source->GetWidth(), 0));
        m_originalHeight = static_cast<uint32_t>(std::max(m_source->GetHeight(), 0));
    } else {
        // Without an image the original takes the output's size, so the two coordinate spaces
        // agree.
        m_originalWidth = m_outputWidth;
        m_originalHeight = m_outputHeight;
    }
    if (resetView)
        ResetView();
    UpdateView(readSource);
}

// A null image means no source, with an original size of 0 by 0.
void QelImageNavigator::SetSourceImage(QelImage* image, bool resetView)
{
    StopRender();
    m_currentPane = 0;
    m_source.reset();
    if (image)
        m_source = std::make_unique<knNavSourceImage>(image);
    SourceAccess access(*this);
    m_refitThumbnail = true;
    m_lastVisible.width = 0;
    SetOriginalSize(image ? static_cast<uint32_t>(std::max(image->GetWidth(), 0)) : 0,
                    image ? static_cast<uint32_t>(std::max(image->GetHeight(), 0)) : 0);
    if (resetView)
        ResetView();
}

// Passes an empty source rather than null, because SetSource returns early on null and would keep
// the old one.
void QelImageNavigator::ResetSource()
{
    const knNavSourceImage empty;
    SetSource(&empty, 0, 0, true, true);
}

// Sources with alpha share one working format; others keep their own. UpdatePreview and
// ShowRenderedRows use the answer to decide where a checker is needed.
PixelFormat QelImageNavigator::GetPreviewFormat() const
{
    if (!m_source)
        return PixelFormat(kNavDisplayFormat);
    const PixelFormat format = m_source->GetPixelFormat();
    return format.HasAlpha() ? PixelFormat(kNavAlphaFormat) : format;
}

// ---- Panes ----

void QelImageNavigator::SetPaneGrid(int columns, int rows, int splits)
{
    StopRender();
    m_currentPane = 0;
    // Taken before the new counts are stored, while GetPaneCount still answers for the old grid.
    m_previousPaneCount = GetPaneCount();
    m_columns = std::max(columns, 1);
    m_rows = std::max(rows, 1);
    m_splitsPerWindow = std::max(splits, 1);

    m_displayImages.clear();
    for (int64_t i = 0; i < GetPaneCount(); ++i)
        m_displayImages.push_back(NewEmptyImage(kNavDisplayFormat));
    // New render images keep the format of the present ones. On the first call there are none, and
    // the display format is used.
    CreatePaneImages(m_renderImages.empty() ? PixelFormat(kNavDisplayFormat) : m_renderImages[0]->GetFormat());
    // Comes last, so that an override which builds windows finds the engine's images already
    // matching the new grid.
    OnPaneGridChanged();
}

// Makes one render image per pane, unless the present ones already fit in number and format. A
// format without alpha is replaced by the display format, so asking for another opaque format
// changes nothing when the images are in the display format already. New images have no size until
// RunPassSteps gives them one.
void QelImageNavigator::CreatePaneImages(const PixelFormat& format)
{
    const int64_t count = GetPaneCount();
    if (static_cast<int64_t>(m_renderImages.size()) == count && count > 0) {
        const PixelFormat& present = m_renderImages[0]->GetFormat();
        if (present == format || (!format.HasAlpha() && present == PixelFormat(kNavDisplayFormat)))
            return;
    }
    // The render thread writes these images; they change only while none
    // runs.
    if (m_renderThread)
        StopRender();
    const PixelFormat working = format.HasAlpha() ? format : PixelFormat(kNavDisplayFormat);
    m_renderImages.clear();
    for (int64_t i = 0; i < count; ++i)
        m_renderImages.push_back(std::make_unique<QelImage>(working));
}

void QelImageNavigator::EnsureDisplayImages()
{
    const int width = static_cast<int>(std::min<uint32_t>(m_previewWidth, INT32_MAX));
    const int height = static_cast<int>(std::min<uint32_t>(m_previewHeight, INT32_MAX));
    // Looking at the first image is enough, because they are all sized together in the loop below.
    // Images fresh from SetPaneGrid have no size yet and so get theirs here.
    if (!m_displayImages.empty() && m_displayImages[0]->GetWidth() == width &&
        m_displayImages[0]->GetHeight() == height)
        return;
    m_background->SetSize(width, height);
    for (auto& image : m_displayImages)
        image->SetSize(width, height);
    // Makes the next pass take the view as changed and read the source again.
    m_lastVisible = FloatRect(0, 0, 0, 0);
}

// ---- Thumbnail and preview ----

void QelImageNavigator::UpdateThumbnail(const IntRect& thumbnail)
{
    const int nw = static_cast<int>(std::min<uint32_t>(m_navigationWidth, INT32_MAX));
    const int nh = static_cast<int>(std::min<uint32_t>(m_navigationHeight, INT32_MAX));
    m_plainThumbnail->SetSize(nw, nh);
    m_highlightedThumbnail->SetSize(nw, nh);
    // The checker covers the whole thumbnail first; it stays visible beside the picture and
    // through its transparent parts, as the reads below blend over it.
    FillCheckerAll(*m_plainThumbnail);

    SourceAccess access(*this);
    if (m_source && m_source->HasImage() && nw && nh && thumbnail.width > 0 && thumbnail.height > 0 &&
        m_originalWidth && m_originalHeight) {
        // At the original's exact size the picture is copied as it is; otherwise it is scaled to
        // fit.
        if (static_cast<uint32_t>(thumbnail.width) == m_originalWidth &&
            static_cast<uint32_t>(thumbnail.height) == m_originalHeight)
            m_source->ReadWhole(*m_plainThumbnail, thumbnail.x, thumbnail.y, kBlendAlpha);
        else
            m_source->ReadThumbnail(*m_plainThumbnail, thumbnail.x, thumbnail.y, thumbnail.width, thumbnail.height,
                                    kBlendAlpha);
    }
}

void QelImageNavigator::UpdateHighlight(const IntRect& frame)
{
    if (m_source && m_source->HasImage()) {
        m_highlightedThumbnail->SetSize(m_plainThumbnail->GetWidth(), m_plainThumbnail->GetHeight());
        // The frame is drawn on a copy, so the plain thumbnail can serve again when the frame
        // moves, without another read of the source.
        m_plainThumbnail->BlitTo(*m_highlightedThumbnail, 0, 0);
        // A tiny frame grows to the minimum side. A frame of 2 by 3 at (10, 10) gives a white 5 by
        // 5 rectangle at (10, 10) inside a black 7 by 7 one at (9, 9).
        const int w = std::max(frame.width, kMinFrameSide);
        const int h = std::max(frame.height, kMinFrameSide);
        m_highlightedThumbnail->DrawRect(frame.x - 1, frame.y - 1, w + 2, h + 2, kFrameOuterArgb, 0);
        m_highlightedThumbnail->DrawRect(frame.x, frame.y, w, h, kFrameInnerArgb, 0);
        SetNavigationImage(m_highlightedThumbnail.get());
    } else {
        SetNavigationImage(m_plainThumbnail.get());
    }
}

void QelImageNavigator::ReadSourceRegion(knNavSourceImage& source, const FloatRect& r, QelImage& destination,
                                         const IntRect& d, bool checker)
{
    // Blending makes sense only over a checker. A pass asks for no checker and so gets the pixels
    // with their alpha untouched.
    const unsigned flags = source.GetPixelFormat().HasAlpha() && checker ? kBlendAlpha : 0;
    const double rx = r.x, ry = r.y;
    const int roundedX = ClampToInt(rx + 0.5), roundedY = ClampToInt(ry + 0.5);
    // Scaling is skipped when the sizes agree and the origin lies on whole pixels. A 300 by 200
    // area at (10, 20) read into 300 by 200 is a plain copy; the same area at x 10.5 goes through
    // the scaled read.
    const bool oneToOne = std::fabs(r.width - static_cast<double>(d.width)) < kWholePixelTolerance &&
                          std::fabs(r.height - static_cast<double>(d.height)) < kWholePixelTolerance &&
                          std::fabs(rx - roundedX) < kWholePixelTolerance &&
                          std::fabs(ry - roundedY) < kWholePixelTolerance;
    if (oneToOne)
        source.ReadRegion(IntRect(roundedX, roundedY, d.width, d.height), destination, d.x, d.y, flags);
    else
        source.ReadScaledRegion(r, destination, d.x, d.y, d.width, d.height, flags);
}

void QelImageNavigator::UpdatePreview(const FloatRect& visibleOriginal, const IntRect& visibleWindow,
                                      bool readSource)
{
    EnsureDisplayImages();
    {
        // The enclosing braces end the access before OnPaneUpdated runs, so that hook is not
        // called with the source held.
        SourceAccess access(*this);
        if (visibleWindow.width > 0 && visibleWindow.height > 0 && m_source && m_source->HasImage()) {
            // With alpha the checker shows through the picture and is needed everywhere; an opaque
            // picture hides it, so only the surroundings are filled.
            if (GetPreviewFormat().HasAlpha())
                FillCheckerAll(*m_background);
            else
                FillCheckerAround(*m_background, visibleWindow);
            if (readSource)
                ReadSourceRegion(*m_source, visibleOriginal, *m_background, visibleWindow, true);
        } else {
            FillCheckerAll(*m_background);
        }
    }
    // A preview without a size has nothing to copy or show.
    if (m_background->IsEmpty())
        return;
    for (auto& image : m_displayImages)
        m_background->BlitTo(*image, 0, 0);
    OnPaneUpdated(-1, !IsDraggingSplit());
}

// ---- Scheduling ----

void QelImageNavigator::OnTick()
{
    if (!HasAllSizes())
        return;

    if (TakeJustFinished()) {
        // Must come before StopRender, which raises the abort counter: ShowRenderedRows draws
        // nothing once the counter is not 0.
        OnRowsDone(kRowsWholeRegion);
        StopRender();
        // The last pane ends the round without a new request. The next one begins again at pane 0.
        if (m_currentPane + 1 >= GetPaneCount()) {
            m_currentPane = 0;
            return;
        }
        ++m_currentPane;
        // Set after StopRender, which clears the request. A request time of 0 makes the elapsed
        // time equal to the clock itself, so the next pane as a rule starts in this same tick
        // instead of waiting out the idle delay.
        m_renderRequested = true;
        m_requestTime = 0;
        m_requestTimeTaken = true;
    }

    if (m_renderRequested) {
        // The wait counts from the first tick that sees the request, not from the moment it was
        // made.
        if (!m_requestTimeTaken) {
            m_requestTime = GetTimeMs();
            m_requestTimeTaken = true;
        }
        // The unsigned difference stays right when the clock wraps: a request at 0xFFFFFFF0 seen
        // at 0x10 is 32 ms old. With m_autoRender off the request simply stays pending.
        if (m_autoRender && static_cast<uint32_t>(GetTimeMs() - m_requestTime) > static_cast<uint32_t>(m_idleDelay)) {
            m_renderRequested = false;
            m_requestTimeTaken = false;
            StopRender();
            RefreshPreview();
        }
    } else if (m_requestTimeTaken) {
        // The request was withdrawn, so its time goes too and a later request takes a fresh one.
        m_requestTimeTaken = false;
    }
}

void QelImageNavigator::RefreshPreview()
{
    StartRender(GetVisibleRect(kSpaceOriginal), GetVisibleRect(kSpaceOutput), RoundRect(GetVisibleRect(kSpacePreview)));
}

// The rectangles are not used here; RunPassSteps works out its region from the view itself.
void QelImageNavigator::StartRender(const FloatRect&, const FloatRect&, const IntRect&)
{
    if (!HasAllSizes())
        return;
    StopRender();
    // The display images are the GUI thread's: they are sized here, before
    // the pass begins, never by the render thread.
    EnsureDisplayImages();
    ClearJustFinished();
    m_abortCounter.store(0);
    // Set before the thread exists, because a short pass can end before CreateRenderThread
    // returns. Written afterwards, this would replace the status left by EndPass, and StopRender
    // would wait for a pass that is already over.
    m_renderStatus.store(kRenderRunning);
    m_renderThread = CreateRenderThread();
    if (!m_renderThread)
        m_renderStatus.store(kRenderIdle);
}

// Cancels a pending request and waits until the current pass is over and its thread deleted.
// Blocks the caller for as long as the pass takes to notice.
void QelImageNavigator::StopRender()
{
    m_lastProgress.height = -1;
    m_renderRequested = false;
    // Hooks run while the stop is under way, OnRenderThreadDeleted for one, and may come back
    // here. Such a call returns and leaves the work to the outer one.
    if (!m_renderThread || g_stopRenderBusy) {
        if (!m_renderThread)
            ClearJustFinished();
        return;
    }
    g_stopRenderBusy = true;
    AtomicIncrement(&m_abortCounter);
    for (;;) {
        AtomicIncrement(&m_abortCounter);
        bool idle;
        {
            QelThreadLocker lock(m_renderStatusLock, __LINE__, __FILE__);
            // Declared anew in each round, because a failed exchange overwrites it with the status
            // it found. A finished pass turns idle here; a running one stays as it is until
            // EndPass sees the raised counter.
            int finished = kRenderFinished;
            m_renderStatus.compare_exchange_strong(finished, kRenderIdle);
            idle = m_renderStatus.load() == kRenderIdle;
        }
        if (idle)
            break;
        ThreadSleep(kStopPollMs);
    }
    // The pass sets its status to idle before its thread function has returned, so the thread
    // itself is waited for as well before it is deleted.
    while (IsRenderThreadRunning(m_renderThread.get()))
        ThreadSleep(kStopPollMs);
    // A pass that ended just before this stop must not be shown by the next
    // tick under geometry that changed since.
    ClearJustFinished();
    DeleteRenderThread(std::move(m_renderThread));
    m_renderThread.reset();
    g_stopRenderBusy = false;
}

void QelImageNavigator::StopRendering()
{
    // The next pass starts with the first pane, whereas StopRender alone keeps the current one.
    m_currentPane = 0;
    StopRender();
}

// ---- The pass ----

void QelImageNavigator::RenderPass(bool force)
{
    bool completed = false;
    // Nothing may be thrown out of this function: EndPass would be skipped, the status would stay
    // at running and StopRender would poll without end.
    try {
        completed = RunPassSteps(force);
    } catch (const std::exception&) {
        completed = false;
    } catch (...) {
        completed = false;
    }
    EndPass(completed);
}

void QelImageNavigator::EndPass(bool completed)
{
    QelThreadLocker lock(m_renderStatusLock, __LINE__, __FILE__);
    // An aborted pass ends idle and is never shown, even if it got through all its steps. An abort
    // that arrives just after this test leaves the finished status behind, which StopRender turns
    // to idle before it clears the flag.
    if (completed && m_abortCounter.load() == 0) {
        m_renderStatus.store(kRenderFinished);
        SetJustFinished();
    } else {
        m_renderStatus.store(kRenderIdle);
    }
}

// Returns false when there is nothing worth showing: no source, an empty region or an image that
// could not be sized.
bool QelImageNavigator::RunPassSteps(bool force)
{
    if (!m_source)
        return false;
    const FloatRect v = GetVisibleRect(kSpaceOutput);
    if (v != m_lastVisible)
        force = true;
    m_lastVisible = v;

    // Widens the view outward to whole pixels and cuts it to the output. With x 10.3 and width
    // 100.5 the region runs from 10 to 111, the ceiling of 110.8, and is 101 wide.
    const int x0 = std::max(ClampToInt(std::floor(static_cast<double>(v.x))), 0);
    const int y0 = std::max(ClampToInt(std::floor(static_cast<double>(v.y))), 0);
    const int x1 = static_cast<int>(std::min<int64_t>(ClampToInt(std::ceil(static_cast<double>(v.x) + v.width)),
                                                      static_cast<int64_t>(m_outputWidth)));
    const int y1 = static_cast<int>(std::min<int64_t>(ClampToInt(std::ceil(static_cast<double>(v.y) + v.height)),
                                                      static_cast<int64_t>(m_outputHeight)));
    const int regionWidth = x1 - x0, regionHeight = y1 - y0;
    if (regionWidth <= 0 || regionHeight <= 0)
        return false;

    const int64_t pane = m_currentPane;
    QelImage* image = GetRenderImage(pane);
    if (!image)
        return false;
    if (RenderImageNeedsResize(image->GetWidth(), image->GetHeight(), regionWidth, regionHeight)) {
        if (!image->SetSize(regionWidth, regionHeight) || image->IsEmpty())
            return false;
        // The resized image no longer holds the source's pixels, so they must be read again.
        force = true;
    }
    // Compared before ViewRect replaces the old view, whose size is that of the previous region.
    if (m_renderTarget->GetWidth() != regionWidth || m_renderTarget->GetHeight() != regionHeight)
        force = true;
    // The target is a view onto the top left of the pane's image, which may be larger, so what is
    // written to the target lands in that image.
    m_renderTarget->ViewRect(*image, 0, 0, regionWidth, regionHeight);
    m_regionOrigin = IntPoint(x0, y0);

    SourceAccess access(*this);
    // Without force the target goes to RenderRegion with whatever the image already holds.
    if (force) {
        const FloatRect region(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(regionWidth),
                               static_cast<float>(regionHeight));
        ReadSourceRegion(*m_source, ConvertRect(region, kSpaceOutput, kSpaceOriginal), *m_renderTarget,
                         IntRect(0, 0, regionWidth, regionHeight), false);
    }
    RenderRegion(*m_source, *m_renderTarget, m_regionOrigin, pane);
    // Also reached after an abort; EndPass checks the counter and sorts that out.
    return true;
}

// Copies finished rows from the render target to the current pane's display image. The rectangle
// is relative to the target. With the region's origin at (100, 50), rows 0 to 20 of width 200
// become (100, 50, 200, 20) in the output, are cut to the view and converted to a preview
// position, then moved back by the origin to read from the target at (0, 0).
void QelImageNavigator::ShowRenderedRows(const IntRect& r)
{
    m_lastProgress = r;
    QelImage* display = GetDisplayImage(m_currentPane);
    // A raised counter means the pass was called off and the view may have moved since, so its
    // rows are dropped.
    if (m_abortCounter.load() == 0 && r.width > 0 && (r.height > 0 || r.height == kRowsWholeRegion) && display &&
        !m_renderTarget->IsEmpty()) {
        FloatRect q = GetVisibleRect(kSpaceOutput);
        if (r.height != kRowsWholeRegion)
            q.Intersect(FloatRect(static_cast<float>(r.x + m_regionOrigin.x), static_cast<float>(r.y + m_regionOrigin.y),
                                  static_cast<float>(r.width), static_cast<float>(r.height)));
        const IntRect p = RoundRect(ConvertRect(q, kSpaceOutput, kSpacePreview));
        q.x -= static_cast<float>(m_regionOrigin.x);
        q.y -= static_cast<float>(m_regionOrigin.y);
        // The rows are blended in, so the checker must first cover the earlier picture, or the old
        // one would show through the new.
        if (GetPreviewFormat().HasAlpha())
            FillChecker(*display, p);
        // Wrapped as a source so that the rendered rows go through the same copy or scaling as the
        // plain source.
        knNavSourceImage rendered(m_renderTarget.get());
        ReadSourceRegion(rendered, q, *display, p, true);
        OnPaneUpdated(m_currentPane, false);
    }
    ThreadSleep(0);
}
