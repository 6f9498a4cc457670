// Opening a web address or a local file in the desktop's default browser
// (xdg-open, started through the installed launcher).
#pragma once

#include <vector>

#include <wx/string.h>

// A text that begins with "/" is a local path and gets "file://" in front;
// blanks are written as "%20".
wxString MakeBrowserUrl(const wxString& text);
// The launch of OpenURL: xdg-open with the address as its one argument.
std::vector<wxString> OpenUrlArguments(const wxString& text);
bool OpenURL(const wxString& text);
