/*
 * Checks how a save name is proposed and how the name and filter chosen in the dialog become a
 * path, a format and a decision to ask about overwriting. A fixed format list and a set of
 * existing paths replace the codecs and the disk.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "libs/wxkt/src/imageapp/savename.h"

namespace {

// The writable formats in the order the codecs are registered.
const WritableFormats kFormats = {
    {"tif", "tiff"}, {"png"}, {"jpg", "jpeg", "jpe"}, {"bmp"}, {"tga"},
};
// These are positions in kFormats and also serve as filter indexes, so they must follow the order
// of its rows.
constexpr int kTiff = 0;
constexpr int kPng = 1;
constexpr int kJpeg = 2;

TEST(SaveName, ProposalTakesTheFormatsExtension)
{
    // Only the last extension is replaced, so ".raw" stays.
    EXPECT_EQ(ProposeSaveName("/photos/beach.raw.cr2", "jpg"), "/photos/beach.raw.jpg");
    EXPECT_EQ(ProposeSaveName("/photos/beach", "png"), "/photos/beach.png");
    EXPECT_EQ(ProposeSaveName("beach.tif", "tif"), "beach.tif");
}

TEST(SaveName, ChosenNameAndFormat)
{
    const std::set<std::string> existing = {"/out/photo.jpg", "/out/old.png"};
    // Compares whole paths exactly, letter case included.
    const auto exists = [&](const wxString& path) { return existing.count(path.utf8_str().data()) > 0; };
    struct Case {
        const char* what;
        const char* chosen;
        int filter;
        const char* path;
        const char* format;
        bool askOverwrite;
    };
    // The format is reported by the first extension of its row: "/out/a.jpeg" keeps its name but
    // gives "jpg".
    const Case cases[] = {
        {"no extension gets the filter's", "/out/new", kJpeg, "/out/new.jpg", "jpg", false},
        {"the added extension names an existing file", "/out/photo", kJpeg, "/out/photo.jpg", "jpg", true},
        {"a typed extension of the filter's format", "/out/a.jpeg", kJpeg, "/out/a.jpeg", "jpg", false},
        {"a typed extension of another format chooses it", "/out/a.png", kJpeg, "/out/a.png", "png", false},
        {"case is ignored", "/out/A.TIFF", kPng, "/out/A.TIFF", "tif", false},
        // The toolkit asked about names as typed.
        {"a typed existing name is not asked again", "/out/old.png", kJpeg, "/out/old.png", "png", false},
        {"an unknown extension keeps the filter's format", "/out/a.v2", kTiff, "/out/a.v2", "tif", false},
        {"a filter out of range is the first format", "/out/b", 17, "/out/b.tif", "tif", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveNameChoice choice;
        ASSERT_TRUE(ResolveSaveName(c.chosen, c.filter, kFormats, exists, choice));
        EXPECT_EQ(std::string(choice.path.utf8_str().data()), c.path);
        EXPECT_EQ(std::string(choice.formatExtension.utf8_str().data()), c.format);
        EXPECT_EQ(choice.askOverwrite, c.askOverwrite);
    }
}

TEST(SaveName, NothingToWrite)
{
    SaveNameChoice choice;
    // Without formats there is nothing to choose, so the call fails; null can stand for the exists
    // callback here.
    EXPECT_FALSE(ResolveSaveName("/out/a", 0, {}, nullptr, choice));
    EXPECT_EQ(FindFormatOfExtension(kFormats, "jpe"), kJpeg);
    // Unknown and empty extensions both give -1, which no position in the list can be.
    EXPECT_EQ(FindFormatOfExtension(kFormats, "gif"), -1);
    EXPECT_EQ(FindFormatOfExtension(kFormats, ""), -1);
}

} // namespace
