#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <wx/app.h>
#include <wx/menu.h>

#include "foundation/gui/languagemenu.h"
#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/translate.h"

namespace {

// The submenu is made once per process, so the steps form one story.
TEST(LanguageMenu, InsertedOnceWithOneRadioItemPerLanguage)
{
    SetUILanguage(0);
    ClearTestConfigDir();
    std::unique_ptr<wxMenu> menu(new wxMenu);
    menu->Append(4000, "Open");

    ASSERT_TRUE(InsertLanguageMenu(menu.get(), 5000));
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    wxMenuItem* languages = menu->FindItemByPosition(0);
    EXPECT_EQ(languages->GetId(), 5000);
    EXPECT_EQ(languages->GetItemLabelText(), "Languages");
    wxMenu* submenu = languages->GetSubMenu();
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(static_cast<int>(submenu->GetMenuItemCount()), GetLanguageCount());
    for (int language = 0; language < GetLanguageCount(); ++language) {
        wxMenuItem* item = submenu->FindItemByPosition(static_cast<size_t>(language));
        EXPECT_EQ(item->GetId(), 5001 + language);
        EXPECT_TRUE(item->IsRadio());
        EXPECT_EQ(item->IsChecked(), language == 0) << language;
        EXPECT_EQ(GetLanguageOfCommand(5001 + language), language);
    }
    EXPECT_EQ(submenu->FindItemByPosition(7)->GetItemLabelText(), "Deutsch");
    EXPECT_EQ(submenu->FindItemByPosition(9)->GetItemLabelText(), wxString::FromUTF8("Ελληνικά"));
    EXPECT_EQ(GetLanguageOfCommand(5000), -1);
    EXPECT_EQ(GetLanguageOfCommand(5001 + GetLanguageCount()), -1);

    // Later calls do nothing.
    std::unique_ptr<wxMenu> other(new wxMenu);
    EXPECT_FALSE(InsertLanguageMenu(other.get(), 6000));
    EXPECT_EQ(other->GetMenuItemCount(), 0u);

    // The commands reach the handler on the application object; choosing
    // the running language shows nothing and stores nothing.
    wxCommandEvent current(wxEVT_MENU, 5001);
    EXPECT_TRUE(wxTheApp->ProcessEvent(current));
    EXPECT_EQ(LoadLanguageSetting("none"), "none");
    EXPECT_TRUE(submenu->FindItemByPosition(0)->IsChecked());
    wxCommandEvent unrelated(wxEVT_MENU, 6001);
    EXPECT_FALSE(wxTheApp->ProcessEvent(unrelated));
}

TEST(LanguageMenu, NoMessageBoxOffTheGuiThread)
{
    bool answer = true;
    std::thread worker([&] { answer = AskLanguageChange(false, "This would need the GUI thread."); });
    worker.join();
    EXPECT_FALSE(answer);
}

} // namespace
