// The help page in the user's language, opened in the browser.
#pragma once

#include <wx/string.h>

// Opens the help file of the standard roots, or of `folder` when those hold
// none; otherwise tells the user that there is no help file.
void ShowHelp(const wxString& folder = wxString());
// The translated "%s Help" with the application name, then "\tCtrl+?".
wxString GetHelpMenuLabel();
