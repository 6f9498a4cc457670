// The "Languages" submenu and the handler of its commands.
#pragma once

#include <wx/event.h>
#include <wx/menu.h>

#include "foundation/languagechange.h"

// Receives the commands of the language items, bound on the application
// object.
class LanguageMenu : public wxEvtHandler {
public:
    ~LanguageMenu() override;

    void OnLanguageCommand(wxCommandEvent& event);
};

// Inserts the submenu at the top of the menu, once per process (later
// calls do nothing and return false): the submenu item takes the command
// id, its radio items (one per language, at most maxCount when that is
// above 0) the ids after it, or ids of the toolkit's choosing for -1. The
// item of the current language is checked.
bool InsertLanguageMenu(wxMenu* menu, int firstId = -1, int maxCount = 0);

// The language of a command id of the submenu; -1 for any other id.
int GetLanguageOfCommand(int commandId);

// The message boxes of a language change: an information box, or a
// Yes/No/Cancel question, captioned with the application's display name.
// Shown only on the GUI thread; elsewhere nothing is shown and the answer
// is false.
bool AskLanguageChange(bool question, const wxString& message);
