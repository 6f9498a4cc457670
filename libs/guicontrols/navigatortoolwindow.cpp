/*
 * Builds the button strip and turns its clicks into calls on the navigator. The constructor
 * creates the controls, and two handlers bound on the panel tell them apart by the event's source
 * object. State also flows the other way: SetToolMode, SetCropEnabled and EnableViewTools change
 * the buttons without calling the navigator. The edit buttons may be absent, so their pointers are
 * tested before use, while the split toggles exist in each strip. Once ForgetNavigator has cleared
 * the pointer, clicks have no effect.
 */
#include "libs/guicontrols/navigatortoolwindow.h"

#include <wx/sizer.h>
#include <wx/statline.h>

#include "embedded/guicontrolsimages.h"
#include "foundation/translate.h"
#include "libs/guicontrols/imagenavigator.h"
#include "libs/guicontrols/togglebutton.h"
#include "libs/guicontrols/toolbitmap.h"
#include "libs/wxkt/src/app/gui/embeddedimage.h"

namespace {

// Borders of the strip's layout, in pixels.
constexpr int kToolGap = 3;
constexpr int kFlipGroupGap = 8;
constexpr int kSeparatorMargin = 10;
const wxSize kButtonSize(32, 24);

const char* const kComparisonNote =
    "To make a live comparison between different resize methods, you can select each window and change its resize "
    "method settings to your liking.";

// Registers the PNG handler on first need; wxImage then owns it, and the lookup keeps it from
// being added twice. A picture that fails to load gives an invalid wxBitmap rather than an error.
// With masked set, pixels of kToolMaskColour become transparent, and the bitmap owns the new mask.
wxBitmap PictureBitmap(const unsigned char* record, bool masked)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxImage image = LoadEmbeddedImage(record, wxBITMAP_TYPE_PNG);
    if (!image.IsOk())
        return wxBitmap();
    wxBitmap bitmap(image);
    if (masked)
        bitmap.SetMask(new wxMask(bitmap, kToolMaskColour));
    return bitmap;
}

}  // namespace

// The split-image mode keeps one window and divides it into two records, whereas the side-by-side
// and stacked modes use two windows with one record each. The single mode and any unknown value
// share the default of one undivided window.
PaneGrid PaneGridForSplitMode(int mode)
{
    switch (mode) {
    case kSplitImage: return PaneGrid{1, 1, 2};
    case kSplitSideBySide: return PaneGrid{2, 1, 1};
    case kSplitStacked: return PaneGrid{1, 2, 1};
    default: return PaneGrid{1, 1, 1};
    }
}

// Without edit tools the tool, crop, flip and rotate pointers stay null, and the strip holds just
// the four split toggles. The child windows belong to this panel, which deletes them.
knToolWindow::knToolWindow(wxWindow* parent, wxImageNavigator* navigator, bool withEditTools)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel"),
      m_navigator(navigator)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto separator = [this, sizer]() {
        sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL, "staticLine"),
                   0, wxEXPAND | wxLEFT | wxRIGHT, kSeparatorMargin);
    };
    if (withEditTools) {
        m_navigationTool = MakeToggle(kEmbedded_navtool_navigate, true, TranslateText("Navigation Tool"));
        m_navigationTool->SetValue(true);
        sizer->Add(m_navigationTool, 0, wxRIGHT, kToolGap);
        m_selectionTool = MakeToggle(kEmbedded_navtool_select, true, TranslateText("Selection Tool"));
        sizer->Add(m_selectionTool);
        separator();
        m_crop = MakeButton(kEmbedded_navtool_crop, TranslateText("Crops the image to the current selection"));
        // The bitmap buttons are lower than the toggles; centred beside them
        // they stay whole (raised above the strip's top, GTK cut their edge).
        sizer->Add(m_crop, 0, wxALIGN_CENTER_VERTICAL);

        // The flip and rotate group has a sizer of its own, so that it is centred in the strip as
        // one unit together with the line before it.
        auto* edit = new wxBoxSizer(wxHORIZONTAL);
        edit->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL, "staticLine"), 0,
                  wxEXPAND | wxLEFT | wxRIGHT, kSeparatorMargin);
        m_flipHorizontal = MakeButton(kEmbedded_navtool_fliph, TranslateText("Flips the image horizontally"));
        edit->Add(m_flipHorizontal, 0, wxRIGHT, kToolGap);
        m_flipVertical = MakeButton(kEmbedded_navtool_flipv, TranslateText("Flips the image vertically"));
        edit->Add(m_flipVertical, 0, wxRIGHT, kFlipGroupGap);
        m_rotateLeft =
            MakeButton(kEmbedded_navtool_rotleft, TranslateText("Rotates the image 90 degrees counterclockwise"));
        edit->Add(m_rotateLeft, 0, wxRIGHT, kToolGap);
        m_rotateRight = MakeButton(kEmbedded_navtool_rotright, TranslateText("Rotates the image 90 degrees clockwise"));
        edit->Add(m_rotateRight);
        sizer->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
        separator();
    }

    // Added to the tips of the three modes that show two panes; the single mode has nothing to
    // compare.
    const wxString note = "\n\n" + TranslateText(kComparisonNote);
    m_splitToggles[kSplitSingle] = MakeToggle(
        kEmbedded_navsplit_single, false,
        TranslateText("Selects single screen previewing and turns off split screen previewing"));
    m_splitToggles[kSplitImage] = MakeToggle(
        kEmbedded_navsplit_split, false,
        TranslateText("Splits the previewed image into two halves, while the split line in the middle can be moved.") +
            note);
    m_splitToggles[kSplitSideBySide] =
        MakeToggle(kEmbedded_navsplit_sidebyside, false,
                   TranslateText("Splits the preview window into two vertical parts, each providing a preview of the "
                                 "same image area.") +
                       note);
    m_splitToggles[kSplitStacked] =
        MakeToggle(kEmbedded_navsplit_stacked, false,
                   TranslateText("Splits the preview window into two horizontal parts, each providing a preview of "
                                 "the same image area.") +
                       note);
    for (knToggleButton* toggle : m_splitToggles)
        sizer->Add(toggle);
    // Only presses the toggle; no pane grid is sent to the navigator from here.
    m_splitToggles[kSplitSingle]->SetValue(true);

    SetSizer(sizer);
    // The field starts at 0, so SetToolMode(0) would return early. An impossible mode first makes
    // the call go through and set both tools.
    m_toolMode = -1;
    SetToolMode(0);

    // Command events travel from a child up to its parent, so one binding per event type on the
    // panel serves all the buttons.
    Bind(wxEVT_BUTTON, &knToolWindow::OnButton, this);
    Bind(wxEVT_TOGGLEBUTTON, &knToolWindow::OnToggle, this);
}

wxBitmapButton* knToolWindow::MakeButton(const unsigned char* picture, const wxString& tip)
{
    auto* button = new wxBitmapButton(this, wxID_ANY, PictureBitmap(picture, true), wxDefaultPosition, kButtonSize,
                                      wxBU_AUTODRAW, wxDefaultValidator, "button");
    button->SetToolTip(tip);
    return button;
}

// Since a toggle may not be released by the user, a group changes only through code: OnToggle
// releases the other split toggles, and SetToolMode sets both tools.
knToggleButton* knToolWindow::MakeToggle(const unsigned char* picture, bool masked, const wxString& tip)
{
    auto* toggle = new knToggleButton(this, wxID_ANY, PictureBitmap(picture, masked));
    toggle->Init();
    toggle->SetMayRelease(false);
    toggle->SetToolTip(tip);
    return toggle;
}

// Gives null for a mode outside 0 to 3, so kSplitModeCount itself is refused as well.
knToggleButton* knToolWindow::GetSplitToggle(int mode) const
{
    return mode >= 0 && mode < kSplitModeCount ? m_splitToggles[mode] : nullptr;
}

// A call with the current mode leaves the toggles untouched, even if a click has changed one
// since. The mode is stored whether or not the tools exist, so GetToolMode also works in a strip
// without them.
void knToolWindow::SetToolMode(int mode)
{
    if (mode == m_toolMode)
        return;
    m_toolMode = mode;
    if (m_selectionTool)
        m_selectionTool->SetValue(mode == 1);
    if (m_navigationTool)
        m_navigationTool->SetValue(mode == 0);
}

void knToolWindow::SetCropEnabled(bool enable)
{
    if (m_crop)
        m_crop->Enable(enable);
}

// Crop is left out because it has its own switch in SetCropEnabled.
void knToolWindow::EnableViewTools(bool enable)
{
    for (wxWindow* button : {static_cast<wxWindow*>(m_flipHorizontal), static_cast<wxWindow*>(m_flipVertical),
                             static_cast<wxWindow*>(m_rotateLeft), static_cast<wxWindow*>(m_rotateRight)})
        if (button)
            button->Enable(enable);
    for (knToggleButton* toggle : m_splitToggles)
        toggle->Enable(enable);
}

// Without edit tools the compared pointers are null and match no real source. An event from an
// unknown button is skipped so that it can travel on to the parent.
void knToolWindow::OnButton(wxCommandEvent& event)
{
    if (!m_navigator)
        return;
    wxObject* source = event.GetEventObject();
    if (source == m_crop)
        m_navigator->CropToSelection(true);
    else if (source == m_flipHorizontal)
        m_navigator->FlipHorizontal();
    else if (source == m_flipVertical)
        m_navigator->FlipVertical();
    else if (source == m_rotateLeft)
        m_navigator->RotateLeft();
    else if (source == m_rotateRight)
        m_navigator->RotateRight();
    else
        event.Skip();
}

// A click on a tool does not touch m_toolMode or the other tool's toggle here; both change only
// through SetToolMode. A split toggle does its group's work at once: the other three are released,
// then the grid is sent. The split-image toggle, for example, ends in SetPaneGrid(1, 1, 2).
void knToolWindow::OnToggle(wxCommandEvent& event)
{
    if (!m_navigator)
        return;
    wxObject* source = event.GetEventObject();
    if (source == m_selectionTool) {
        m_navigator->StartSelection(false);
        m_navigator->SetAspectLock(false);
        return;
    }
    if (source == m_navigationTool) {
        m_navigator->EndSelection();
        return;
    }
    for (int mode = 0; mode < kSplitModeCount; ++mode) {
        if (source != m_splitToggles[mode])
            continue;
        for (int other = 0; other < kSplitModeCount; ++other)
            if (other != mode)
                m_splitToggles[other]->SetValue(false);
        const PaneGrid grid = PaneGridForSplitMode(mode);
        m_navigator->SetPaneGrid(grid.columns, grid.rows, grid.splits);
        return;
    }
    event.Skip();
}
