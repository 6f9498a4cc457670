// The navigator under simulated mouse and keyboard input: split drags,
// panning, the selection tool, the space bar and Escape, the thumbnail.
#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "controlstestsupport.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "libs/guicontrols/selectionrectview.h"
#include "navigatortestsupport.h"

namespace {

// Presses at one client point of the window, moves in a few steps to
// another and releases there, giving the toolkit time for each step.
void Drag(wxWindow* window, const wxPoint& from, const wxPoint& to, int steps = 4)
{
    wxUIActionSimulator sim;
    // The simulator takes screen coordinates, so each client point is converted on the way.
    sim.MouseMove(window->ClientToScreen(from));
    PumpFor(30);
    sim.MouseDown();
    PumpFor(30);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: 10 pixels in
        // 4 steps gives 2, 5, 7, 10. With no steps the loop is skipped, and with it a division by
        // zero.
        const wxPoint p = from + wxPoint((to.x - from.x) * i / steps, (to.y - from.y) * i / steps);
        sim.MouseMove(window->ClientToScreen(p));
        PumpFor(30);
    }
    sim.MouseUp();
    PumpFor(40);
}

void Click(wxWindow* window, const wxPoint& at)
{
    Drag(window, at, at, 0);
}

// Collects the status texts that the log receives.
class StatusLog : public wxLog {
public:
    // The log target is swapped for the object's lifetime. SetActiveTarget returns the target it
    // replaces, which is kept without being owned and put back by the destructor.
    StatusLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~StatusLog() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<wxString> texts;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        // Messages of other levels are dropped while this target is active; they are not passed on
        // to the previous one.
        if (level == wxLOG_Status)
            texts.push_back(message);
    }

private:
    wxLog* m_previous;
};

class NavigatorInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = std::make_unique<NavigatorFrame>();
        f->SetPicture(400, 300, 800, 600);
        PumpFor(50);
    }
    void TearDown() override
    {
        ParkPointer();
        f.reset();
    }

    PreviewWindow* Preview(size_t i = 0) { return f->Preview(i); }
    FloatPoint Centre() { return f->nav->GetCentreIn(kSpaceOutputFraction); }

    std::unique_ptr<NavigatorFrame> f;
};

}  // namespace

TEST_F(NavigatorInput, PressNearTheSplitLineDragsItNotTheView)
{
    f->nav->SetPaneGrid(1, 1, 2);
    f->nav->UpdateView(true);
    PumpFor(50);
    PreviewWindow* window = Preview();
    const int w = window->GetClientSize().x;
    const int split = static_cast<int>(w * 0.5f);
    const FloatPoint centre = Centre();

    // The press is 7 pixels off the line, yet the line moves by the pointer's 100. The offset at
    // the press is kept, so the line does not jump under the pointer.
    Drag(window, wxPoint(split + 7, 100), wxPoint(split + 107, 100));
    EXPECT_NEAR(window->GetPaneRecords()[1].splitFraction, (split + 100.0) / w, 1.0 / w);
    EXPECT_EQ(Centre(), centre);
    EXPECT_FALSE(f->nav->IsDraggingSplit());

    // Beyond the window's edges the fraction stops at 1 and 0.
    const int now = static_cast<int>(w * window->GetPaneRecords()[1].splitFraction);
    Drag(window, wxPoint(now - 5, 100), wxPoint(w + 60, 100));
    EXPECT_FLOAT_EQ(window->GetPaneRecords()[1].splitFraction, 1.0f);
    Drag(window, wxPoint(w - 3, 100), wxPoint(-60, 100));
    EXPECT_FLOAT_EQ(window->GetPaneRecords()[1].splitFraction, 0.0f);

    // The split wins over the selection tool too; away from it the tool
    // draws a selection.
    f->nav->StartSelection(false);
    // With the line at 0, a press at 4 is near enough to take it, and moving by half the width
    // brings the fraction to about 0.5.
    Drag(window, wxPoint(4, 100), wxPoint(w / 2 + 4, 100));
    EXPECT_NEAR(window->GetPaneRecords()[1].splitFraction, 0.5f, 2.0 / w);
    EXPECT_FALSE(f->nav->HasSelection());
    // A quarter of the width lies far from the line in the middle, so this press goes to the tool
    // and the fraction has to stay.
    Drag(window, wxPoint(w / 4, 100), wxPoint(w / 4 + 40, 150));
    EXPECT_TRUE(f->nav->HasSelection());
    EXPECT_NEAR(window->GetPaneRecords()[1].splitFraction, 0.5f, 2.0 / w);
}

TEST_F(NavigatorInput, PanDragMovesTheImageWithThePointer)
{
    f->nav->SetZoom(2);
    const FloatPoint before = Centre();
    Drag(Preview(), wxPoint(300, 300), wxPoint(200, 250));
    // At zoom 2 the output of 800 x 600 is 1600 x 1200 pixels. Pulling the picture 100 pixels left
    // moves the view's centre right by 100/1600 = 0.0625 of the width.
    EXPECT_NEAR(Centre().x, before.x + 100.0 / 1600, 1e-5);
    EXPECT_NEAR(Centre().y, before.y + 50.0 / 1200, 1e-5);
    EXPECT_FALSE(f->nav->IsNavigationDragging());
    EXPECT_FALSE(Preview()->HasCapture());
}

TEST_F(NavigatorInput, SelectionDragThenEscapeClearsIt)
{
    StatusLog status;
    f->nav->StartSelection(false);
    PreviewWindow* window = Preview();
    knSelectionRectView* view = window->GetSelectionView();
    // Both ends of the drag in source pixels. The end pixels belong to the selection, hence the +
    // 1 in the sizes below: from 50 to 149 is 100 wide.
    const IntPoint a = view->PointToSource(IntPoint(100, 120));
    const IntPoint b = view->PointToSource(IntPoint(300, 260));
    Drag(window, wxPoint(100, 120), wxPoint(300, 260));
    ASSERT_TRUE(f->nav->HasSelection());
    const ImageRect selection = f->nav->GetSelection();
    EXPECT_TRUE(selection.IsPixels());
    EXPECT_EQ(RoundRect(selection), IntRect(a.x, a.y, b.x - a.x + 1, b.y - a.y + 1));
    EXPECT_EQ(view->GetDragMode(), kSelectionIdle);
    EXPECT_TRUE(view->IsAnimating());
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.back(), wxString::Format("X:%d, Y:%d  (%dx%d)", a.x, a.y, b.x - a.x + 1, b.y - a.y + 1));
    EXPECT_GT(f->nav->selectionChanges, 0);

    // Keys go to the window that has the focus, so it is set first. The key then arrives through
    // the event loop, which is why the result is waited for.
    window->SetFocus();
    PumpFor(30);
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !f->nav->HasSelection(); }, 2000));
    EXPECT_EQ(status.texts.back(), wxString());  // the status bar is cleared
}

TEST_F(NavigatorInput, DraggingUpAndLeftEndsAtThePressPoint)
{
    f->nav->StartSelection(false);
    knSelectionRectView* view = Preview()->GetSelectionView();
    const IntPoint press = view->PointToSource(IntPoint(300, 260));
    const IntPoint end = view->PointToSource(IntPoint(150, 140));
    Drag(Preview(), wxPoint(300, 260), wxPoint(150, 140));
    const IntRect r = RoundRect(f->nav->GetSelection());
    EXPECT_EQ(r.x, end.x);
    EXPECT_EQ(r.y, end.y);
    // The far edge is the pressed pixel itself, counted in. A drag towards smaller coordinates
    // still gives a positive size.
    EXPECT_EQ(r.x + r.width - 1, press.x);
    EXPECT_EQ(r.y + r.height - 1, press.y);
}

TEST_F(NavigatorInput, ClickClearsTheSelectionAndTheSpaceBarPansAtOnce)
{
    f->nav->SetZoom(2);
    f->nav->StartSelection(false);
    f->nav->SetSelection(ImageRect(FloatRect(180, 130, 30, 30)));
    ASSERT_TRUE(f->nav->HasSelection());
    Click(Preview(), wxPoint(40, 40));  // a click, well away from the selection
    EXPECT_FALSE(f->nav->HasSelection());
    knSelectionRectView* view = Preview()->GetSelectionView();
    EXPECT_EQ(view->GetDragMode(), kSelectionIdle);

    // Straight after the click, holding the space bar pans.
    wxUIActionSimulator sim;
    Preview()->SetFocus();
    sim.KeyDown(WXK_SPACE);
    // The simulated key reaches the window only through the event loop, so the drag has to wait
    // until it counts as held; otherwise the press could go to the selection tool.
    ASSERT_TRUE(PumpUntil([] { return PreviewWindow::IsSpaceHeld(); }, 2000));
    const FloatPoint before = Centre();
    Drag(Preview(), wxPoint(300, 300), wxPoint(250, 300));
    sim.KeyUp(WXK_SPACE);
    PumpUntil([] { return !PreviewWindow::IsSpaceHeld(); }, 2000);
    EXPECT_NEAR(Centre().x, before.x + 50.0 / 1600, 1e-5);
    EXPECT_FALSE(f->nav->HasSelection());
}

TEST_F(NavigatorInput, SpaceBarPansOverASelectionAndLeavesIt)
{
    f->nav->SetZoom(2);
    f->nav->StartSelection(false);
    f->nav->SetSelection(ImageRect(FloatRect(180, 130, 40, 30)));
    const ImageRect selection = f->nav->GetSelection();
    wxUIActionSimulator sim;
    Preview()->SetFocus();
    sim.KeyDown(WXK_SPACE);
    ASSERT_TRUE(PumpUntil([] { return PreviewWindow::IsSpaceHeld(); }, 2000));
    PumpFor(30);
    const FloatPoint before = Centre();
    Drag(Preview(), wxPoint(350, 300), wxPoint(300, 280));
    // The mouse button is up but the key is still down, so the pan state outlasts the drag and
    // ends only with the key.
    EXPECT_NE(Preview()->GetSpacePanState(), kSpacePanNone);
    sim.KeyUp(WXK_SPACE);
    ASSERT_TRUE(PumpUntil([this] { return Preview()->GetSpacePanState() == kSpacePanNone; }, 2000));
    EXPECT_NEAR(Centre().x, before.x + 50.0 / 1600, 1e-5);
    EXPECT_NEAR(Centre().y, before.y + 20.0 / 1200, 1e-5);
    EXPECT_EQ(RoundRect(f->nav->GetSelection()), RoundRect(selection));
}

TEST_F(NavigatorInput, MovedSelectionStopsAtTheImageEdge)
{
    f->nav->StartSelection(false);
    f->nav->SetSelection(ImageRect(FloatRect(100, 100, 50, 40)));
    const IntRect r = Preview()->GetSelectionView()->GetWindowRect();
    // The middle of the rectangle is away from its handles, so the drag moves the selection and
    // does not resize it.
    const wxPoint inside(r.x + r.width / 2, r.y + r.height / 2);
    Drag(Preview(), inside, inside + wxPoint(2000, 0), 6);
    const IntRect moved = RoundRect(f->nav->GetSelection());
    // The selection stops whole against the right edge, at 400 - 50 = 350, and keeps its size;
    // nothing is cut off.
    EXPECT_EQ(moved.x, 400 - 50);
    EXPECT_EQ(moved.y, 100);
    EXPECT_EQ(moved.width, 50);
    EXPECT_EQ(moved.height, 40);
}

TEST_F(NavigatorInput, ThumbnailPressOutsideTheFrameJumpsThere)
{
    f->nav->SetZoom(4);
    wxWindow* thumbnail = f->nav->GetNavigationWindow();
    const IntRect t = f->nav->GetThumbnailRect();
    const wxPoint target(t.x + t.width / 5, t.y + t.height / 4);
    Click(thumbnail, target);
    // The expected value uses the pixel really clicked, because the integer division above
    // truncates: a fifth of 152 is 30, and 30/152 is 0.197 and not 0.2, far outside the tolerance.
    EXPECT_NEAR(Centre().x, (target.x - t.x) / static_cast<double>(t.width), 1e-6);
    EXPECT_NEAR(Centre().y, (target.y - t.y) / static_cast<double>(t.height), 1e-6);
    EXPECT_FALSE(thumbnail->HasCapture());
}

TEST_F(NavigatorInput, PressActivatesThePaneUnderThePointer)
{
    f->nav->SetPaneGrid(2, 1, 1);
    f->nav->UpdateView(true);
    PumpFor(50);
    ASSERT_EQ(f->nav->GetPreviewWindows().size(), 2u);
    EXPECT_EQ(f->nav->GetActivePane(), 0);
    Click(Preview(1), wxPoint(50, 50));
    EXPECT_EQ(f->nav->GetActivePane(), 1);
    EXPECT_EQ(std::count(f->nav->hooks.begin(), f->nav->hooks.end(), "activepane"), 1);

    // With a single pane, no hook.
    f->nav->SetPaneGrid(1, 1, 1);
    f->nav->UpdateView(true);
    PumpFor(50);
    EXPECT_EQ(f->nav->GetActivePane(), 0);
    // Emptied after the grid change has settled, so that an entry found below can be put down to
    // the click.
    f->nav->hooks.clear();
    Click(Preview(), wxPoint(50, 50));
    EXPECT_TRUE(f->nav->hooks.empty());
}

TEST_F(NavigatorInput, LostCaptureEndsThePanWithoutReleasingTwice)
{
    f->nav->SetZoom(2);
    wxUIActionSimulator sim;
    // Drag is no use here because it also releases the button, and the capture has to be lost
    // while the button is down.
    sim.MouseMove(Preview()->ClientToScreen(wxPoint(200, 200)));
    PumpFor(30);
    sim.MouseDown();
    ASSERT_TRUE(PumpUntil([this] { return Preview()->HasCapture(); }, 2000));
    EXPECT_TRUE(f->nav->IsNavigationDragging());
    // Something else took the pointer: the capture is gone when the window
    // hears of it.
    Preview()->ReleaseMouse();
    wxMouseCaptureLostEvent lost(Preview()->GetId());
    lost.SetEventObject(Preview());
    // ProcessEvent runs the handler before it returns. The window no longer holds the capture by
    // then, and wxWidgets asserts on a release without one, so the handler must not release
    // blindly.
    Preview()->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(f->nav->IsNavigationDragging());
    sim.MouseUp();
    PumpFor(30);
}
