#include "controlstestsupport.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/filename.h>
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

bool SaveScreenshot(wxWindow* window, const wxString& name)
{
    wxFileName path(wxFileName::GetCwd(), name + ".png");
    path.AppendDir("screenshots");
    if (!path.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;
    wxRemoveFile(path.GetFullPath());
    const wxRect rect = window->GetScreenRect();
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage 'png:%s'", rect.width,
                                              rect.height, rect.x, rect.y, path.GetFullPath());
    // Blocking, without the toolkit's events meanwhile: the window must
    // stay as it is.
    if (std::system(command.utf8_str().data()) != 0)
        return false;
    return wxFileName::FileExists(path.GetFullPath());
}
