// Default preset names and custom presets in the application's
// configuration: written, deleted and read back at registration; preset
// names that look like paths stay inside their own group.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/fileconf.h>

#include "common/filterregistry.h"
#include "foundation/settings.h"

namespace {

// The caller owns the configuration object. A wxFileConfig writes its changes out when it is
// destroyed, so a short-lived object per access lets the next one read what was stored.
std::unique_ptr<wxFileConfig> AppConfig()
{
    return std::unique_ptr<wxFileConfig>(GetAppConfig());
}

class PresetConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration reads stored presets, so the configuration has to be emptied before
        // Register, or entries of an earlier run would turn up as custom presets. The object used
        // for that is gone before Register opens its own.
        UnregisterFilters();
        if (auto config = AppConfig())
            config->DeleteAll();
        Register();
    }
    void TearDown() override
    {
        // Leaves neither registered methods nor stored entries behind for the tests that follow.
        UnregisterFilters();
        if (auto config = AppConfig())
            config->DeleteAll();
    }

    // Registers the eleven methods as the application does at start-up.
    static void Register()
    {
        std::unique_ptr<wxFileConfig> config = AppConfig();
        // This returns from Register only; the calling test goes on with no methods registered.
        ASSERT_TRUE(config);
        RegisterStandardFilters(config.get());
    }
    // Plays a new start of the application: what the methods know afterwards can only come from
    // the configuration. References and preset pointers obtained earlier must not be used after
    // it, so the tests look their methods up again.
    static void Restart()
    {
        UnregisterFilters();
        Register();
    }
    static Filter& Method(const char* key)
    {
        return *GetFilter(FindIndex(key));
    }
    static int FindIndex(const char* key)
    {
        for (int i = 0; i < GetFilterCount(); ++i) {
            if (GetFilter(i)->GetKey() == key)
                return i;
        }
        // An unknown key fails the test but still gives a valid index, so the caller's reference
        // has something to refer to as long as a method is registered.
        ADD_FAILURE() << key;
        return 0;
    }
    // Adds and saves a custom preset with the method's current values and
    // the given settings text.
    static amMethodPreset* AddSaved(Filter& method, const wxString& name, const wxString& text)
    {
        auto preset = std::make_unique<amMethodPreset>(method, name);
        // The copy comes first because the text need not name every setting; those it leaves out
        // keep the method's values.
        preset->CopyValuesFrom(method);
        EXPECT_TRUE(preset->SetSettingsText(text));
        // Ownership passes to the method here. The returned pointer only refers to the preset in
        // the method's list.
        amMethodPreset* added = method.AddCustomPreset(std::move(preset));
        EXPECT_TRUE(method.SaveCustomPreset(*added)) << name;
        return added;
    }
    static std::vector<wxString> CustomNames(const Filter& method)
    {
        std::vector<wxString> names;
        for (const amMethodPreset* preset : method.GetAllPresets()) {
            // Both flags are needed to leave out presets that are not stored by name, such as the
            // closing "Custom-made" entry.
            if (preset->HasFlags(amMethodPreset::kUserMade) && !preset->HasFlags(amMethodPreset::kBuiltIn))
                names.push_back(preset->GetName());
        }
        return names;
    }
    static wxString ReadEntry(const wxString& key)
    {
        // A missing entry leaves this empty, just like an entry with empty text; HasEntry tells
        // the two apart.
        wxString text;
        AppConfig()->Read(key, &text);
        return text;
    }
    static bool HasEntry(const wxString& key) { return AppConfig()->HasEntry(key); }
    static int IndexOf(const Filter& method, const wxString& name)
    {
        const std::vector<amMethodPreset*> all = method.GetAllPresets();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->GetName() == name)
                return static_cast<int>(i);
        }
        // Doubles as an invalid index, which the delete methods refuse.
        return -1;
    }
};

TEST_F(PresetConfig, DefaultPresetNamesAreWrittenAndEmptyOnesRemoved)
{
    Method("lattix").SetDefaultPresetName("Text");
    Method("nn").SetDefaultPresetName("Without Unsharp masking");
    SaveDefaultPresets();
    EXPECT_EQ(ReadEntry("/Resize Methods/lattix/DefaultPreset"), "Text");
    EXPECT_EQ(ReadEntry("/Resize Methods/nn/DefaultPreset"), "Without Unsharp masking");
    // A method without a default preset gets no entry, rather than an empty one.
    EXPECT_FALSE(HasEntry("/Resize Methods/lattixxl/DefaultPreset"));

    Method("nn").SetDefaultPresetName("");
    SaveDefaultPresets();
    EXPECT_FALSE(HasEntry("/Resize Methods/nn/DefaultPreset"));
    // Removing one method's entry leaves those of the others alone.
    EXPECT_EQ(ReadEntry("/Resize Methods/lattix/DefaultPreset"), "Text");
}

TEST_F(PresetConfig, RegistrationReadsTheDefaultPreset)
{
    Method("lattix").SetDefaultPresetName("Photo - Grained");
    SaveDefaultPresets();
    Restart();
    EXPECT_EQ(Method("lattix").GetDefaultPresetName(), "Photo - Grained");
    std::unique_ptr<Filter> filter = CreateFilter(FindIndex("lattix"));
    // The default preset is not just remembered by name: its value has reached a filter newly made
    // from the method.
    EXPECT_EQ(filter->GetSettingValueByKey("de"), 30.0f);
    EXPECT_TRUE(Method("lattix").FindPreset("Photo - Grained", false)->Matches(Method("lattix")));
}

TEST_F(PresetConfig, CustomPresetsAreWrittenReadBackAndDeleted)
{
    AddSaved(Method("lanczos"), "Sharp", "-in 4 -ra 1.5");
    AddSaved(Method("lattix"), "Soft text", "-nousm -st 20 -aa 1");
    EXPECT_EQ(ReadEntry("/Custom presets/lanczos/Sharp/Settings"), "-in 4 -ra 1.5");
    // The stored text is complete. Only -nousm, -st and -aa were given; 1, 2.5, 5 and 40 are the
    // method's own values, written out so that the preset does not depend on them later.
    EXPECT_EQ(ReadEntry("/Custom presets/lattix/Soft text/Settings"), "-nousm -in 1 -ra 2.5 -de 5 -st 20 -se 40 -aa 1");

    // A custom preset may be the default one.
    Method("lattix").SetDefaultPresetName("Soft text");
    SaveDefaultPresets();
    Restart();

    Filter& lanczos = Method("lanczos");
    ASSERT_EQ(CustomNames(lanczos), std::vector<wxString>{"Sharp"});
    const amMethodPreset* sharp = lanczos.FindPreset("Sharp", false);
    EXPECT_EQ(sharp->GetFlags(), amMethodPreset::kUserMade | amMethodPreset::kListed);
    EXPECT_EQ(sharp->GetSettingValueByKey("in"), 4.0f);
    EXPECT_EQ(lanczos.GetAllPresets().back()->GetName(), "Custom-made");
    // Custom presets are placed after the first two entries and before the closing "Custom-made",
    // not at the end of the list.
    EXPECT_EQ(IndexOf(lanczos, "Sharp"), 2);

    Filter& lattix = Method("lattix");
    EXPECT_EQ(lattix.GetDefaultPreset()->GetName(), "Soft text");
    std::unique_ptr<Filter> filter = CreateFilter(FindIndex("lattix"));
    EXPECT_FALSE(filter->IsSettingOnByKey("nousm"));
    EXPECT_EQ(filter->GetSettingValueByKey("st"), 20.0f);

    // Deleting takes it out of the configuration and the list.
    std::unique_ptr<amMethodPreset> removed = lanczos.DeleteCustomPreset(IndexOf(lanczos, "Sharp"));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->GetName(), "Sharp");
    EXPECT_TRUE(CustomNames(lanczos).empty());
    EXPECT_FALSE(HasEntry("/Custom presets/lanczos/Sharp/Settings"));
    Restart();
    EXPECT_TRUE(CustomNames(Method("lanczos")).empty());
    EXPECT_EQ(CustomNames(Method("lattix")), std::vector<wxString>{"Soft text"});
}

TEST_F(PresetConfig, OnlyStoredUserPresetsCanBeDeleted)
{
    Filter& method = Method("bell");
    AddSaved(method, "Mine", "-in 2");
    const size_t count = method.GetAllPresets().size();
    // These are the first two entries, the closing one and one index beyond each end of the list;
    // "Mine" is not among them.
    for (int i : {0, 1, static_cast<int>(count) - 1, -1, static_cast<int>(count)}) {
        EXPECT_FALSE(method.RemoveCustomPresetFromConfig(i)) << i;
        EXPECT_EQ(method.DeleteCustomPreset(i), nullptr) << i;
    }
    EXPECT_EQ(method.GetAllPresets().size(), count);
    // A preset that was never saved has nothing to delete.
    auto unsaved = std::make_unique<amMethodPreset>(method, "Unsaved");
    unsaved->CopyValuesFrom(method);
    method.AddCustomPreset(std::move(unsaved));
    EXPECT_EQ(method.DeleteCustomPreset(IndexOf(method, "Unsaved")), nullptr);
    // A refused delete leaves the preset in the list instead of dropping it half-way.
    EXPECT_NE(IndexOf(method, "Unsaved"), -1);
    EXPECT_TRUE(HasEntry("/Custom presets/bell/Mine/Settings"));
}

TEST_F(PresetConfig, NamesLikePathsStayInsideTheirGroup)
{
    // Besides separators and the two dot names, the list has "%2F", which must come back as
    // written and not as a slash, and names whose tab or outer blanks a text file could lose.
    const wxString names[] = {"..", ".", "a/b", "/", "x\\y", "../lattix", "100%", "%2F", "tab\there", " spaced "};
    AddSaved(Method("lattix"), "Neighbour", "-in 3");
    AddSaved(Method("hermite"), "Keep", "-in 2");
    Filter& hermite = Method("hermite");
    for (const wxString& name : names)
        AddSaved(hermite, name, "-ra 4");

    // Nothing escaped into the method groups or above them.
    EXPECT_TRUE(HasEntry("/Custom presets/lattix/Neighbour/Settings"));
    EXPECT_TRUE(HasEntry("/Custom presets/hermite/Keep/Settings"));
    // These are the places the raw names would reach as paths from the hermite group: ".." leads
    // here, "." to hermite/Settings, "a/b" into a nested group and "../lattix" into the group of
    // another method.
    EXPECT_FALSE(HasEntry("/Custom presets/Settings"));
    EXPECT_FALSE(HasEntry("/Custom presets/hermite/Settings"));
    EXPECT_FALSE(HasEntry("/Custom presets/hermite/a/b/Settings"));
    EXPECT_FALSE(HasEntry("/Custom presets/lattix/Settings"));

    Restart();
    std::vector<wxString> expected(std::begin(names), std::end(names));
    expected.push_back("Keep");
    std::vector<wxString> read = CustomNames(Method("hermite"));
    // Both lists are sorted because the order of reading need not be the order of saving.
    std::sort(read.begin(), read.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);
    for (const wxString& name : names) {
        const amMethodPreset* preset = Method("hermite").FindPreset(name, false);
        ASSERT_TRUE(preset) << name;
        EXPECT_EQ(preset->GetSettingValueByKey("ra"), 4.0f) << name;
    }

    // Deleting ".." and "a/b" leaves every other preset in place.
    Filter& again = Method("hermite");
    ASSERT_TRUE(again.DeleteCustomPreset(IndexOf(again, "..")));
    // The index is looked up afresh, since the first delete may have moved the presets behind it.
    ASSERT_TRUE(again.DeleteCustomPreset(IndexOf(again, "a/b")));
    Restart();
    read = CustomNames(Method("hermite"));
    // Ten odd names and "Keep" make eleven, less the two deleted.
    EXPECT_EQ(read.size(), expected.size() - 2);
    EXPECT_EQ(std::count(read.begin(), read.end(), ".."), 0);
    EXPECT_EQ(std::count(read.begin(), read.end(), "a/b"), 0);
    EXPECT_EQ(std::count(read.begin(), read.end(), "."), 1);
    EXPECT_EQ(std::count(read.begin(), read.end(), "Keep"), 1);
    EXPECT_EQ(CustomNames(Method("lattix")), std::vector<wxString>{"Neighbour"});
}

TEST_F(PresetConfig, AnOverwriteInAnotherLetterCaseIsReadBackOnce)
{
    Filter& method = Method("mitchell");
    amMethodPreset* preset = AddSaved(method, "My preset", "-in 2");
    // Renames the same preset object, so the second save differs from the first only in letter
    // case and value.
    preset->SetName("MY Preset");
    ASSERT_TRUE(preset->SetSettingsText("-in 3"));
    ASSERT_TRUE(method.SaveCustomPreset(*preset));
    AddSaved(method, "Other", "-in 4");
    Restart();
    const std::vector<wxString> names = CustomNames(Method("mitchell"));
    // "MY Preset" and "Other": the two spellings count as one preset, and the value 3 of the later
    // save is the one read back.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(Method("mitchell").FindPreset("MY Preset", false)->GetSettingValueByKey("in"), 3.0f);
    EXPECT_NE(Method("mitchell").FindPreset("Other", false), nullptr);
}

TEST_F(PresetConfig, StoredPresetsThatCannotBeReadAreSkipped)
{
    {
        // The block ends the life of this object, so that its entries are written out before
        // Restart reads them through another one.
        std::unique_ptr<wxFileConfig> config = AppConfig();
        config->Write("/Custom presets/bicubic/Broken/Settings", "-in 2 -unknown 3");
        config->Write("/Custom presets/bicubic/Good/Settings", "-in 2");
        config->Write("/Custom presets/bicubic/Generic-like/Other", "-in 2");  // no Settings entry
        config->Write("/Custom presets/bicubic/With Unsharp masking/Settings", "-in 5");  // a built-in's name
        config->Write("/Custom presets/bicubic/good/Settings", "-in 3");  // the same name again
    }
    Restart();
    // One unknown key rejects the whole of "Broken", although its first setting is valid. "good"
    // equals "Good" apart from letter case, so only one of them is kept.
    EXPECT_EQ(CustomNames(Method("bicubic")), std::vector<wxString>{"Good"});
    // The built-in preset keeps its own 1; the stored 5 under its name is ignored.
    EXPECT_EQ(Method("bicubic").FindPreset("With Unsharp masking", false)->GetSettingValueByKey("in"), 1.0f);
}

TEST_F(PresetConfig, AnEmptyNameIsNotSaved)
{
    Filter& method = Method("bspline");
    // An object of the test's own will do here, as saving takes a reference and the preset is not
    // added to the method's list.
    amMethodPreset preset(method, "");
    EXPECT_FALSE(method.SaveCustomPreset(preset));
}

} // namespace
