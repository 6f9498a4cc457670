// Automatic keyboard mnemonics: every label that has none gets an "&"
// before the first letter that no other label of the window uses, trying
// the first characters of all its words before the second ones, and so on.
// The part of a label after its first tab (an accelerator) is never
// touched.
#pragma once

#include <vector>

#include <wx/string.h>

// Marks the labels in place. The letters in `reserved` and the letters
// already marked in any label are never given out. Returns `reserved`
// followed by the upper-case letters given out, in the order given. With
// `assign` false (languages written without such letters) nothing changes
// and the result is `reserved`.
wxString AssignMnemonicLabels(std::vector<wxString>& labels, const wxString& reserved, bool assign = true);

// The letters that automatic mnemonics must leave alone on this desktop:
// none (callers add their own).
wxString GetReservedMnemonics();
