#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "foundation/tests/tempfolder.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/appshell.h"
#include "libs/wxkt/src/app/helpfiles.h"

namespace {

wxString Wx(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

// Sets or clears the resources override for the life of the object.
class ResourcesOverride {
public:
    explicit ResourcesOverride(const wxString& folder)
    {
        if (folder.empty())
            wxUnsetEnv(kResourcesDirVariable);
        else
            wxSetEnv(kResourcesDirVariable, folder);
    }
    ~ResourcesOverride() { wxUnsetEnv(kResourcesDirVariable); }
};

TEST(PlatformString, GtkVersionOfTheProcess)
{
    EXPECT_EQ(MakePlatformString(3, 24), "gtk3.24-64");
    // This test program has no GTK.
    EXPECT_EQ(GetPlatformString(), "gtk0.0-64");
}

TEST(ResourcesDir, CandidatesInOrder)
{
    const wxArrayString installed = GetResourcesDirCandidates("/usr/local/bin/ampliora", "/opt/res");
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(installed[0], "/opt/res");
    EXPECT_EQ(installed[1], "/usr/local/share/ampliora");

    // This test program runs from the build tree: the source tree's folder
    // comes before the installed one.
    const wxArrayString built = GetResourcesDirCandidates(GetApplicationPath(), wxString());
    ASSERT_EQ(built.size(), 2u);
    EXPECT_TRUE(built[0].EndsWith("/resources"));
    EXPECT_TRUE(wxFileName::DirExists(wxFileName(built[0]).GetPath()));
    EXPECT_TRUE(built[1].EndsWith("/share/ampliora"));

    EXPECT_TRUE(GetResourcesDirCandidates("", "").empty());
}

TEST(ResourcesDir, FirstExistingFolderWins)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    {
        ResourcesOverride useIt(Wx(folder.Path()));
        EXPECT_EQ(GetProductResourcesDir(kRunningProduct), Wx(folder.Path()));
        // The "Oem" file lies there.
        EXPECT_EQ(GetAppOemFile(), Wx(folder.File("Oem")));
    }
    {
        // A folder that does not exist is passed over.
        ResourcesOverride missing(Wx(folder.File("missing")));
        const wxString found = GetProductResourcesDir(kRunningProduct);
        EXPECT_NE(found, Wx(folder.File("missing")));
        if (!found.empty()) {
            EXPECT_TRUE(wxFileName::DirExists(found));
        }
    }
}

class HelpFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        SetUILanguage(0);
    }
    void TearDown() override { SetUILanguage(0); }

    wxString Make(const std::string& relative)
    {
        const std::filesystem::path path = std::filesystem::path(m_folder.Path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string()) << "<html></html>";
        return Wx(path.string());
    }
    wxString Root() const { return Wx(m_folder.Path()); }

    TempFolder m_folder;
};

TEST_F(HelpFiles, LanguageFoldersBeforeTheGeneralPage)
{
    wxString found;
    EXPECT_FALSE(FindHelpFile(found, Root()));

    const wxString general = Make("Help/index.html");
    ASSERT_TRUE(FindHelpFile(found, Root()));
    EXPECT_EQ(found, general);

    // German: the language's files come first, in the search order.
    SetUILanguage(LanguageFromLocale("de_DE", true));
    ASSERT_EQ(GetLanguageCode(kCurrentLanguage), "de_DE");
    const wxString content = Make("Help/content/index_de.html");
    ASSERT_TRUE(FindHelpFile(found, Root()));
    EXPECT_EQ(found, content);
    const wxString modules = Make("Help/modules/index_de.html");
    ASSERT_TRUE(FindHelpFile(found, Root()));
    EXPECT_EQ(found, modules);
    const wxString own = Make("Help/de/index.html");
    ASSERT_TRUE(FindHelpFile(found, Root()));
    EXPECT_EQ(found, own);

    // English finds none of the German files.
    SetUILanguage(0);
    ASSERT_TRUE(FindHelpFile(found, Root()));
    EXPECT_EQ(found, general);
}

TEST_F(HelpFiles, StandardRootsEndWithTheWorkingFolder)
{
    ResourcesOverride resources(Root());
    const wxArrayString roots = GetHelpRoots();
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots[roots.size() - 2], Root());
    EXPECT_EQ(roots.Last(), wxGetCwd());
    EXPECT_EQ(GetHelpRoots("/given").size(), 1u);

    const wxString page = Make("Help/index.html");
    wxString found;
    ASSERT_TRUE(FindHelpFile(found));
    EXPECT_EQ(found, page);
}

} // namespace
