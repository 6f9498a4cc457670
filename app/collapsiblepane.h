// A section of the main window's left column: a header line with the
// section's title and optional controls at its right end, and a pane window
// below it that the owner fills (GetPane). Whether the section is folded
// away is remembered under the owner's state name.
#pragma once

#include <wx/panel.h>
#include <wx/string.h>

class wxBoxSizer;
class wxStaticText;

class amCollapsiblePane : public wxPanel {
public:
    amCollapsiblePane(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& stateName);

    wxWindow* GetPane() const { return m_pane; }
    // Puts the window at the right end of the header line.
    void AddHeaderControl(wxWindow* window);
    wxString GetLabel() const override { return m_label; }
    void SetLabel(const wxString& label) override;
    const wxString& GetStateName() const { return m_stateName; }

private:
    wxString m_label;
    wxString m_stateName;
    wxStaticText* m_title = nullptr;
    wxBoxSizer* m_header = nullptr;
    wxPanel* m_pane = nullptr;
};
