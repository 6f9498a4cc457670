// The version and title texts of the program's windows.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// "6.1.0" gives "6.1" and "6.0" gives "6": a version that ends in ".0"
// loses everything from its last "." on, once.
wxString MakeDisplayVersion(const wxString& version);

// The full product name, then a blank and the display version; without the
// version shown, a blank and only the version's first character, and
// nothing at all when that character is "1".
wxString MakeTitleText(const wxString& fullProductName, const wxString& displayVersion, bool showVersion);

// Whether window titles show the whole version: true until the program is
// started with "--noversion" as its first argument.
bool ShowVersionInTitle();
void SetShowVersionInTitle(bool show);
// True when the first argument after the program's name is exactly
// "--noversion".
bool IsNoVersionArgument(const wxArrayString& arguments);
