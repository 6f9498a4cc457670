// The row of small buttons above the navigator's preview: the navigation
// and selection tools, crop, flip and rotate (only with edit tools), and
// four toggles that choose how many preview panes are shown and how. The
// buttons call the navigator's operations and hooks; the navigator enables
// and disables them as its view and selection change.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/panel.h>

class knToggleButton;
class wxImageNavigator;

// The four pane grids of the split toggles, in the toggles' order.
enum NavigatorSplitMode : int {
    kSplitSingle = 0,      // one pane
    kSplitImage = 1,       // one window split in two panes
    kSplitSideBySide = 2,  // two windows side by side
    kSplitStacked = 3,     // two windows one above the other
    kSplitModeCount = 4,
};
struct PaneGrid {
    int columns;
    int rows;
    int splits;
};
PaneGrid PaneGridForSplitMode(int mode);

class knToolWindow : public wxPanel {
public:
    // Space above and below the strip in the navigator's sizer.
    static constexpr int kStripBorder = 4;

    knToolWindow(wxWindow* parent, wxImageNavigator* navigator, bool withEditTools);

    // 0 navigation, 1 selection; any other value releases both tools.
    void SetToolMode(int mode);
    int GetToolMode() const { return m_toolMode; }
    void SetCropEnabled(bool enable);
    // Flip, rotate and the split toggles follow whether the view is complete.
    void EnableViewTools(bool enable);
    void ForgetNavigator() { m_navigator = nullptr; }

    knToggleButton* GetNavigationTool() const { return m_navigationTool; }
    knToggleButton* GetSelectionTool() const { return m_selectionTool; }
    wxBitmapButton* GetCropButton() const { return m_crop; }
    wxBitmapButton* GetFlipHorizontalButton() const { return m_flipHorizontal; }
    wxBitmapButton* GetFlipVerticalButton() const { return m_flipVertical; }
    wxBitmapButton* GetRotateLeftButton() const { return m_rotateLeft; }
    wxBitmapButton* GetRotateRightButton() const { return m_rotateRight; }
    knToggleButton* GetSplitToggle(int mode) const;

private:
    wxBitmapButton* MakeButton(const unsigned char* picture, const wxString& tip);
    knToggleButton* MakeToggle(const unsigned char* picture, bool masked, const wxString& tip);
    void OnButton(wxCommandEvent& event);
    void OnToggle(wxCommandEvent& event);

    wxImageNavigator* m_navigator;
    int m_toolMode = 0;
    knToggleButton* m_navigationTool = nullptr;
    knToggleButton* m_selectionTool = nullptr;
    wxBitmapButton* m_crop = nullptr;
    wxBitmapButton* m_flipHorizontal = nullptr;
    wxBitmapButton* m_flipVertical = nullptr;
    wxBitmapButton* m_rotateLeft = nullptr;
    wxBitmapButton* m_rotateRight = nullptr;
    knToggleButton* m_splitToggles[kSplitModeCount] = {};
};
