/*
 * Checks the product table's names, the queries and links built from them, stored versions and
 * settings, the search for install folders and the OEM distribution code. The registry tests
 * choose the running product through the global application hooks and put settings into a test
 * configuration folder. Both outlive a single test, so the fixture resets them before and after
 * it. The install folder and OEM file tests create their own files next to that folder and remove
 * them again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <wx/app.h>
#include <wx/filename.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/appshell.h"
#include "libs/wxkt/src/product/productregistry.h"

namespace {

// The id is kept in a static because the lambda captures nothing and is called after this function
// has returned. A later call therefore also changes what hooks installed earlier answer. Hooks
// that are not set here go back to their defaults, which also drops a version given by an earlier
// call.
void RunAsProduct(int id, wxString (*version)() = nullptr)
{
    static int s_id;
    s_id = id;
    AppHooks hooks;
    hooks.productId = [] { return s_id; };
    hooks.version = version;
    SetAppHooks(hooks);
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files left by a run that broke off would change the lookups, so the folder is cleared
        // before the test as well as after it.
        ClearTestConfigDir();
        SetAppHooks(AppHooks());
        // Language 0 is the one that the expected queries below show as en_GB.
        SetUILanguage(0);
        wxAppConsole::GetInstance()->SetVendorName("Kanovel");
    }
    void TearDown() override
    {
        SetAppHooks(AppHooks());
        SetUILanguage(0);
        ClearTestConfigDir();
    }

    static void Store(const wxString& configName, const wxString& key, const wxString& value)
    {
        // Destroying the wxFileConfig writes it to disk, so the file is complete when Store
        // returns. A failed ASSERT leaves only this helper, not the calling test.
        std::unique_ptr<wxFileConfig> config(CreateConfig(configName));
        ASSERT_NE(config, nullptr);
        config->Write(key, value);
    }
};

TEST_F(RegistryTest, DisplayNames)
{
    // Id 30 stands for the running product. No hook names one yet, so the name is empty; after
    // RunAsProduct(10) the same id gives "Ampliora 6".
    EXPECT_EQ(GetProductDisplayName(30), "");
    RunAsProduct(10);
    struct Case {
        int id;
        const char* name;
    };
    // Ids outside the table (31, 0xFFFFFF, -1) and a gap inside it (3) give an empty name.
    const Case cases[] = {
        {10, "Ampliora 6"}, {30, "Ampliora 6"}, {29, "Kanovel Shared"}, {9, "Ampliora 5"},
        {31, ""},           {0xFFFFFF, ""},     {-1, ""},               {3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetProductDisplayName(c.id), c.name) << c.id;
    EXPECT_EQ(GetProductBundleName(30), "Ampliora 6.app");
}

TEST_F(RegistryTest, EveryTableRowHasOneProductWithItsSettingsNames)
{
    for (int id = 0; id <= 29; ++id) {
        const ktProduct* product = FindProduct(id);
        // Both lookups must agree on gaps: id 3 has no name and so must have no product either.
        EXPECT_EQ(product != nullptr, !GetProductDisplayName(id).empty()) << id;
        if (product) {
            EXPECT_EQ(product->GetId(), id);
            EXPECT_EQ(product->GetConfigName(), GetProductDisplayName(id)) << id;
        }
    }
    RunAsProduct(10);
    EXPECT_EQ(FindProduct(30), nullptr);
    EXPECT_EQ(FindProduct(31), nullptr);

    const wxArrayString names = FindProduct(9)->GetConfigNames();
    ASSERT_EQ(names.size(), 2u);
    // The current name comes first, and settings are looked up in that order. The backslash in the
    // second one separates folder and file.
    EXPECT_EQ(names[0], "Ampliora 5");
    EXPECT_EQ(names[1], "Ampliora 5\\Kanovel");
}

TEST_F(RegistryTest, QueryOfTheRunningProduct)
{
    RunAsProduct(10, [] { return wxString("6.0.1"); });
    // No GTK in this process.
    const wxString platform = "gtk0.0-64";
    EXPECT_EQ(GetPlatformString(), platform);
    // Blanks in the product name become underscores, so "Ampliora 6" is sent as Ampliora_6. The
    // version is the answer of the hook.
    EXPECT_EQ(GetProductQuery(10), "&product=Ampliora_6&platform=" + platform + "&version=6.0.1&lang=en_GB");
    EXPECT_EQ(GetProductQuery(30), GetProductQuery(10));
    // Another product carries no version; no row gives "Unknown".
    EXPECT_EQ(GetProductQuery(9), "&product=Ampliora_5&platform=" + platform + "&lang=en_GB");
    EXPECT_EQ(GetProductQuery(3), "&product=Unknown&platform=" + platform + "&lang=en_GB");

    SetUILanguage(7);
    EXPECT_EQ(GetProductQuery(29), "&product=Kanovel_Shared&platform=" + platform + "&lang=de_DE");

    // The query begins with "&" because it is appended to an address that already has its "?page="
    // part.
    EXPECT_EQ(GetHomePageLink(30), "https://www.kanovel.example/visit.php?page=home" + GetProductQuery(30));
    EXPECT_EQ(GetSupportPageLink(9), "https://www.kanovel.example/visit.php?page=support" + GetProductQuery(9));
}

TEST_F(RegistryTest, SharedComponentVersion)
{
    // Nothing is stored yet, so the default comes back.
    EXPECT_EQ(GetSharedComponentVersion("1.2.0"), "1.2.0");
    EXPECT_EQ(GetComponentVersion(), "1.2.0");
    struct Case {
        const char* stored;
        const char* defaultVersion;
        const char* expected;
    };
    // A stored version may be at most twice as long as the default: "1.2.0" has 5 characters and
    // allows 10, "1.2.3.4.5.6" has 11 and allows 22. Anything longer gives the default. An empty
    // stored value still counts as stored and is returned as it is.
    const Case cases[] = {
        {"2.0.1", "1.2.0", "2.0.1"},
        {"", "1.2.0", ""},
        {"1234567890", "1.2.0", "1234567890"},     // 10 characters
        {"12345678901", "1.2.0", "1.2.0"},         // 11: too long
        {"1.2.3.4.5.6.7.8.9.10.", "1.2.3.4.5.6", "1.2.3.4.5.6.7.8.9.10."}, // 21 of at most 22
        {"1.2.3.4.5.6.7.8.9.10.11", "1.2.3.4.5.6", "1.2.3.4.5.6"},
    };
    for (const Case& c : cases) {
        Store("Kanovel Shared", "Version", c.stored);
        EXPECT_EQ(GetSharedComponentVersion(c.defaultVersion), c.expected) << c.stored;
    }
}

TEST_F(RegistryTest, ProductSettingsAreReadUnderEveryName)
{
    const ktProduct* product = FindProduct(9);
    wxString value = "kept";
    // With no file under either name the caller's value stays untouched, unlike the case below
    // where a file exists but lacks the key.
    EXPECT_FALSE(ReadProductSetting(product, "InstallationDir", value));
    EXPECT_EQ(value, "kept");

    // Only the earlier name's file, in the product's folder.
    Store("Ampliora 5\\Kanovel", "InstallationDir", "/opt/old");
    EXPECT_TRUE(TestFileExists(TestConfigFile("Ampliora 5/Kanovel")));
    EXPECT_TRUE(ReadProductSetting(product, "InstallationDir", value));
    EXPECT_EQ(value, "/opt/old");

    // The current name's file without the key does not hide the earlier one.
    Store("Ampliora 5", "Other", "x");
    EXPECT_TRUE(ReadProductSetting(product, "InstallationDir", value));
    EXPECT_EQ(value, "/opt/old");
    Store("Ampliora 5", "InstallationDir", "/opt/new");
    EXPECT_TRUE(ReadProductSetting(product, "InstallationDir", value));
    EXPECT_EQ(value, "/opt/new");

    // Existing file without the key: empty value.
    value = "kept";
    EXPECT_FALSE(ReadProductSetting(product, "Missing", value));
    EXPECT_EQ(value, "");

    // The group becomes a folder in front of the configuration name.
    Store("Group\\Ampliora 5", "Key", "grouped");
    EXPECT_TRUE(ReadProductSetting(product, "Key", value, "Group"));
    EXPECT_EQ(value, "grouped");
    EXPECT_FALSE(ReadProductSetting(nullptr, "Key", value));
}

TEST(InstallDir, FoundOnlyBesideABundleOfTheProduct)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(TestConfigDir()).parent_path() / "Applications";
    // The search has to climb from Contents/MacOS past the bundle to reach the folder that holds
    // it.
    const fs::path executable = root / "Ampliora 6.app" / "Contents" / "MacOS" / "ampliora";
    fs::create_directories(executable.parent_path());
    std::ofstream(executable.string()) << "";
    const wxString exe = wxString::FromUTF8(executable.string().c_str());
    const wxString folder = wxString::FromUTF8(root.string().c_str());

    EXPECT_EQ(FindInstallDirBeside(exe, "Ampliora 6.app"), folder);
    EXPECT_EQ(FindInstallDirBeside(exe, "Ampliora 5.app"), "");
    // The wanted bundle need not be the one that holds the executable. An empty folder of the
    // right name beside it is enough.
    fs::create_directories(root / "Ampliora 5.app");
    EXPECT_EQ(FindInstallDirBeside(exe, "Ampliora 5.app"), folder);
    EXPECT_EQ(FindInstallDirBeside("/ampliora", "Ampliora 6.app"), "");
    EXPECT_EQ(FindInstallDirBeside("", "Ampliora 6.app"), "");
    fs::remove_all(root);

    // The test program lies in no bundle.
    EXPECT_TRUE(wxFileName::FileExists(GetApplicationPath()));
    EXPECT_EQ(GetProductInstallDir(30), "");
    EXPECT_EQ(GetProductResourcesDir(9), "");
}

TEST(DistributionCode, LastByteOfTheOemFile)
{
    const std::string path = TestConfigDir() + "-oem";
    struct Case {
        const char* content;
        size_t length;
        unsigned char code;
    };
    // The last byte decides. Of the bytes tried here, 'D' and 0xA5 are returned as they are; an
    // 'X', a line feed or an empty file gives 'B', so a trailing line break hides the 'D' before
    // it.
    const Case cases[] = {
        {"", 0, 'B'},     {"D", 1, 'D'},         {"xyzD", 4, 'D'}, {"\xA5", 1, 0xA5},
        {"DX", 2, 'B'},   {"B", 1, 'B'},         {"D\n", 2, 'B'},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read. Binary mode keeps the bytes exactly as listed.
        std::ofstream(path, std::ios::binary).write(c.content, static_cast<std::streamsize>(c.length));
        EXPECT_EQ(ReadDistributionCode(wxString::FromUTF8(path.c_str())), c.code) << c.content;
    }
    std::remove(path.c_str());
    // A missing file and an empty path give the same code as an empty file.
    EXPECT_EQ(ReadDistributionCode(wxString::FromUTF8(path.c_str())), 'B');
    EXPECT_EQ(ReadDistributionCode(""), 'B');
}

TEST(DistributionCode, OnlyThisProgramsReleasesReadTheOemFile)
{
    // No product: the file is never read.
    AppHooks hooks;
    hooks.oemFile = [] { return wxString("/nonexistent/Oem"); };
    SetAppHooks(hooks);
    EXPECT_EQ(GetDistributionCode(), 'B');
    EXPECT_FALSE(HasDistributionCode());
    // No fixture resets the hooks for this test, so it does so itself.
    SetAppHooks(AppHooks());
}

} // namespace
