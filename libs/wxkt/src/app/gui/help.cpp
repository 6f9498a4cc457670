/*
 * Looks for a help file in the standard roots first, then in the caller's folder, and opens it or
 * reports its absence.
 */
#include "libs/wxkt/src/app/gui/help.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "foundation/translate.h"
#include "libs/wxkt/src/app/gui/openurl.h"
#include "libs/wxkt/src/app/helpfiles.h"

void ShowHelp(const wxString& folder)
{
    wxString file;
    if (FindHelpFile(file) || (!folder.empty() && FindHelpFile(file, folder))) {
        OpenURL(file);
        return;
    }
    wxMessageBox(TranslateText("Could not find help file."), "Message", wxOK | wxCENTRE);
}

wxString GetHelpMenuLabel()
{
    const wxString name = wxTheApp ? wxTheApp->GetAppName() : wxString();
    // The tab separates the menu text from its shortcut.
    return FormatTranslated(TranslateText("%s Help"), name) + "\tCtrl+?";
}
