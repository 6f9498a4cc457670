// Opening a web address or a local file in the system's default browser.
#pragma once

#include <wx/string.h>

// A text that begins with "/" is a local path and gets "file://" in front;
// blanks are written as "%20".
wxString MakeBrowserUrl(const wxString& text);
bool OpenURL(const wxString& text);
