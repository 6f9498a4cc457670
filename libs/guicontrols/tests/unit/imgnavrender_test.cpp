// The navigator's pictures: checkerboard, thumbnail and frame, the
// unrendered background, render images and the rows shown while a pass runs.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "libs/guicontrols/imgnavchecker.h"
#include "libs/guicontrols/tests/unit/imgnavtestsupport.h"

namespace {

// Packs the three bytes in memory order, the first one highest, so a result does not depend on
// which channel each byte holds. Rows are found through the stride, which may exceed the width
// times three, and the offset is widened before the multiplication.
uint32_t Pixel24(const QelImage& image, int x, int y)
{
    const uint8_t* p = image.GetPixels() + static_cast<std::ptrdiff_t>(y) * image.GetBytesPerRow() + x * 3;
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// Returns the pixel as a native 32-bit integer. The memcpy avoids reading through a cast pointer,
// which would break the aliasing rules.
uint32_t Pixel32(const QelImage& image, int x, int y)
{
    uint32_t value = 0;
    std::memcpy(&value, image.GetPixels() + static_cast<std::ptrdiff_t>(y) * image.GetBytesPerRow() + x * 4, 4);
    return value;
}

// Holds only for images of three bytes a pixel, where the two shades are the same in every row.
// Coordinates count from the image's own corner, so the pattern does not shift with the rectangle
// that was filled.
bool IsChecker24(const QelImage& image, int x, int y)
{
    const uint32_t v = Pixel24(image, x, y);
    return v == (IsDarkCheckerSquare(x, y) ? 0xB8B8B8u : 0xF0F0F0u);
}

// A source whose reads are recorded instead of done.
class RecordingSource : public knNavSourceImage {
public:
    explicit RecordingSource(QelImage* image) : knNavSourceImage(image) {}
    int regionReads = 0, scaledReads = 0;
    IntRect lastRegion;
    unsigned lastFlags = 0;
    // The unscaled read. The destination stays untouched, so a test may ask for regions that lie
    // outside the picture.
    void ReadRegion(const IntRect& r, QelImage&, int, int, unsigned flags) override
    {
        ++regionReads;
        lastRegion = r;
        lastFlags = flags;
    }
    void ReadScaledRegion(const FloatRect&, QelImage&, int, int, int, int, unsigned flags) override
    {
        ++scaledReads;
        lastFlags = flags;
    }
};

// A source that is not ready to be read.
class UnreadySource : public knNavSourceImage {
public:
    explicit UnreadySource(QelImage* image) : knNavSourceImage(image) {}
    // A copy has to be unready as well, so that code working on a clone gets the same answer as
    // code working on the original. Both share the one image pointer.
    std::unique_ptr<knNavSourceImage> Clone() const override { return std::make_unique<UnreadySource>(m_image); }
    bool IsReady() override { return false; }
};

}  // namespace

// Squares are 8 pixels wide and high, and a square is dark when x / 8 + y / 8 is even: (31, 95)
// gives 3 + 11 = 14, dark, and (23, 95) gives 2 + 11 = 13, light. In 4-byte images row 95 is
// darkened by 95 * 48 / 96 = 47 steps in integer arithmetic, so 0xB8 becomes 0x89 and 0xF0 becomes
// 0xC1.
TEST(ImageNavigatorChecker, SquaresAndShadesByPixelSize)
{
    QelImage rgb(32, 96, PixelFormat(19));
    QelImage argb(32, 96, PixelFormat(22));
    FillCheckerAll(rgb);
    FillCheckerAll(argb);
    struct Case {
        int x, y;
        uint32_t rgbBytes;  // the three bytes of the 3-byte image
        uint32_t value32;   // the 4-byte pixel value
    };
    // Row y darkens 4-byte pixels by (y * 48 / 96) steps of 0x010101.
    const Case cases[] = {
        {0, 0, 0xB8B8B8, 0x00B8B8B8},   {7, 7, 0xB8B8B8, 0x00B5B5B5},
        {8, 0, 0xF0F0F0, 0x00F0F0F0},   {0, 8, 0xF0F0F0, 0x00ECECEC},
        {8, 8, 0xB8B8B8, 0x00B4B4B4},   {16, 0, 0xB8B8B8, 0x00B8B8B8},
        {31, 95, 0xB8B8B8, 0x00898989}, {23, 95, 0xF0F0F0, 0x00C1C1C1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pixel24(rgb, c.x, c.y), c.rgbBytes) << c.x << "," << c.y;
        EXPECT_EQ(Pixel32(argb, c.x, c.y), c.value32) << c.x << "," << c.y;
    }
    // Other pixel sizes are left alone.
    QelImage gray(16, 16, PixelFormat(17));
    // Fixes the premise of this part: the format must be neither 3 nor 4 bytes a pixel, or the
    // fill would rightly change it.
    ASSERT_EQ(gray.GetFormat().GetBitsPerPixel(), 16);
    std::memset(gray.GetPixels(), 0x5A, static_cast<size_t>(gray.GetBytesPerRow()) * 16);
    FillCheckerAll(gray);
    EXPECT_EQ(gray.GetPixels()[0], 0x5A);
}

TEST(ImageNavigatorChecker, FillsAreClippedAndAroundLeavesTheInside)
{
    QelImage image(40, 30, PixelFormat(19));
    struct Case {
        IntRect inner;
    };
    // The inner rectangles lie inside the image, hang over its top left corner, hang over its
    // bottom right corner, cover it all so that nothing is painted, and are empty so that
    // everything is painted.
    const Case cases[] = {{IntRect(10, 5, 20, 10)}, {IntRect(-5, -5, 20, 20)}, {IntRect(30, 20, 50, 50)},
                          {IntRect(0, 0, 40, 30)},  {IntRect(0, 0, 0, 0)}};
    for (const Case& c : cases) {
        // 0x11 is neither checker shade, so a pixel that was not painted can be told from one that
        // was. It is set again for each case because the previous fill left its squares behind.
        std::memset(image.GetPixels(), 0x11, static_cast<size_t>(image.GetBytesPerRow()) * 30);
        FillCheckerAround(image, c.inner);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= c.inner.x && x < c.inner.x + c.inner.width && y >= c.inner.y &&
                                    y < c.inner.y + c.inner.height;
                // ASSERT ends the test at the first wrong pixel instead of reporting up to 1200 of
                // them for one case.
                if (inside)
                    ASSERT_EQ(Pixel24(image, x, y), 0x111111u) << x << "," << y;
                else
                    ASSERT_TRUE(IsChecker24(image, x, y)) << x << "," << y;
            }
    }
    std::memset(image.GetPixels(), 0x11, static_cast<size_t>(image.GetBytesPerRow()) * 30);
    // Only the 5 x 5 pixels from (35, 25) to (39, 29) fall inside the image. The last of them must
    // be painted, and column 34, just left of the rectangle, must not.
    FillChecker(image, IntRect(35, 25, 100, 100));
    EXPECT_TRUE(IsChecker24(image, 39, 29));
    EXPECT_EQ(Pixel24(image, 34, 29), 0x111111u);
}

TEST(ImageNavigatorRender, RenderImagesAreKeptUnlessTooSmallOrEightTimesTooLarge)
{
    struct Case {
        int imageWidth, imageHeight, regionWidth, regionHeight;
        bool resize;
    };
    // An image is replaced when either side is below the region's or above eight times it. For a
    // region of 100 x 80 the upper limits are 800 and 640, both still kept, while 900 or 641 on
    // one side alone is enough to resize. One pixel too few on either side also resizes.
    const Case cases[] = {
        {500, 400, 100, 80, false}, {900, 400, 100, 80, true},  {800, 640, 100, 80, false},
        {500, 641, 100, 80, true},  {99, 80, 100, 80, true},    {100, 79, 100, 80, true},
        {100, 80, 100, 80, false},  {0, 0, 100, 80, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderImageNeedsResize(c.imageWidth, c.imageHeight, c.regionWidth, c.regionHeight), c.resize)
            << c.imageWidth << "x" << c.imageHeight;

    // Through a pass: a visible region of 100 x 80 output pixels.
    for (const Case& c : {cases[0], cases[1]}) {
        // The 100 x 80 output fits into the 120 x 100 preview window, so the visible region is the
        // whole output.
        auto picture = MakeGradient(50, 40);
        knNavSourceImage source(picture.get());
        TestNavigator nav;
        nav.SetPreviewWindowSize(120, 100);
        nav.SetSource(&source, 100, 80, true, true);
        // Gives the render image its starting size before the pass: 500 x 400 must survive it, and
        // 900 x 400 must come back as 100 x 80.
        ASSERT_TRUE(nav.GetRenderImage(0)->SetSize(c.imageWidth, c.imageHeight));
        nav.RefreshPreview();
        ASSERT_TRUE(nav.WaitForStatus(kRenderFinished));
        const QelImage* image = nav.GetRenderImage(0);
        EXPECT_EQ(image->GetWidth(), c.resize ? 100 : c.imageWidth);
        EXPECT_EQ(image->GetHeight(), c.resize ? 80 : c.imageHeight);
        // The target has the region's size even when the render image behind it is kept larger.
        EXPECT_EQ(nav.GetRenderTarget()->GetWidth(), 100);
        EXPECT_EQ(nav.GetRenderTarget()->GetHeight(), 80);
    }
}

TEST(ImageNavigatorRender, WholePixelRegionsAreBlittedOthersScaled)
{
    auto picture = MakeGradient(8, 8);
    struct Case {
        FloatRect r;
        bool oneToOne;
        IntRect region;
    };
    // A deviation of about a millionth still counts as whole pixels and is rounded away. One of
    // 0.01, in the position or in either side, leads to the scaled read.
    const Case cases[] = {
        {FloatRect(10, 5, 20, 10), true, IntRect(10, 5, 20, 10)},
        {FloatRect(10.0000005f, 4.9999995f, 20, 10), true, IntRect(10, 5, 20, 10)},
        {FloatRect(10.01f, 5, 20, 10), false, IntRect()},
        {FloatRect(10, 5, 20.01f, 10), false, IntRect()},
        {FloatRect(10, 5, 20, 9.99f), false, IntRect()},
    };
    QelImage destination(64, 64, PixelFormat(19));
    for (const Case& c : cases) {
        RecordingSource source(picture.get());
        QelImageNavigator::ReadSourceRegion(source, c.r, destination, IntRect(1, 2, 20, 10), true);
        EXPECT_EQ(source.regionReads, c.oneToOne ? 1 : 0);
        EXPECT_EQ(source.scaledReads, c.oneToOne ? 0 : 1);
        if (c.oneToOne) {
            EXPECT_EQ(source.lastRegion, c.region);
        }
        EXPECT_EQ(source.lastFlags, 0u);  // no alpha in the source
    }
    QelImage alpha(8, 8, PixelFormat(22));
    RecordingSource withAlpha(&alpha);
    QelImageNavigator::ReadSourceRegion(withAlpha, FloatRect(0, 0, 3, 3), destination, IntRect(0, 0, 3, 3), true);
    // The blend flag needs both an alpha channel in the source and true as the last argument. The
    // cases above lack the first, the call below lacks the second.
    EXPECT_EQ(withAlpha.lastFlags, kBlendAlpha);
    QelImageNavigator::ReadSourceRegion(withAlpha, FloatRect(0, 0, 3, 3), destination, IntRect(0, 0, 3, 3), false);
    EXPECT_EQ(withAlpha.lastFlags, 0u);
}

TEST(ImageNavigatorRender, PassReadsOnlyTheVisibleRegionScaledToOutputPixels)
{
    auto picture = MakeGradient(200, 100);
    knNavSourceImage source(picture.get());
    TestNavigator nav;
    nav.SetPreviewWindowSize(100, 100);
    nav.SetSource(&source, 400, 200, true, true);  // visible: (150, 50, 100, 100)
    nav.RefreshPreview();
    ASSERT_TRUE(nav.WaitForStatus(kRenderFinished));
    // The origin is in output pixels: the view is centred on (200, 100), and half the window, 50,
    // is taken off each way. The output is twice the size of the picture, which puts the region's
    // start at original pixel (75, 25).
    EXPECT_EQ(nav.GetRegionOrigin(), IntPoint(150, 50));
    const QelImage* target = nav.GetRenderTarget();
    ASSERT_EQ(target->GetWidth(), 100);
    ASSERT_EQ(target->GetHeight(), 100);
    // Output pixel 2i shows original pixel i: the region starts at (75, 25).
    for (int i = 0; i < 50; i += 7)
        for (int j = 0; j < 50; j += 11)
            EXPECT_EQ(target->GetPixelArgb(2 * i, 2 * j), picture->GetPixelArgb(75 + i, 25 + j)) << i << "," << j;
}

TEST(ImageNavigatorRender, FinishedRowsReachThePaneAsTheyComeAndAllAtTheEnd)
{
    auto picture = MakeGradient(100, 100);
    knNavSourceImage source(picture.get());
    TestNavigator nav;
    nav.SetPreviewWindowSize(100, 100);
    nav.SetSource(&source, 100, 100, true, true);  // 1:1, the whole image

    // These let the test hold the pass at exactly half of its rows, so what the pane shows in
    // between does not depend on timing.
    std::mutex mutex;
    std::condition_variable changed;
    bool halfDone = false, release = false;
    constexpr uint32_t kRendered = 0xFF204060;
    // Stands in for the drawing of the pass and runs on another thread than the test, which waits
    // for it below. It paints rows 0 to 49, reports, and blocks until released before painting the
    // rest.
    nav.work = [&](knNavSourceImage&, QelImage& target, const IntPoint&, int64_t) {
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < target.GetWidth(); ++x)
                target.SetPixelArgb(x, y, kRendered);
        // The lock is taken after the first rows are written, so a test thread that sees halfDone
        // under the same mutex also sees those pixels.
        std::unique_lock<std::mutex> lock(mutex);
        halfDone = true;
        changed.notify_all();
        // The predicate covers spurious wakeups and a release that was set before this wait began.
        changed.wait(lock, [&] { return release; });
        for (int y = 50; y < target.GetHeight(); ++y)
            for (int x = 0; x < target.GetWidth(); ++x)
                target.SetPixelArgb(x, y, kRendered);
    };
    nav.RefreshPreview();
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The time limit turns a pass that never gets this far into a failure instead of an
        // endless wait.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return halfDone; }));
    }
    // Half of the rows are reported: those reach the pane, the rest still
    // shows the unrendered background.
    nav.OnRowsDone(50);
    const QelImage* display = nav.GetDisplayImage(0);
    EXPECT_EQ(display->GetPixelArgb(10, 10) & 0xFFFFFF, kRendered & 0xFFFFFF);
    // Row 49 is the last one reported. Row 60 lies beyond the report and must still show the
    // source picture.
    EXPECT_EQ(display->GetPixelArgb(10, 49) & 0xFFFFFF, kRendered & 0xFFFFFF);
    EXPECT_EQ(display->GetPixelArgb(10, 60), picture->GetPixelArgb(10, 60));
    EXPECT_EQ(nav.GetLastProgress().height, 50);
    ASSERT_FALSE(nav.paneUpdates.empty());
    EXPECT_EQ(nav.paneUpdates.back(), 0);
    EXPECT_FALSE(nav.paneUpdateBackground.back());
    // A report of no rows draws nothing but still gives way.
    const size_t updates = nav.paneUpdates.size();
    const int zeroSleeps = nav.zeroSleeps;
    nav.OnRowsDone(0);
    EXPECT_EQ(nav.paneUpdates.size(), updates);
    EXPECT_EQ(nav.zeroSleeps, zeroSleeps + 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(nav.WaitForStatus(kRenderFinished));
    // The tick shows the whole region.
    nav.now = 10000;
    // Rows 50 to 99 were never reported through OnRowsDone, so it is this tick that has to bring
    // them to the display image.
    nav.OnTick();
    EXPECT_EQ(nav.wholeRegionReports, 1);
    EXPECT_EQ(display->GetPixelArgb(10, 60) & 0xFFFFFF, kRendered & 0xFFFFFF);
    EXPECT_EQ(display->GetPixelArgb(99, 99) & 0xFFFFFF, kRendered & 0xFFFFFF);
}

TEST(ImageNavigatorRender, BackgroundShowsTheSourceOverACheckerboard)
{
    // Without alpha: checkerboard only outside the visible area (the zoomed
    // output is smaller than the preview window here).
    auto picture = MakeGradient(40, 20);
    knNavSourceImage source(picture.get());
    TestNavigator nav;
    nav.SetPreviewWindowSize(100, 60);
    // The output is centred in the window: (100 - 40) / 2 = 30 and (60 - 20) / 2 = 20. The columns
    // 29 and 70 checked below are the first ones outside it on either side, and (69, 39) is its
    // last pixel.
    nav.SetSource(&source, 40, 20, true, true);  // shown at (30, 20, 40, 20)
    EXPECT_EQ(nav.GetPreviewFormat(), PixelFormat(19));
    const QelImage* background = nav.GetBackground();
    EXPECT_TRUE(IsChecker24(*background, 0, 0));
    EXPECT_TRUE(IsChecker24(*background, 29, 30));
    EXPECT_TRUE(IsChecker24(*background, 70, 30));
    EXPECT_EQ(background->GetPixelArgb(30, 20), picture->GetPixelArgb(0, 0));
    EXPECT_EQ(background->GetPixelArgb(69, 39), picture->GetPixelArgb(39, 19));
    // Every display image got the background, announced for all panes.
    EXPECT_EQ(nav.GetDisplayImage(0)->GetPixelArgb(45, 25), picture->GetPixelArgb(15, 5));
    ASSERT_FALSE(nav.paneUpdates.empty());
    EXPECT_EQ(nav.paneUpdates.back(), -1);
    EXPECT_TRUE(nav.paneUpdateBackground.back());

    // With alpha: preview format 22, render images in it, and the
    // checkerboard under transparent pixels too.
    QelImage transparent(40, 20, PixelFormat(22));
    // The left half is fully transparent but carries red, so red in the background would show that
    // alpha had been ignored. The right half is opaque blue.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            transparent.SetPixelArgb(x, y, x < 20 ? 0x00FF0000u : 0xFF0000FFu);
    knNavSourceImage alphaSource(&transparent);
    nav.CreatePaneImages(alphaSource.GetPixelFormat());
    nav.SetSource(&alphaSource, 40, 20, true, true);
    EXPECT_EQ(nav.GetPreviewFormat(), PixelFormat(22));
    EXPECT_EQ(nav.GetRenderImage(0)->GetFormat(), PixelFormat(22));
    // (35, 25) in the window is source pixel (5, 5), in the transparent half, and (55, 25) is (25,
    // 5), in the opaque one. The background is still read as three bytes a pixel here, although
    // the preview format now has alpha.
    EXPECT_TRUE(IsChecker24(*background, 35, 25));           // transparent half
    EXPECT_EQ(background->GetPixelArgb(55, 25) & 0xFFFFFF, 0x0000FFu);  // opaque half
    EXPECT_TRUE(IsChecker24(*background, 5, 5));
}

TEST(ImageNavigatorRender, ThumbnailFrameIsAtLeastFivePixels)
{
    auto picture = MakeGradient(100, 50);
    knNavSourceImage source(picture.get());
    TestNavigator nav;
    nav.SetNavigationWindowSize(100, 50);  // the thumbnail is the picture 1:1
    nav.SetPreviewWindowSize(40, 40);
    nav.SetSource(&source, 100, 50, true, true);
    const QelImage* plain = nav.GetPlainThumbnail();
    EXPECT_EQ(plain->GetPixelArgb(33, 22), picture->GetPixelArgb(33, 22));

    // The 2 x 1 rectangle grows to 5 x 5 with its top left corner kept, so white corners are
    // expected at (20, 10) and (24, 14). The pixels diagonally outside them, (19, 9) and (25, 15),
    // are black.
    nav.UpdateHighlight(IntRect(20, 10, 2, 1));
    const QelImage* frame = nav.GetHighlightedThumbnail();
    EXPECT_EQ(nav.navigationImage, frame);
    EXPECT_EQ(frame->GetPixelArgb(20, 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(frame->GetPixelArgb(24, 14) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(frame->GetPixelArgb(19, 9) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame->GetPixelArgb(25, 15) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame->GetPixelArgb(22, 12), picture->GetPixelArgb(22, 12));  // inside untouched
    EXPECT_EQ(frame->GetPixelArgb(26, 16), picture->GetPixelArgb(26, 16));  // outside untouched

    // Without a source the plain thumbnail (checkerboard) is shown.
    nav.SetSourceImage(nullptr, true);
    nav.UpdateHighlight(IntRect(20, 10, 2, 1));
    // The pointers are compared: the plain image itself must be handed out, not a copy with a
    // frame drawn on it.
    EXPECT_EQ(nav.navigationImage, nav.GetPlainThumbnail());
}

TEST(ImageNavigatorRender, UnreadySourceEmptiesTheNavigatorAndEndsItsAccess)
{
    auto picture = MakeGradient(30, 30);
    UnreadySource source(picture.get());
    TestNavigator nav;
    nav.SetPreviewWindowSize(40, 40);
    // The requested 60 x 60 output must not survive either: an unready source leaves the navigator
    // without a source and without a complete set of sizes.
    nav.SetSource(&source, 60, 60, true, true);
    uint32_t w = 1, h = 1;
    nav.GetOriginalSize(w, h);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(nav.GetSource(), nullptr);
    EXPECT_FALSE(nav.HasAllSizes());
    EXPECT_GT(nav.accessBegun, 0);
    // A depth of 0 after at least one begin shows that access was also ended on the path that
    // gives up early.
    EXPECT_EQ(nav.accessDepth, 0);
}

TEST(ImageNavigatorRender, SourceWithoutImageTakesTheOutputSizeAsOriginal)
{
    TestNavigator nav;
    nav.SetPreviewWindowSize(40, 40);
    const knNavSourceImage empty;
    // With no image to measure, the explicit 300 x 200 serves as both the output and the original
    // size.
    nav.SetSource(&empty, 300, 200, true, true);
    uint32_t w = 0, h = 0;
    nav.GetOriginalSize(w, h);
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 200u);
    nav.ResetSource();
    EXPECT_FALSE(nav.HasAllSizes());
    // -1 takes the source's own size.
    auto picture = MakeGradient(30, 20);
    knNavSourceImage source(picture.get());
    nav.SetSource(&source, -1, -1, true, true);
    nav.GetOutputSize(w, h);
    EXPECT_EQ(w, 30u);
    EXPECT_EQ(h, 20u);
}

// The pane count is columns times rows times splits. Valid indices run from 0 to the count minus
// one, and the count itself must give null for display and render images alike.
TEST(ImageNavigatorRender, PaneGridMakesOneImagePairPerPane)
{
    TestNavigator nav;
    struct Case {
        int columns, rows, splits;
        int64_t panes;
    };
    const Case cases[] = {{1, 1, 2, 2}, {2, 1, 1, 2}, {1, 2, 1, 2}, {1, 1, 1, 1}};
    // A new navigator starts with one pane, which is what the first grid change reports as the
    // previous count.
    int64_t previous = 1;
    for (const Case& c : cases) {
        nav.SetPaneGrid(c.columns, c.rows, c.splits);
        EXPECT_EQ(nav.GetPaneCount(), c.panes);
        EXPECT_EQ(nav.GetPreviousPaneCount(), previous);
        EXPECT_NE(nav.GetDisplayImage(c.panes - 1), nullptr);
        EXPECT_EQ(nav.GetDisplayImage(c.panes), nullptr);
        EXPECT_NE(nav.GetRenderImage(c.panes - 1), nullptr);
        EXPECT_EQ(nav.GetRenderImage(c.panes), nullptr);
        previous = c.panes;
    }
    // The render images keep an alpha format across grids.
    nav.CreatePaneImages(PixelFormat(22));
    // The loop ended with a single pane, so pane 1 gets its render image only now and must take
    // the format chosen before the grid changed.
    nav.SetPaneGrid(2, 1, 1);
    EXPECT_EQ(nav.GetRenderImage(1)->GetFormat(), PixelFormat(22));
    nav.CreatePaneImages(PixelFormat(20));  // no alpha: format 19
    EXPECT_EQ(nav.GetRenderImage(0)->GetFormat(), PixelFormat(19));
}
