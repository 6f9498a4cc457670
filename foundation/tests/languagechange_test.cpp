#include <gtest/gtest.h>

#include <vector>

#include "foundation/languagechange.h"
#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/translate.h"

namespace {

struct Asked {
    bool question;
    wxString message;
    int languageWhileAsking;
};

// The state of this flow lives for the process, so the steps form one
// story.
TEST(LanguageChange, StoresTheChoiceForTheNextStartAndKeepsTheRunningLanguage)
{
    FlushCommonConfig();
    ClearTestConfigDir();
    SetUILanguage(0);
    std::vector<Asked> asked;
    bool answer = true;
    const LanguageChangeAsker ask = [&](bool question, const wxString& message) {
        asked.push_back({question, message, GetUILanguage()});
        return answer;
    };
    const wxString notSet = "none";

    // The running language: nothing to ask, nothing stored.
    EXPECT_FALSE(ChangeInterfaceLanguage(0, ask));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(LoadLanguageSetting(notSet), notSet);

    // Out of range: ignored.
    EXPECT_FALSE(ChangeInterfaceLanguage(25, ask));
    EXPECT_FALSE(ChangeInterfaceLanguage(-1, ask));
    EXPECT_TRUE(asked.empty());

    // Another language: told in that language, stored, and the interface
    // stays English until the next start.
    EXPECT_TRUE(ChangeInterfaceLanguage(7, ask));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].question);
    EXPECT_EQ(asked[0].languageWhileAsking, 7);
    EXPECT_EQ(asked[0].message,
              TranslateTo("This setting will be effective the next time the program is run.", 7));
    EXPECT_EQ(GetUILanguage(), 0);
    EXPECT_EQ(LoadLanguageSetting(notSet), "de_DE");
    EXPECT_EQ(GetChosenLanguage(), 7);

    // The same choice again asks nothing.
    EXPECT_FALSE(ChangeInterfaceLanguage(7, ask));
    EXPECT_EQ(asked.size(), 1u);

    // Back to the running language is a change of the stored choice.
    EXPECT_TRUE(ChangeInterfaceLanguage(0, ask));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(LoadLanguageSetting(notSet), "en_GB");
    EXPECT_EQ(GetChosenLanguage(), 0);

    // An answer that declines stores nothing.
    answer = false;
    EXPECT_FALSE(ChangeInterfaceLanguage(11, ask));
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(LoadLanguageSetting(notSet), "en_GB");
    EXPECT_EQ(GetChosenLanguage(), 0);
    EXPECT_EQ(GetUILanguage(), 0);

    FlushCommonConfig();
    ClearTestConfigDir();
}

} // namespace
