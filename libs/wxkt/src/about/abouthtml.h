// The About box's page: one HTML text with the program's picture, name,
// version and word size, its release date in the user's language, the
// maker's copyright, links to the maker's web pages and the credits of the
// libraries, photographs and contributors. Built without any window, from
// the texts the box gathers.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "libs/wxkt/src/about/builddate.h"

// Credit flags: which library credits the page carries.
enum AboutCredits {
    kCreditJpegLibrary = 1 << 0,
    kCreditTiffLibrary = 1 << 1,
};

// The contributor names are joined into lines of at most this many
// characters.
constexpr size_t kAboutNameLineLength = 70;

// The picture's name in the toolkit's in-memory file system.
extern const char* const kAboutPictureName;
// The maker's support site and the toolkit's web site.
extern const char* const kMakerSupportAddress;
extern const char* const kToolkitWebAddress;

// The translation of an English interface text (TranslateText).
using AboutTranslator = wxString (*)(const wxString& english);

struct AboutPageContent {
    wxString productName;
    wxString version;
    BuildDate buildDate;
    // Shown as the date when the build date cannot be read.
    wxString buildDateText;
    // The copyright's year when the build date cannot be read.
    int currentYear = 0;

    // The interface language: its locale code ("de_DE") and whether it is
    // English.
    wxString languageCode;
    bool englishInterface = true;
    wxString htmlHead;

    // The page's background: the system's button-face colour.
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;

    int credits = 0;
    wxArrayString contributorNames;
    wxArrayString photoCredits;

    // The product's own home and support pages, and the maker's sites
    // shown where the language has no text of its own for "Get Support".
    wxString homePageLink;
    wxString supportPageLink;
    wxString makerWebSite;
    wxString makerSupportSite;
    wxString toolkitWebSite;
};

// The content for the running program: language, HTML head, the product's
// links and the build date; the caller adds the colour and the lists.
AboutPageContent MakeAboutPageContent(const wxString& productName, const wxString& version, int credits);

wxString BuildAboutHtml(const AboutPageContent& content, AboutTranslator translate);
// The box's title: "About %s" with the product name, then a blank and the
// version when there is one.
wxString BuildAboutTitle(const wxString& productName, const wxString& version, AboutTranslator translate);
// The build date as the language writes it, with the month's name from the
// translations: "5 March 2024", German "5. März 2024", Japanese
// "2024年3月5日".
wxString FormatReleaseDate(const wxString& languageCode, const BuildDate& date, AboutTranslator translate);
// The names joined with ", " into lines of at most kAboutNameLineLength
// characters; every line after the first begins with "<br>".
wxString JoinContributorNames(const wxArrayString& names);
// "&lang=" in link addresses written so that the HTML view does not read
// "&lang" as a character entity; a web server reads it back as "&lang=".
wxString ProtectLangArguments(const wxString& page);
