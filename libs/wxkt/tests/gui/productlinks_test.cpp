#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/menu.h>

#include "libs/wxkt/src/app/gui/openurl.h"
#include "libs/wxkt/src/product/gui/productlinks.h"

namespace {

TEST(OpenUrl, LocalPathsAndBlanks)
{
    EXPECT_EQ(MakeBrowserUrl("/tmp/my help/index.html"), "file:///tmp/my%20help/index.html");
    EXPECT_EQ(MakeBrowserUrl("https://www.kanovel.example/visit.php?page=home&product=Ampliora_6"),
              "https://www.kanovel.example/visit.php?page=home&product=Ampliora_6");
    EXPECT_EQ(MakeBrowserUrl("https://a b c"), "https://a%20b%20c");
}

TEST(VisitWebsiteMenuItem, NamesTheVendor)
{
    wxTheApp->SetVendorName("Kanovel");
    std::unique_ptr<wxMenu> menu(new wxMenu);
    wxMenuItem* item = AddVisitWebsiteMenuItem(menu.get(), 7000, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetId(), 7000);
    EXPECT_EQ(item->GetItemLabelText(), "Visit Kanovel website");
    EXPECT_EQ(item->GetHelp(), "Visits Kanovel website");
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    EXPECT_TRUE(menu->FindItemByPosition(1)->IsSeparator());

    AddVisitWebsiteMenuItem(menu.get(), 7001, false);
    EXPECT_EQ(menu->GetMenuItemCount(), 3u);
}

} // namespace
