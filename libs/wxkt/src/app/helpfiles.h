// Finding the help page in the user's language.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// The folders searched, in order: the given folder alone; without one, the
// program's installation folder (when the product registry knows one), its
// resources folder and the current working folder. Folders that cannot be
// found are left out.
wxArrayString GetHelpRoots(const wxString& folder = wxString());

// In each root, the first existing file of: "Help/<ll>/index.html",
// "Help/modules/index_<ll>.html", "Help/content/index_<ll>.html" and then,
// for every language, "Help/index.html"; <ll> is the first two characters
// of the interface language's code in lower case. False when no root holds
// one.
bool FindHelpFile(wxString& found, const wxString& folder = wxString());
