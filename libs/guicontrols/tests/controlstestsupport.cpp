/*
 * Drives the real pointer through the toolkit's simulator, and yields after each action so that
 * the resulting events are handled before the caller goes on.
 */
#include "controlstestsupport.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

void ParkPointer()
{
    // The simulator needs a window on the screen to move the pointer.
    wxFrame* helper = nullptr;
    if (wxTopLevelWindows.empty()) {
        helper = new wxFrame(nullptr, wxID_ANY, "pointer", wxPoint(100, 100), wxSize(40, 40));
        helper->Show();
    }
    wxUIActionSimulator().MouseMove(0, 0);
    wxTheApp->Yield(true);
    if (helper)
        helper->Destroy();
    // Destroying a frame is deferred, so another round of events lets the helper go.
    wxTheApp->Yield(true);
}

void ClickAt(wxWindow* window, const wxPoint& point)
{
    wxUIActionSimulator simulator;
    simulator.MouseMove(window->ClientToScreen(point));
    wxTheApp->Yield(true);
    simulator.MouseClick();
    wxTheApp->Yield(true);
}
