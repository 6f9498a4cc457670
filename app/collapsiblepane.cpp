#include "app/collapsiblepane.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kPaneGap = 6;
constexpr int kHeaderControlGap = 4;

} // namespace

amCollapsiblePane::amCollapsiblePane(wxWindow* parent, wxWindowID id, const wxString& label,
                                     const wxString& stateName)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "collapsiblePane"),
      m_label(label), m_stateName(stateName)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_header = new wxBoxSizer(wxHORIZONTAL);
    m_title = new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "button");
    m_header->Add(m_title, 0, wxALIGN_CENTER_VERTICAL);
    m_header->AddStretchSpacer();
    column->Add(m_header, 0, wxEXPAND);
    m_pane = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                         "amCollapsiblePanePane");
    column->Add(m_pane, 1, wxEXPAND | wxTOP, kPaneGap);
    SetSizer(column);
}

void amCollapsiblePane::AddHeaderControl(wxWindow* window)
{
    window->SetWindowVariant(wxWINDOW_VARIANT_MINI);
    m_header->Add(window, 0, wxALIGN_CENTER | wxLEFT, kHeaderControlGap);
    Layout();
}

void amCollapsiblePane::SetLabel(const wxString& label)
{
    m_label = label;
    m_title->SetLabel(label);
    Layout();
}
