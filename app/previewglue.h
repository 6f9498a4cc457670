// The application's image navigator: connects the navigator control to the
// current document (its source image, output size, selection, the crop and
// transform commands and the method of each preview pane) and renders the
// preview with the document's resize method on the navigator's thread.
#pragma once

#include "libs/guicontrols/imagenavigator.h"

class amImageNavigator : public wxImageNavigator {
public:
    amImageNavigator(wxWindow* parent, int navigationWidth, int navigationHeight, wxWindow* navigationParent);
    ~amImageNavigator() override;

    // The "Auto Preview" choice of the View menu: while it is on, changes of
    // the document start a new preview by themselves.
    void SetAutoPreview(bool on) { m_autoPreview = on; }
    bool GetAutoPreview() const { return m_autoPreview; }

private:
    bool m_autoPreview = true;
};

// The navigator of the side panel, with a navigation (thumbnail) window of
// the size in the thumbnail parent.
amImageNavigator* CreateNavigator(wxWindow* parent, int navigationWidth, int navigationHeight,
                                  wxWindow* thumbnailParent);
