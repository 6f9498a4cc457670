// The settings store names its files after what the framework's hooks
// answer: the product registry's configuration name for the running
// product, and the application's OEM brand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/filename.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/tests/tempfolder.h"
#include "libs/wxkt/src/app/apphooks.h"

namespace {

class SettingsHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Flushing comes before clearing, so that a file it may write is removed too.
        FlushCommonConfig();
        ClearTestConfigDir();
        SetAppHooks(AppHooks());
    }
    void TearDown() override
    {
        FlushCommonConfig();
        SetAppHooks(AppHooks());
        ClearTestConfigDir();
    }

    // The object is gone when this returns, but the settings functions called afterwards use the
    // names it has set. An empty name leaves the choice to the product hook or, without a product,
    // to the toolkit's application name.
    static void UseProduct(const wxString& name)
    {
        AppSettings settings(nullptr, 0, name, "");
    }
};

TEST_F(SettingsHooksTest, ProductNameComesFromTheRegistry)
{
    // No product: the toolkit's application name.
    EXPECT_EQ(GetProductConfigName(), wxAppConsole::GetInstance()->GetAppName());
    UseProduct("");
    ASSERT_TRUE(WriteSettingString("Key", "value"));
    EXPECT_TRUE(TestFileExists(TestConfigFile(std::string(wxAppConsole::GetInstance()->GetAppName().utf8_str()))));

    AppHooks hooks;
    hooks.productId = [] { return 10; };
    SetAppHooks(hooks);
    EXPECT_EQ(GetProductConfigName(), "Ampliora 6");
    // The configuration name already follows the new hook; setting up the store again makes the
    // next write go to the file of that name.
    UseProduct("");
    ASSERT_TRUE(WriteSettingString("Key", "value"));
    EXPECT_TRUE(TestFileExists(TestConfigFile("Ampliora 6")));

    // The caller owns the returned object, which the unique_ptr deletes.
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    ASSERT_NE(config, nullptr);
    wxString text;
    EXPECT_TRUE(config->Read("Key", &text));
    EXPECT_EQ(text, "value");

    // An id that the registry does not hold is no product.
    hooks.productId = [] { return 3; };
    SetAppHooks(hooks);
    EXPECT_EQ(GetProductConfigName(), wxAppConsole::GetInstance()->GetAppName());
}

TEST_F(SettingsHooksTest, OemScopeIsTheApplicationsBrand)
{
    UseProduct("Test Product");
    EXPECT_FALSE(UsesAppScope());
    // Without a brand the application scope has no file, so the write reports failure.
    EXPECT_FALSE(WriteConfigString(kScopeApp, "Key", "lost"));

    AppHooks hooks;
    hooks.oemName = [] { return wxString("Brand Name"); };
    SetAppHooks(hooks);
    EXPECT_TRUE(UsesAppScope());
    StoreUpgradeInfo("oem info");
    // The information must land in the brand's file and, as checked below, not in the product's.
    EXPECT_NE(ReadBytes(TestConfigFile("Brand Name")).find("UpgradeInfo=oem info"), std::string::npos);
    EXPECT_EQ(LoadUpgradeInfo(), "oem info");
    EXPECT_EQ(ReadBytes(TestConfigFile("Test Product")).find("oem info"), std::string::npos);

    SetAppHooks(AppHooks());
    // The scope follows the hook at once, without a new AppSettings.
    EXPECT_FALSE(UsesAppScope());
}

} // namespace
