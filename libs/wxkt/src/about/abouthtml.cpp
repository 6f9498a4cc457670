/*
 * Builds the About box's title and its one HTML page. The facts are first gathered into a plain
 * structure, from the build date, the interface language and the product's links; the page is then
 * written from that structure and a translator, so it can be produced for any date or language.
 * Rewriting the language arguments comes last, over the finished page, so that it reaches the
 * links wherever they were inserted.
 */
#include "libs/wxkt/src/about/abouthtml.h"

#include <climits>

#include <wx/datetime.h>

#include "foundation/translate.h"
#include "libs/wxkt/src/product/productregistry.h"

const char* const kAboutPictureName = "about.png";
const char* const kMakerSupportAddress = "https://www.kanovel.example/support";
const char* const kToolkitWebAddress = "https://www.wxwidgets.org";

namespace {

// The English names are the keys given to the translator. They stand in calendar order because the
// month number less 1 is the index.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

const char* const kTiffCopyrightLines[] = {
    "Copyright (c) 1988-1997 Sam Leffler",
    "Copyright (c) 1991-1997 Silicon Graphics, Inc.",
};

// The maker's notice; the year of the build is filled in.
const char* const kCopyrightNotice = "Copyright \xC2\xA9 %d Kanovel. All rights reserved.";

// The program's word size in bits.
constexpr int kWordBits = static_cast<int>(sizeof(void*) * CHAR_BIT);

wxString Link(const wxString& address, const wxString& label)
{
    return "<a href=\"" + address + "\">" + label + "</a>";
}

wxString TableRow(const wxString& label, const wxString& value)
{
    return "<tr><td>" + label + "</td><td>" + value + "</td></tr>";
}

} // namespace

AboutPageContent MakeAboutPageContent(const wxString& productName, const wxString& version, int credits)
{
    AboutPageContent content;
    content.productName = productName;
    content.version = version;
    content.buildDateText = GetBuildDateText();
    content.buildDate = GetBuildDate();
    // Stored in any case; BuildAboutHtml decides whether it is needed.
    content.currentYear = wxDateTime::GetCurrentYear();
    content.languageCode = GetLanguageCode(kCurrentLanguage);
    content.englishInterface = GetUILanguage() == 0;
    content.htmlHead = GetHtmlHead();
    content.credits = credits;
    content.homePageLink = GetHomePageLink(kRunningProduct);
    content.supportPageLink = GetSupportPageLink(kRunningProduct);
    content.makerWebSite = kMakerWebAddress;
    content.makerSupportSite = kMakerSupportAddress;
    content.toolkitWebSite = kToolkitWebAddress;
    return content;
}

wxString FormatReleaseDate(const wxString& languageCode, const BuildDate& date, AboutTranslator translate)
{
    // The month has to be 1 to 12 or the index leaves the table, so BuildAboutHtml asks IsValid
    // first.
    const wxString month = translate(kMonthNames[date.month - 1]);
    // Only the signs for year and day are added here; the translated month has to bring its own,
    // as "3月" does in "2024年3月5日".
    if (languageCode == "ja_JP")
        return wxString::Format("%d", date.year) + wxString::FromUTF8("年") + month +
               wxString::Format("%d", date.day) + wxString::FromUTF8("日");
    if (languageCode == "de_DE")
        return wxString::Format("%d. ", date.day) + month + wxString::Format(" %d", date.year);
    // Every other language code, an unknown one included, takes this form, which lacks only the
    // German full stop after the day.
    return wxString::Format("%d ", date.day) + month + wxString::Format(" %d", date.year);
}

wxString BuildAboutTitle(const wxString& productName, const wxString& version, AboutTranslator translate)
{
    wxString title = FormatTranslated(translate("About %s"), productName);
    if (!version.empty())
        title += " " + version;
    return title;
}

// `line` is the line being filled and `text` the finished ones. An empty list gives an empty text,
// and a name longer than the limit is not split but gets a line of its own.
wxString JoinContributorNames(const wxArrayString& names)
{
    wxString text;
    wxString line;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            line += ",";
        // The comma is already on the line and counts: 60 characters with it still take a name of
        // 10, while one of 11 begins a new line. The "<br>" of a later line counts as four
        // characters.
        if (line.length() + names[i].length() <= kAboutNameLineLength) {
            line += " ";
        } else {
            text += line;
            line = "<br>";
        }
        line += names[i];
    }
    return text + line;
}

wxString ProtectLangArguments(const wxString& page)
{
    wxString protectedPage = page;
    // %6C is the percent code of the letter l: "&lang=de" becomes "&%6Cang=de". All occurrences
    // are replaced.
    protectedPage.Replace("&lang=", "&%6Cang=");
    return protectedPage;
}

wxString BuildAboutHtml(const AboutPageContent& content, AboutTranslator translate)
{
    wxString page = "<html>" + content.htmlHead;
    // Two digits per part keep the colour six digits long: 0, 128, 255 gives #0080ff.
    page += wxString::Format("<body bgcolor=\"#%02x%02x%02x\">", content.red, content.green, content.blue);
    // The "memory:" address is served by the toolkit's in-memory file system, so the picture has
    // to be registered there before the page is shown.
    page += wxString("<center><img src=\"memory:") + kAboutPictureName + "\"></center><br><br>";
    page += "<font size=+1>";
    page += "<center><b>" + content.productName + " " + content.version +
            wxString::Format("&nbsp;(%d-bit)</b></center>", kWordBits);
    page += "</font>";

    const bool dated = content.buildDate.IsValid();
    const wxString date =
        dated ? FormatReleaseDate(content.languageCode, content.buildDate, translate) : content.buildDateText;
    page += "<br><br><table>" + TableRow(translate("Release date:"), date) + "</table>";

    const int year = dated ? content.buildDate.year : content.currentYear;
    // The notice is translated with its %d still in place, as a text with the year filled in would
    // not match the translation's key.
    page += "<br><br>" + FormatTranslated(translate(wxString::FromUTF8(kCopyrightNotice)), year);

    page += "<br><br><br>";
    // A translation equal to the English text means the language has none. English itself would
    // look the same, so it is asked for first.
    if (content.englishInterface || translate("Get Support") != "Get Support") {
        page += "<center>" + Link(content.homePageLink, translate("Visit Website")) + "<br><br>" +
                Link(content.supportPageLink, translate("Get Support")) + "</center>";
    } else {
        page += "<table>" +
                TableRow(translate("Internet-site") + " :", Link(content.makerWebSite, content.makerWebSite)) +
                TableRow(translate("Support") + " :", Link(content.makerSupportSite, content.makerSupportSite)) +
                "</table>";
    }

    page += "<hr>" + translate("This software uses wxWidgets. For more information go to:") + " " +
            Link(content.toolkitWebSite, content.toolkitWebSite);

    if (content.credits & kCreditJpegLibrary)
        page += "<hr>" + translate("This software is based in part on the work of the Independent JPEG Group");
    if (content.credits & kCreditTiffLibrary) {
        page += "<hr>" + translate("This software uses LibTIFF which is:") + "<br>";
        for (const char* line : kTiffCopyrightLines)
            page += wxString("<br>") + line;
    }

    if (!content.photoCredits.empty()) {
        page += "<hr>" + translate("Photo copyrights:") + "<br>";
        for (const wxString& credit : content.photoCredits)
            page += "<br>" + credit;
    }
    if (!content.contributorNames.empty())
        page += "<hr>" + translate("Special thanks to:") + "<br><br>" + JoinContributorNames(content.contributorNames);

    page += "</body></html>";
    return ProtectLangArguments(page);
}
