/*
 * Builds the title, buttons and icon for the toolkit's modal message box, with ShowWarning as a
 * fixed-kind entry to ShowMessageBox.
 */
#include "libs/wxkt/src/app/gui/messageboxes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "foundation/translate.h"

namespace {

wxString AppDisplayName()
{
    return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
}

} // namespace

void ShowMessageBox(int kind, const wxString& message, wxWindow* parent, const wxString& caption)
{
    // A given caption settles the look alone; `kind` then has no effect.
    if (!caption.empty()) {
        wxMessageBox(message, caption, wxOK | wxCENTRE, parent);
        return;
    }
    // Every value other than kMessageError counts as a warning. With the display name "Demo", an
    // untranslated error is titled "Demo - Error".
    const bool error = kind == kMessageError;
    const wxString title = AppDisplayName() + " - " + TranslateText(error ? "Error" : "Warning");
    wxMessageBox(message, title, wxOK | wxCENTRE | (error ? wxICON_ERROR : wxICON_WARNING), parent);
}

void ShowWarning(const wxString& message, wxWindow* parent, const wxString& caption)
{
    ShowMessageBox(kMessageWarning, message, parent, caption);
}

bool AskYesNo(const wxString& message, wxWindow* parent, const wxString& caption)
{
    const wxString title = caption.empty() ? AppDisplayName() : caption;
    return wxMessageBox(message, title, wxYES_NO | wxICON_QUESTION | wxCENTRE, parent) == wxYES;
}
