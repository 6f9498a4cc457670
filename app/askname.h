// The question for a name that presets and resize profiles ask: the
// toolkit's text-entry dialog with the application's display name as its
// caption, centred.
#pragma once

#include <wx/string.h>

class wxWindow;

// The application's display name, for the captions of its questions.
wxString GetAppCaption();
// The entered text; empty when the user cancelled or entered nothing.
wxString AskForName(wxWindow* parent, const wxString& message, const wxString& proposal);
