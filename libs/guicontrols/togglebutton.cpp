#include "libs/guicontrols/togglebutton.h"

wxBEGIN_EVENT_TABLE(knToggleButton, wxBitmapToggleButton)
    EVT_LEFT_DOWN(knToggleButton::OnMouseDown)
    EVT_LEFT_DCLICK(knToggleButton::OnMouseDown)
    EVT_TOGGLEBUTTON(wxID_ANY, knToggleButton::OnToggle)
wxEND_EVENT_TABLE()

knToggleButton::knToggleButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap)
    : wxBitmapToggleButton(parent, id, bitmap, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                           wxDefaultValidator, "check")
{
}

void knToggleButton::OnMouseDown(wxMouseEvent& event)
{
    // Swallowing the press keeps the toolkit from toggling the button.
    if (!GetValue() || m_bMayRelease)
        event.Skip();
}

void knToggleButton::OnToggle(wxCommandEvent& event)
{
    // The toggle can also come from the keyboard (Space): press it again.
    if (GetValue() || m_bMayRelease) {
        event.Skip();
        return;
    }
    SetValue(true);
}
