// The picture a preview window composes: the panes, the render-progress
// line and the selection's handles combined bitwise with what lies below,
// the marching ants, the focus frame; the animation; and tearing the
// control down while a pass runs.
#include <gtest/gtest.h>

#include <thread>

#include <wx/sizer.h>

#include "controlstestsupport.h"
#include "libs/guicontrols/navigatorcursors.h"
#include "libs/guicontrols/navigatorlayout.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "libs/guicontrols/selectionlinepainter.h"
#include "libs/guicontrols/selectionrectview.h"
#include "navigatortestsupport.h"

namespace {

// Alpha is masked off so that two pixels compare by colour alone, whatever the top byte holds in
// each image.
uint32_t Rgb(const QelImage& image, int x, int y)
{
    return image.GetPixelArgb(x, y) & 0xFFFFFF;
}

class NavigatorCompose : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = std::make_unique<NavigatorFrame>();
        f->SetPicture(400, 300, 800, 600);
        // Pumped to idle first, so a pass that a test sees running is one it asked for itself.
        ASSERT_TRUE(f->RenderAll());
    }
    void TearDown() override { f.reset(); }

    std::unique_ptr<NavigatorFrame> f;
};

}  // namespace

TEST_F(NavigatorCompose, ProgressLineIsExclusiveOrGreyOverTheRenderedRows)
{
    f->nav->hold = true;
    // The pass of SetUp has already set this flag. Left set, it would end the wait below before
    // the new pass reached its middle row.
    f->nav->halfDone = false;
    f->nav->RefreshPreview();
    ASSERT_TRUE(PumpUntil([this] { return f->nav->halfDone.load(); }));
    ASSERT_TRUE(f->nav->IsRendering());
    const int rows = f->nav->GetRenderTarget()->GetHeight() / 2;
    f->nav->OnRowsDone(rows);

    QelImage canvas;
    f->Preview()->Compose(canvas);
    const QelImage* display = f->nav->GetDisplayImage(0);
    const int y = ProgressRow(rows, f->nav->GetZoom(), f->nav->GetVisibleRect(kSpacePreview).y);
    ASSERT_GT(y, 0);
    ASSERT_LT(y + 1, canvas.GetHeight());
    for (int x = 0; x < canvas.GetWidth(); x += 13) {
        // Exclusive-or with 0x80 flips the top bit of a channel, so 250 becomes 122 and 40 becomes
        // 168: the line shows on light and dark alike. The row below must equal the display image,
        // which limits the line to one pixel there.
        EXPECT_EQ(Rgb(canvas, x, y), Rgb(*display, x, y) ^ 0x808080u) << x;
        EXPECT_EQ(Rgb(canvas, x, y + 1), Rgb(*display, x, y + 1)) << x;
    }
    // Let go before RenderAll, which waits for the pass to finish; a held pass would sit at its
    // middle row until the wait timed out.
    f->nav->hold = false;
    ASSERT_TRUE(f->RenderAll());
    // No line once the pass is over.
    f->Preview()->Compose(canvas);
    EXPECT_EQ(Rgb(canvas, 10, y), Rgb(*display, 10, y));
}

TEST_F(NavigatorCompose, SelectionAntsAndHandles)
{
    f->nav->StartSelection(false);
    f->nav->SetSelection(ImageRect(FloatRect(120, 90, 60, 40)));
    knSelectionRectView* view = f->Preview()->GetSelectionView();
    view->StopAnimation();  // hold the phase still
    const int phase = view->GetPhase();
    const IntRect r = view->GetWindowRect();
    // Keeps the loop below from being empty: at a width of 61 it covers columns 10 to 19 from the
    // left edge, at 40 it would cover none.
    ASSERT_GT(r.width, 60);

    QelImage canvas;
    f->Preview()->Compose(canvas);
    const QelImage* display = f->nav->GetDisplayImage(0);
    // The top edge between the corner handles: white with black dashes,
    // marching with the phase.
    const std::vector<DashSegment> dashes = DashSegments(r.x, r.x + r.width, knSelectionRectView::kAnimationPhases - phase);
    for (int x = r.x + 10; x < r.x + r.width / 2 - 10; ++x) {
        const bool dash = std::any_of(dashes.begin(), dashes.end(),
                                      [x](const DashSegment& d) { return x >= d.begin && x < d.end; });
        EXPECT_EQ(Rgb(canvas, x, r.y), dash ? 0x000000u : 0xFFFFFFu) << x;
    }
    // The top-left handle's outline, off the ants' line, is the picture
    // exclusive-or grey; inside the handle the picture shows.
    IntRect box;
    ASSERT_TRUE(HandleBox(r, kHandleTopLeft, HandleUse::Draw, box));
    EXPECT_EQ(Rgb(canvas, box.x, box.y), Rgb(*display, box.x, box.y) ^ 0x808080u);
    EXPECT_EQ(Rgb(canvas, box.x + box.width - 1, box.y + box.height - 1),
              Rgb(*display, box.x + box.width - 1, box.y + box.height - 1) ^ 0x808080u);
    EXPECT_EQ(Rgb(canvas, box.x + 1, box.y + 1), Rgb(*display, box.x + 1, box.y + 1));
    // Inside the selection the picture is untouched.
    EXPECT_EQ(Rgb(canvas, r.x + r.width / 2, r.y + r.height / 2),
              Rgb(*display, r.x + r.width / 2, r.y + r.height / 2));

    // With the tool off the handles are not drawn; the ants stay.
    f->nav->EndSelection();
    f->Preview()->Compose(canvas);
    EXPECT_EQ(Rgb(canvas, box.x, box.y), Rgb(*display, box.x, box.y));
    EXPECT_TRUE(Rgb(canvas, r.x + 12, r.y) == 0 || Rgb(canvas, r.x + 12, r.y) == 0xFFFFFF);
}

TEST_F(NavigatorCompose, FocusFrameOnlyWithSeveralPanes)
{
    // Counts the pixels where the composed canvas differs from the pane's own image, so 0 means
    // nothing was drawn over it. Both are read at the same coordinates, which works here because
    // each window shows a single pane.
    auto framePixelsChanged = [this](size_t window) {
        QelImage canvas;
        PreviewWindow* preview = f->Preview(window);
        preview->Compose(canvas);
        const PaneRecord& record = preview->GetPaneRecords()[0];
        const QelImage& shown = *record.image;
        const IntRect r = preview->GetPaneRect(0);
        int changed = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                changed += Rgb(canvas, x, y) != Rgb(shown, x, y);
        return changed;
    };
    EXPECT_EQ(framePixelsChanged(0), 0);

    f->nav->SetPaneGrid(2, 1, 1);
    f->nav->UpdateView(true);
    ASSERT_TRUE(f->RenderAll());
    EXPECT_GT(framePixelsChanged(0), 0);
    EXPECT_EQ(framePixelsChanged(1), 0);
    f->nav->SetActivePane(1);
    EXPECT_EQ(framePixelsChanged(0), 0);
    EXPECT_GT(framePixelsChanged(1), 0);
    // While a split drag runs the frame is left out.
    f->nav->SetDraggingSplit(true);
    EXPECT_EQ(framePixelsChanged(1), 0);
    f->nav->SetDraggingSplit(false);
}

TEST_F(NavigatorCompose, AntsMarchEvery245MillisecondsButNotWhileRendering)
{
    f->nav->StartSelection(false);
    knSelectionRectView* view = f->Preview()->GetSelectionView();
    int64_t now = 1000000;
    // The lambda refers to a local variable, so the clock has to be taken back before the test
    // returns; the last lines do that.
    view->SetClock([&now] { return now; });
    f->nav->SetSelection(ImageRect(FloatRect(120, 90, 60, 40)));  // starts the animation: one step at once
    ASSERT_TRUE(view->IsAnimating());
    const int phase = view->GetPhase();
    now += 100;
    view->AnimationTick();
    EXPECT_EQ(view->GetPhase(), phase);
    // 100 + 145 makes exactly 245 ms since the last step, so a step is due at the limit itself and
    // not only beyond it. The phase counts modulo 8: 7 is followed by 0.
    now += 145;
    view->AnimationTick();
    EXPECT_EQ(view->GetPhase(), (phase + 1) % 8);

    // Frozen while a pass renders.
    f->nav->hold = true;
    f->nav->halfDone = false;
    f->nav->RefreshPreview();
    ASSERT_TRUE(PumpUntil([this] { return f->nav->halfDone.load(); }));
    // Ten seconds are about forty intervals, none of which may move the phase while the pass is
    // held.
    now += 10000;
    view->AnimationTick();
    EXPECT_EQ(view->GetPhase(), (phase + 1) % 8);
    f->nav->hold = false;
    ASSERT_TRUE(f->RenderAll());
    // The missed intervals are not caught up: the phase ends just one step further on.
    view->AnimationTick();
    EXPECT_EQ(view->GetPhase(), (phase + 2) % 8);

    // A drag stops the timer; its end starts it again.
    view->SetDragMode(kSelectionMoving);
    EXPECT_FALSE(view->IsAnimating());
    view->SetDragMode(kSelectionIdle);
    EXPECT_TRUE(view->IsAnimating());
    view->SetClock(nullptr);
    view->StopAnimation();
}

TEST_F(NavigatorCompose, AspectLockReshapesTheSelection)
{
    f->SetPicture(400, 400, 800, 800);
    f->nav->StartSelection(false);
    f->nav->SetSelection(ImageRect(FloatRect(50, 50, 300, 100)));
    f->nav->SetAspectLock(true);
    // The locked shape is square, like the picture and its output. The area is kept, so the side
    // is the root of 300 x 100, about 173, and the centre stays within a pixel of (200, 100).
    EXPECT_EQ(RoundRect(f->nav->GetSelection()), IntRect(114, 14, 173, 173));
    EXPECT_TRUE(f->Preview()->GetSelectionView()->GetAspectLock());
    f->nav->SetAspectLock(false);
    EXPECT_FALSE(f->Preview()->GetSelectionView()->GetAspectLock());
}

TEST_F(NavigatorCompose, HandCursorsHaveThreeColours)
{
    for (bool closed : {false, true}) {
        const wxImage image = MakeHandCursorImage(closed);
        ASSERT_EQ(image.GetWidth(), 16);
        ASSERT_EQ(image.GetHeight(), 16);
        ASSERT_TRUE(image.HasMask());
        int black = 0, white = 0, masked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const unsigned char r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                // The mask is asked first because a masked pixel still has a colour and could be
                // counted under it.
                if (image.IsTransparent(x, y))
                    ++masked;
                else if (r == 0 && g == 0 && b == 0)
                    ++black;
                else if (r == 255 && g == 255 && b == 255)
                    ++white;
            }
        // 16 x 16 gives 256, so a single pixel of a fourth colour would leave the sum short.
        EXPECT_EQ(black + white + masked, 256) << closed;
        EXPECT_GT(black, 20);
        EXPECT_GT(white, 20);
        EXPECT_TRUE(MakeHandCursor(closed).IsOk());
    }
}

TEST(NavigatorTeardown, DeletingTheControlWhileAPassRunsStopsIt)
{
    NavigatorFrame f;
    f.SetPicture(400, 300, 800, 600);
    // Not cleared again in this test: an abort request is then the one way out of the wait in
    // RenderRegion, so the delete below depends on making one.
    f.nav->hold = true;
    f.nav->RefreshPreview();
    ASSERT_TRUE(PumpUntil([&f] { return f.nav->halfDone.load(); }));
    delete f.nav;  // the pass is asked to stop and seen to its end
    // The frame's destructor deletes this pointer too, and deleting null does nothing.
    f.nav = nullptr;
    PumpFor(20);
}

TEST(NavigatorTeardown, WindowsThatGoFirstAreForgotten)
{
    // Built by hand because NavigatorFrame deletes the control before its frame, and this test
    // needs the reverse order.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "gone", wxPoint(0, 0), wxSize(400, 300));
    auto* nav = new TestNavigatorControl(frame, kNavigatorNavigationWindow | kNavigatorZoomChoice);
    frame->SetSizer(nav->GetOuterSizer());
    nav->CreateToolWindow(true);
    frame->SetSize(wxSize(700, 400));
    frame->Layout();
    frame->Show();
    PumpFor(20);
    frame->Destroy();
    // Destroying a top-level window is put off until the event loop runs, so events are pumped
    // until the control has let go of its panel.
    PumpUntil([nav] { return nav->GetPanel() == nullptr; }, 2000);
    EXPECT_EQ(nav->GetNavigationWindow(), nullptr);
    EXPECT_EQ(nav->GetZoomChoice(), nullptr);
    EXPECT_EQ(nav->GetToolWindow(), nullptr);
    EXPECT_TRUE(nav->GetPreviewWindows().empty());
    delete nav;  // touches none of the destroyed windows
}
