/*
 * Checks the reminder preferences panel inside a real frame: its labels and layout, how it shows
 * the remembered frequency, what SaveSettings stores and what the check button does. A test sets
 * the language, frequency or server first and then calls MakePanel, because the panel takes its
 * labels and values from that state. The frequency lives both in the process and in the settings,
 * so set-up and tear-down forget the one and tear-down clears the other.
 */
#include <gtest/gtest.h>

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/translate.h"
#include "privlibs/update/gui/updateprefspanel.h"
#include "privlibs/update/tests/gui/updateguitest.h"
#include "privlibs/update/tests/support/loopbackserver.h"
#include "privlibs/update/update.h"

namespace {

class UpdatePrefsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForgetReminderFrequency();
        m_frame = new wxFrame(nullptr, wxID_ANY, "panel test", wxPoint(20, 20), wxSize(600, 200));
    }
    void TearDown() override
    {
        // Destroy may only queue a frame for deletion, so the pending events are run before the
        // language and settings are reset for the next test.
        m_frame->Destroy();
        wxTheApp->Yield(true);
        SetUILanguage(0);
        ForgetReminderFrequency();
        ClearTestConfigDir();
    }

    // The frame owns the panel as its child, so callers must not delete the pointer or use it
    // after TearDown. Layout and Show come after the panel exists, so that position and size
    // checks see it laid out.
    knUpdatePrefsPanel* MakePanel(bool checkNow)
    {
        auto* panel = new knUpdatePrefsPanel(m_frame, checkNow);
        m_frame->Layout();
        m_frame->Show();
        return panel;
    }

    // SetValue changes the box without sending an event. The helper therefore flips the value
    // first and then sends the event a user's click would cause, so that handlers reading either
    // the box or the event see the new state.
    static void Click(wxCheckBox* box)
    {
        box->SetValue(!box->GetValue());
        wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
        click.SetEventObject(box);
        click.SetInt(box->GetValue() ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(click);
    }

    static int StoredFrequency()
    {
        // A failed read is reported here and also leaves -1, which none of the callers expects.
        int days = -1;
        EXPECT_TRUE(ReadSettingInt(kReminderFrequencyKey, days));
        return days;
    }

    wxFrame* m_frame = nullptr;
};

TEST_F(UpdatePrefsPanel, SentenceAroundTheNumberField)
{
    knUpdatePrefsPanel* panel = MakePanel(false);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->GetCheckBox()->GetLabel(), "Remind me at startup every");
    EXPECT_EQ(panel->GetCheckBox()->GetName(), "check");
    EXPECT_EQ(panel->GetTextAfterField()->GetLabel(), "days");
    EXPECT_EQ(panel->GetTextAfterField()->GetName(), "staticText");
    EXPECT_EQ(panel->GetSpinCtrl()->GetName(), "wxSpinCtrl");
    EXPECT_EQ(panel->GetCheckNowButton(), nullptr);
    EXPECT_EQ(panel->FindWindow("button"), nullptr);

    // Check box, field and text stand in one row, in that order.
    const wxRect box = panel->GetCheckBox()->GetRect();
    // The left and right edges prove the order, and the two vertical comparisons prove that the
    // box and the field overlap in height. A box from 4 to 24 and a field from 0 to 30 pass, since
    // 0 < 24 and 4 < 30; a field starting at 30 would fail.
    const wxRect field = panel->GetSpinCtrl()->GetRect();
    const wxRect after = panel->GetTextAfterField()->GetRect();
    EXPECT_LE(box.GetRight(), field.GetLeft());
    EXPECT_LE(field.GetRight(), after.GetLeft());
    EXPECT_LT(field.GetTop(), box.GetBottom());
    EXPECT_LT(box.GetTop(), field.GetBottom());
}

TEST_F(UpdatePrefsPanel, GermanSentence)
{
    // The language must be chosen before MakePanel, as the labels are expected in German from the
    // moment the panel exists.
    SetUILanguage(LanguageFromLocale("de_DE", true));
    knUpdatePrefsPanel* panel = MakePanel(true);
    EXPECT_EQ(panel->GetCheckBox()->GetLabel(), "Beim Programmstart alle");
    EXPECT_EQ(panel->GetTextAfterField()->GetLabel(), "Tage erinnern");
    ASSERT_NE(panel->GetCheckNowButton(), nullptr);
    EXPECT_EQ(panel->GetCheckNowButton()->GetLabel(), "Jetzt suchen");
}

TEST_F(UpdatePrefsPanel, FieldIsAsWideAsEightCharacters)
{
    wxSpinCtrl* field = MakePanel(false)->GetSpinCtrl();
    // The width of the text alone is not the width of the control: GetSizeFromTextSize adds what
    // the control needs around its text. Eight characters leave ample room for the largest value,
    // 99.
    const int textWidth = field->GetTextExtent("########").x;
    EXPECT_EQ(field->GetSize().x, field->GetSizeFromTextSize(textWidth).x);
    EXPECT_GE(field->GetSize().x, textWidth);
    EXPECT_EQ(field->GetMin(), 1);
    EXPECT_EQ(field->GetMax(), 99);
}

TEST_F(UpdatePrefsPanel, ShowsTheRememberedFrequency)
{
    SetReminderFrequency(12);
    knUpdatePrefsPanel* panel = MakePanel(false);
    EXPECT_TRUE(panel->GetCheckBox()->GetValue());
    EXPECT_EQ(panel->GetSpinCtrl()->GetValue(), 12);
    EXPECT_TRUE(panel->GetSpinCtrl()->IsEnabled());
    EXPECT_TRUE(panel->GetTextAfterField()->IsEnabled());
}

TEST_F(UpdatePrefsPanel, ReminderOffShowsTheBoxUnticked)
{
    // Written straight to the settings. SetUp has forgotten the remembered value, so the panel has
    // to find this 0 in the store.
    ASSERT_TRUE(WriteSettingInt(kReminderFrequencyKey, 0));
    knUpdatePrefsPanel* panel = MakePanel(false);
    EXPECT_FALSE(panel->GetCheckBox()->GetValue());
    EXPECT_FALSE(panel->GetSpinCtrl()->IsEnabled());
    EXPECT_FALSE(panel->GetTextAfterField()->IsEnabled());

    // Ticking the box enables the field and its text again.
    Click(panel->GetCheckBox());
    EXPECT_TRUE(panel->GetSpinCtrl()->IsEnabled());
    EXPECT_TRUE(panel->GetTextAfterField()->IsEnabled());
    Click(panel->GetCheckBox());
    EXPECT_FALSE(panel->GetSpinCtrl()->IsEnabled());
}

TEST_F(UpdatePrefsPanel, SavingWritesTheFrequency)
{
    knUpdatePrefsPanel* panel = MakePanel(false);
    // Nothing is stored yet, so the default frequency applies and the box starts ticked. That is
    // why this save gives 45 and why the single click further down unticks the box.
    panel->GetSpinCtrl()->SetValue(45);
    panel->SaveSettings();
    EXPECT_EQ(StoredFrequency(), 45);
    EXPECT_EQ(GetReminderFrequency(), 45);

    // Unticked writes 0, whatever the field shows.
    Click(panel->GetCheckBox());
    panel->SaveSettings();
    EXPECT_EQ(StoredFrequency(), 0);
    EXPECT_EQ(GetReminderFrequency(), 0);
    // Switching the reminder off loses only the stored number; the field keeps 45 for the case
    // that the box is ticked again.
    EXPECT_EQ(panel->GetSpinCtrl()->GetValue(), 45);
}

TEST_F(UpdatePrefsPanel, CheckNowRunsTheCheck)
{
    LoopbackServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    // The override must be in place before the button is pressed, or the check would go to the
    // configured address. The second argument is the time limit in seconds.
    SetUpdateServerOverride(server.Address("current"), 1);
    knUpdatePrefsPanel* panel = MakePanel(true);
    ASSERT_NE(panel->GetCheckNowButton(), nullptr);
    EXPECT_EQ(panel->GetCheckNowButton()->GetName(), "button");
    EXPECT_EQ(panel->GetCheckNowButton()->GetLabel(), "Check Now");
    // The button sits below the row.
    EXPECT_GT(panel->GetCheckNowButton()->GetPosition().y, panel->GetCheckBox()->GetPosition().y);
    {
        // The check reports through the log, so the capture surrounds the press. Exactly one entry
        // is expected, which also shows that the check has finished when PressButton returns.
        LogCapture log;
        PressButton(panel, panel->GetCheckNowButton()->GetId());
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].text, "There are no updates.");
    }
    SetUpdateServerOverride(wxString());
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The toolkit's application name and the program's version.
    EXPECT_EQ(requests[0].rfind("/current/check.php?product=Ampliora&version=6.1.0&build=", 0), 0u) << requests[0];
}

} // namespace
