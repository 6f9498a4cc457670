// Helpers of the control tests: placing the pointer and grabbing a
// window's pixels, beside the GUI test helpers (pumping the toolkit's
// events, answering modal dialogs) that come with this header.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "foundation/gui/tests/support/guitestsupport.h"

class wxWindow;

// Moves the pointer out of the way (the top left corner of the screen).
void ParkPointer();
// Clicks with the left button at a point of the window (client coordinates).
void ClickAt(wxWindow* window, const wxPoint& point);

// Writes the window as it is on the screen to screenshots/<name>.png in the
// test's working folder, for a person to look at. Grabbed from the display
// by ImageMagick's import (the toolkit's screen and window DCs missed parts
// of some windows); false when that fails.
bool SaveScreenshot(wxWindow* window, const wxString& name);
