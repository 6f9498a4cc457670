/*
 * Asks the user for a name in a modal text dialog; cancelling and entering nothing both come back
 * as an empty string.
 */
#include "app/askname.h"

#include <wx/app.h>
#include <wx/textdlg.h>

wxString GetAppCaption()
{
    return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
}

wxString AskForName(wxWindow* parent, const wxString& message, const wxString& proposal)
{
    wxTextEntryDialog dialog(parent, message, GetAppCaption(), proposal, wxOK | wxCANCEL | wxCENTRE);
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetValue();
}
