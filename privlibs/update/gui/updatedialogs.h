// The update check's two questions: whether to check now (with the
// reminder page below it) and whether to open the download page of a found
// update (with the answer's details folded away).
#pragma once

#include <wx/dialog.h>

class knUpdatePrefsPanel;
class wxButton;
class wxCommandEvent;
class wxTextCtrl;

// "Do you want to check if there's a newer version available?" with Yes
// and No; any answer (Escape and the close box count as No) saves the
// reminder page first. Ends with wxID_YES or wxID_NO.
class knAskUpdateDialog : public wxDialog {
public:
    explicit knAskUpdateDialog(wxWindow* parent);

    knUpdatePrefsPanel* GetPrefsPanel() const { return m_prefsPanel; }

private:
    void OnButton(wxCommandEvent& event);

    knUpdatePrefsPanel* m_prefsPanel = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// A question with Yes and No and a details button that shows or hides a
// read-only text below them. Has no parent window. Ends with wxID_YES or
// wxID_NO.
class knUpdateDialog : public wxDialog {
public:
    knUpdateDialog(const wxString& message, const wxString& details);

    wxButton* GetDetailsButton() const { return m_detailsButton; }
    wxTextCtrl* GetDetailsText() const { return m_detailsText; }
    // Shows or hides the details, as the details button does.
    void ToggleDetails();

private:
    void OnDetails(wxCommandEvent& event);
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);

    wxButton* m_detailsButton = nullptr;
    wxTextCtrl* m_detailsText = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The details button's label for the state the details are in.
wxString DetailsButtonLabel(bool detailsShown);
