/*
 * Checks how a new release takes over the settings of an earlier one. The tests write
 * configuration files for several product ids, run MigrateProductSettings and compare the
 * resulting file entry by entry, using full paths. The migration walks back from the current
 * release to the first one with settings, leaves out keys that belong to one installation, and
 * does nothing if the user already has settings. The last tests cover the helpers that strip
 * version digits and copy entries.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/settingsmigration.h"

namespace {

// Releases of this program in the registry: 10 "Ampliora 6" (the current
// one), 9 "Ampliora 5", 8 "Ampliora 4", and 7 "Ampliora Lite", another
// product whose name ends the walk.
constexpr int kCurrent = 10;

using Entries = std::map<std::string, std::string>;

// These names must equal the registry's, because the migration finds its files through the
// registry while the tests write and read them through this function.
wxString ConfigName(int id)
{
    switch (id) {
    case 10:
        return "Ampliora 6";
    case 9:
        return "Ampliora 5";
    case 8:
        return "Ampliora 4";
    case 7:
        return "Ampliora Lite";
    default:
        return wxString();
    }
}

void WriteEntries(int id, const Entries& entries)
{
    // The entries reach the disk when the object is destroyed at the end of the function. The keys
    // are absolute paths, so groups are created as needed.
    std::unique_ptr<wxFileConfig> config(CreateConfig(ConfigName(id)));
    ASSERT_NE(config, nullptr);
    for (const auto& [key, value] : entries)
        config->Write(wxString::FromUTF8(key.c_str()), wxString::FromUTF8(value.c_str()));
}

// A file that exists but holds no entries differs from a missing one, and the walk has to pass
// over both.
void WriteEmptyFile(int id)
{
    std::ofstream(GetConfigFilePath(ConfigName(id)).utf8_str().data()) << "";
}

// Every entry of the file, by full path.
void ReadAll(wxConfigBase& config, Entries& entries)
{
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie)) {
        wxString value;
        config.Read(name, &value);
        // The path is empty at the root, so a root entry becomes "/Key" and a nested one
        // "/Group/Key".
        entries[(config.GetPath() + "/" + name).utf8_str().data()] = value.utf8_str().data();
    }
    // The group names are collected first, because SetPath in the recursion changes the current
    // group on which the enumeration depends.
    std::vector<wxString> groups;
    for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie))
        groups.push_back(name);
    for (const wxString& group : groups) {
        const wxString path = config.GetPath();
        config.SetPath(group);
        ReadAll(config, entries);
        // GetPath gives an absolute path except at the root, where it is empty and "/" has to be
        // used instead.
        config.SetPath(path.empty() ? wxString("/") : path);
    }
}

// Opens the file anew instead of asking the settings store, so it shows what is really on disk. A
// missing file gives an empty map.
Entries ReadEntries(int id)
{
    wxFileConfig config(ConfigName(id), wxString(), GetConfigFilePath(ConfigName(id)), wxString(),
                        wxCONFIG_USE_LOCAL_FILE);
    // Otherwise wxFileConfig would replace $HOME in "$HOME=x" when reading, and the comparison
    // would depend on the environment.
    config.SetExpandEnvVars(false);
    Entries entries;
    ReadAll(config, entries);
    return entries;
}

class SettingsMigration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearTestConfigDir();
        AppHooks hooks;
        hooks.productId = [] { return kCurrent; };
        SetAppHooks(hooks);
    }
    void TearDown() override
    {
        // The store's objects are released before the folder is cleared, so that nothing they
        // still write is left behind for the next test.
        ReleaseScopeConfig(kScopeProduct);
        ReleaseScopeConfig(kScopeProductRoot);
        SetAppHooks(AppHooks());
        ClearTestConfigDir();
    }
};

// Settings of an earlier release with the keys of one installation at
// several depths (in any letter case), and the user's own.
const Entries kEarlierSettings = {
    {"/InstallationDir", "/opt/ampliora5"},
    {"/OutputFormat", "png"},
    {"/SizeUnit", "$HOME=x"},
    {"/Resize Methods/Lanczos/DefaultPreset", "Sharp"},
    {"/Resize Methods/Lanczos/LastCheckForUpdate", "12"},
    {"/Update/lastaskedcheckforupdate", "13"},
    {"/Update/Deep/UPGRADEDATA", "14"},
    {"/Update/Deep/Kept", "yes"},
};

// What remains of kEarlierSettings: four of its eight entries are dropped, at whatever depth and
// in whatever letter case, while their neighbours in the same groups stay.
const Entries kCopiedSettings = {
    {"/OutputFormat", "png"},
    {"/SizeUnit", "$HOME=x"},
    {"/Resize Methods/Lanczos/DefaultPreset", "Sharp"},
    {"/Update/Deep/Kept", "yes"},
};

TEST_F(SettingsMigration, TakesTheNewestEarlierReleaseWithSettings)
{
    const Entries other = {{"/OutputFormat", "tif"}, {"/Group/Key", "8"}};
    struct Case {
        const char* what;
        // Which releases have settings: "entries", "empty file" or nothing.
        bool current8, file9Empty, has9, has8, has7;
        // -1 means that nothing was copied.
        int copiedFrom;
        Entries expected;
    };
    // In "empty 9 file, then 8" the file of release 9 exists without entries, so the walk goes on
    // and copies from 8. In the last row only "Ampliora Lite" has settings, and these must not be
    // taken.
    const Case cases[] = {
        {"nothing anywhere", false, false, false, false, false, -1, {}},
        {"release 9", false, false, true, false, false, 9, kCopiedSettings},
        {"9 before 8", false, false, true, true, false, 9, kCopiedSettings},
        {"empty 9 file, then 8", false, true, false, true, false, 8, other},
        {"only 8", false, false, false, true, false, 8, other},
        {"another product's name ends the walk", false, false, false, false, true, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case leaves a file for the current release, which would count as the user's
        // settings in the next one.
        ClearTestConfigDir();
        if (c.has9)
            WriteEntries(9, kEarlierSettings);
        if (c.file9Empty)
            WriteEmptyFile(9);
        if (c.has8)
            WriteEntries(8, other);
        if (c.has7)
            WriteEntries(7, kEarlierSettings);
        const SettingsMigrationResult result = MigrateProductSettings(kCurrent);
        EXPECT_FALSE(result.hadUserSettings);
        EXPECT_EQ(result.copiedFrom, c.copiedFrom);
        EXPECT_EQ(ReadEntries(kCurrent), c.expected);
        // The list of excluded keys is in force only during a migration and must be empty again
        // afterwards.
        EXPECT_TRUE(GetExcludedConfigKeys().empty());
    }
}

TEST_F(SettingsMigration, CurrentSettingsOfTheUserAreNeverOverwritten)
{
    struct Case {
        const char* what;
        Entries current;
        bool userSettings;
        Entries expected;
    };
    Entries excludedOnly = {{"/LastCheckForUpdate", "100"}, {"/UpgradeData", "7"}};
    Entries withGroupOnly = {{"/Recent Images/file1", "/a.jpg"}};
    // Copying adds to the current file: its own LastCheckForUpdate and UpgradeData stay beside the
    // entries taken from release 9.
    Entries merged = kCopiedSettings;
    merged["/LastCheckForUpdate"] = "100";
    merged["/UpgradeData"] = "7";
    Entries mergedGroup = kCopiedSettings;
    mergedGroup["/Recent Images/file1"] = "/a.jpg";
    const Case cases[] = {
        // The update check's own values do not count as the user's.
        {"excluded keys only", excludedOnly, false, merged},
        // Only entries at the root count; a group alone does not.
        {"a group only", withGroupOnly, false, mergedGroup},
        {"a user entry", {{"/AutoPreview", "0"}}, true, {{"/AutoPreview", "0"}}},
        {"a user entry among excluded ones", {{"/upgradedata", "1"}, {"/OutputFormat", "jpg"}}, true,
         {{"/upgradedata", "1"}, {"/OutputFormat", "jpg"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTestConfigDir();
        WriteEntries(9, kEarlierSettings);
        WriteEntries(kCurrent, c.current);
        const SettingsMigrationResult result = MigrateProductSettings(kCurrent);
        EXPECT_EQ(result.hadUserSettings, c.userSettings);
        // One root entry that is not excluded is enough to stop the copy, although release 9
        // always has settings here.
        EXPECT_EQ(result.copiedFrom, c.userSettings ? -1 : 9);
        EXPECT_EQ(ReadEntries(kCurrent), c.expected);
    }
}

TEST_F(SettingsMigration, NoProductOrUnknownProductMigratesNothing)
{
    WriteEntries(9, kEarlierSettings);
    // None of these ids has a row in the registry, so the settings of release 9 must stay where
    // they are.
    for (int id : {0xFFFFFF, 3, 31}) {
        const SettingsMigrationResult result = MigrateProductSettings(id);
        EXPECT_FALSE(result.hadUserSettings);
        EXPECT_EQ(result.copiedFrom, -1);
    }
    EXPECT_TRUE(ReadEntries(kCurrent).empty());
}

// An object of the settings store made before the migration holds the file
// as it was; were it kept, its next write would put that content back.
TEST_F(SettingsMigration, SettingsStoreDoesNotWriteOlderContentOverTheMigratedFile)
{
    // The application's settings object names the store's files.
    AppSettings settings(nullptr, 0, wxString(), wxString());
    // The empty name makes the store ask the hook. If it used another file, the rest of the test
    // would prove nothing.
    ASSERT_EQ(GetProductConfigName(), "Ampliora 6");
    WriteEntries(9, kEarlierSettings);
    WriteEntries(kCurrent, {{"/LastCheckForUpdate", "100"}});
    // Fetching both scopes makes the store load the file before the migration; without these calls
    // there would be no older content to write back.
    ASSERT_NE(GetScopeConfig(kScopeProductRoot), nullptr);
    ASSERT_NE(GetScopeConfig(kScopeProduct), nullptr);

    ASSERT_EQ(MigrateProductSettings(kCurrent).copiedFrom, 9);
    EXPECT_TRUE(WriteConfigString(kScopeProductRoot, "AfterMigration", "1"));
    EXPECT_TRUE(WriteSettingString("AlsoAfter", "2"));

    // Had an older object been written, the entries copied from release 9 would be missing here.
    // ReadEntries opens the file itself, so both later writes must already be on disk.
    Entries expected = kCopiedSettings;
    expected["/LastCheckForUpdate"] = "100";
    expected["/AfterMigration"] = "1";
    expected["/AlsoAfter"] = "2";
    EXPECT_EQ(ReadEntries(kCurrent), expected);
}

TEST(StripTrailingVersionDigit, OnlyABlankAndOneDigitGo)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // "Ampliora 10" stays whole because a digit, not a blank, stands before its last digit. A tab
    // counts as a blank, and a lone "6" has nothing before it to match.
    const Case cases[] = {
        {"Ampliora 6", "Ampliora"}, {"Ampliora\t5", "Ampliora"}, {"Ampliora 10", "Ampliora 10"},
        {"Ampliora6", "Ampliora6"}, {"Ampliora Lite", "Ampliora Lite"}, {" 6", ""},
        {"6", "6"},                 {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripTrailingVersionDigit(c.text), c.expected) << c.text;
}

TEST(CopyConfigEntries, ExcludesNothingOutsideAMigration)
{
    EXPECT_FALSE(IsExcludedConfigKey("UpgradeData"));
    // Building the objects from an empty stream keeps them in memory, with no file behind them.
    wxStringInputStream noFile("");
    wxFileConfig source(noFile);
    wxFileConfig target(noFile);
    source.Write("/UpgradeData", "1");
    source.Write("/A/B/C", "2");
    // Copying starts at the source's current group: "/A/B/C" arrives as "/Into/B/C", while
    // "/UpgradeData" lies above "/A" and is left behind, though it is not excluded.
    source.SetPath("/A");
    target.SetPath("/Into");
    CopyConfigEntries(source, target);
    // Both current groups come back; the copy lands in the target's.
    EXPECT_EQ(source.GetPath(), "/A");
    EXPECT_EQ(target.GetPath(), "/Into");
    EXPECT_EQ(target.Read("/Into/B/C", ""), "2");
    EXPECT_FALSE(target.HasEntry("/Into/UpgradeData"));
    EXPECT_FALSE(target.HasEntry("/UpgradeData"));
}

} // namespace
