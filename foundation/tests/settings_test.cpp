#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/memconf.h>

#include "foundation/settings.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/tests/support/testhome.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FlushCommonConfig();
        ClearTestConfigDir();
        SetProductConfigNameHook(nullptr);
        SetOemNameHook(nullptr);
        UseProduct("Test Product", "");
    }
    void TearDown() override
    {
        FlushCommonConfig();
        SetProductConfigNameHook(nullptr);
        SetOemNameHook(nullptr);
    }

    static void UseProduct(const wxString& name, const wxString& group)
    {
        AppSettings settings(nullptr, 0, name, group);
    }
    static void UseOemBrand(OemNameHook oemName)
    {
        SetOemNameHook(oemName);
    }
};

wxString Brand()
{
    return "Brand Name";
}

TEST_F(SettingsTest, EachScopeWritesItsOwnFile)
{
    UseOemBrand(Brand);
    ASSERT_TRUE(WriteConfigString(kScopeCommon, "Key", "common"));
    ASSERT_TRUE(WriteConfigString(kScopeApp, "Key", "oem"));
    ASSERT_TRUE(WriteConfigString(kScopeProduct, "Key", "product"));

    EXPECT_NE(ReadBytes(TestConfigFile("Common")).find("Key=common"), std::string::npos);
    EXPECT_NE(ReadBytes(TestConfigFile("Brand Name")).find("Key=oem"), std::string::npos);
    EXPECT_NE(ReadBytes(TestConfigFile("Test Product")).find("Key=product"), std::string::npos);

    wxString text;
    EXPECT_TRUE(ReadConfigString(kScopeApp, "Key", text));
    EXPECT_EQ(text, "oem");
}

TEST_F(SettingsTest, WithoutOemBrandTheOemScopeWritesNothing)
{
    EXPECT_FALSE(UsesAppScope());
    EXPECT_FALSE(WriteConfigString(kScopeApp, "Key", "lost"));
    wxString text = "unchanged";
    EXPECT_FALSE(ReadConfigString(kScopeApp, "Key", text));
    EXPECT_EQ(text, "unchanged");
}

TEST_F(SettingsTest, GroupPathAppliesToScopeTwoButNotThree)
{
    UseProduct("Test Product", "Profiles");
    ASSERT_TRUE(WriteConfigString(kScopeProduct, "Key", "in group"));
    ASSERT_TRUE(WriteConfigString(kScopeProductRoot, "Key", "at root"));

    const std::string text = ReadBytes(TestConfigFile("Test Product"));
    const size_t group = text.find("[Profiles]");
    ASSERT_NE(group, std::string::npos) << text;
    EXPECT_NE(text.find("Key=in group", group), std::string::npos) << text;
    EXPECT_LT(text.find("Key=at root"), group) << text;

    wxString value;
    EXPECT_TRUE(ReadConfigString(kScopeProduct, "Key", value));
    EXPECT_EQ(value, "in group");
    EXPECT_TRUE(ReadConfigString(kScopeProductRoot, "Key", value));
    EXPECT_EQ(value, "at root");
}

TEST_F(SettingsTest, GlobalConfigurationIsPutBackAfterScopeTwo)
{
    UseProduct("Test Product", "Profiles");
    std::unique_ptr<wxConfigBase> sentinel(new wxMemoryConfig);
    wxConfigBase::Set(sentinel.get());

    wxFileConfig* config = GetScopeConfig(kScopeProduct);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(wxConfigBase::Get(false), config);
    EXPECT_EQ(config->GetPath(), "/Profiles");
    // Asking twice must not remember the store's own object as the one to
    // put back.
    EXPECT_EQ(GetScopeConfig(kScopeProduct), config);
    ReleaseScopeConfig(kScopeProduct);
    EXPECT_EQ(wxConfigBase::Get(false), sentinel.get());

    WriteSettingString("Key", "value");
    EXPECT_EQ(wxConfigBase::Get(false), sentinel.get());
    wxConfigBase::Set(nullptr);
}

TEST_F(SettingsTest, BackslashInANameMakesASubfolder)
{
    UseProduct("Kanovel\\Tool", "");
    ASSERT_TRUE(WriteSettingString("Key", "value"));
    EXPECT_TRUE(TestFileExists(TestConfigFile("Kanovel/Tool")));
    EXPECT_FALSE(TestFileExists(TestConfigFile("Kanovel\\Tool")));
}

TEST_F(SettingsTest, FileNamesOfConfigurationNames)
{
    const auto inConfigDir = [](const char* file) { return wxString::FromUTF8((TestConfigDir() + file).c_str()); };
    EXPECT_EQ(GetConfigFilePath("Ampliora 6"), inConfigDir("/Ampliora 6.conf"));
    EXPECT_EQ(GetConfigFilePath("Brand 2.1"), inConfigDir("/Brand 2.1.conf"));
    // No name reaches outside the configuration folder.
    EXPECT_EQ(GetConfigFilePath("..\\..\\Escape"), inConfigDir("/Escape.conf"));
    EXPECT_EQ(GetConfigFilePath("/etc/passwd"), inConfigDir("/etc/passwd.conf"));
    EXPECT_EQ(CreateConfig(""), nullptr);
    EXPECT_EQ(CreateConfig("\\..\\"), nullptr);
}

TEST_F(SettingsTest, TypedReadsOfMissingKeys)
{
    wxString text = "kept";
    EXPECT_FALSE(ReadSettingString("Missing", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(ReadSettingString("Missing", text, "default"));
    EXPECT_EQ(text, "default");

    int value = 17;
    EXPECT_FALSE(ReadSettingInt("Missing", value));
    EXPECT_EQ(value, 17);

    ASSERT_TRUE(WriteSettingString("Word", "abc"));
    EXPECT_TRUE(ReadSettingInt("Word", value));
    EXPECT_EQ(value, 0);

    ASSERT_TRUE(WriteSettingInt("Number", -42));
    EXPECT_TRUE(ReadSettingInt("Number", value));
    EXPECT_EQ(value, -42);
    EXPECT_TRUE(ReadSettingString("Number", text, "default"));
    EXPECT_EQ(text, "-42");
}

TEST_F(SettingsTest, CommonConfigIsWrittenWhenFlushed)
{
    wxFileConfig* config = GetCommonConfig();
    ASSERT_NE(config, nullptr);
    config->Write("Held", "yes");
    EXPECT_EQ(ReadBytes(TestConfigFile("Common")).find("Held=yes"), std::string::npos);
    FlushCommonConfig();
    EXPECT_NE(ReadBytes(TestConfigFile("Common")).find("Held=yes"), std::string::npos);
}

TEST_F(SettingsTest, UpgradeInfoGoesToTheOemFileWhenThereIsABrand)
{
    StoreUpgradeInfo("product info");
    EXPECT_NE(ReadBytes(TestConfigFile("Test Product")).find("UpgradeInfo=product info"), std::string::npos);
    EXPECT_EQ(LoadUpgradeInfo(), "product info");

    UseOemBrand(Brand);
    EXPECT_EQ(LoadUpgradeInfo(), "");
    StoreUpgradeInfo("oem info");
    EXPECT_NE(ReadBytes(TestConfigFile("Brand Name")).find("UpgradeInfo=oem info"), std::string::npos);
    EXPECT_EQ(LoadUpgradeInfo(), "oem info");
    EXPECT_EQ(ReadBytes(TestConfigFile("Test Product")).find("oem info"), std::string::npos);
}

TEST_F(SettingsTest, UpdateCheckTimesAreWholeSecondsAndSurvive2038)
{
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    StoreLastCheckForUpdate();
    StoreLastAskedCheckForUpdate();
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(LoadLastCheckForUpdate(), before);
    EXPECT_LE(LoadLastCheckForUpdate(), after);
    EXPECT_GE(LoadLastAskedCheckForUpdate(), before);
    EXPECT_LE(LoadLastAskedCheckForUpdate(), after);

    // 2100-01-01, past the range of 32 bits.
    ASSERT_TRUE(WriteSettingString("LastCheckForUpdate", "4102444800"));
    EXPECT_EQ(LoadLastCheckForUpdate(), 4102444800LL);

    StoreUpgradeData(5000000000LL);
    EXPECT_NE(ReadBytes(TestConfigFile("Test Product")).find("UpgradeData=5000000000"), std::string::npos);
    EXPECT_EQ(LoadUpgradeData(), 5000000000LL);
    StoreUpgradeData(-7);
    EXPECT_EQ(LoadUpgradeData(), -7);

    ASSERT_TRUE(WriteSettingString("LastAskedCheckForUpdate", "soon"));
    EXPECT_EQ(LoadLastAskedCheckForUpdate(), 0);
    ClearTestConfigDir();
    EXPECT_EQ(LoadLastCheckForUpdate(), 0);
    EXPECT_EQ(LoadUpgradeData(), 0);
}

TEST_F(SettingsTest, LanguageComesFromCommonThenTheProductThenTheDefault)
{
    EXPECT_EQ(LoadLanguageSetting("EN_US"), "EN_US");
    ASSERT_TRUE(WriteSettingString("/Language", "de_DE"));
    EXPECT_EQ(LoadLanguageSetting("EN_US"), "de_DE");
    StoreLanguage("fr_FR");
    EXPECT_NE(ReadBytes(TestConfigFile("Common")).find("Language=fr_FR"), std::string::npos);
    EXPECT_EQ(LoadLanguageSetting("EN_US"), "fr_FR");
}

TEST_F(SettingsTest, AppSettingsKeysByIndex)
{
    static const char* const kKeys[] = {"AutoPreview", "OutputFormat"};
    AppSettings settings(kKeys, 2, "Test Product", "");

    EXPECT_FALSE(settings.ReadBool(0));
    EXPECT_TRUE(settings.WriteBool(0, true));
    EXPECT_TRUE(settings.ReadBool(0));
    EXPECT_TRUE(settings.WriteBool(0, false));
    EXPECT_FALSE(settings.ReadBool(0));

    EXPECT_TRUE(settings.WriteString(1, "png"));
    wxString text;
    EXPECT_TRUE(settings.ReadString(1, text));
    EXPECT_EQ(text, "png");

    // The index equal to the key count, and below 0, name no key.
    EXPECT_FALSE(settings.WriteBool(2, true));
    EXPECT_FALSE(settings.ReadBool(2));
    EXPECT_FALSE(settings.WriteString(-1, "x"));
    text = "kept";
    EXPECT_FALSE(settings.ReadString(2, text, "default"));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(ReadBytes(TestConfigFile("Test Product")).find("=x"), std::string::npos);
}

TEST_F(SettingsTest, ProductNameComesFromTheFrameworksHook)
{
    // No product: the toolkit's application name.
    EXPECT_EQ(GetProductConfigName(), wxAppConsole::GetInstance()->GetAppName());
    UseProduct("", "");
    ASSERT_TRUE(WriteSettingString("Key", "value"));
    EXPECT_TRUE(TestFileExists(TestConfigFile(std::string(wxAppConsole::GetInstance()->GetAppName().utf8_str()))));
    // A hook that knows no product answers as no hook does.
    SetProductConfigNameHook([] { return wxString(); });
    EXPECT_EQ(GetProductConfigName(), wxAppConsole::GetInstance()->GetAppName());

    SetProductConfigNameHook([] { return wxString("Ampliora 6"); });
    EXPECT_EQ(GetProductConfigName(), "Ampliora 6");
    UseProduct("", "");
    ASSERT_TRUE(WriteSettingString("Key", "value"));
    EXPECT_TRUE(TestFileExists(TestConfigFile("Ampliora 6")));

    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    ASSERT_NE(config, nullptr);
    wxString text;
    EXPECT_TRUE(config->Read("Key", &text));
    EXPECT_EQ(text, "value");
}

TEST(ConfigSubgroups, NamesOfTheDirectSubgroupsAndThePathLeftAsItWas)
{
    wxMemoryConfig config;
    config.Write("/Presets/b 2/Key", 1);
    config.Write("/Presets/a%2F1/Deeper/Key", 2);
    config.Write("/Presets/Loose", 3);
    config.SetPath("/Elsewhere");
    std::vector<wxString> names = ConfigSubgroupNames(config, "/Presets");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<wxString>{"a%2F1", "b 2"}));
    EXPECT_EQ(config.GetPath(), "/Elsewhere");
    EXPECT_TRUE(ConfigSubgroupNames(config, "/Missing").empty());
    EXPECT_EQ(config.GetPath(), "/Elsewhere");
}

TEST(SettingNumbers, TextsAreDecimalWithoutTheLocale)
{
    EXPECT_EQ(FormatSettingNumber(0), "0");
    EXPECT_EQ(FormatSettingNumber(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(ParseSettingNumber("1234567890123"), 1234567890123LL);
    EXPECT_EQ(ParseSettingNumber(" +15"), 15);
    EXPECT_EQ(ParseSettingNumber("-3"), -3);
    EXPECT_EQ(ParseSettingNumber("12abc"), 12);
    EXPECT_EQ(ParseSettingNumber("abc"), 0);
    EXPECT_EQ(ParseSettingNumber(""), 0);
    EXPECT_EQ(ParseSettingNumber("99999999999999999999"), 0);
}

} // namespace
