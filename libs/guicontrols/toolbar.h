// The main window's tool bar: labels under the icons for large tool
// bitmaps, none for small ones; tools get no disabled bitmap of their own,
// so the toolkit derives the disabled look from the normal one.
#pragma once

#include <wx/toolbar.h>

class knToolBar : public wxToolBar {
public:
    // Horizontal and flat, named "toolbar"; with text labels for tool
    // bitmaps of 17 pixels and more.
    knToolBar(wxWindow* parent, int toolBitmapSize);

    void SetToolBitmapSize(const wxSize& size) override;

    wxToolBarToolBase* AddTool(int id, const wxString& label, const wxBitmap& bitmap,
                               const wxString& shortHelp, wxItemKind kind = wxITEM_NORMAL);
    // Position -1 (any negative one) appends.
    wxToolBarToolBase* InsertTool(int position, int id, const wxString& label, const wxBitmap& bitmap,
                                  const wxString& shortHelp, wxItemKind kind = wxITEM_NORMAL);

    // The style for a tool bitmap size.
    static long StyleForBitmapSize(int toolBitmapSize);
};
