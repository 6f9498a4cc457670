// Automatic mnemonics for the controls of a window (mnemonics.h has the
// letter choice).
#pragma once

#include <vector>

#include <wx/string.h>

class wxControl;
class wxWindow;

// The controls whose labels take mnemonics, children of children included,
// in child order: buttons other than OK and Cancel, check boxes and static
// boxes; of static boxes that come one after another only the last.
std::vector<wxControl*> CollectMnemonicControls(wxWindow* window);

// Gives the labels of the window's controls "&" mnemonics, leaving out the
// reserved letters; nothing in Chinese, Japanese, Korean, Thai or Arabic.
// Returns the reserved letters followed by the letters given out, and leaves
// the same text in the argument.
wxString AssignMnemonics(wxWindow* window, wxString& reserved);
