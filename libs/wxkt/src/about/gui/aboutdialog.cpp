/*
 * Shows a modal box whose HTML page, picture and window title are all put together in the
 * constructor. ShowAbout works out the version text and runs the dialog on the stack. The
 * constructor registers the image and memory handlers, lends the built-in picture to the in-memory
 * file system, builds the page and hands it to the HTML view. The destructor takes the picture
 * back, so the lent name lasts as long as the dialog.
 */
#include "libs/wxkt/src/about/gui/aboutdialog.h"

#include <wx/button.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "foundation/translate.h"
#include "libs/wxkt/src/about/abouthtml.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/apptitle.h"
#include "libs/wxkt/src/app/gui/embeddedimage.h"
#include "libs/wxkt/src/app/gui/knapp.h"
#include "libs/wxkt/src/app/gui/openurl.h"
#include "embedded/wxktimages.h"

// The picture, built into the program from about.png.

namespace {

constexpr int kHtmlTopBorder = 5;
constexpr int kButtonTopBorder = 10;
constexpr int kOuterBorder = 5;
// The button is added with proportion 0, so any non-zero value here gives the view all the spare
// height.
constexpr int kHtmlProportion = 3;
// The HTML view is at least this many times as wide and as high as the
// picture.
constexpr double kHtmlWidthFactor = 1.1;
constexpr double kHtmlHeightFactor = 2.0;

wxString Translate(const wxString& english)
{
    return TranslateText(english);
}

// AddHandler takes ownership and would add another handler on each call; the static flag keeps it
// to one per process.
void EnsureMemoryFileSystem()
{
    static bool added = false;
    if (!added) {
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        added = true;
    }
}

void EnsurePngHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

} // namespace

MyHtmlWindow::MyHtmlWindow(wxWindow* parent)
    : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN,
                   "htmlWindow")
{
}

void MyHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    OpenURL(link.GetHref());
}

wxAboutDialog::wxAboutDialog(wxWindow* parent, const wxString& productName, const wxString& version, int credits,
                             const wxArrayString& contributorNames, const wxArrayString& photoCredits)
    : wxDialog(parent, wxID_ANY, BuildAboutTitle(productName, version, &Translate), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    wxBusyCursor busy;

    EnsurePngHandler();
    EnsureMemoryFileSystem();
    const wxImage picture = LoadEmbeddedImage(kEmbedded_about, wxBITMAP_TYPE_PNG);
    m_pictureSize = picture.IsOk() ? picture.GetSize() : wxSize(0, 0);
    // The first four bytes of the record are its length, so the image file starts at + 4. This has
    // to come before SetPage, which loads the page's images while it parses.
    wxMemoryFSHandler::AddFileWithMimeType(kAboutPictureName, kEmbedded_about + 4,
                                           GetEmbeddedImageSize(kEmbedded_about), "image/png");
    m_pictureLent = true;

    m_htmlWindow = new MyHtmlWindow(this);

    AboutPageContent content = MakeAboutPageContent(productName, version, credits);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    content.red = face.Red();
    content.green = face.Green();
    content.blue = face.Blue();
    content.contributorNames = contributorNames;
    content.photoCredits = photoCredits;
    m_pageSource = BuildAboutHtml(content, &Translate);
    m_htmlWindow->SetPage(m_pageSource);

    // wxDialog itself ends the modal loop for wxID_CANCEL, on a click as well as on Escape, so no
    // handler is bound.
    auto* close = new wxButton(this, wxID_CANCEL, TranslateText("Close"));
    close->SetDefault();

    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(m_htmlWindow, kHtmlProportion, wxEXPAND | wxTOP, kHtmlTopBorder);
    inner->Add(close, 0, wxALIGN_CENTER | wxTOP, kButtonTopBorder);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 1, wxEXPAND | wxALL, kOuterBorder);
    // A picture of 400 by 150 pixels gives a minimum of 440 by 300. It must be set before
    // SetSizeHints, which derives the dialog's smallest size from it.
    m_htmlWindow->SetMinSize(wxSize(static_cast<int>(m_pictureSize.x * kHtmlWidthFactor),
                                    static_cast<int>(m_pictureSize.y * kHtmlHeightFactor)));
    outer->SetSizeHints(this);
    SetSizer(outer);
    Layout();
    Centre();
}

wxAboutDialog::~wxAboutDialog()
{
    if (m_pictureLent)
        wxMemoryFSHandler::RemoveFile(kAboutPictureName);
}

void ShowAbout(wxWindow* parent, const wxString& productName, const wxArrayString& contributorNames,
               const wxArrayString& photoCredits)
{
    wxString version;
    // Without a running application object the version comes from the hooks and is shortened here.
    if (knApp* app = knApp::GetRunning())
        app->GetDisplayVersion(version);
    else
        version = MakeDisplayVersion(GetAppVersion());
    wxAboutDialog dialog(parent, productName, version, kCreditJpegLibrary | kCreditTiffLibrary, contributorNames,
                         photoCredits);
    dialog.ShowModal();
}
