// The About box: a modal dialog with one HTML page (see abouthtml.h) whose
// links open in the system's browser, and a "Close" button. Despite its
// prefix an in-house class, not the toolkit's.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/html/htmlwin.h>

// The About box's HTML view: a click on a link opens the link's address in
// the browser; the view itself never navigates.
class MyHtmlWindow : public wxHtmlWindow {
public:
    explicit MyHtmlWindow(wxWindow* parent);
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};

class wxAboutDialog : public wxDialog {
public:
    // `credits`: AboutCredits flags. The picture is lent to the page under
    // kAboutPictureName in the toolkit's in-memory file system while the
    // box exists.
    wxAboutDialog(wxWindow* parent, const wxString& productName, const wxString& version, int credits,
                  const wxArrayString& contributorNames, const wxArrayString& photoCredits);
    ~wxAboutDialog() override;

    MyHtmlWindow* GetHtmlWindow() const { return m_htmlWindow; }
    // The page as given to the HTML view.
    const wxString& GetPageSource() const { return m_pageSource; }
    // The picture's size in pixels.
    wxSize GetPictureSize() const { return m_pictureSize; }

private:
    MyHtmlWindow* m_htmlWindow = nullptr;
    wxString m_pageSource;
    wxSize m_pictureSize;
    bool m_pictureLent = false;
};

// Shows the About box modally for the running program, with its display
// version and both library credits (the body of knImageApp::ShowAbout).
void ShowAbout(wxWindow* parent, const wxString& productName, const wxArrayString& contributorNames,
               const wxArrayString& photoCredits);
