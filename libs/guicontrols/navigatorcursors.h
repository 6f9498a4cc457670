// The preview's two hand cursors: an open hand while panning is possible
// and a closed (grabbing) hand while a pan drag runs. 16 x 16 pictures in
// three colours (transparent, black outline, white fill), hot spot in the
// palm.
#pragma once

#include <wx/cursor.h>
#include <wx/image.h>

wxImage MakeHandCursorImage(bool closed);
wxCursor MakeHandCursor(bool closed);
