// The shell's warning, error and question boxes: the toolkit's message box,
// centred and modal.
#pragma once

#include <wx/string.h>

class wxWindow;

enum MessageBoxKind {
    kMessageWarning = 0,
    kMessageError = 1,
};

// With a caption: that caption, an OK button and no icon asked for. Without
// one: the application's display name, " - " and the translated "Warning"
// or "Error", with the matching icon.
void ShowMessageBox(int kind, const wxString& message, wxWindow* parent = nullptr,
                    const wxString& caption = wxString());
void ShowWarning(const wxString& message, wxWindow* parent = nullptr, const wxString& caption = wxString());
// Yes and No with the question icon; an empty caption is the application's
// display name. True for Yes.
bool AskYesNo(const wxString& message, wxWindow* parent = nullptr, const wxString& caption = wxString());
