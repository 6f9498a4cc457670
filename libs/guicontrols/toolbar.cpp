/*
 * Chooses the window style from the tool bitmap size once, in the constructor, and forwards tool
 * calls to wxToolBar with the unvarying arguments filled in. A later SetToolBitmapSize leaves that
 * style, and so the choice about labels, as it was.
 */
#include "libs/guicontrols/toolbar.h"

namespace {

// Tool bitmaps from this size on leave room for a label under the icon.
constexpr int kLabelledBitmapSize = 17;

} // namespace

long knToolBar::StyleForBitmapSize(int toolBitmapSize)
{
    long style = wxTB_HORIZONTAL | wxTB_FLAT;
    // A size of 16 gives icons alone; 17 or 24 adds the text.
    if (toolBitmapSize >= kLabelledBitmapSize)
        style |= wxTB_TEXT;
    return style;
}

knToolBar::knToolBar(wxWindow* parent, int toolBitmapSize)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, StyleForBitmapSize(toolBitmapSize), "toolbar")
{
}

void knToolBar::SetToolBitmapSize(const wxSize& size)
{
    wxToolBar::SetToolBitmapSize(size);
}

wxToolBarToolBase* knToolBar::AddTool(int id, const wxString& label, const wxBitmap& bitmap,
                                      const wxString& shortHelp, wxItemKind kind)
{
    return wxToolBar::AddTool(id, label, bitmap, wxNullBitmap, kind, shortHelp, wxEmptyString, nullptr);
}

wxToolBarToolBase* knToolBar::InsertTool(int position, int id, const wxString& label, const wxBitmap& bitmap,
                                         const wxString& shortHelp, wxItemKind kind)
{
    // Tested before the cast below, which would turn -1 into a huge position.
    if (position < 0)
        return AddTool(id, label, bitmap, shortHelp, kind);
    return wxToolBar::InsertTool(static_cast<size_t>(position), id, label, bitmap, wxNullBitmap, kind, shortHelp,
                                 wxEmptyString, nullptr);
}
