/*
 * Drives a crop control in a bare frame with hand-made mouse events and checks its selection,
 * mouse capture and painted canvas. The picture comes from a provider that paints one colour and
 * counts its draws, so the tests can recognise its pixels and notice when the control asks for it
 * again. Selections are fractions of the picture. The control knows the picture's place in pixels
 * only after it has been shown with a provider, so tests that press a handle wait for that in
 * ShowPicture.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "app/cropcontrol.h"
#include "app/cropwindow.h"
#include "app/tests/appdriver.h"
#include "foundation/qelimage.h"

namespace {

// A plain picture of one colour.
class PlainPicture : public CropImageProvider {
public:
    PlainPicture(int width, int height) : m_width(width), m_height(height) {}
    void GetSize(int& width, int& height) const override
    {
        width = m_width;
        height = m_height;
    }
    void DrawImage(QelImage& target, int x, int y, int width, int height) override
    {
        // A repaint that reuses what was drawn before does not come through here and leaves the
        // count as it was.
        ++draws;
        target.DrawRect(x, y, width, height, 0xFF3366CC, kDrawFilled);
    }
    int draws = 0;

private:
    int m_width;
    int m_height;
};

// Builds an event for ProcessWindowEvent, so it reaches the control at once and without the real
// pointer. The point is in the control's client coordinates.
wxMouseEvent MouseAt(wxEventType type, CropControl* control, const wxPoint& point)
{
    wxMouseEvent event(type);
    event.SetEventObject(control);
    event.SetPosition(point);
    // The button counts as held on a press and during motion, but not on release, as in a real
    // drag.
    event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
    return event;
}

class CropControlWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "crop", wxPoint(30, 30), wxSize(420, 320));
        m_control = new CropControl(m_frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_control, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        // Keeps the real pointer off the frame, so it cannot mix motion events of its own with the
        // hand-made ones.
        wxUIActionSimulator().MouseMove(1, 1);
        PumpFor(50);
    }
    void TearDown() override { m_frame->Destroy(); }

    void ShowPicture()
    {
        m_control->SetImageProvider(&m_picture);
        // The middle half each way: in the 100 x 50 picture it starts at (25, 12.5) and is 50 x 25
        // in size.
        m_control->SetSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
        m_control->Refresh();
        ASSERT_TRUE(PumpUntil([&] { return m_control->GetSelectionRect().HasImageRect(); }));
    }

    wxFrame* m_frame = nullptr;
    CropControl* m_control = nullptr;
    PlainPicture m_picture{100, 50};
};

TEST_F(CropControlWindow, PressBeforeThePictureHasItsPlaceChangesNothing)
{
    // No provider is set, so there is no pixel rectangle to relate the mouse to. A full press,
    // move and release must then leave selection and capture alone.
    m_control->SetSelection(DoubleRect(0.25, 0.25, 0.5, 0.5));
    EXPECT_FALSE(m_control->GetSelectionRect().HasImageRect());
    wxMouseEvent down = MouseAt(wxEVT_LEFT_DOWN, m_control, wxPoint(100, 100));
    m_control->ProcessWindowEvent(down);
    wxMouseEvent move = MouseAt(wxEVT_MOTION, m_control, wxPoint(150, 130));
    m_control->ProcessWindowEvent(move);
    wxMouseEvent up = MouseAt(wxEVT_LEFT_UP, m_control, wxPoint(150, 130));
    m_control->ProcessWindowEvent(up);
    EXPECT_EQ(m_control->GetSelection(), DoubleRect(0.25, 0.25, 0.5, 0.5));
    // IsMouseCaptured is the control's own record and HasCapture is what wx says; the two must
    // agree.
    EXPECT_FALSE(m_control->IsMouseCaptured());
    EXPECT_FALSE(m_control->HasCapture());
}

TEST_F(CropControlWindow, SecondPressCapturesOnceAndOneReleaseFreesTheMouse)
{
    ShowPicture();
    const DoubleRect r = m_control->GetSelectionRect().GetPixelRect();
    // The selection's lower right corner. With the picture shown at 400 x 200, it lies 300 pixels
    // right of and 150 below the picture's origin.
    const wxPoint corner(static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height));
    // Two presses without a release between them. wx keeps captures on a stack, so capturing twice
    // would leave the mouse held after the single release below.
    for (int i = 0; i < 2; ++i) {
        wxMouseEvent down = MouseAt(wxEVT_LEFT_DOWN, m_control, corner);
        m_control->ProcessWindowEvent(down);
    }
    EXPECT_TRUE(m_control->IsMouseCaptured());
    EXPECT_TRUE(m_control->HasCapture());
    wxMouseEvent up = MouseAt(wxEVT_LEFT_UP, m_control, corner);
    m_control->ProcessWindowEvent(up);
    EXPECT_FALSE(m_control->IsMouseCaptured());
    EXPECT_FALSE(m_control->HasCapture());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(CropControlWindow, LostCaptureEndsTheDrag)
{
    ShowPicture();
    const DoubleRect r = m_control->GetSelectionRect().GetPixelRect();
    const wxPoint corner(static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height));
    wxMouseEvent down = MouseAt(wxEVT_LEFT_DOWN, m_control, corner);
    m_control->ProcessWindowEvent(down);
    ASSERT_TRUE(m_control->HasCapture());
    EXPECT_EQ(m_control->GetSelectionRect().GetDragMode(), kCropHandleBottomRight);
    // Another window takes the mouse away.
    m_control->ReleaseMouse();
    // ReleaseMouse does not send this event, so it is made by hand. The control no longer has the
    // capture when it arrives and must only reset its own state.
    wxMouseCaptureLostEvent lost(m_control->GetId());
    lost.SetEventObject(m_control);
    m_control->ProcessWindowEvent(lost);
    EXPECT_FALSE(m_control->IsMouseCaptured());
    EXPECT_EQ(m_control->GetSelectionRect().GetDragMode(), kCropDragNone);
    const DoubleRect before = m_control->GetSelection();
    // The event says the left button is held, so only the ended drag keeps the selection from
    // moving.
    wxMouseEvent move = MouseAt(wxEVT_MOTION, m_control, corner + wxPoint(-30, -20));
    m_control->ProcessWindowEvent(move);
    EXPECT_EQ(m_control->GetSelection(), before);
    // The next press works as the first did.
    m_control->ProcessWindowEvent(down);
    // This would fail if a record left from the lost drag made the control believe it still held
    // the mouse.
    EXPECT_TRUE(m_control->HasCapture());
    wxMouseEvent up = MouseAt(wxEVT_LEFT_UP, m_control, corner);
    m_control->ProcessWindowEvent(up);
    EXPECT_FALSE(m_control->HasCapture());
}

TEST_F(CropControlWindow, SmallPictureIsEnlargedAndTheBackgroundsAreMadeOncePerSize)
{
    ShowPicture();
    // The width is the limit: 420 / 100 is 4.2 and 320 / 50 is 6.4. The expected size uses the
    // whole factor 4.
    const IntRect picture = m_control->GetPictureRect();
    const wxSize client = m_control->GetClientSize();
    // 100 x 50 in about 420 x 320: four times.
    EXPECT_EQ(picture.width, 400);
    EXPECT_EQ(picture.height, 200);
    EXPECT_EQ(picture.x, (client.x - 400) / 2);
    const int draws = m_picture.draws;
    m_control->Refresh();
    PumpFor(100);
    EXPECT_EQ(m_picture.draws, draws);
    // The canvas shows the picture bright inside the selection and faded
    // (mixed with the checkerboard) outside it.
    const QelImage* canvas = m_control->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // The selection covers 100 to 300 across and 50 to 150 down within the picture, so (200, 100)
    // is inside it and (20, 20) outside. The mask drops the alpha byte.
    const uint32_t inside = canvas->GetPixelArgb(picture.x + 200, picture.y + 100) & 0xFFFFFF;
    const uint32_t outside = canvas->GetPixelArgb(picture.x + 20, picture.y + 20) & 0xFFFFFF;
    EXPECT_EQ(inside, 0x3366CCu);
    EXPECT_NE(outside, 0x3366CCu);
    // The backgrounds fit only the size they were made for, so a new size must bring a new draw.
    m_frame->SetSize(520, 420);
    m_frame->Layout();
    ASSERT_TRUE(PumpUntil([&] { return m_picture.draws > draws; }));
}

TEST_F(CropControlWindow, MaximizeFillsThePictureWithTheLockedProportions)
{
    m_control->SetImageProvider(&m_picture);
    // Square in pixels (25 x 25 of 100 x 50): half as wide as high in
    // fractions.
    m_control->SetSelection(DoubleRect(0.6, 0.2, 0.25, 0.5));
    // The aspect is measured in pixels: 0.25 of 100 and 0.5 of 50 are both 25, which gives 1.
    EXPECT_DOUBLE_EQ(m_control->GetLockedAspect(), 1.0);
    m_control->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return m_control->GetSelectionRect().HasImageRect(); }));
    // The height reaches its limit first: 50 pixels high means 50 wide, or 0.5 of the width. The
    // centre stays at 0.6 + 0.125 = 0.725 across, so the left edge lands at 0.725 - 0.25 = 0.475.
    m_control->Maximize();
    const DoubleRect s = m_control->GetSelection();
    EXPECT_DOUBLE_EQ(s.width, 0.5);
    EXPECT_DOUBLE_EQ(s.height, 1.0);
    EXPECT_DOUBLE_EQ(s.x, 0.475);
    EXPECT_DOUBLE_EQ(s.y, 0.0);
}

} // namespace
