/*
 * Cuts a sentence around its number placeholder and drops the blanks at the cut, leaving the
 * spacing to the layout.
 */
#include "privlibs/update/reminderlabel.h"

namespace {

wxString Trimmed(wxString text)
{
    text.Trim(true);
    text.Trim(false);
    return text;
}

} // namespace

ReminderLabel SplitReminderLabel(const wxString& sentence)
{
    ReminderLabel label;
    const int field = sentence.Find("%d");
    if (field == wxNOT_FOUND) {
        label.checkBox = sentence;
        return label;
    }
    label.checkBox = Trimmed(sentence.Left(field));
    // Skips the two characters of "%d": found at 27 in the English sentence, the rest starts at
    // 29.
    label.afterField = Trimmed(sentence.Mid(field + 2));
    return label;
}
