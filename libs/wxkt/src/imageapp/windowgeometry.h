// The main window's place remembered between runs as fractions of the
// display's client area (the screen without panels), so that it comes back
// in the same place on a screen of another size: the text
// "left;top;width;height" with four decimals, then ";Maximize" for a
// maximized window.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

// The text stored when nothing is: 90 % of the screen, maximized.
extern const char* const kDefaultWindowGeometry;

struct WindowFractions {
    float left = 0.05f;
    float top = 0.05f;
    float width = 0.9f;
    float height = 0.9f;
    bool maximize = true;
};

// The settings key of a named window: "WindowSettings/<name>/Main", or
// "WindowSettings/Main" for the empty name.
wxString WindowSettingsKey(const wxString& name);

// The stored text of a frame's rectangle on the client area.
wxString FormatWindowGeometry(const wxRect& frame, bool maximized, const wxRect& clientArea);

// Four numbers and an optional word ("Maximize", or any word: a fifth field
// maximizes). Fewer than four numbers, or numbers that cannot describe a
// window (not finite, far off the screen, no size), give the default.
WindowFractions ParseWindowGeometry(const wxString& text);

// The frame's rectangle for the fractions on the client area.
wxRect FractionsToRect(const WindowFractions& fractions, const wxRect& clientArea);
