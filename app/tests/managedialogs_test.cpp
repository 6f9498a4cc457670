// The manage dialogs, shown for real inside their modal loops and driven
// from there: renaming in place (refused names revert, blanks go),
// deleting with the question answered, moving up and down, the buttons
// each row enables, the custom-presets dialog without move buttons and
// with its letter-case rule, an empty list, and a long list's column.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/managedialogs.h"
#include "app/methodpanel.h"
#include "app/presets.h"
#include "app/resizeprofiles.h"
#include "app/tests/appdriver.h"
#include "app/tests/methodtesting.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "foundation/settings.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/translate.h"

namespace {

// Shows the manage dialog for real and runs the driver inside its modal
// loop; message boxes on the way are answered with the next of the
// answers. The dialog closes when the driver is done (or after a while,
// should the driver hang).
class DriveManageDialog {
public:
    // Builds the whole script before the dialog exists, so create the object first and then open
    // the dialog. The answers are used strictly in order, one for each message box.
    DriveManageDialog(std::function<void(amManageDialog&)> driver, std::vector<int> answers = {})
        : m_driver(std::move(driver)), m_answers(std::move(answers)),
          m_hook([this](wxDialog* dialog) { return Enter(dialog); })
    {
    }
    // An answer left over fails the test too. With four answers and only three questions m_next
    // stops at 3, so a question that was silently dropped is noticed.
    ~DriveManageDialog() { EXPECT_EQ(m_next, m_answers.size()) << "message boxes not shown"; }
    bool WasShown() const { return m_shown; }
    std::vector<wxString> messages;

private:
    // Called for each dialog about to open. An id returned here stands as the dialog's result,
    // while wxID_NONE at the end lets the manage dialog open for real.
    int Enter(wxDialog* dialog)
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            messages.push_back(box->GetMessage());
            // Checked before indexing, so a surplus question is a reported failure rather than a
            // read past the end. Cancel is then returned so that the box cannot block the test
            // waiting for a user.
            if (m_next >= m_answers.size()) {
                ADD_FAILURE() << "unexpected message: " << box->GetMessage();
                return wxID_CANCEL;
            }
            return m_answers[m_next++];
        }
        auto* manage = dynamic_cast<amManageDialog*>(dialog);
        if (!manage) {
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
            return wxID_CANCEL;
        }
        m_shown = true;
        // The timer covers a driver that waits forever inside the modal loop. After 20000 ms, that
        // is 20 seconds, it records a failure and ends the loop, so the rest of the test program
        // can go on.
        m_watchdog = std::make_unique<wxTimer>();
        m_watchdog->Bind(wxEVT_TIMER, [manage](wxTimerEvent&) {
            ADD_FAILURE() << "the driver did not finish";
            if (manage->IsModal())
                manage->EndModal(wxID_CANCEL);
        });
        m_watchdog->StartOnce(20000);
        // The modal loop is not running yet at this point. Queuing the driver makes it run as a
        // pending event once the loop has started; called directly, it would meet a dialog that is
        // not yet shown.
        manage->CallAfter([this, manage] {
            // A failed ASSERT inside the driver returns from the driver alone, so the lines below
            // still stop the timer and close the dialog.
            m_driver(*manage);
            // The timer's handler holds the bare dialog pointer, so it is stopped before the
            // dialog can go away.
            m_watchdog->Stop();
            // EndModal may be called only on a dialog that is still modal, and the watchdog may
            // have ended this one already.
            if (manage->IsModal())
                manage->EndModal(wxID_OK);
        });
        return wxID_NONE;
    }

    std::function<void(amManageDialog&)> m_driver;
    std::vector<int> m_answers;
    size_t m_next = 0;
    bool m_shown = false;
    std::unique_ptr<wxTimer> m_watchdog;
    // Declared last on purpose: members are built in order of declaration and destroyed in
    // reverse. The hook thus starts catching dialogs only when all that Enter uses exists, and
    // stops before any of it goes.
    DialogAnswer m_hook;
};

// Reads the labels from top to bottom, so comparing the result checks the order of the rows as
// well as their names.
std::vector<wxString> Rows(amManageDialog& dialog)
{
    std::vector<wxString> rows;
    for (int i = 0; i < dialog.GetList()->GetItemCount(); ++i)
        rows.push_back(dialog.GetRowLabel(i));
    return rows;
}

// Sends the event straight to the button's handlers, without a mouse, and returns when they are
// done. It does not look at whether the button is enabled, which the empty-list test makes use of.
void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Edits the row's label in place as the user would: typed text, then
// Enter.
void RenameInPlace(amManageDialog& dialog, int row, const wxString& text)
{
    dialog.GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Lets the selection events arrive before the button is clicked, since renaming acts on the
    // selected row.
    PumpFor(20);
    Click(dialog.GetRenameButton());
    wxTextCtrl* edit = dialog.GetList()->GetEditControl();
    // A failure here leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(edit, nullptr);
    edit->SetValue(text);
    // The argument means "cancel", so false accepts the text as Enter would. The dialog then
    // decides whether the name is kept or the label reverts.
    dialog.GetList()->EndEditLabel(false);
    PumpFor(20);
}

// The braces in the tests follow this order: {true, true, false, true} means rename, delete and
// down are enabled and up is not.
struct Buttons {
    bool rename, remove, up, down;
    bool operator==(const Buttons& o) const
    {
        return rename == o.rename && remove == o.remove && up == o.up && down == o.down;
    }
};

Buttons Enabled(amManageDialog& dialog)
{
    return {dialog.GetRenameButton()->IsEnabled(), dialog.GetDeleteButton()->IsEnabled(),
            dialog.GetMoveUpButton()->IsEnabled(), dialog.GetMoveDownButton()->IsEnabled()};
}

class ManageDialogs : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may use the current
    // document without checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(StartOnNewImage(m_folder.File("tulips.png"), 300, 200));
        ASSERT_NE(TheApp().GetCurrentDocument(), nullptr);
    }

    // Groups are numbered from 1 while rows count from 0. A count of 3 gives groups 1 to 3, from
    // "Profile 1" with "-w 100pixels " to "Profile 3" with "-w 300pixels ". The config object is
    // destroyed on return, which writes its changes out.
    static void WriteProfiles(int count)
    {
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        for (int i = 0; i < count; ++i) {
            const wxString group = wxString::Format("/Resize Profiles/%d/", i + 1);
            config->Write(group + "Name", wxString::Format("Profile %d", i + 1));
            config->Write(group + "Size", wxString::Format("-w %dpixels ", 100 * (i + 1)));
            config->Write(group + "MethodName", "lanczos");
        }
    }
    // Opens the configuration anew on each call, so it sees what was stored and not what the
    // dialog displays. A missing entry leaves the text empty.
    static wxString Read(const wxString& group, const char* entry)
    {
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        wxString text;
        config->Read("/Resize Profiles/" + group + "/" + entry, &text);
        return text;
    }
    // Adds and stores a user's preset of the document's method.
    static void AddCustomPreset(const wxString& name)
    {
        Filter* method = TheApp().GetCurrentDocument()->GetFilter();
        auto preset = std::make_unique<amMethodPreset>(*method, name);
        // Takes the values of the first listed preset, so the new one differs from it by name and
        // not by settings.
        preset->CopyValuesFrom(*method->GetListedPresets().front());
        amMethodPreset* added = method->AddCustomPreset(std::move(preset));
        ASSERT_TRUE(method->SaveCustomPreset(*added));
    }
    static std::vector<wxString> UsersPresets()
    {
        std::vector<wxString> names;
        for (const amMethodPreset* p : TheApp().GetCurrentDocument()->GetFilter()->GetAllPresets()) {
            // Both flags are tested, so a built-in preset stays out even if it is marked as
            // user-made as well.
            if (p->HasFlags(amMethodPreset::kUserMade) && !p->HasFlags(amMethodPreset::kBuiltIn))
                names.push_back(p->GetName());
        }
        return names;
    }

    TempFolder m_folder;
};

TEST_F(ManageDialogs, ResizeProfilesAreRenamedMovedAndDeleted)
{
    WriteProfiles(3);
    std::unique_ptr<wxMenu> menu = BuildResizeProfilesMenu();
    // The four answers belong to the four clicks on Delete. A refused rename must therefore stay
    // silent: a message box there would take the first answer, and the last delete would find none
    // left.
    DriveManageDialog drive(
        [](amManageDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), TranslateText("Manage Resize Profiles"));
            EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"Profile 1", "Profile 2", "Profile 3"}));
            EXPECT_EQ(dialog.GetSelectedRow(), 0);
            EXPECT_TRUE(dialog.GetMoveUpButton()->IsShown());
            EXPECT_EQ(Enabled(dialog), (Buttons{true, true, false, true}));

            // Blanks at the ends are not stored; the row keeps what was
            // typed.
            RenameInPlace(dialog, 1, "  Square  ");
            EXPECT_EQ(dialog.GetRowLabel(1), "  Square  ");
            EXPECT_EQ(Read("2", "Name"), "Square");
            // Only the name is rewritten by a rename; the rest of the group stays as it was.
            EXPECT_EQ(Read("2", "Size"), "-w 200pixels ");
            // Another row's name, or nothing: refused, the label reverts.
            RenameInPlace(dialog, 1, "Profile 3");
            EXPECT_EQ(dialog.GetRowLabel(1), "  Square  ");
            RenameInPlace(dialog, 1, "   ");
            EXPECT_EQ(dialog.GetRowLabel(1), "  Square  ");
            EXPECT_EQ(Read("2", "Name"), "Square");

            // Row 0 down: it shows second and the groups exchange numbers.
            dialog.GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            PumpFor(20);
            EXPECT_EQ(dialog.GetSelectedRow(), 0);
            Click(dialog.GetMoveDownButton());
            EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"  Square  ", "Profile 1", "Profile 3"}));
            EXPECT_EQ(dialog.GetSelectedRow(), 1);
            EXPECT_EQ(Read("1", "Name"), "Square");
            EXPECT_EQ(Read("2", "Name"), "Profile 1");
            // The size has travelled with the name, which shows that whole groups are exchanged
            // and not just their names.
            EXPECT_EQ(Read("2", "Size"), "-w 100pixels ");
            // The selection follows the moved row, so a second click moves the same profile on,
            // from row 1 to row 2.
            Click(dialog.GetMoveDownButton());
            EXPECT_EQ(dialog.GetSelectedRow(), 2);
            EXPECT_EQ(Enabled(dialog), (Buttons{true, true, true, false}));
            EXPECT_EQ(Read("3", "Name"), "Profile 1");

            // Deleting the last row selects the new last one; "No" keeps it.
            Click(dialog.GetDeleteButton());
            // The first answer is "No", so all three rows are still there; the next click gets the
            // first "Yes".
            EXPECT_EQ(Rows(dialog).size(), 3u);
            Click(dialog.GetDeleteButton());
            EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"  Square  ", "Profile 3"}));
            EXPECT_EQ(dialog.GetSelectedRow(), 1);
            // Row 2 was stored as group 3, so its name no longer reads back once the row is
            // deleted.
            EXPECT_EQ(Read("3", "Name"), "");
            Click(dialog.GetDeleteButton());
            Click(dialog.GetDeleteButton());
            EXPECT_TRUE(Rows(dialog).empty());
            EXPECT_EQ(Enabled(dialog), (Buttons{false, false, false, false}));
            EXPECT_TRUE(dialog.GetCloseButton()->IsEnabled());
        },
        {wxID_NO, wxID_YES, wxID_YES, wxID_YES});
    // Returns only after the modal loop has ended, so everything below sees the final state.
    EXPECT_TRUE(PerformResizeProfilesMenuItem(GetManageResizeProfilesItemId()));
    EXPECT_TRUE(drive.WasShown());
    ASSERT_FALSE(drive.messages.empty());
    EXPECT_EQ(drive.messages[0], TranslateText("Are you sure you want to delete the selected preset?"));
    // Loads the profiles again, so the count does not rest on what the dialog left in memory.
    LoadResizeProfiles();
    EXPECT_EQ(GetResizeProfileCount(), 0);
}

TEST_F(ManageDialogs, CustomPresetsListOnlyTheUsersOwnWithoutMoveButtons)
{
    AddCustomPreset("Alpha");
    AddCustomPreset("Beta");
    amPresetCombo* presets = TheMethodView()->GetCurrentPage()->GetPresetCombo();
    // The presets were added behind the list's back, so it is filled again before its entries are
    // counted.
    TheMethodView()->GetCurrentPage()->FillPresets();
    // The entry that opens the dialog is the last one. Its index depends on the number of presets
    // and has to be taken after the list is filled.
    const int manage = static_cast<int>(presets->GetCount()) - 1;

    DriveManageDialog drive(
        [](amManageDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), TranslateText("Manage Custom Presets"));
            EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"Alpha", "Beta"}));
            EXPECT_FALSE(dialog.GetMoveUpButton()->IsShown());
            EXPECT_FALSE(dialog.GetMoveDownButton()->IsShown());

            // The stored presets are told apart without letter case: the
            // other row's name in any case, and a built-in name, are taken.
            RenameInPlace(dialog, 1, "ALPHA");
            EXPECT_EQ(dialog.GetRowLabel(1), "Beta");
            RenameInPlace(dialog, 1, "generic");
            EXPECT_EQ(dialog.GetRowLabel(1), "Beta");
            EXPECT_EQ(UsersPresets(), (std::vector<wxString>{"Alpha", "Beta"}));
            // Its own name in another case is fine.
            RenameInPlace(dialog, 1, "BETA");
            EXPECT_EQ(UsersPresets(), (std::vector<wxString>{"Alpha", "BETA"}));
            RenameInPlace(dialog, 0, "Gamma");
            EXPECT_EQ(UsersPresets(), (std::vector<wxString>{"Gamma", "BETA"}));
            // The renamed preset is stored under its new name and the old one is gone, so a rename
            // leaves no second copy behind.
            EXPECT_TRUE(StoredCustomPreset("lattixxl", "Gamma"));
            EXPECT_FALSE(StoredCustomPreset("lattixxl", "Alpha"));

            dialog.GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            PumpFor(20);
            Click(dialog.GetDeleteButton());
            EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"BETA"}));
            // The remaining row still addresses its own preset.
            RenameInPlace(dialog, 0, "Delta");
            EXPECT_EQ(UsersPresets(), (std::vector<wxString>{"Delta"}));
        },
        {wxID_YES});
    Choose(presets, manage);
    EXPECT_TRUE(drive.WasShown());
    EXPECT_EQ(StoredCustomPresets("lattixxl"), (std::vector<wxString>{"Delta"}));
    // The list is filled again and back on the document's preset.
    EXPECT_NE(presets->FindString("Delta"), wxNOT_FOUND);
    EXPECT_EQ(presets->FindString("Alpha"), wxNOT_FOUND);
    // The chosen entry was a command and not a preset, so the selection must not stay on it.
    EXPECT_EQ(presets->GetSelection(), 0);
}

TEST_F(ManageDialogs, AnEmptyListSelectsNothingAndEnablesOnlyClose)
{
    amPresetCombo* presets = TheMethodView()->GetCurrentPage()->GetPresetCombo();
    // No answers are given, so any message box at all would fail this test.
    DriveManageDialog drive([](amManageDialog& dialog) {
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 0);
        EXPECT_EQ(dialog.GetSelectedRow(), -1);
        EXPECT_EQ(Enabled(dialog), (Buttons{false, false, false, false}));
        EXPECT_TRUE(dialog.GetCloseButton()->IsEnabled());
        // Nothing to rename or delete: no question, no crash.
        Click(dialog.GetRenameButton());
        // Click reaches the handlers although both buttons are disabled, so they have to cope with
        // a selected row of -1 themselves.
        Click(dialog.GetDeleteButton());
        EXPECT_EQ(dialog.GetList()->GetEditControl(), nullptr);
    });
    Choose(presets, static_cast<int>(presets->GetCount()) - 1);
    EXPECT_TRUE(drive.WasShown());
}

TEST_F(ManageDialogs, ALongListNarrowsItsColumnByTwiceTheScrollBar)
{
    WriteProfiles(40);
    std::unique_ptr<wxMenu> menu = BuildResizeProfilesMenu();
    DriveManageDialog drive([](amManageDialog& dialog) {
        amListCtrlAutoSizeCol* list = dialog.GetList();
        ASSERT_EQ(list->GetItemCount(), 40);
        PumpFor(50);
        // Makes sure the rows do not all fit; without a vertical scroll bar the width below would
        // prove nothing.
        ASSERT_LT(list->GetCountPerPage(), 40);
        const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
        // With a list 400 pixels wide and a scroll bar of 17, the column is 400 - 2 * 17 = 366
        // wide. The lower limit of 0 covers a list narrower than two scroll bars.
        EXPECT_EQ(list->GetColumnWidth(0), std::max(0, list->GetSize().GetWidth() - 2 * scrollBar));
        EXPECT_EQ(list->GetColumnCount(), 1);
    });
    PerformResizeProfilesMenuItem(GetManageResizeProfilesItemId());
    EXPECT_TRUE(drive.WasShown());
}

} // namespace
