/*
 * Pins down how a name for a resized image is proposed and how a small counter learns from the
 * names that get chosen. The proposal carries the "(resized)" suffix until the counter reaches 3.
 * LearnSaveNameCounter turns a chosen name into a new count, StoreSaveNameCounter takes the old
 * and the new count and updates the setting, and ReadSaveNameCounter supplies the count for the
 * next proposal. The count is kept in the test configuration directory, which the storing test
 * therefore clears before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/saveasnames.h"
#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/translate.h"

namespace {

// The pointer from data() belongs to a temporary buffer; building the std::string in the return
// statement copies the text before that buffer goes away.
std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

TEST(SaveNameProposal, SuffixKeepsTheSourceExtensionSoOnlyTheFormatReplacesIt)
{
    struct Case {
        const char* source;
        int counter;
        const char* expected;
    };
    const Case cases[] = {
        {"photo.jpg", 0, "photo (resized).jpg"},
        {"photo.jpg", 2, "photo (resized).jpg"},
        {"photo.jpg", 3, "photo.jpg"},
        // A dotted name keeps everything before its last dot.
        {"2023.05.01 party.jpg", 0, "2023.05.01 party (resized).jpg"},
        {"2023.05.01 party.jpg", 3, "2023.05.01 party.jpg"},
        {"scan", 1, "scan (resized)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(ProposeResizedName(c.source, c.counter)), c.expected) << c.source << " at " << c.counter;
}

TEST(SaveNameProposal, SuffixInTheNameIsFoundWithoutFolderAndExtension)
{
    EXPECT_EQ(Utf8(GetResizedSuffix()), "(resized)");
    struct Case {
        const char* chosen;
        const char* source;
        int counter;
        int expected;
    };
    // The result is not limited to the stored range: the source file chosen at a count of 2 gives
    // 4. The limit of 3 shows only after storing and reading back.
    const Case cases[] = {
        // Accepting the proposal lowers the count.
        {"/out/photo (resized).png", "/in/photo.jpg", 1, 0},
        {"/out/2023.05.01 party (resized).png", "/in/2023.05.01 party.jpg", 3, 2},
        // Another name raises it by one, the source file itself by two.
        {"/out/holiday.png", "/in/photo.jpg", 0, 1},
        {"/in/photo.jpg", "/in/photo.jpg", 0, 2},
        {"/in/photo.jpg", "/in/photo.jpg", 2, 4},
        // The suffix only counts in the name, not in the folder.
        {"/out (resized)/photo.png", "/in/photo.jpg", 1, 2},
        // Letter case counts.
        {"/out/photo (Resized).png", "/in/photo.jpg", 1, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LearnSaveNameCounter(c.counter, c.chosen, c.source), c.expected) << c.chosen;
}

TEST(SaveNameCounter, StoredValueStaysBetweenOneAndThreeAndZeroDeletesIt)
{
    // An entry left by an earlier test would make the first read differ from 0.
    ClearTestConfigDir();
    EXPECT_EQ(ReadSaveNameCounter(), 0);

    // Three other names: 1, 2, 3, and a fourth stays at 3.
    int counter = 0;
    for (int i = 0; i < 4; ++i) {
        const int next = LearnSaveNameCounter(counter, "/out/other.png", "/in/photo.jpg");
        StoreSaveNameCounter(counter, next);
        counter = ReadSaveNameCounter();
    }
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(Utf8(ProposeResizedName("photo.jpg", counter)), "photo.jpg");

    // The suffix chosen again: 2, and the suffix returns.
    StoreSaveNameCounter(counter, LearnSaveNameCounter(counter, "/out/photo (resized).png", "/in/photo.jpg"));
    counter = ReadSaveNameCounter();
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(Utf8(ProposeResizedName("photo.jpg", counter)), "photo (resized).jpg");

    // Down to 0: the entry goes instead of holding 0.
    StoreSaveNameCounter(2, 1);
    StoreSaveNameCounter(1, 0);
    int stored = -1;
    EXPECT_FALSE(ReadSettingInt(kSaveNameCounterKey, stored));
    ClearTestConfigDir();
}

TEST(SaveNameCounter, ActionOfEachChange)
{
    // The arguments are the old and the new count. A new count of 0 or less deletes, an equal one
    // keeps, and going from 3 to 5 is still a write.
    EXPECT_EQ(GetSaveNameCounterAction(0, -1), kCounterDelete);
    EXPECT_EQ(GetSaveNameCounterAction(1, 0), kCounterDelete);
    EXPECT_EQ(GetSaveNameCounterAction(3, 3), kCounterKeep);
    EXPECT_EQ(GetSaveNameCounterAction(2, 3), kCounterWrite);
    EXPECT_EQ(GetSaveNameCounterAction(3, 5), kCounterWrite);
}

TEST(LargeOutputRefusal, EnglishTextCarriesTheRecommendation)
{
    // The message depends on the UI language, so that is fixed before the text is built.
    SetUILanguage(0);
    EXPECT_EQ(Utf8(BuildLargeOutputMessage()),
              "The selected output format does not support large images.\n\n"
              "For this resolution or file size we recommend using PNG or TIFF.");
}

} // namespace
