// The navigator's tool strip: which buttons it has, what they call, how the
// toggles stay pressed and how the navigator enables them.
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/tooltip.h>

#include "controlstestsupport.h"
#include "libs/guicontrols/navigatortoolwindow.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "libs/guicontrols/selectionrectview.h"
#include "libs/guicontrols/togglebutton.h"
#include "navigatortestsupport.h"

namespace {

// Looks at direct children only, so a toggle inside a nested panel would not be counted. For any
// other kind of child the dynamic_cast gives null and adds 0.
int CountToggles(wxWindow* parent)
{
    int count = 0;
    for (wxWindow* child : parent->GetChildren())
        count += dynamic_cast<knToggleButton*>(child) != nullptr;
    return count;
}

// Simulates a click in the middle of the window and then pumps events. The input arrives through
// the event loop, so without the pumping a caller would read the button and the navigator before
// the click had taken effect.
void ClickCentre(wxWindow* window)
{
    ClickAt(window, wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
    PumpFor(60);
}

}  // namespace

// Without edit tools the strip still exists, but the getters of the left-out buttons return null,
// so callers must check before they use one.
TEST(NavigatorToolStrip, WithoutEditToolsOnlyTheSplitToggles)
{
    NavigatorFrame f(kNavigatorNavigationWindow, true, false);
    knToolWindow* tools = f.nav->GetToolWindow();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetName(), "panel");
    // One toggle for each split mode: single, image, side by side and stacked. With edit tools the
    // navigation and selection toggles are added, which makes the 6 of the next test.
    EXPECT_EQ(CountToggles(tools), 4);
    EXPECT_EQ(tools->GetNavigationTool(), nullptr);
    EXPECT_EQ(tools->GetSelectionTool(), nullptr);
    EXPECT_EQ(tools->GetCropButton(), nullptr);
    EXPECT_EQ(tools->GetFlipHorizontalButton(), nullptr);
    tools->SetCropEnabled(true);  // nothing to enable
    EXPECT_TRUE(tools->GetSplitToggle(kSplitSingle)->GetValue());
}

TEST(NavigatorToolStrip, ButtonsFollowTheViewAndTheSelection)
{
    NavigatorFrame f;
    knToolWindow* tools = f.nav->GetToolWindow();
    ASSERT_NE(tools->GetCropButton(), nullptr);
    EXPECT_EQ(CountToggles(tools), 6);
    // SetPicture has not run yet, so the update is called by hand to bring the buttons into their
    // state without a picture.
    f.nav->OnUpdate(nullptr, nullptr);
    // No picture yet: flip, rotate and split are off, and crop too.
    EXPECT_FALSE(tools->GetFlipHorizontalButton()->IsEnabled());
    EXPECT_FALSE(tools->GetRotateRightButton()->IsEnabled());
    EXPECT_FALSE(tools->GetSplitToggle(kSplitSideBySide)->IsEnabled());
    EXPECT_FALSE(tools->GetCropButton()->IsEnabled());

    f.SetPicture(400, 300, 800, 600);  // updates the view
    EXPECT_TRUE(tools->GetFlipHorizontalButton()->IsEnabled());
    EXPECT_TRUE(tools->GetFlipVerticalButton()->IsEnabled());
    EXPECT_TRUE(tools->GetRotateLeftButton()->IsEnabled());
    EXPECT_TRUE(tools->GetSplitToggle(kSplitImage)->IsEnabled());
    // A picture alone does not enable cropping; it also takes a selection, which the next steps
    // make.
    EXPECT_FALSE(tools->GetCropButton()->IsEnabled());

    f.nav->StartSelection(false);
    f.nav->SetSelection(ImageRect(FloatRect(10, 10, 50, 50)));
    // The test reports the new selection itself, and this is the step after which crop must be on.
    // ClearSelection below is followed by no such call, yet crop must be off again at once.
    f.nav->OnSelectionChanged();
    EXPECT_TRUE(tools->GetCropButton()->IsEnabled());
    f.nav->ClearSelection();
    EXPECT_FALSE(tools->GetCropButton()->IsEnabled());
}

TEST(NavigatorToolStrip, ButtonsCallTheNavigatorsHooks)
{
    NavigatorFrame f;
    f.SetPicture(400, 300, 800, 600);
    knToolWindow* tools = f.nav->GetToolWindow();
    // Crop needs a selection first: a disabled button would swallow the click and "crop" would be
    // missing from the recorded hooks. The test control's hooks only record, so the selection is
    // not used up by the crop click.
    f.nav->StartSelection(false);
    f.nav->SetSelection(ImageRect(FloatRect(10, 10, 50, 50)));
    f.nav->OnSelectionChanged();
    for (wxWindow* button : {static_cast<wxWindow*>(tools->GetCropButton()),
                             static_cast<wxWindow*>(tools->GetFlipHorizontalButton()),
                             static_cast<wxWindow*>(tools->GetFlipVerticalButton()),
                             static_cast<wxWindow*>(tools->GetRotateLeftButton()),
                             static_cast<wxWindow*>(tools->GetRotateRightButton())})
        ClickCentre(button);
    // The whole list is compared, so a click that called a hook twice, called a second hook or
    // asked for "crop-extend" would fail as well.
    EXPECT_EQ(f.nav->hooks, (std::vector<std::string>{"crop", "fliph", "flipv", "rotleft", "rotright"}));
    // The buttons show their 16 x 16 pictures with magenta masked out.
    const wxBitmap picture = tools->GetFlipHorizontalButton()->GetBitmap();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetWidth(), 16);
    EXPECT_NE(picture.GetMask(), nullptr);
    EXPECT_EQ(tools->GetCropButton()->GetSize(), wxSize(32, 24));
    EXPECT_EQ(tools->GetCropButton()->GetToolTipText(), "Crops the image to the current selection");
}

// The two tool toggles act as a pair that mirrors the navigator's selection mode: navigation
// stands for kSelectionOff, selection for kSelectionTool. Each click is checked on the mode, on
// both toggles and on the preview, because these must change together.
TEST(NavigatorToolStrip, ToolTogglesChooseTheSelectionMode)
{
    NavigatorFrame f;
    f.SetPicture(400, 300, 800, 600);
    knToolWindow* tools = f.nav->GetToolWindow();
    EXPECT_TRUE(tools->GetNavigationTool()->GetValue());
    EXPECT_FALSE(tools->GetSelectionTool()->GetValue());

    ClickCentre(tools->GetSelectionTool());
    EXPECT_EQ(f.nav->GetSelectionMode(), kSelectionTool);
    EXPECT_TRUE(tools->GetSelectionTool()->GetValue());
    EXPECT_FALSE(tools->GetNavigationTool()->GetValue());
    EXPECT_TRUE(f.Preview()->IsSelectionEnabled());
    // The lock tells this mode from kSelectionToolAspect, in which selecting is also on.
    EXPECT_FALSE(f.Preview()->GetSelectionView()->GetAspectLock());

    // Clicking the pressed tool keeps it pressed.
    ClickCentre(tools->GetSelectionTool());
    EXPECT_TRUE(tools->GetSelectionTool()->GetValue());
    EXPECT_EQ(f.nav->GetSelectionMode(), kSelectionTool);

    ClickCentre(tools->GetNavigationTool());
    EXPECT_EQ(f.nav->GetSelectionMode(), kSelectionOff);
    EXPECT_TRUE(tools->GetNavigationTool()->GetValue());
    EXPECT_FALSE(tools->GetSelectionTool()->GetValue());
    EXPECT_FALSE(f.Preview()->IsSelectionEnabled());

    // The aspect-locked selection mode shows neither tool pressed.
    f.nav->StartSelection(true);
    // The mode was set by a call and not by a click, so this also checks that the toggles follow
    // the navigator and not just the mouse.
    EXPECT_EQ(f.nav->GetSelectionMode(), kSelectionToolAspect);
    EXPECT_FALSE(tools->GetNavigationTool()->GetValue());
    EXPECT_FALSE(tools->GetSelectionTool()->GetValue());
}

TEST(NavigatorToolStrip, SplitTogglesChooseThePaneGrid)
{
    NavigatorFrame f;
    f.SetPicture(400, 300, 800, 600);
    knToolWindow* tools = f.nav->GetToolWindow();
    knToggleButton* single = tools->GetSplitToggle(kSplitSingle);
    knToggleButton* sideBySide = tools->GetSplitToggle(kSplitSideBySide);

    // The pressed single-pane toggle stays pressed and changes nothing.
    PreviewWindow* before = f.Preview();
    ClickCentre(single);
    EXPECT_TRUE(single->GetValue());
    EXPECT_EQ(f.nav->GetPaneCount(), 1);
    // The pane count would be 1 even if the window had been made anew; comparing the pointers
    // rules that out.
    EXPECT_EQ(f.Preview(), before);

    ClickCentre(sideBySide);
    EXPECT_TRUE(sideBySide->GetValue());
    EXPECT_FALSE(single->GetValue());
    EXPECT_EQ(f.nav->GetColumns(), 2);
    EXPECT_EQ(f.nav->GetPaneCount(), 2);
    // Side by side gives each pane a preview window of its own.
    EXPECT_EQ(f.nav->GetPreviewWindows().size(), 2u);

    ClickCentre(tools->GetSplitToggle(kSplitImage));
    EXPECT_FALSE(sideBySide->GetValue());
    EXPECT_EQ(f.nav->GetSplitsPerWindow(), 2);
    // Splitting the image puts both panes into one window, so the panes have to be counted by
    // their records. The second record carries the fraction 0.5, the middle of the window.
    EXPECT_EQ(f.nav->GetPreviewWindows().size(), 1u);
    EXPECT_EQ(f.Preview()->GetPaneRecords().size(), 2u);
    EXPECT_FLOAT_EQ(f.Preview()->GetPaneRecords()[1].splitFraction, 0.5f);

    ClickCentre(tools->GetSplitToggle(kSplitStacked));
    // Coming from the split image, the single window has to become two again, this time in two
    // rows.
    EXPECT_EQ(f.nav->GetRows(), 2);
    EXPECT_EQ(f.nav->GetPreviewWindows().size(), 2u);

    // The comparison note follows the tooltips of the three split modes.
    EXPECT_TRUE(single->GetToolTipText().StartsWith("Selects single screen previewing"));
    EXPECT_FALSE(single->GetToolTipText().Contains("live comparison"));
    // Only the end of each tooltip is compared, since every mode begins with a text of its own.
    for (int mode : {kSplitImage, kSplitSideBySide, kSplitStacked})
        EXPECT_TRUE(tools->GetSplitToggle(mode)->GetToolTipText().EndsWith(
            "\n\nTo make a live comparison between different resize methods, you can select each window and "
            "change its resize method settings to your liking."));
}
