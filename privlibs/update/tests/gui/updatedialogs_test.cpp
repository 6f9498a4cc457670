/*
 * Drives the two update dialogs through a running modal loop and checks the result code each
 * answer gives. RunModal shows a dialog and queues an action that presses a button, closes the
 * window or sends a key; ShowModal then returns the code to compare. The ask dialog must also
 * store its reminder page whichever way it is left. The reminder frequency is kept in the process
 * and in the settings, so the fixture resets both between tests.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "privlibs/update/gui/updatedialogs.h"
#include "privlibs/update/gui/updateprefspanel.h"
#include "privlibs/update/tests/gui/updateguitest.h"
#include "privlibs/update/update.h"

namespace {

// Shows the dialog for real and runs `act` inside its modal loop; a
// watchdog ends the loop should the action miss.
int RunModal(wxDialog& dialog, std::function<void(wxDialog*)> act)
{
    // The action cannot run here, because the modal loop has not started yet. CallAfter queues it
    // for that loop, and the lambda copies `act` since it runs after this hook has returned.
    // wxID_NONE lets the dialog be shown instead of answering for it.
    DialogAnswer answer([&](wxDialog* shown) {
        shown->CallAfter([shown, act] { act(shown); });
        return wxID_NONE;
    });
    ArmDialogWatchdog(&dialog);
    return dialog.ShowModal();
}

class UpdateDialogs : public ::testing::Test {
protected:
    void SetUp() override { ForgetReminderFrequency(); }
    void TearDown() override
    {
        // The frequency is remembered in the process, so clearing the settings folder alone would
        // let one test's value reach the next.
        ForgetReminderFrequency();
        ClearTestConfigDir();
    }
};

TEST_F(UpdateDialogs, DetailsFoldedAwayAtFirst)
{
    knUpdateDialog dialog("An update has been found.", "first<br>second<br><br>fourth\n");
    EXPECT_EQ(dialog.GetTitle(), "Ampliora");
    EXPECT_EQ(dialog.GetParent(), nullptr);
    EXPECT_FALSE(dialog.GetDetailsText()->IsShown());
    EXPECT_EQ(dialog.GetDetailsButton()->GetLabel(), "Details >>");
    // Each <br> becomes one line break, so the doubled <br> leaves an empty line between "second"
    // and "fourth"; the newline at the end is kept.
    EXPECT_EQ(dialog.GetDetailsText()->GetValue(), "first\nsecond\n\nfourth\n");
    EXPECT_FALSE(dialog.GetDetailsText()->IsEditable());
    EXPECT_GE(dialog.GetDetailsText()->GetMinSize().x, 82 * dialog.GetDetailsText()->GetCharWidth());
    ASSERT_NE(dialog.FindWindow(wxID_YES), nullptr);
    ASSERT_NE(dialog.FindWindow(wxID_NO), nullptr);

    // Taken before the first press, as the reference for both directions: unfolding must exceed
    // this height and folding again must return to exactly it.
    const int foldedHeight = dialog.GetSize().y;
    PressButton(&dialog, dialog.GetDetailsButton()->GetId());
    EXPECT_TRUE(dialog.GetDetailsText()->IsShown());
    EXPECT_EQ(dialog.GetDetailsButton()->GetLabel(), "<< Details");
    EXPECT_GT(dialog.GetSize().y, foldedHeight);
    EXPECT_GE(dialog.GetClientSize().x, dialog.GetDetailsText()->GetMinSize().x);

    PressButton(&dialog, dialog.GetDetailsButton()->GetId());
    EXPECT_FALSE(dialog.GetDetailsText()->IsShown());
    EXPECT_EQ(dialog.GetDetailsButton()->GetLabel(), "Details >>");
    EXPECT_EQ(dialog.GetSize().y, foldedHeight);
}

TEST_F(UpdateDialogs, UpdateDialogAnswers)
{
    struct Case {
        const char* what;
        std::function<void(wxDialog*)> act;
        int result;
    };
    const Case cases[] = {
        {"Yes", [](wxDialog* d) { PressButton(d, wxID_YES); }, wxID_YES},
        {"No", [](wxDialog* d) { PressButton(d, wxID_NO); }, wxID_NO},
        {"the Cancel command", [](wxDialog* d) {
             // The command goes to the dialog itself. PressButton would need a child window with
             // this id, while this case only asks that a Cancel command counts as No.
             wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
             d->GetEventHandler()->ProcessEvent(cancel);
         },
         wxID_NO},
        {"the close box", [](wxDialog* d) { d->Close(); }, wxID_NO},
        {"details, then Yes", [](wxDialog* d) {
             static_cast<knUpdateDialog*>(d)->ToggleDetails();
             PressButton(d, wxID_YES);
         },
         wxID_YES},
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps the return code and the unfolded details of one case
        // from affecting the next.
        knUpdateDialog dialog("message", "details");
        EXPECT_EQ(RunModal(dialog, c.act), c.result) << c.what;
    }
}

TEST_F(UpdateDialogs, AskDialogSavesTheReminderPageOnEveryAnswer)
{
    struct Case {
        const char* what;
        bool untick;
        std::function<void(wxDialog*)> act;
        int result;
        int stored;
    };
    const Case cases[] = {
        {"Yes", false, [](wxDialog* d) { PressButton(d, wxID_YES); }, wxID_YES, 30},
        {"No with the box unticked", true, [](wxDialog* d) { PressButton(d, wxID_NO); }, wxID_NO, 0},
        {"Escape", false,
         [](wxDialog* d) {
             // Escape arrives as a char hook event, which the dialog handles before any control
             // does. It must end in wxID_NO and still save the page, here as 30 because the box
             // stays ticked.
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             d->GetEventHandler()->ProcessEvent(escape);
         },
         wxID_NO, 30},
        {"the close box with the box unticked", true, [](wxDialog* d) { d->Close(); }, wxID_NO, 0},
    };
    for (const Case& c : cases) {
        // Without this, a value stored by the previous case could pass for one saved by this
        // dialog. The frequency of 30 is set before the dialog is made, so its panel starts
        // ticked.
        ClearTestConfigDir();
        SetReminderFrequency(30);
        knAskUpdateDialog dialog(nullptr);
        EXPECT_EQ(dialog.GetTitle(), "Ampliora");
        ASSERT_NE(dialog.GetPrefsPanel(), nullptr);
        EXPECT_EQ(dialog.GetPrefsPanel()->GetCheckNowButton(), nullptr);
        if (c.untick)
            dialog.GetPrefsPanel()->GetCheckBox()->SetValue(false);
        EXPECT_EQ(RunModal(dialog, c.act), c.result) << c.what;
        // No case expects -1, so a read that fails cannot match by accident.
        int stored = -1;
        EXPECT_TRUE(ReadSettingInt(kReminderFrequencyKey, stored)) << c.what;
        EXPECT_EQ(stored, c.stored) << c.what;
        EXPECT_EQ(GetReminderFrequency(), c.stored) << c.what;
    }
}

} // namespace
