#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filesys.h>
#include <wx/html/htmlcell.h>

#include "foundation/gui/tests/support/guitestsupport.h"
#include "libs/wxkt/src/about/abouthtml.h"
#include "libs/wxkt/src/about/gui/aboutdialog.h"
#include "libs/wxkt/tests/support/recordinglauncher.h"

namespace {

bool PictureInMemory()
{
    wxFileSystem files;
    std::unique_ptr<wxFSFile> file(files.OpenFile(wxString("memory:") + kAboutPictureName));
    return file != nullptr;
}

// The link addresses of the page as the HTML view read them.
void CollectLinks(const wxHtmlCell* cell, std::vector<wxString>& links)
{
    for (; cell; cell = cell->GetNext()) {
        if (cell->GetFirstChild()) {
            CollectLinks(cell->GetFirstChild(), links);
        } else if (const wxHtmlLinkInfo* link = cell->GetLink()) {
            if (links.empty() || links.back() != link->GetHref())
                links.push_back(link->GetHref());
        }
    }
}

wxArrayString Names()
{
    wxArrayString names;
    names.Add("First Contributor");
    names.Add("Second Contributor");
    return names;
}

wxArrayString Photos()
{
    wxArrayString photos;
    photos.Add("Example photograph by A. Photographer");
    return photos;
}

TEST(AboutDialog, BoxAndPage)
{
    EXPECT_FALSE(PictureInMemory());
    {
        wxAboutDialog dialog(nullptr, "Kanovel Ampliora", "6.1", kCreditJpegLibrary | kCreditTiffLibrary, Names(),
                             Photos());
        EXPECT_EQ(dialog.GetTitle(), "About Kanovel Ampliora 6.1");
        EXPECT_EQ(dialog.GetName(), "dialog");
        EXPECT_TRUE(PictureInMemory());

        ASSERT_NE(dialog.GetHtmlWindow(), nullptr);
        EXPECT_EQ(dialog.GetHtmlWindow()->GetName(), "htmlWindow");
        const wxSize picture = dialog.GetPictureSize();
        ASSERT_GT(picture.x, 0);
        EXPECT_EQ(dialog.GetHtmlWindow()->GetMinSize(),
                  wxSize(static_cast<int>(picture.x * 1.1), static_cast<int>(picture.y * 2.0)));
        EXPECT_GE(dialog.GetMinSize().x, dialog.GetHtmlWindow()->GetMinSize().x);

        auto* close = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->GetLabel(), "Close");
        EXPECT_EQ(dialog.GetDefaultItem(), close);
        EXPECT_GT(close->GetPosition().y, dialog.GetHtmlWindow()->GetPosition().y);

        const wxString text = dialog.GetHtmlWindow()->ToText();
        EXPECT_TRUE(text.Contains("Kanovel Ampliora 6.1")) << text;
        EXPECT_TRUE(text.Contains("First Contributor, Second Contributor")) << text;
        EXPECT_TRUE(text.Contains("Example photograph by A. Photographer")) << text;
        EXPECT_TRUE(dialog.GetPageSource().Contains("<img src=\"memory:about.png\">"));
    }
    EXPECT_FALSE(PictureInMemory());
}

TEST(AboutDialog, LinksOpenInTheBrowser)
{
    LauncherScope launcher;
    const std::vector<LaunchArguments>& calls = launcher.Get().calls;
    {
        wxAboutDialog dialog(nullptr, "Ampliora", "6.1", 0, wxArrayString(), wxArrayString());
        std::vector<wxString> links;
        CollectLinks(dialog.GetHtmlWindow()->GetInternalRepresentation(), links);
        ASSERT_EQ(links.size(), 3u);
        // The view kept "&lang=" of the product's links as an address, not
        // as the entity "&lang".
        EXPECT_TRUE(links[0].StartsWith("https://www.kanovel.example/visit.php?page=home")) << links[0];
        EXPECT_TRUE(links[0].Contains("&%6Cang=en_GB")) << links[0];
        EXPECT_TRUE(links[1].Contains("page=support")) << links[1];
        EXPECT_EQ(links[2], kToolkitWebAddress);

        dialog.GetHtmlWindow()->OnLinkClicked(wxHtmlLinkInfo(links[0]));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], (LaunchArguments{"xdg-open", links[0]}));
    }
}

TEST(AboutDialog, ShownModallyAndPictureRemovedAfterwards)
{
    bool pictureWhileShown = false;
    wxString title;
    int shown = 0;
    DialogAnswer answer([&](wxDialog* dialog) {
        ++shown;
        EXPECT_NE(dynamic_cast<wxAboutDialog*>(dialog), nullptr);
        title = dialog->GetTitle();
        pictureWhileShown = PictureInMemory();
        return wxID_CANCEL;
    });
    ShowAbout(nullptr, "Ampliora", Names(), Photos());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, "About Ampliora");
    EXPECT_TRUE(pictureWhileShown);
    EXPECT_FALSE(PictureInMemory());
}

} // namespace
