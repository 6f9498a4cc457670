// The update reminder's sentence around its number field: the translated
// "Remind me at startup every %d days" is cut at its first "%d" into the
// check box's label and the text after the field.
#pragma once

#include <wx/string.h>

struct ReminderLabel {
    // The text before "%d", blanks trimmed at both ends; the whole text when
    // the sentence holds no "%d".
    wxString checkBox;
    // The text after "%d", trimmed; empty without "%d" or when "%d" ends
    // the sentence.
    wxString afterField;
};

ReminderLabel SplitReminderLabel(const wxString& sentence);
