/*
 * Checks in which folder the open and save dialogs start. The answer comes from a cache in the
 * process, then from the stored settings, then from the other dialog's folder, and at last from
 * the documents folder. Settings and cache are separate state, so the fixture clears both;
 * clearing only the cache imitates a new process.
 */
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "libs/wxkt/src/imageapp/rememberedfolders.h"

namespace {

class RememberedFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearTestConfigDir();
        ForgetRememberedFolders();
    }
    void TearDown() override
    {
        ForgetRememberedFolders();
        ClearTestConfigDir();
    }
};

TEST_F(RememberedFolders, NewProcessStartsBothDialogsInTheDocumentsFolder)
{
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    wxString folder;
    // The first lookup fails and fills the cache; the next one finds it.
    EXPECT_FALSE(LookupRememberedFolder(kOpenFolder, folder));
    EXPECT_EQ(folder, documents);
    EXPECT_TRUE(LookupRememberedFolder(kOpenFolder, folder));
    EXPECT_EQ(folder, documents);
    ForgetRememberedFolders();
    EXPECT_EQ(StartFolderFor(kOpenFolder), documents);
    EXPECT_EQ(StartFolderFor(kSaveFolder), documents);
}

TEST_F(RememberedFolders, EachDialogFallsBackOnTheOthersFolder)
{
    WriteSettingString("FileDir", "/photos/in");
    EXPECT_EQ(StartFolderFor(kOpenFolder), "/photos/in");
    // Nothing saved yet: the save dialog starts where images were opened.
    EXPECT_EQ(StartFolderFor(kSaveFolder), "/photos/in");

    // The argument is the path of a file, but its folder is what gets stored:
    // "/photos/out/big.jpg" gives "/photos/out".
    RememberFolderOf(kSaveFolder, "/photos/out/big.jpg");
    wxString stored;
    EXPECT_TRUE(ReadSettingString("FileDirSave", stored));
    EXPECT_EQ(stored, "/photos/out");
    EXPECT_EQ(StartFolderFor(kSaveFolder), "/photos/out");
    // Saving must not move the folder of the open dialog.
    EXPECT_EQ(StartFolderFor(kOpenFolder), "/photos/in");

    // The cache answers without the settings.
    WriteSettingString("FileDirSave", "/elsewhere");
    EXPECT_EQ(StartFolderFor(kSaveFolder), "/photos/out");
    // With the cache gone the setting changed above is read at last.
    ForgetRememberedFolders();
    EXPECT_EQ(StartFolderFor(kSaveFolder), "/elsewhere");
}

} // namespace
