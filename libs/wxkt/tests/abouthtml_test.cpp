#include <gtest/gtest.h>

#include <wx/uri.h>

#include "foundation/translate.h"
#include "libs/wxkt/src/about/abouthtml.h"
#include "libs/wxkt/src/about/builddate.h"

namespace {

wxString English(const wxString& text)
{
    return text;
}

wxString Translated(const wxString& text)
{
    return TranslateText(text);
}

// German, but without a text of its own for "Get Support".
wxString GermanWithoutSupportText(const wxString& text)
{
    return text == "Get Support" ? text : TranslateTo(text, LanguageFromLocale("de_DE", true));
}

BuildDate Date(int day, int month, int year)
{
    BuildDate date;
    date.day = day;
    date.month = month;
    date.year = year;
    return date;
}

AboutPageContent SampleContent()
{
    AboutPageContent content;
    content.productName = "Ampliora";
    content.version = "6.1";
    content.buildDate = Date(5, 3, 2024);
    content.buildDateText = "Mar  5 2024";
    content.currentYear = 2031;
    content.languageCode = "en_GB";
    content.englishInterface = true;
    content.htmlHead = "<head></head>";
    content.red = 0x0a;
    content.green = 0xb0;
    content.blue = 0x0c;
    content.credits = kCreditJpegLibrary | kCreditTiffLibrary;
    content.photoCredits.Add("Harbour at dawn by A. Person");
    content.contributorNames.Add("First Name");
    content.contributorNames.Add("Second Name");
    content.homePageLink = "https://www.kanovel.example/visit.php?page=home&product=Ampliora&lang=en_GB";
    content.supportPageLink = "https://www.kanovel.example/visit.php?page=support&product=Ampliora&lang=en_GB";
    content.makerWebSite = "https://www.kanovel.example";
    content.makerSupportSite = "https://www.kanovel.example/support";
    content.toolkitWebSite = "https://www.wxwidgets.org";
    return content;
}

size_t Count(const wxString& text, const wxString& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length()))
        ++count;
    return count;
}

// Each part is found after the one before it.
void ExpectInOrder(const wxString& page, const std::vector<wxString>& parts)
{
    size_t from = 0;
    for (const wxString& part : parts) {
        const size_t at = page.find(part, from);
        ASSERT_NE(at, wxString::npos) << "missing or out of order: " << part << "\nin: " << page;
        from = at + part.length();
    }
}

class AboutPage : public ::testing::Test {
protected:
    void TearDown() override { SetUILanguage(0); }
};

TEST(BuildDate, CompilerDateText)
{
    BuildDate date;
    ASSERT_TRUE(ParseCompilerDate("Mar  5 2024", date));
    EXPECT_EQ(date.day, 5);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.year, 2024);
    ASSERT_TRUE(ParseCompilerDate("Dec 31 1999", date));
    EXPECT_EQ(date.month, 12);
    for (const char* text : {"", "Mrz  5 2024", "Mar 32 2024", "Mar  5 2024 extra", "March 5 2024", "5 Mar 2024"}) {
        EXPECT_FALSE(ParseCompilerDate(text, date)) << text;
        EXPECT_FALSE(date.IsValid()) << text;
    }
    EXPECT_FALSE(ParseCompilerDate(nullptr, date));
    EXPECT_TRUE(GetBuildDate().IsValid()) << GetBuildDateText();
}

TEST_F(AboutPage, ReleaseDateInTheUsersLanguage)
{
    struct Case {
        const char* code;
        const char* date;
    };
    const Case cases[] = {
        {"en_GB", "5 March 2024"},
        {"de_DE", "5. März 2024"},
        {"ja_JP", "2024年3月5日"},
        {"fr_FR", "5 mars 2024"},
        {"fi_FI", "5 maaliskuuta 2024"},
    };
    for (const Case& c : cases) {
        SetUILanguage(LanguageFromLocale(c.code, true));
        EXPECT_EQ(FormatReleaseDate(c.code, Date(5, 3, 2024), &Translated), wxString::FromUTF8(c.date)) << c.code;
    }
    SetUILanguage(LanguageFromLocale("de_DE", true));
    EXPECT_EQ(FormatReleaseDate("de_DE", Date(28, 12, 2023), &Translated), "28. Dezember 2023");
}

TEST_F(AboutPage, PartsInOrder)
{
    const wxString page = BuildAboutHtml(SampleContent(), &English);
    EXPECT_TRUE(page.StartsWith("<html><head></head><body bgcolor=\"#0ab00c\">")) << page;
    EXPECT_TRUE(page.EndsWith("</body></html>"));
    ExpectInOrder(page, {
                            "<center><img src=\"memory:about.png\"></center><br><br><font size=+1>",
                            "<center><b>Ampliora 6.1&nbsp;(64-bit)</b></center></font>",
                            "<br><br><table><tr><td>Release date:</td><td>5 March 2024</td></tr></table>",
                            wxString::FromUTF8("<br><br>Copyright © 2024 Kanovel. All rights reserved."),
                            "<br><br><br><center><a href=\"https://www.kanovel.example/visit.php?page=home",
                            "\">Visit Website</a><br><br><a href=\"https://www.kanovel.example/visit.php?page=support",
                            "\">Get Support</a></center>",
                            "<hr>This software uses wxWidgets. For more information go to: "
                            "<a href=\"https://www.wxwidgets.org\">https://www.wxwidgets.org</a>",
                            "<hr>This software is based in part on the work of the Independent JPEG Group",
                            "<hr>This software uses LibTIFF which is:<br><br>Copyright (c) 1988-1997 Sam Leffler"
                            "<br>Copyright (c) 1991-1997 Silicon Graphics, Inc.",
                            "<hr>Photo copyrights:<br><br>Harbour at dawn by A. Person",
                            "<hr>Special thanks to:<br><br> First Name, Second Name</body></html>",
                        });
}

TEST_F(AboutPage, GermanPage)
{
    SetUILanguage(LanguageFromLocale("de_DE", true));
    AboutPageContent content = SampleContent();
    content.languageCode = "de_DE";
    content.englishInterface = false;
    const wxString page = BuildAboutHtml(content, &Translated);
    ExpectInOrder(page, {
                            wxString::FromUTF8("<tr><td>Veröffentlichungsdatum:</td><td>5. März 2024</td></tr>"),
                            // German has its own "Get Support": the product's links.
                            "\">Website besuchen</a><br><br><a href=",
                            "\">Support anfordern</a></center>",
                        });
}

TEST_F(AboutPage, MakersSitesWhereTheLanguageLacksTheSupportText)
{
    AboutPageContent content = SampleContent();
    content.languageCode = "de_DE";
    content.englishInterface = false;
    const wxString page = BuildAboutHtml(content, &GermanWithoutSupportText);
    EXPECT_NE(page.find("<br><br><br><table><tr><td>Website :</td><td><a href=\"https://www.kanovel.example\">"
                        "https://www.kanovel.example</a></td></tr><tr><td>Support :</td><td>"
                        "<a href=\"https://www.kanovel.example/support\">https://www.kanovel.example/support</a>"
                        "</td></tr></table><hr>"),
              wxString::npos)
        << page;
    EXPECT_EQ(page.find("visit.php"), wxString::npos);
    // The same translations with an English interface keep the product's links.
    content.englishInterface = true;
    EXPECT_NE(BuildAboutHtml(content, &GermanWithoutSupportText).find("\">Get Support</a></center>"), wxString::npos);
}

TEST_F(AboutPage, SectionsLeftOut)
{
    AboutPageContent content = SampleContent();
    content.photoCredits.clear();
    content.contributorNames.clear();
    wxString page = BuildAboutHtml(content, &English);
    EXPECT_EQ(page.find("Photo copyrights:"), wxString::npos);
    EXPECT_EQ(page.find("Special thanks to:"), wxString::npos);
    EXPECT_EQ(Count(page, "<hr>"), 3u);
    EXPECT_TRUE(page.EndsWith("Silicon Graphics, Inc.</body></html>"));

    content.credits = kCreditTiffLibrary;
    page = BuildAboutHtml(content, &English);
    EXPECT_EQ(page.find("Independent JPEG Group"), wxString::npos);
    EXPECT_NE(page.find("LibTIFF"), wxString::npos);
    content.credits = 0;
    page = BuildAboutHtml(content, &English);
    EXPECT_EQ(Count(page, "<hr>"), 1u);
    EXPECT_EQ(page.find("LibTIFF"), wxString::npos);
}

TEST_F(AboutPage, ColourPartsTakeTwoDigits)
{
    AboutPageContent content = SampleContent();
    content.red = 0;
    content.green = 0x0f;
    content.blue = 0xff;
    EXPECT_NE(BuildAboutHtml(content, &English).find("<body bgcolor=\"#000fff\">"), wxString::npos);
}

TEST_F(AboutPage, UnreadableBuildDate)
{
    AboutPageContent content = SampleContent();
    content.buildDate = BuildDate();
    content.buildDateText = "(no date)";
    const wxString page = BuildAboutHtml(content, &English);
    EXPECT_NE(page.find("<td>(no date)</td>"), wxString::npos);
    EXPECT_NE(page.find(wxString::FromUTF8("Copyright © 2031 Kanovel.")), wxString::npos);
}

TEST_F(AboutPage, ContributorNamesInLinesOfSeventyCharacters)
{
    wxArrayString names;
    for (const char* name :
         {"Alexandra Montgomery-Smythe", "Bartholomew Fitzgerald", "Constance Okonkwo-Adeyemi", "Dmitri Vasilievich",
          "Eleanor Quist", "Fitzwilliam Darcy-Bennet the Third of Pemberley"})
        names.Add(name);
    const wxString joined = JoinContributorNames(names);
    EXPECT_EQ(joined, " Alexandra Montgomery-Smythe, Bartholomew Fitzgerald,"
                      "<br>Constance Okonkwo-Adeyemi, Dmitri Vasilievich, Eleanor Quist,"
                      "<br>Fitzwilliam Darcy-Bennet the Third of Pemberley");
    wxArrayString one;
    one.Add("Only Name");
    EXPECT_EQ(JoinContributorNames(one), " Only Name");
    EXPECT_EQ(JoinContributorNames(wxArrayString()), "");
}

TEST_F(AboutPage, LangArgumentsSurviveTheHtmlView)
{
    const wxString page = BuildAboutHtml(SampleContent(), &English);
    EXPECT_EQ(page.find("&lang="), wxString::npos);
    EXPECT_EQ(Count(page, "&%6Cang=en_GB"), 2u);
    // What the browser sends: the server decodes the escape to "&lang=".
    const wxString link = "https://www.kanovel.example/visit.php?page=home&product=Ampliora&%6Cang=en_GB";
    EXPECT_EQ(wxURI::Unescape(link), "https://www.kanovel.example/visit.php?page=home&product=Ampliora&lang=en_GB");
    EXPECT_EQ(ProtectLangArguments("a&lang=1&language=2&lang=3"), "a&%6Cang=1&language=2&%6Cang=3");
}

TEST_F(AboutPage, Title)
{
    EXPECT_EQ(BuildAboutTitle("Ampliora", "6.1", &English), "About Ampliora 6.1");
    EXPECT_EQ(BuildAboutTitle("Ampliora", "", &English), "About Ampliora");
    SetUILanguage(LanguageFromLocale("de_DE", true));
    EXPECT_EQ(BuildAboutTitle("Ampliora", "6.1", &Translated), wxString::FromUTF8("Über Ampliora 6.1"));
    SetUILanguage(LanguageFromLocale("ja_JP", true));
    EXPECT_EQ(BuildAboutTitle("Ampliora", "6", &Translated), wxString::FromUTF8("Ampliora のバージョン情報 6"));
}

TEST_F(AboutPage, ContentOfTheRunningProgram)
{
    SetUILanguage(LanguageFromLocale("de_DE", true));
    const AboutPageContent content = MakeAboutPageContent("Ampliora", "6.1", kCreditJpegLibrary);
    EXPECT_EQ(content.languageCode, "de_DE");
    EXPECT_FALSE(content.englishInterface);
    EXPECT_EQ(content.htmlHead, GetHtmlHead());
    EXPECT_TRUE(content.homePageLink.Contains("page=home"));
    EXPECT_TRUE(content.homePageLink.Contains("&lang=de_DE"));
    EXPECT_TRUE(content.supportPageLink.Contains("page=support"));
    EXPECT_EQ(content.credits, kCreditJpegLibrary);
    EXPECT_TRUE(content.buildDate.IsValid());
}

} // namespace
