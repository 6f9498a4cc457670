// The "Resize Profiles..." menu of the running application: its items with
// and without profiles, adding the current document's size and method
// under a name (overwriting a profile of the same name keeps its number, a
// new one goes past every stored group), and applying a profile.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/menu.h>

#include "app/batch.h"
#include "app/mainframe.h"
#include "app/methodpanel.h"
#include "app/resizeprofiles.h"
#include "app/tests/appdriver.h"
#include "app/tests/methodtesting.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "foundation/settings.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/translate.h"

namespace {

// Starts each test on a fresh 300 by 200 picture and keeps the application's current document. The
// tests drive the menu through item ids and check both the document and the stored groups.
class ProfilesMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartOnNewImage(m_folder.File("tulips.png"), 300, 200));
        ASSERT_NE(TheApp().GetFrame(), nullptr);
        m_document = TheApp().GetCurrentDocument();
        ASSERT_NE(m_document, nullptr);
    }

    // Opens a new config object for each lookup and frees it afterwards, so the answer comes from
    // what has been stored. An entry that does not exist reads as an empty string.
    static wxString Read(const wxString& group, const char* entry)
    {
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        wxString text;
        config->Read("/Resize Profiles/" + group + "/" + entry, &text);
        return text;
    }
    // Flattens a menu for comparison in one step: a separator becomes "-", and other items give
    // their text without mnemonics or accelerators.
    static std::vector<wxString> Labels(const wxMenu& menu)
    {
        std::vector<wxString> labels;
        for (wxMenuItem* item : ItemsOf(menu))
            labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        return labels;
    }

    TempFolder m_folder;
    FilterDoc* m_document = nullptr;
};

TEST_F(ProfilesMenu, AddedProfilesAreListedAndApplyTheirSizeAndMethod)
{
    const wxString add = TranslateText("Add Resize Profile...");
    const wxString manage = TranslateText("Manage Resize Profiles...");
    std::unique_ptr<wxMenu> menu = BuildResizeProfilesMenu();
    // Without profiles there is no separator either; the two commands stand alone.
    EXPECT_EQ(Labels(*menu), (std::vector<wxString>{add, manage}));
    EXPECT_FALSE(menu->FindItem(GetManageResizeProfilesItemId())->IsEnabled());

    // The proposal names the document's size and method.
    m_document->SetWidth(kUnitPixels, 640);
    m_document->SetHeight(kUnitPixels, 480);
    // 640 by 480 is 4:3 while the source is 3:2, so the profile must carry the mode and the aspect
    // as well as the two numbers.
    m_document->SetMode(kSizeModeCrop);
    const wxString proposal = m_document->GetSizeSummary() + " " + m_document->GetMethodSummary();
    {
        ScriptedDialogs dialogs({[&](wxDialog* dialog) {
            auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
            EXPECT_NE(entry, nullptr);
            // EXPECT with an explicit return, because a gtest ASSERT returns void and cannot be
            // used in a lambda that returns an int.
            if (!entry)
                return static_cast<int>(wxID_CANCEL);
            EXPECT_EQ(entry->GetValue(), proposal);
            entry->SetValue("VGA");
            return static_cast<int>(wxID_OK);
        }});
        EXPECT_TRUE(PerformResizeProfilesMenuItem(GetAddResizeProfileItemId()));
    }
    EXPECT_EQ(Read("0", "Name"), "VGA");
    EXPECT_EQ(Read("0", "Size"), m_document->ToText());
    EXPECT_TRUE(Read("0", "Size").StartsWith("-w 640pixels -h 480pixels ")) << Read("0", "Size");
    EXPECT_EQ(Read("0", "Mode"), "4");
    EXPECT_EQ(Read("0", "MethodName"), "lattixxl");

    menu = BuildResizeProfilesMenu();
    EXPECT_EQ(Labels(*menu), (std::vector<wxString>{"VGA", "-", add, manage}));
    EXPECT_TRUE(menu->FindItem(GetManageResizeProfilesItemId())->IsEnabled());
    // Profiles come before the separator, so position 0 is the new one. Applying goes by the
    // item's id, not by its position.
    const int vga = menu->FindItemByPosition(0)->GetId();

    // Something else, then the profile back.
    m_document->SetWidth(kUnitPercent, 300);
    // Size, mode and method all differ from the profile now, so each check below fails unless
    // applying really restored that part.
    m_document->SetMode(kSizeModeHeightFollows);
    std::unique_ptr<Filter> bell = CreateFilter(FindFilterIndexById(kBell));
    m_document->SetFilter(bell.get());
    // Created after the manual edits, so that the hint found below comes from applying the
    // profile.
    HintSpy spy(*TheApp().GetBatchDoc());
    EXPECT_TRUE(PerformResizeProfilesMenuItem(vga));
    EXPECT_EQ(m_document->GetValue(kSlotPixelWidth), 640);
    EXPECT_EQ(m_document->GetUnit(kSlotPixelWidth), kUnitPixels);
    EXPECT_EQ(m_document->GetMode(), kSizeModeCrop);
    EXPECT_DOUBLE_EQ(m_document->GetSourceImage()->GetTransform().GetAspect(), 640.0 / 480.0);
    EXPECT_EQ(m_document->GetFilter()->GetId(), kXl);
    EXPECT_TRUE(spy.SawWithContext(kHintProfileApplied, nullptr));
    // The method section follows.
    EXPECT_EQ(TheMethodView()->GetCurrentPageIndex(), FindFilterIndexById(kXl));
    // An id that belongs to no item of the menu is reported as not handled.
    EXPECT_FALSE(PerformResizeProfilesMenuItem(wxID_HIGHEST + 999));
}

TEST_F(ProfilesMenu, TheSameNameOverwritesItsProfileOrAsksAgainAndANewOneGoesPastEveryGroup)
{
    {
        // The scope destroys the config object, which writes its entries out, before the menu is
        // built from them.
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        config->Write("/Resize Profiles/3/Name", "Poster");
        config->Write("/Resize Profiles/3/Size", "-w 200% ");
        config->Write("/Resize Profiles/3/MethodName", "lanczos");
        // A profile of a method this build lacks: skipped, but kept.
        config->Write("/Resize Profiles/8/Name", "Elsewhere");
        config->Write("/Resize Profiles/8/Size", "-w 50% ");
        config->Write("/Resize Profiles/8/MethodName", "nosuchmethod");
    }
    std::unique_ptr<wxMenu> menu = BuildResizeProfilesMenu();
    // Two groups are stored, but the one with the unknown method is not counted.
    ASSERT_EQ(GetResizeProfileCount(), 1);

    m_document->SetWidth(kUnitPixels, 1000);
    {
        // The answers are used in order: the name first, then Yes to the overwrite question.
        // Nothing remaining proves that the question was asked.
        ScriptedDialogs dialogs({EnterText("Poster"), Answer(wxID_YES, "Do you want to overwrite it?")});
        PerformResizeProfilesMenuItem(GetAddResizeProfileItemId());
        EXPECT_EQ(dialogs.Remaining(), 0u);
    }
    EXPECT_TRUE(Read("3", "Size").StartsWith("-w 1000pixels ")) << Read("3", "Size");
    EXPECT_EQ(Read("3", "MethodName"), "lattixxl");

    {
        // No leads back to the name entry, and the unused name "Banner" is then accepted without
        // another question.
        ScriptedDialogs dialogs({EnterText("Poster"), Answer(wxID_NO, "Resize profile 'Poster' already exists."),
                                 EnterText("Banner")});
        PerformResizeProfilesMenuItem(GetAddResizeProfileItemId());
        EXPECT_EQ(dialogs.Remaining(), 0u);
    }
    // The highest stored group is 8, so the new one is 9. Numbering by the count of usable
    // profiles would ignore the gaps and the skipped group.
    EXPECT_EQ(Read("9", "Name"), "Banner");
    EXPECT_EQ(Read("8", "Name"), "Elsewhere");

    {
        ScriptedDialogs dialogs({EnterText("Poster"), Answer(wxID_CANCEL, "already exists")});
        PerformResizeProfilesMenuItem(GetAddResizeProfileItemId());
    }
    {
        ScriptedDialogs dialogs({Answer(wxID_CANCEL, "")});
        PerformResizeProfilesMenuItem(GetAddResizeProfileItemId());
    }
    menu = BuildResizeProfilesMenu();
    // Poster and Banner. Cancelling at the question or at the name entry added nothing, and the
    // skipped group still does not count.
    EXPECT_EQ(GetResizeProfileCount(), 2);

    // Nothing selected: nothing to add, and the button is off.
    SelectionForView selection(*TheMethodView());
    selection.Update();
    EXPECT_FALSE(GetResizeProfilesButton()->IsEnabled());
    // No dialog is scripted here, so the command has to return without asking for a name.
    PerformResizeProfilesMenuItem(GetAddResizeProfileItemId());
}

} // namespace
