// Helpers of the control tests: placing the pointer and clicking, beside
// the GUI test helpers (pumping the toolkit's events, answering modal
// dialogs, screenshots) that come with this header.
#pragma once

#include <wx/gdicmn.h>

#include "foundation/gui/tests/support/guitestsupport.h"

class wxWindow;

// Moves the pointer out of the way (the top left corner of the screen).
void ParkPointer();
// Clicks with the left button at a point of the window (client coordinates).
void ClickAt(wxWindow* window, const wxPoint& point);
