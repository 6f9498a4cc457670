// A section of the main window's left column that the user can fold away:
// a header line with the toolkit's collapsible header (a disclosure arrow
// and the section's title), optional controls at the right end of the
// header, and a pane window below it that the owner fills (GetPane).
//
// Whether the section is folded is remembered in the product's settings
// under "WindowSettings/Collapse" followed by the owner's state name: true
// while collapsed; the entry is removed on expanding, so that a section
// without an entry opens expanded. Every change by the header is written at
// once.
#pragma once

#include <wx/collpane.h>
#include <wx/containr.h>
#include <wx/string.h>

class wxBoxSizer;
class wxCollapsibleHeaderCtrl;
class wxPanel;

// The settings key of a section: "WindowSettings/Collapse" + state name.
wxString GetCollapseSettingKey(const wxString& stateName);

class amCollapsiblePane : public wxNavigationEnabled<wxCollapsiblePaneBase> {
public:
    // The gap between the header and the pane, and before a header control.
    static constexpr int kPaneGap = 6;
    static constexpr int kHeaderControlGap = 4;

    // Starts collapsed or expanded as the settings say.
    amCollapsiblePane(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& stateName);
    ~amCollapsiblePane() override;

    // Shows or hides the pane, sets the header's arrow and takes the new
    // best size.
    void Collapse(bool collapse = true) override;
    // True when there is no pane or it is hidden.
    bool IsCollapsed() const override;
    wxWindow* GetPane() const override;
    wxString GetLabel() const override { return m_label; }
    void SetLabel(const wxString& label) override;
    const wxString& GetStateName() const { return m_stateName; }
    wxCollapsibleHeaderCtrl* GetHeader() const { return m_header; }

    // Puts the window (a child of this control) at the right end of the
    // header line, in the mini size.
    void AddHeaderControl(wxWindow* window);

    bool Layout() override;

protected:
    wxSize DoGetBestSize() const override;

private:
    // The header was clicked: collapse or expand, and tell the owners.
    void OnHeaderChanged(wxCommandEvent& event);
    // Writes the state of a change event.
    void SaveState(wxCollapsiblePaneEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnStateChange(const wxSize& size);

    wxString m_label;
    wxString m_stateName;
    wxCollapsibleHeaderCtrl* m_header = nullptr;
    wxPanel* m_pane = nullptr;
    wxBoxSizer* m_headerSizer = nullptr;

    wxDECLARE_ABSTRACT_CLASS(amCollapsiblePane);
};
