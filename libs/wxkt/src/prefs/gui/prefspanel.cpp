#include "libs/wxkt/src/prefs/gui/prefspanel.h"

#include <wx/sizer.h>

knPrefsPanel::knPrefsPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
}

void knPrefsPanel::LayoutPage()
{
    CreateControls();
    auto* page = new wxBoxSizer(wxVERTICAL);
    if (m_contentSizer)
        page->Add(m_contentSizer, 1, wxEXPAND, 0);
    SetSizer(page);
}
