// The manage dialogs' parts that need no window: which buttons a row
// enables, the width of the list's one column, and renaming a user's
// preset in the configuration (saved under the new name before the old
// entry goes).
#include "app/managedialogs.h"

#include <gtest/gtest.h>

#include <memory>

#include <wx/fileconf.h>

#include "common/filterregistry.h"
#include "common/tests/registryfixture.h"
#include "foundation/settings.h"

namespace {

TEST(ManageButtons, EachRowEnablesWhatItCanDo)
{
    struct Case {
        int rows, selected;
        ManageButtonState expected;
    };
    // The first row cannot move up and the last cannot move down, so a single row allows neither
    // but can still be renamed and removed.
    const Case cases[] = {
        {3, 0, {true, true, false, true}},  {3, 1, {true, true, true, true}},  {3, 2, {true, true, true, false}},
        {1, 0, {true, true, false, false}}, {0, 0, {false, false, false, false}},
        // No row selected (an empty list selects none).
        {0, -1, {false, false, false, false}}, {2, -1, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        const ManageButtonState s = ComputeManageButtons(c.rows, c.selected);
        EXPECT_EQ(s.rename, c.expected.rename) << c.rows << "/" << c.selected;
        EXPECT_EQ(s.remove, c.expected.remove) << c.rows << "/" << c.selected;
        EXPECT_EQ(s.moveUp, c.expected.moveUp) << c.rows << "/" << c.selected;
        EXPECT_EQ(s.moveDown, c.expected.moveDown) << c.rows << "/" << c.selected;
    }
}

TEST(ManageList, TheColumnFillsTheListLessTwoScrollBarsWhileOneIsShown)
{
    // With a scroll bar 12 wide shown, 200 - 2 x 12 = 176 is left. A list of 20 would come to -4,
    // which is held at 0.
    EXPECT_EQ(amListCtrlAutoSizeCol::ColumnWidth(200, false, 12), 200);
    EXPECT_EQ(amListCtrlAutoSizeCol::ColumnWidth(200, true, 12), 176);
    EXPECT_EQ(amListCtrlAutoSizeCol::ColumnWidth(20, true, 12), 0);
}

// Empties the configuration before the base class sets up and again after it has torn down, so
// that presets saved by one test are not there for the next.
class PresetRename : public RegisteredMethods {
protected:
    void SetUp() override
    {
        if (auto config = Config())
            config->DeleteAll();
        RegisteredMethods::SetUp();
    }
    void TearDown() override
    {
        RegisteredMethods::TearDown();
        if (auto config = Config())
            config->DeleteAll();
    }
    // The caller owns the object, which lives only as long as the expression or variable that
    // holds it. wxFileConfig writes its pending changes when it is destroyed, so a later call
    // reads them.
    static std::unique_ptr<wxFileConfig> Config() { return std::unique_ptr<wxFileConfig>(GetAppConfig()); }
    static bool Stored(const wxString& name)
    {
        // Asks the configuration itself, so it tells what was saved and not what the method holds
        // in memory.
        return Config()->HasEntry("/Custom presets/lanczos/" + name + "/Settings");
    }
    // Finds the position RenameCustomPreset expects, counted over all presets. Presets are
    // compared by address, so equal names cannot mislead it; -1 means not found.
    static int IndexOf(const Filter& method, const amMethodPreset* preset)
    {
        const auto all = method.GetAllPresets();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == preset)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Makes a preset with the values of the first listed one and saves it. The method takes
    // ownership, so the returned pointer is only borrowed.
    static amMethodPreset* AddSaved(Filter& method, const wxString& name)
    {
        auto preset = std::make_unique<amMethodPreset>(method, name);
        preset->CopyValuesFrom(*method.GetListedPresets().front());
        amMethodPreset* added = method.AddCustomPreset(std::move(preset));
        EXPECT_TRUE(method.SaveCustomPreset(*added));
        return added;
    }
    // The names read back as a restart reads them.
    static std::vector<wxString> ReadBack()
    {
        // Registering anew makes the names come from the configuration and not from memory. Tests
        // call this last, because filters and presets fetched earlier should not be used after it.
        UnregisterFilters();
        std::unique_ptr<wxFileConfig> config = Config();
        RegisterStandardFilters(config.get());
        std::vector<wxString> names;
        for (const amMethodPreset* p : Method("lanczos").GetAllPresets()) {
            // Both flags are needed, since a preset can be marked as user made and built in at
            // once; those are left out.
            if (p->HasFlags(amMethodPreset::kUserMade) && !p->HasFlags(amMethodPreset::kBuiltIn))
                names.push_back(p->GetName());
        }
        return names;
    }
};

TEST_F(PresetRename, TheNewNameIsStoredAndTheOldOneGoes)
{
    Filter& lanczos = Method("lanczos");
    amMethodPreset* soft = AddSaved(lanczos, "Soft");
    AddSaved(lanczos, "Keep");
    ASSERT_TRUE(RenameCustomPreset(lanczos, IndexOf(lanczos, soft), "Gentle"));
    // The preset object stays the same and only its name changes, so the pointer taken before the
    // rename can be used here.
    EXPECT_EQ(soft->GetName(), "Gentle");
    EXPECT_TRUE(Stored("Gentle"));
    EXPECT_FALSE(Stored("Soft"));
    EXPECT_EQ(ReadBack(), (std::vector<wxString>{"Gentle", "Keep"}));
}

TEST_F(PresetRename, ALetterCaseChangeKeepsOneEntryUnderTheNewSpelling)
{
    Filter& lanczos = Method("lanczos");
    amMethodPreset* soft = AddSaved(lanczos, "soft");
    // Should both spellings lead to the same entry, removing the old one after saving the new
    // would delete the renamed preset. Exactly one name read back shows that it was neither lost
    // nor doubled.
    ASSERT_TRUE(RenameCustomPreset(lanczos, IndexOf(lanczos, soft), "Soft"));
    EXPECT_EQ(ReadBack(), (std::vector<wxString>{"Soft"}));
}

TEST_F(PresetRename, OnlyAUsersPresetIsRenamedAndNothingIsLostOtherwise)
{
    Filter& lanczos = Method("lanczos");
    AddSaved(lanczos, "Mine");
    const int builtIn = 0;
    // The last preset is not the one just added: "Mine" stands right before it, at customMade - 1.
    const int customMade = static_cast<int>(lanczos.GetAllPresets().size()) - 1;
    EXPECT_FALSE(RenameCustomPreset(lanczos, builtIn, "Renamed"));
    EXPECT_FALSE(RenameCustomPreset(lanczos, customMade, "Renamed"));
    EXPECT_FALSE(RenameCustomPreset(lanczos, 99, "Renamed"));
    // This index is that of "Mine", which could be renamed, so only the empty name can be the
    // reason for the refusal.
    EXPECT_FALSE(RenameCustomPreset(lanczos, customMade - 1, ""));
    EXPECT_EQ(lanczos.GetAllPresets()[0]->GetName(), "With Unsharp masking");
    EXPECT_EQ(ReadBack(), (std::vector<wxString>{"Mine"}));
}

} // namespace
