/*
 * Builds small folder trees on disk, scans them for files and checks what is found. The scan adds
 * one entry per file, holding the file and the folder the scan began at, and its return value
 * tells whether the folder could be read. The tests cover sub-folders, hidden files, symbolic
 * links and a folder that does not exist.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/opendocument.h"
#include "foundation/tests/tempfolder.h"

namespace {

// Gives paths relative to the root by cutting its length and one separator, so root must come
// without a trailing slash and each entry must lie below it.
std::vector<std::string> Names(const std::vector<FoundFile>& entries, const std::string& root)
{
    std::vector<std::string> names;
    for (const FoundFile& entry : entries) {
        std::string path = entry.file.GetFullPath().utf8_str().data();
        names.push_back(path.substr(root.size() + 1));
    }
    return names;
}

TEST(FolderScan, FilesAndSubFoldersButNoHiddenEntries)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::filesystem::create_directories(folder.File("sub/deeper"));
    WriteBytes(folder.File("a.png"), "a");
    WriteBytes(folder.File(".hidden.png"), "h");
    WriteBytes(folder.File("sub/b.png"), "b");
    WriteBytes(folder.File("sub/deeper/c.png"), "c");

    std::vector<FoundFile> entries;
    EXPECT_TRUE(ScanPathForImages(folder.Path(), true, entries));
    std::vector<std::string> names = Names(entries, folder.Path());
    // The order in which a folder's entries are read is up to the file system, so the names are
    // sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "sub/b.png", "sub/deeper/c.png"}));
    // Files found in sub-folders also carry the folder the scan began at, not the one they lie in.
    for (const FoundFile& entry : entries)
        EXPECT_EQ(entry.root.GetFullPath(), wxFileName::DirName(folder.Path()).GetFullPath());

    // Emptied so that the exact comparison below cannot see results of the first scan.
    entries.clear();
    EXPECT_TRUE(ScanPathForImages(folder.Path(), false, entries));
    EXPECT_EQ(Names(entries, folder.Path()), (std::vector<std::string>{"a.png"}));
}

TEST(FolderScan, SymbolicLinksAreNotFollowed)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::filesystem::create_directories(folder.File("pictures"));
    WriteBytes(folder.File("pictures/photo.jpg"), "p");
    // A link back to the parent would make a following walk endless.
    ASSERT_EQ(symlink(folder.Path().c_str(), folder.File("pictures/loop").c_str()), 0);

    std::vector<FoundFile> entries;
    EXPECT_TRUE(ScanPathForImages(folder.Path(), true, entries));
    // Room for the photo and the link itself; a walk through the link would find the photo again
    // and again.
    ASSERT_LE(entries.size(), 2u);
    // The link itself may be listed, as no file to open; the picture is.
    int files = 0;
    // FileExists is false for a folder, and the link leads to one, so only the photo is counted.
    for (const FoundFile& entry : entries)
        files += entry.file.FileExists() ? 1 : 0;
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(GetFolderScanFlags(true) & wxDIR_NO_FOLLOW);
    EXPECT_FALSE(GetFolderScanFlags(true) & wxDIR_HIDDEN);
}

TEST(FolderScan, MissingFolderFails)
{
    TempFolder folder;
    std::vector<FoundFile> entries;
    EXPECT_FALSE(ScanPathForImages(folder.File("missing"), true, entries));
    EXPECT_TRUE(entries.empty());
}

} // namespace
