// The resize-method section of the running application: it follows one or
// several selected documents (mixed values marked), writes what the user
// changes with the mouse and the keyboard into every selected document,
// switches methods only when the user chooses one, and offers the presets
// list, custom presets and the "..." pop-up.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include "app/batch.h"
#include "app/mainframe.h"
#include "app/methodpanel.h"
#include "app/methodwidgets.h"
#include "app/presets.h"
#include "app/previewglue.h"
#include "app/tests/appdriver.h"
#include "app/tests/methodtesting.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/resamplers/bicubic.h"
#include "common/updateviewhint.h"
#include "foundation/settings.h"
#include "foundation/tests/tempfolder.h"

namespace {

// Rows of the two Lattix methods.
enum XlRow : int { kXlUnsharp = 0, kXlIntensity = 1, kXlSharpness = 4, kXlDetail = 5 };
// The numbers are positions in a method's list of settings. The same row addresses the widget on
// the page and the value in the filter, so one constant serves both; rows that no test uses have
// no name.
enum LattixRow : int { kLxUnsharp = 0, kLxDetail = 4, kLxStrength = 5, kLxAntiAliasing = 7 };

class MethodSection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartOnNewImage(m_folder.File("tulips.png"), 300, 200));
        m_frame = TheApp().GetFrame();
        ASSERT_NE(m_frame, nullptr);
        // The mouse tests click at real screen positions, so the window is made large enough to
        // show the section and is given time to lay itself out.
        m_frame->SetSize(0, 0, 1200, 1000);
        PumpFor(100);
        m_view = TheMethodView();
        ASSERT_NE(m_view, nullptr);
        m_panel = m_view->GetPanel();
        m_document = TheApp().GetCurrentDocument();
        ASSERT_NE(m_document, nullptr);
        ASSERT_NE(m_document->GetFilter(), nullptr);
    }

    // Pages are addressed by the method's index in the registry, not by its id, hence the lookup.
    amResizeMethodPanel* Page(uint32_t id) const { return m_panel->GetPage(FindFilterIndexById(id)); }
    // Gives null for a row whose widget is not a CommonValue, so it must be called with value rows
    // only; Box is the counterpart for rows with a check box.
    CommonValue* Value(uint32_t id, int row) const { return dynamic_cast<CommonValue*>(Page(id)->GetWidget(row)); }
    wxCheckBox* Box(uint32_t id, int row) const { return Page(id)->GetWidget(row)->GetCheckBox(); }

    TempFolder m_folder;
    // These pointers are borrowed from the running application and are not deleted here.
    MainFrame* m_frame = nullptr;
    amMethodView* m_view = nullptr;
    FullPanel* m_panel = nullptr;
    FilterDoc* m_document = nullptr;
};

TEST_F(MethodSection, TheDocumentsMethodShowsWithItsValuesAndMatchingPreset)
{
    const Filter& method = *m_document->GetFilter();
    // The other tests that use the kXl rows rely on this too: a new image starts with this method.
    ASSERT_EQ(method.GetId(), kXl);
    const int index = FindFilterIndexById(kXl);
    EXPECT_EQ(m_view->GetCurrentPageIndex(), index);
    EXPECT_EQ(m_panel->GetChooser()->GetShownPage(), index);
    EXPECT_EQ(m_panel->GetChooser()->GetPageCount(), static_cast<size_t>(GetFilterCount()));
    EXPECT_TRUE(m_panel->GetChooser()->GetChoiceCtrl()->IsShown());
    amResizeMethodPanel* page = Page(kXl);
    EXPECT_TRUE(page->AreSettingsShown());
    EXPECT_TRUE(page->IsShown());
    EXPECT_TRUE(GetResizeProfilesButton()->IsEnabled());

    // Generic: unsharp masking off, fine-tuning 90 / 20 / 40 / 30.
    EXPECT_EQ(page->GetPresetCombo()->GetSelection(), 0);
    EXPECT_EQ(page->GetPresetCombo()->GetString(0), "Generic *");
    EXPECT_EQ(Box(kXl, kXlUnsharp)->Get3StateValue(), wxCHK_UNCHECKED);
    EXPECT_FALSE(Value(kXl, kXlIntensity)->GetEdit()->IsEnabled());
    // A setting that is off shows an empty edit, but its value is kept in the document; the
    // group-switch test reads it back as 1.
    EXPECT_EQ(Value(kXl, kXlIntensity)->GetEdit()->GetEdit()->GetValue(), "");
    EXPECT_FALSE(Value(kXl, kXlIntensity)->GetSlider()->IsEnabled());
    CommonValue* sharpness = Value(kXl, kXlSharpness);
    EXPECT_EQ(sharpness->GetEdit()->GetEdit()->GetValue(), "90.00");
    // Edit and slider show the same value in two forms, "90.00" as text and 90 as a position.
    EXPECT_EQ(sharpness->GetSlider()->GetValue(), 90);
    EXPECT_TRUE(sharpness->GetSlider()->IsEnabled());
    EXPECT_EQ(sharpness->GetMaximumLabel()->GetLabel(), "100");
    EXPECT_EQ(sharpness->GetSlider()->GetTickFreq(), 5);

    // The header's "..." button shows its text.
    EXPECT_EQ(m_panel->GetPresetsButton()->GetLabel(), "...");
    wxString path;
    EXPECT_TRUE(SaveScreenshot(m_frame, "methodsection", &path)) << path;
}

TEST_F(MethodSection, SeveralDocumentsShowEqualValuesOnceAndDifferingOnesMixed)
{
    // Gives the view a selection of its own documents in place of the application's. Changes to
    // them show only after Update, which is why each step below calls it.
    SelectionForView selection(*m_view);
    FilterDoc* a = selection.Add("lattix");
    FilterDoc* b = selection.Add("lattix");
    selection.Update();
    amResizeMethodPanel* page = Page(kLattix);
    ASSERT_EQ(m_view->GetCurrentPage(), page);
    EXPECT_EQ(page->GetPresetCombo()->GetSelection(), 0);
    EXPECT_EQ(Value(kLattix, kLxDetail)->GetEdit()->GetEdit()->GetValue(), "5.00");
    EXPECT_EQ(Box(kLattix, kLxAntiAliasing)->Get3StateValue(), wxCHK_UNCHECKED);

    // Only the second document changes, from 5 to 30, so this setting now differs while the
    // strength is still equal in both.
    b->GetFilter()->SetSettingValue(kLxDetail, 30);
    b->GetFilter()->SetSettingValue(kLxAntiAliasing, 1);
    selection.Update();
    CommonValue* detail = Value(kLattix, kLxDetail);
    // Mixed is not the same as off: the edit is empty but enabled, so that a common value can be
    // typed, while the slider is disabled because no single position would be right.
    EXPECT_EQ(detail->GetEdit()->GetEdit()->GetValue(), "");
    EXPECT_TRUE(detail->GetEdit()->IsEnabled());
    EXPECT_FALSE(detail->GetSlider()->IsEnabled());
    EXPECT_FALSE(detail->GetMinimumLabel()->IsEnabled());
    EXPECT_EQ(Value(kLattix, kLxStrength)->GetEdit()->GetEdit()->GetValue(), "50.00");
    wxCheckBox* antiAliasing = Box(kLattix, kLxAntiAliasing);
    EXPECT_EQ(antiAliasing->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_TRUE(antiAliasing->IsEnabled());
    // "Custom-made" is the last of the presets but not the last entry of the list, as commands
    // follow it. GetPresetCount leaves those out, unlike GetCount.
    EXPECT_EQ(page->GetPresetCombo()->GetSelection(), page->GetPresetCombo()->GetPresetCount() - 1);
    EXPECT_EQ(page->GetPresetCombo()->GetStringSelection(), "Custom-made");

    // Different methods: enabled, no page.
    selection.Add("lanczos");
    selection.Update();
    // The section stays enabled without a page, because choosing a method is how the user makes
    // the documents agree again.
    EXPECT_TRUE(m_panel->IsEnabled());
    EXPECT_EQ(m_view->GetCurrentPageIndex(), -1);
    EXPECT_EQ(m_panel->GetChooser()->GetShownPage(), -1);
    // The drop-down is emptied as well, so it does not name a method that only some of the
    // documents have.
    EXPECT_EQ(m_panel->GetChooser()->GetChoiceCtrl()->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(page->IsShown());
    EXPECT_TRUE(GetResizeProfilesButton()->IsEnabled());
    // A new image then takes the default method.
    EXPECT_EQ(m_view->CreateCurrentFilter()->GetId(), GetFilter(GetDefaultFilterIndex())->GetId());

    // Nothing selected: disabled, and so is "Resize Profiles...".
    selection.Clear();
    selection.Update();
    // An empty selection and a mixed one both show page -1; they are told apart by whether the
    // panel is enabled.
    EXPECT_FALSE(m_panel->IsEnabled());
    EXPECT_FALSE(GetResizeProfilesButton()->IsEnabled());
    EXPECT_EQ(m_view->GetCurrentPageIndex(), -1);
    (void)a;
}

TEST_F(MethodSection, ASliderMovedWithTheMouseChangesTheDocumentAndAsksTheOtherViews)
{
    HintSpy spy(*TheApp().GetBatchDoc());
    CommonValue* sharpness = Value(kXl, kXlSharpness);
    wxSlider* slider = sharpness->GetSlider();
    ASSERT_TRUE(slider->IsShownOnScreen());
    // The thumb starts at 90 of 100, so a click at a quarter of the width lands well to its left
    // and is sure to move it.
    const int before = slider->GetValue();

    wxUIActionSimulator input;
    const wxSize size = slider->GetSize();
    input.MouseMove(slider->ClientToScreen(wxPoint(size.GetWidth() / 4, size.GetHeight() / 2)));
    PumpFor(50);
    input.MouseClick();
    // Simulated input arrives through the event queue some time later, so the test waits for its
    // effect instead of checking at once.
    ASSERT_TRUE(PumpUntil([&] { return slider->GetValue() != before; }));
    PumpFor(50);

    // How far a click on the track moves the thumb depends on the platform. The expected value is
    // therefore computed from the position the slider really took, and the document and the edit
    // must both agree with it.
    const float expected = SliderValueFromPosition(slider->GetValue(), 100);
    EXPECT_FLOAT_EQ(m_document->GetFilter()->GetSettingValue(kXlSharpness), expected);
    EXPECT_FLOAT_EQ(static_cast<float>(sharpness->GetEdit()->GetValue()), expected);
    EXPECT_EQ(sharpness->GetState(), kSettingOn);
    ASSERT_TRUE(spy.Saw(kHintMethodChanged));
    // The change marks the batch document as modified, not just the image's own document.
    EXPECT_TRUE(TheApp().GetBatchDoc()->IsModified());
    // The preview takes the new value and asks for a render.
    amImageNavigator* navigator = m_frame->GetNavigator();
    const Filter* paneMethod = navigator->GetPaneMethod(navigator->GetActivePane());
    // The pane may have no method, so this is checked before the value is read.
    ASSERT_NE(paneMethod, nullptr);
    EXPECT_FLOAT_EQ(paneMethod->GetSettingValue(kXlSharpness), expected);
    EXPECT_TRUE(navigator->IsRenderRequested());
    // A value of no preset: "Custom-made", which remembers it.
    amPresetCombo* presets = Page(kXl)->GetPresetCombo();
    EXPECT_EQ(presets->GetStringSelection(), "Custom-made");
    // The last listed preset is "Custom-made". It has taken over the value set with the slider, so
    // choosing it later can bring that value back.
    EXPECT_FLOAT_EQ(m_document->GetFilter()->GetListedPresets().back()->GetSettingValue(kXlSharpness), expected);

    // The keyboard moves it too.
    slider->SetFocus();
    PumpFor(50);
    const int position = slider->GetValue();
    // Chooses a direction in which there is room: at position 0 the left key would change nothing
    // and the wait below would fail.
    input.Char(position > 0 ? WXK_LEFT : WXK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return slider->GetValue() != position; }));
    PumpFor(50);
    EXPECT_FLOAT_EQ(m_document->GetFilter()->GetSettingValue(kXlSharpness),
                    SliderValueFromPosition(slider->GetValue(), 100));
}

TEST_F(MethodSection, TheGroupSwitchClickedTurnsItsGroupOnAndOff)
{
    wxCheckBox* box = Box(kXl, kXlUnsharp);
    CommonValue* intensity = Value(kXl, kXlIntensity);
    ASSERT_EQ(m_document->GetFilter()->GetSettingState(kXlUnsharp), kSettingOff);
    wxUIActionSimulator input;
    // Aims 8 pixels from the left edge, at the box itself, since the control also includes its
    // label.
    input.MouseMove(box->ClientToScreen(wxPoint(8, box->GetSize().GetHeight() / 2)));
    PumpFor(50);
    input.MouseClick();
    // Waits for the document and not for the check box, because the box may change before the
    // value has been written.
    ASSERT_TRUE(PumpUntil([&] { return m_document->GetFilter()->GetSettingState(kXlUnsharp) == kSettingOn; }));
    // Rows 0 to 2 form the group: the switch and the two settings it governs. Row 4, checked
    // below, lies outside it and must stay on.
    for (int row = kXlUnsharp; row <= 2; ++row)
        EXPECT_EQ(m_document->GetFilter()->GetSettingState(row), kSettingOn) << row;
    EXPECT_TRUE(intensity->GetEdit()->IsEnabled());
    EXPECT_TRUE(intensity->GetSlider()->IsEnabled());
    EXPECT_EQ(m_document->GetFilter()->GetSettingState(kXlSharpness), kSettingOn);

    // The pointer has not moved since the first click, so this one hits the same box.
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return m_document->GetFilter()->GetSettingState(kXlUnsharp) == kSettingOff; }));
    EXPECT_EQ(m_document->GetFilter()->GetSettingState(kXlIntensity), kSettingOff);
    EXPECT_FALSE(intensity->GetSlider()->IsEnabled());
    // The values stay for the next time.
    EXPECT_EQ(m_document->GetFilter()->GetSettingValue(kXlIntensity), 1.0f);
    // With the group off again the document matches the first preset, so the list goes back to it.
    EXPECT_EQ(Page(kXl)->GetPresetCombo()->GetSelection(), 0);
}

TEST_F(MethodSection, TypingIntoAMixedSettingWritesEvenTheValueItHid)
{
    SelectionForView selection(*m_view);
    FilterDoc* a = selection.Add("lattix");
    FilterDoc* b = selection.Add("lattix");
    // The first document keeps 5 and the second gets 30, which makes the setting mixed.
    b->GetFilter()->SetSettingValue(kLxDetail, 30);
    selection.Update();
    CommonValue* detail = Value(kLattix, kLxDetail);
    ASSERT_EQ(detail->GetState(), kSettingMixed);
    ASSERT_EQ(a->GetFilter()->GetSettingValue(kLxDetail), 5.0f);

    // The first document's 5 is what the empty edit hides.
    detail->GetEdit()->GetEdit()->SetFocus();
    PumpFor(50);
    wxUIActionSimulator input;
    input.Text("5");
    // The typed 5 equals the value the control already holds from the first document. If it wrote
    // only values that differ from its own, the second document would stay at 30. The test waits
    // for that one, as the first has 5 from the start.
    ASSERT_TRUE(PumpUntil([&] { return b->GetFilter()->GetSettingValue(kLxDetail) == 5.0f; }));
    EXPECT_EQ(detail->GetState(), kSettingOn);
    EXPECT_TRUE(detail->GetSlider()->IsEnabled());
    EXPECT_EQ(a->GetFilter()->GetSettingValue(kLxDetail), 5.0f);

    // The edit must still hold the first 5 and its caret position, so that the second key makes 55
    // and does not replace the text.
    input.Text("5");
    ASSERT_TRUE(PumpUntil([&] { return a->GetFilter()->GetSettingValue(kLxDetail) == 55.0f; }));
    EXPECT_EQ(b->GetFilter()->GetSettingValue(kLxDetail), 55.0f);
    EXPECT_EQ(detail->GetSlider()->GetValue(), 55);
}

TEST_F(MethodSection, OnlyAMethodChosenByTheUserIsWrittenIntoTheDocuments)
{
    // The spy also records the context of each hint, which tells a change made by the user from
    // one made by the program.
    HintSpy spy(*TheApp().GetBatchDoc());
    wxChoice* chooser = m_panel->GetChooser()->GetChoiceCtrl();
    const int lanczos = FindFilterIndexById(kLanczos);
    Choose(chooser, lanczos);
    PumpFor(20);
    ASSERT_EQ(m_document->GetFilter()->GetId(), kLanczos);
    EXPECT_EQ(m_view->GetCurrentPageIndex(), lanczos);
    // The context is the chooser itself, the mark of a method that the user picked there.
    EXPECT_TRUE(spy.SawWithContext(kHintMethodFollowed, m_panel->GetChooser()));

    // The program shows another document's method: nothing is written,
    // whoever caused the change.
    std::unique_ptr<Filter> bell = CreateFilter(FindFilterIndexById(kBell));
    // These two settings are changed before the document takes the method. If the page wrote its
    // own state back, the command lines compared below would differ.
    bell->SetSettingState(0, kSettingOff);
    bell->SetSettingValue(2, 7.5f);
    m_document->SetFilter(bell.get());
    // The hint names the frame as its origin. The section must follow the document all the same
    // and pass this origin on, as the check of kHintMethodFollowed below shows.
    amUpdateViewHint hint(kHintMethodChanged, m_frame);
    // A null sender means that no view is left out of the update.
    TheApp().GetBatchDoc()->UpdateAllViews(nullptr, &hint);
    EXPECT_EQ(m_view->GetCurrentPageIndex(), FindFilterIndexById(kBell));
    EXPECT_EQ(m_document->GetFilter()->GetCommandLine(), bell->GetCommandLine());
    EXPECT_EQ(Box(kBell, 0)->Get3StateValue(), wxCHK_UNCHECKED);
    EXPECT_TRUE(spy.SawWithContext(kHintMethodFollowed, m_frame));

    // With methods that differ no page shows; the user can still choose
    // the page the book last had.
    SelectionForView selection(*m_view);
    FilterDoc* a = selection.Add("lattix");
    FilterDoc* b = selection.Add("hermite");
    selection.Update();
    // No page is shown now, but Bell is still the last one the book had. The choice below
    // therefore brings no change of page and must still reach both documents.
    ASSERT_EQ(m_panel->GetChooser()->GetShownPage(), -1);
    Choose(chooser, FindFilterIndexById(kBell));
    PumpFor(20);
    EXPECT_EQ(a->GetFilter()->GetId(), kBell);
    EXPECT_EQ(b->GetFilter()->GetId(), kBell);
    EXPECT_EQ(m_panel->GetChooser()->GetShownPage(), FindFilterIndexById(kBell));
}

TEST_F(MethodSection, AnEntryOfThePresetsListGoesIntoTheDocumentAndBecomesTheDefault)
{
    amPresetCombo* presets = Page(kXl)->GetPresetCombo();
    // The presets appear in the drop-down in the order of this list, so an index found here is
    // also the entry to choose.
    const std::vector<amMethodPreset*> listed = m_document->GetFilter()->GetListedPresets();
    int graphics = -1;
    for (size_t k = 0; k < listed.size(); ++k) {
        if (listed[k]->GetName() == "Graphics")
            graphics = static_cast<int>(k);
    }
    // Stops the test while the index is still -1, before it is converted to size_t.
    ASSERT_GE(graphics, 0);
    Choose(presets, graphics);
    EXPECT_TRUE(listed[static_cast<size_t>(graphics)]->Matches(*m_document->GetFilter()));
    // The default is read from the registered method and not from the document's own, so it
    // applies beyond this one image.
    EXPECT_EQ(GetFilter(FindFilterIndexById(kXl))->GetDefaultPresetName(), "Graphics");
    EXPECT_EQ(presets->GetSelection(), graphics);
    // Graphics has a sharpness of 100 where Generic has 90, so this shows that the page was
    // refreshed as well as the document.
    EXPECT_EQ(Value(kXl, kXlSharpness)->GetEdit()->GetEdit()->GetValue(), "100.00");
    // A new image takes the section's method.
    EXPECT_EQ(m_view->CreateCurrentFilter()->GetCommandLine(), m_document->GetFilter()->GetCommandLine());
}

TEST_F(MethodSection, AddCustomPresetAsksForANameOffersToOverwriteAndRefusesBuiltInNames)
{
    amPresetCombo* presets = Page(kXl)->GetPresetCombo();
    // "Add Custom Preset..." follows the presets, whose number grows.
    const auto add = [presets] { return presets->GetPresetCount(); };
    // Generic has 20 here. With 33 the values match no preset, so the one about to be added can be
    // told from the rest.
    m_document->GetFilter()->SetSettingValue(kXlDetail, 33);

    {
        // Each block has a script of its own, and its replies are consumed in order. Remaining()
        // being 0 shows that every expected dialog really came up.
        ScriptedDialogs dialogs({EnterText("Sharp one")});
        // Presets take the indexes from 0 to the count minus 1, so the count itself is the index
        // of the add command. It is read anew each time, as every added preset moves the command
        // down by one.
        Choose(presets, add());
        EXPECT_EQ(dialogs.Remaining(), 0u);
    }
    EXPECT_EQ(presets->GetStringSelection(), "Sharp one");
    EXPECT_TRUE(StoredCustomPreset("lattixxl", "Sharp one"));
    EXPECT_EQ(RememberedPresetName(), "Sharp one");

    // Another letter case: overwrite? No asks again; a built-in name is
    // refused.
    m_document->GetFilter()->SetSettingValue(kXlDetail, 44);
    {
        // "No" leads back to the question for a name. "generic" then meets the built-in Generic
        // without regard to case, and after the refusal the attempt ends with nothing stored.
        ScriptedDialogs dialogs({EnterText("SHARP ONE"), Answer(wxID_NO, "already exists"), EnterText("generic"),
                                 Answer(wxID_OK, "can't be overwritten")});
        Choose(presets, add());
        EXPECT_EQ(dialogs.Remaining(), 0u);
    }
    // Nothing was saved, and 44 fits no preset: "Sharp one" still has 33.
    EXPECT_EQ(presets->GetStringSelection(), "Custom-made");
    {
        ScriptedDialogs dialogs({EnterText("SHARP ONE"), Answer(wxID_YES, "Do you want to overwrite it?")});
        Choose(presets, add());
        EXPECT_EQ(dialogs.Remaining(), 0u);
    }
    EXPECT_EQ(presets->GetStringSelection(), "SHARP ONE");
    // Overwriting replaces the stored name along with the values: the new letter case is there and
    // the old spelling is gone.
    EXPECT_TRUE(StoredCustomPreset("lattixxl", "SHARP ONE"));
    EXPECT_FALSE(StoredCustomPreset("lattixxl", "Sharp one"));
    const amMethodPreset* stored = m_document->GetFilter()->FindPreset("SHARP ONE", false);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetSettingValue(kXlDetail), 44.0f);

    // Cancel adds nothing.
    const unsigned entries = presets->GetCount();
    {
        ScriptedDialogs dialogs({Answer(wxID_CANCEL, "")});
        Choose(presets, add());
    }
    EXPECT_EQ(presets->GetCount(), entries);
}

TEST_F(MethodSection, ThePresetsPopUpListsEveryMethodAndSwitchesToTheChosenOne)
{
    std::unique_ptr<wxMenu> menu = m_panel->BuildPresetsMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<wxMenuItem*> items = ItemsOf(*menu);
    ASSERT_GE(items.size(), 3u);
    // The menu starts with a disabled title and a separator, so the first preset is at index 2.
    EXPECT_EQ(items[0]->GetItemLabelText(), "Lattix XL Presets:");
    EXPECT_FALSE(items[0]->IsEnabled());
    EXPECT_TRUE(items[1]->IsSeparator());
    EXPECT_EQ(items[2]->GetItemLabelText(), "Generic");
    EXPECT_TRUE(items[2]->IsRadio());
    EXPECT_TRUE(items[2]->IsChecked());
    int submenus = 0;
    wxMenuItem* lanczosItem = nullptr;
    for (wxMenuItem* item : items) {
        // "Custom-made" stands for whatever values the document has, and the pop-up leaves it out.
        EXPECT_NE(item->GetItemLabelText(), "Custom-made");
        if (!item->IsSubMenu())
            continue;
        ++submenus;
        EXPECT_NE(item->GetItemLabelText(), "Lattix XL");
        // Takes the second preset of Lanczos, at position 1. The same index is expected from the
        // drop-down once the preset has been applied.
        if (item->GetItemLabelText() == "Lanczos")
            lanczosItem = item->GetSubMenu()->FindItemByPosition(1);
    }
    // The presets of the current method stand directly in the menu, so it is the one method
    // without a submenu.
    EXPECT_EQ(submenus, GetFilterCount() - 1);
    ASSERT_NE(lanczosItem, nullptr);
    EXPECT_EQ(lanczosItem->GetItemLabelText(), "Without Unsharp masking");

    // A single choice does two things: it switches the document to Lanczos and then gives it the
    // values of the preset, here with the first setting off.
    ASSERT_TRUE(m_panel->ApplyPresetMenuItem(lanczosItem->GetId()));
    ASSERT_EQ(m_document->GetFilter()->GetId(), kLanczos);
    EXPECT_EQ(m_document->GetFilter()->GetSettingState(0), kSettingOff);
    EXPECT_EQ(m_view->GetCurrentPageIndex(), FindFilterIndexById(kLanczos));
    EXPECT_EQ(Page(kLanczos)->GetPresetCombo()->GetSelection(), 1);
    // An id that belongs to no entry is reported with false.
    EXPECT_FALSE(m_panel->ApplyPresetMenuItem(wxID_HIGHEST + 999));

    // Documents of different methods: one submenu per method.
    SelectionForView selection(*m_view);
    selection.Add("lattix");
    selection.Add("bell");
    selection.Update();
    // Assigning the new menu destroys the old one together with its items, so items and
    // lanczosItem must not be used from here on.
    menu = m_panel->BuildPresetsMenu();
    ASSERT_NE(menu, nullptr);
    // With no common method there is no title and no direct preset, so the entries are exactly one
    // for each registered method.
    EXPECT_EQ(menu->GetMenuItemCount(), static_cast<size_t>(GetFilterCount()));
    for (wxMenuItem* item : ItemsOf(*menu))
        EXPECT_TRUE(item->IsSubMenu());
    selection.Clear();
    selection.Update();
    // Without a selection there is nothing to apply a preset to, and the result is null instead of
    // an empty menu.
    EXPECT_EQ(m_panel->BuildPresetsMenu(), nullptr);
}

} // namespace

namespace {

// A section outside the application, over a registry of one method.
TEST(MethodSectionAlone, WithOneMethodTheDropDownIsHiddenButThePageShows)
{
    // The registry is shared by the whole program, so it is emptied first and again at the end.
    // The view is made after the registration because its chooser gets one page for each
    // registered method.
    UnregisterFilters();
    RegisterFilter(new FilterLanczos, nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "one method", wxPoint(0, 0), wxSize(800, 700));
    auto view = std::make_unique<amMethodView>(frame);
    frame->Show();
    PumpFor(50);
    // The view makes itself known on construction and withdraws on destruction, which the check
    // for null further down confirms.
    EXPECT_EQ(TheMethodView(), view.get());
    amChoicebook* chooser = view->GetPanel()->GetChooser();
    ASSERT_EQ(chooser->GetPageCount(), 1u);
    EXPECT_FALSE(chooser->GetChoiceCtrl()->IsShown());
    {
        // The inner scope ends the selection before the view it refers to is destroyed.
        SelectionForView selection(*view);
        selection.Add("lanczos");
        selection.Update();
        EXPECT_EQ(view->GetCurrentPageIndex(), 0);
        EXPECT_TRUE(view->GetCurrentPage()->IsShown());
        EXPECT_TRUE(view->GetCurrentPage()->AreSettingsShown());
        std::unique_ptr<wxMenu> menu = view->GetPanel()->BuildPresetsMenu();
        ASSERT_NE(menu, nullptr);
        // With a single method the title does not need to name it, unlike "Lattix XL Presets:" in
        // the full application.
        EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Presets");
        for (wxMenuItem* item : ItemsOf(*menu))
            EXPECT_FALSE(item->IsSubMenu());
    }
    // The view is destroyed while its frame still exists, and the methods are unregistered only
    // after both.
    view.reset();
    EXPECT_EQ(TheMethodView(), nullptr);
    frame->Hide();
    frame->Destroy();
    // Destroy only schedules the deletion of a top-level window, so the event loop has to run once
    // more to carry it out.
    PumpFor(20);
    UnregisterFilters();
}

} // namespace
