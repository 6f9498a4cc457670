// The presets as the method section offers them: the list's entries, the
// pop-up's items with their check marks, and the names a new custom preset
// may take.
#include "app/presets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/filterregistry.h"
#include "common/tests/registryfixture.h"
#include "foundation/translate.h"

namespace {

// Reduces the items to their labels in menu order, so a whole menu is compared in one check.
std::vector<wxString> Labels(const std::vector<PresetMenuItem>& items)
{
    std::vector<wxString> labels;
    for (const PresetMenuItem& item : items)
        labels.push_back(item.label);
    return labels;
}

// The names as shown, in list order, with "Custom-made" last; tests drop that entry where the menu
// omits it.
std::vector<wxString> ListedNames(const Filter& method)
{
    std::vector<wxString> names;
    for (const amMethodPreset* preset : method.GetListedPresets())
        names.push_back(preset->GetDisplayName());
    return names;
}

class Presets : public RegisteredMethods {
protected:
    // A user's preset of the method, with its values.
    static amMethodPreset* AddUsers(Filter& method, const wxString& name)
    {
        // Ownership passes to the method with AddCustomPreset. The pointer returned is only for
        // comparing and must not be deleted.
        auto preset = std::make_unique<amMethodPreset>(method, name);
        // The preset gets the values of the first listed one, so only its name sets it apart.
        preset->CopyValuesFrom(*method.GetListedPresets().front());
        return method.AddCustomPreset(std::move(preset));
    }
};

TEST_F(Presets, TheListMarksTheFirstPresetAndEndsWithTheTwoCommands)
{
    Filter& lanczos = Method("lanczos");
    AddUsers(lanczos, "Mine");
    const std::vector<wxString> entries = PresetListEntries(lanczos);
    // "Mine" stands before "Custom-made" although it was added later: a user's preset does not
    // displace the last listed entry.
    const std::vector<wxString> expected = {
        "With Unsharp masking *", "Without Unsharp masking", "Mine", "Custom-made",
        TranslateText("Add Custom Preset..."), TranslateText("Manage Custom Presets...")};
    EXPECT_EQ(entries, expected);

    // A preset that is not listed has no entry; the mark stays on the
    // method's very first preset only.
    lanczos.GetAllPresets().front()->SetFlags(amMethodPreset::kBuiltIn);
    const std::vector<wxString> unlisted = PresetListEntries(lanczos);
    ASSERT_EQ(unlisted.size(), expected.size() - 1);
    // The new first entry has no " *", as the mark does not move on to it.
    EXPECT_EQ(unlisted.front(), "Without Unsharp masking");
}

TEST_F(Presets, InCheckModeTheMatchingPresetIsCheckedAndCustomMadeLeftOut)
{
    std::unique_ptr<Filter> method = Create("lattix");
    const std::vector<amMethodPreset*> listed = method->GetListedPresets();
    // Index 2 lies neither first nor last, so a check mark placed by position alone would show up.
    method->CopyValuesFrom(*listed[2]);
    const std::vector<PresetMenuItem> items = CollectPresetMenuItems(*method, true);

    std::vector<wxString> expected = ListedNames(*method);
    // Removes "Custom-made", which is not offered while another preset matches.
    expected.pop_back();
    EXPECT_EQ(Labels(items), expected);
    for (size_t k = 0; k < items.size(); ++k) {
        EXPECT_TRUE(items[k].radio);
        EXPECT_EQ(items[k].checked, k == 2) << k;
        // Menu position and listed index agree because only the last listed preset can be missing.
        EXPECT_EQ(items[k].presetIndex, static_cast<int>(k));
    }
    // No " *" in the menu.
    EXPECT_EQ(items.front().label, listed.front()->GetDisplayName());
}

TEST_F(Presets, InCheckModeValuesOfNoPresetCheckCustomMade)
{
    std::unique_ptr<Filter> method = Create("lattix");
    // A value no listed preset has in this row, so "Custom-made" is the only one left to check and
    // stays in the menu.
    method->SetSettingValue(4, 3.25f);
    const std::vector<PresetMenuItem> items = CollectPresetMenuItems(*method, true);
    EXPECT_EQ(Labels(items), ListedNames(*method));
    // back() on an empty vector is undefined, so an empty menu has to end the test here.
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items.back().checked);
    // Written as k + 1 < size to leave out the last item, the checked one.
    for (size_t k = 0; k + 1 < items.size(); ++k)
        EXPECT_FALSE(items[k].checked) << k;
}

TEST_F(Presets, WithoutCheckModePlainItemsWithoutCustomMade)
{
    std::unique_ptr<Filter> method = Create("lattix");
    // The values do match a preset, so missing check marks come from the mode and not from a
    // missing match.
    method->CopyValuesFrom(*method->GetListedPresets().front());
    const std::vector<PresetMenuItem> items = CollectPresetMenuItems(*method, false);
    std::vector<wxString> expected = ListedNames(*method);
    expected.pop_back();
    EXPECT_EQ(Labels(items), expected);
    for (const PresetMenuItem& item : items) {
        EXPECT_FALSE(item.radio);
        EXPECT_FALSE(item.checked);
    }
}

TEST_F(Presets, ANewNameIsFreeABuiltInOneRefusedAUsersOneOffered)
{
    Filter& lanczos = Method("lanczos");
    amMethodPreset* mine = AddUsers(lanczos, "Mine");
    struct Case {
        const char* name;
        PresetNameCheck check;
        // The preset that already bears the name, or null when the name is free; it is reported
        // for refused names too.
        const amMethodPreset* found;
    };
    // Names are compared without regard to case: "MINE" finds "Mine", and the lower-case built-in
    // name is still refused.
    const Case cases[] = {
        {"Brand new", kPresetNameNew, nullptr},
        {"Mine", kPresetNameOverwrite, mine},
        {"MINE", kPresetNameOverwrite, mine},
        {"with unsharp masking", kPresetNameRefused, lanczos.GetAllPresets().front()},
        // "Custom-made" is no preset of the user's, although it carries the
        // user-made flag: it is not overwritten or renamed.
        {"custom-made", kPresetNameRefused, lanczos.GetListedPresets().back()},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a preset found for the previous name cannot pass for this one's
        // result.
        amMethodPreset* found = nullptr;
        EXPECT_EQ(CheckPresetName(lanczos, c.name, &found), c.check) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
}

} // namespace
