/*
 * Tests a toggle button that can be told not to let the user release it, which suits a group where
 * one button must stay pressed. Simulated mouse and keyboard input goes to a real window, and the
 * tests read both the button's value and the number of toggle events that reached its parent.
 * Setting the value from code is not restricted.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "controlstestsupport.h"
#include "embedded/guicontrolsimages.h"
#include "libs/guicontrols/togglebutton.h"
#include "libs/guicontrols/toolbitmap.h"

namespace {

// Two toggles on a shown panel, clicked with simulated input; the panel
// counts the toggle events that reach it.
class ToggleButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler list is global to the program, so the handler is added only if an earlier
        // test has not done so.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        m_frame = new wxFrame(nullptr, wxID_ANY, "toggles", wxPoint(40, 40), wxSize(300, 120));
        wxPanel* panel = new wxPanel(m_frame);
        const wxBitmap picture = LoadToolBitmap(kEmbedded_toolbar_help, nullptr);
        m_sticky = new knToggleButton(panel, 201, picture);
        m_sticky->Init();
        // The only difference between the two buttons; the plain one keeps the default and can be
        // released.
        m_sticky->SetMayRelease(false);
        m_plain = new knToggleButton(panel, 202, picture);
        m_plain->Init();
        wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(m_sticky, 0, wxALL, 8);
        sizer->Add(m_plain, 0, wxALL, 8);
        panel->SetSizer(sizer);
        m_frame->Layout();
        // Command events climb from a button to its parent, so a count here shows what an owner
        // would be told.
        panel->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) {
            ++(event.GetId() == 201 ? m_stickyEvents : m_plainEvents);
        });
        m_frame->Show();
        PumpFor(30);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        PumpFor(10);
        ParkPointer();
    }

    // Clicks and waits a while for any effect.
    void Click(knToggleButton* button)
    {
        ClickAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
        PumpFor(60);
    }

    wxFrame* m_frame = nullptr;
    knToggleButton* m_sticky = nullptr;
    knToggleButton* m_plain = nullptr;
    int m_stickyEvents = 0;
    int m_plainEvents = 0;
};

TEST_F(ToggleButtonTest, Construction)
{
    EXPECT_EQ(m_sticky->GetName(), "check");
    EXPECT_TRUE(m_sticky->HasFlag(wxBU_EXACTFIT));
    EXPECT_FALSE(m_sticky->GetValue());
    EXPECT_FALSE(m_sticky->GetMayRelease());
    EXPECT_TRUE(m_plain->GetMayRelease());
}

TEST_F(ToggleButtonTest, PressedButtonRefusesReleaseByClick)
{
    Click(m_sticky);
    EXPECT_TRUE(m_sticky->GetValue()) << "a released button is pressed by a click";
    EXPECT_EQ(m_stickyEvents, 1);
    for (int i = 0; i < 2; ++i) {
        Click(m_sticky);
        EXPECT_TRUE(m_sticky->GetValue()) << "click " << i;
    }
    EXPECT_EQ(m_stickyEvents, 1) << "a refused release reaches no parent";
    // A double click does not release it either.
    ClickAt(m_sticky, wxPoint(m_sticky->GetClientSize().x / 2, m_sticky->GetClientSize().y / 2));
    // Acts wherever the pointer is, which is why ClickAt comes first and leaves it on the button.
    wxUIActionSimulator().MouseDblClick();
    PumpFor(80);
    EXPECT_TRUE(m_sticky->GetValue());
    EXPECT_EQ(m_stickyEvents, 1);
    // The program itself can still release it.
    m_sticky->SetValue(false);
    EXPECT_FALSE(m_sticky->GetValue());
}

TEST_F(ToggleButtonTest, KeyboardCannotReleaseItEither)
{
    // SetValue sends no toggle event, so the count starts and must stay at 0.
    m_sticky->SetValue(true);
    m_sticky->SetFocus();
    wxUIActionSimulator().MouseMove(m_frame->GetScreenPosition() + wxPoint(250, 100));
    // The key goes to the window with the focus. Without this wait the space could miss the
    // button, and the test would pass without testing anything.
    ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == m_sticky; }));
    wxUIActionSimulator().Char(WXK_SPACE);
    PumpFor(80);
    EXPECT_TRUE(m_sticky->GetValue());
    EXPECT_EQ(m_stickyEvents, 0);
}

TEST_F(ToggleButtonTest, ReleasableButtonToggles)
{
    Click(m_plain);
    EXPECT_TRUE(m_plain->GetValue());
    Click(m_plain);
    EXPECT_FALSE(m_plain->GetValue());
    // Pressing and releasing each send one event.
    EXPECT_EQ(m_plainEvents, 2);
}

} // namespace
