/*
 * Checks how ConfigKey splits a slash-separated name into a folder and a value name, holds a
 * wxConfigBase in that folder while the key lives, and puts the earlier path back when it is
 * destroyed. The tests use in-memory wxMemoryConfig objects, so the user's stored settings are not
 * involved. Keys sit in inner scopes because the restored path can only be seen once the
 * destructor has run.
 */
#include <gtest/gtest.h>

#include <memory>

#include <wx/config.h>
#include <wx/memconf.h>

#include "libs/guicontrols/configkey.h"

namespace {

TEST(ConfigKey, SplitsTheNameIntoFolderAndValue)
{
    struct Case {
        const char* name;
        const char* path;
        const char* valueName;
    };
    const Case cases[] = {
        {"PreviewZoomWarning", "/HiddenDialogs", "PreviewZoomWarning"},
        {"a/b", "/HiddenDialogs/a", "b"},
        {"a/b/c", "/HiddenDialogs/a/b", "c"},
        {"/a/b", "/a", "b"},
    };
    for (const Case& c : cases) {
        // A fresh configuration for each case keeps a value written by one from satisfying the
        // read of another.
        wxMemoryConfig config;
        {
            ConfigKey key(c.name, "HiddenDialogs", &config);
            EXPECT_EQ(key.GetValueName(), c.valueName) << c.name;
            // While the key lives the configuration stands in its folder.
            EXPECT_EQ(config.GetPath(), c.path) << c.name;
            ASSERT_TRUE(config.Write(key.GetValueName(), 7)) << c.name;
        }
        // The value landed where the full name says.
        const wxString full = wxString(c.name).StartsWith("/") ? wxString(c.name)
                                                               : "/HiddenDialogs/" + wxString(c.name);
        // The default of 0 differs from the 7 written, so a value stored in the wrong folder fails
        // here.
        EXPECT_EQ(config.ReadLong(full, 0), 7) << c.name;
    }
}

TEST(ConfigKey, RestoresThePathItFound)
{
    wxMemoryConfig config;
    config.SetPath("/Somewhere/Else");
    {
        ConfigKey key("Warning", "HiddenDialogs", &config);
        EXPECT_EQ(config.GetPath(), "/HiddenDialogs");
    }
    EXPECT_EQ(config.GetPath(), "/Somewhere/Else");

    // Entered again after someone moved the configuration: the key goes
    // back to the path from before it first entered.
    {
        ConfigKey key("x/Warning", "HiddenDialogs", &config);
        config.SetPath("/Moved");
        EXPECT_TRUE(key.Enter());
        EXPECT_EQ(config.GetPath(), "/HiddenDialogs/x");
    }
    EXPECT_EQ(config.GetPath(), "/Somewhere/Else");
}

TEST(ConfigKey, EmptyNameLeavesThePathAlone)
{
    wxMemoryConfig config;
    config.SetPath("/Here");
    {
        ConfigKey key("", "HiddenDialogs", &config);
        EXPECT_EQ(config.GetPath(), "/Here");
        EXPECT_FALSE(key.Enter());
        EXPECT_EQ(config.GetPath(), "/Here");
        config.SetPath("/There");
    }
    // Having moved nothing, the key moves nothing back.
    EXPECT_EQ(config.GetPath(), "/There");
}

TEST(ConfigKey, NullConfigurationMeansTheGlobalOne)
{
    std::unique_ptr<wxConfigBase> own(new wxMemoryConfig);
    // Set returns the former global configuration. It has to be put back before own is destroyed,
    // or the global pointer would dangle.
    wxConfigBase* previous = wxConfigBase::Set(own.get());
    own->SetPath("/Start");
    {
        ConfigKey key("Zoom", "HiddenDialogs", nullptr);
        EXPECT_EQ(key.GetConfig(), own.get());
        EXPECT_EQ(own->GetPath(), "/HiddenDialogs");
    }
    EXPECT_EQ(own->GetPath(), "/Start");
    wxConfigBase::Set(previous);
}

} // namespace
