// The base of the framework's settings pages: a panel that builds its
// controls in one operation and stores them in another, so that any dialog
// can embed a page and save it when the user answers.
#pragma once

#include <wx/panel.h>

class wxSizer;

class knPrefsPanel : public wxPanel {
public:
    explicit knPrefsPanel(wxWindow* parent);

    // Stores the page's settings.
    virtual void SaveSettings() = 0;
    // Builds the page's controls and sets the content sizer.
    virtual void CreateControls() = 0;

    // Builds the page (CreateControls) and lays its content out over the
    // whole panel. Pages call it at the end of their constructor.
    void LayoutPage();

    wxSizer* GetContentSizer() const { return m_contentSizer; }

protected:
    // Owned by the panel's sizer once LayoutPage has run.
    wxSizer* m_contentSizer = nullptr;
};
