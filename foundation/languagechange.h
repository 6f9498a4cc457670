// Changing the interface language from the language menu. The change is
// stored and takes effect at the next start; the running interface stays
// in its language.
#pragma once

#include <functional>

#include <wx/string.h>

// Shows the message about the change, in the new language, and answers
// whether to store it: an information box (question false) is answered by
// being shown, a Yes/No/Cancel question (question true) by Yes.
using LanguageChangeAsker = std::function<bool(bool question, const wxString& message)>;

// The language stored for the next start in this run; the current one
// until a change is stored.
int GetChosenLanguage();

// Asks about switching to the language and stores its code as "/Language"
// in the common settings when the answer allows. Nothing happens for an
// index that names no language or for the language already chosen.
// Returns true when the choice was stored.
bool ChangeInterfaceLanguage(int language, const LanguageChangeAsker& ask);
