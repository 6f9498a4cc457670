// Choosing the interface language: the choice takes effect at the next
// start, from the built-in tables, and can be taken back the same way.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/menu.h>

#include "app/mainframe.h"
#include "app/tests/e2e/e2esupport.h"
#include "app/tests/e2e/programrun.h"
#include "privlibs/update/gui/updatedialogs.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// The titles of the menu bar, left to right.
std::vector<std::string> MenuTitles(Script& script)
{
    return script.Gui([] {
        std::vector<std::string> titles;
        wxMenuBar* bar = Script::Frame()->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            titles.push_back(Utf8(bar->GetMenuLabelText(i)));
        return titles;
    });
}

// The labels of one menu's items (separators left out).
std::vector<std::string> ItemLabels(Script& script, size_t menuIndex)
{
    return script.Gui([menuIndex] {
        std::vector<std::string> labels;
        wxMenu* menu = Script::Frame()->GetMenuBar()->GetMenu(menuIndex);
        for (wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator())
                labels.push_back(Utf8(item->GetItemLabelText()));
        return labels;
    });
}

const std::vector<std::string> kEnglishTitles = {"File", "Edit", "Options", "View", "Help"};
const std::vector<std::string> kGermanTitles = {"Datei", "Bearbeiten", "Optionen", "Ansicht", "Hilfe"};

// Chooses the language from the Options menu, as shown in the running
// language, and agrees to the note that it takes effect at the next start.
void ChooseLanguage(Script& script, const char* optionsTitle, const char* languagesLabel, const char* language,
                    const char* expectedNote)
{
    script.AnswerMessageBoxes(Agree);
    const size_t before = script.MessageBoxCount();
    ASSERT_TRUE(script.ChooseMenuPath(wxString::FromUTF8(optionsTitle),
                                      {wxString::FromUTF8(languagesLabel), wxString::FromUTF8(language)}));
    DialogSeen note;
    ASSERT_TRUE(script.WaitForMessageBox(before, note, "the note about the language"));
    // The note comes in the chosen language.
    EXPECT_NE(note.message.find(expectedNote), std::string::npos) << note.message;
    EXPECT_EQ(script.MessageBoxCount(), before + 1);
}

TEST(LanguageScenario, GermanAtTheNextStartThenBackToEnglish)
{
    const ScenarioFolder folder;
    RunSetup setup;
    setup.folder = folder.Path();

    switch (ThisRun()) {
    case 1: {
        // A first start: the program asks about updates; the person says no.
        setup.askedAboutUpdatesRecently = false;
        const int exitCode = RunProgram(setup, [](Script& script) {
            ASSERT_NE(script.WaitForDialog<knAskUpdateDialog>("the update question of the first start"), nullptr);
            ASSERT_TRUE(script.ClickDialogButton(wxID_NO));
            ASSERT_TRUE(script.WaitUntilStarted());
            EXPECT_EQ(MenuTitles(script), kEnglishTitles);
            ChooseLanguage(script, "Options", "Languages", "Deutsch", "Programmstart");
            // The running interface keeps its language.
            EXPECT_EQ(MenuTitles(script), kEnglishTitles);
            EXPECT_TRUE(script.Quit());
        });
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(RunAgain(2, folder.Path()));
        EXPECT_TRUE(RunAgain(3, folder.Path()));
        break;
    }
    case 2: {
        const int exitCode = RunProgram(setup, [](Script& script) {
            ASSERT_TRUE(script.WaitUntilStarted());
            EXPECT_EQ(MenuTitles(script), kGermanTitles);
            const std::vector<std::string> edit = ItemLabels(script, 1);
            EXPECT_NE(std::find(edit.begin(), edit.end(), "Nach rechts drehen"), edit.end());
            const std::vector<std::string> file = ItemLabels(script, 0);
            EXPECT_NE(std::find(file.begin(), file.end(), "Öffnen..."), file.end());
            EXPECT_NE(std::find(file.begin(), file.end(), "Beenden"), file.end());
            script.Screenshot(Script::Frame, "german-menus");
            ChooseLanguage(script, "Optionen", "Sprachen", "English", "next time the program is run");
            EXPECT_EQ(MenuTitles(script), kGermanTitles);
            EXPECT_TRUE(script.Quit());
        });
        EXPECT_EQ(exitCode, 0);
        break;
    }
    case 3: {
        const int exitCode = RunProgram(setup, [](Script& script) {
            ASSERT_TRUE(script.WaitUntilStarted());
            EXPECT_EQ(MenuTitles(script), kEnglishTitles);
            EXPECT_TRUE(script.Quit());
        });
        EXPECT_EQ(exitCode, 0);
        break;
    }
    }
}

} // namespace
