// A bitmap toggle button that can be kept pressed: with "may release"
// switched off, a click on the pressed button leaves it pressed, so that a
// group of such buttons always shows one choice (the group releases the
// others itself).
#pragma once

#include <wx/tglbtn.h>

class knToggleButton : public wxBitmapToggleButton {
public:
    // Named "check", default size, fitted to the bitmap.
    knToggleButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap);

    // Called by creators right after construction; nothing to set up yet.
    void Init() {}

    // True (the default) lets a click release the pressed button.
    void SetMayRelease(bool mayRelease) { m_bMayRelease = mayRelease; }
    bool GetMayRelease() const { return m_bMayRelease; }

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnToggle(wxCommandEvent& event);

    bool m_bMayRelease = true;

    wxDECLARE_EVENT_TABLE();
};
