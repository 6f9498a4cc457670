/*
 * Builds a dialog around a crop control and hands the adjusted selection back to the caller. The
 * base class lays out the controls and binds their events to virtual handlers; the derived class
 * supplies the picture and the starting selection and overrides the handlers. The caller's
 * rectangle is read during construction and written when OK is pressed, so it has to stay valid
 * until the dialog has ended.
 */
#include "app/cropwindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/cropcontrol.h"
#include "foundation/translate.h"

namespace {

constexpr int kBorder = 5;
constexpr int kSlashBorder = 1;

} // namespace

CropWindowBase::CropWindowBase(wxWindow* parent, wxWindowID id, const wxString& title, long style)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, style, "dialog")
{
    SetMinSize(wxSize(kCropWindowMinSide, kCropWindowMinSide));
    auto* main = new wxBoxSizer(wxHORIZONTAL);

    m_sidePanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, m_sidePanel, "Image proportion");
    auto* proportion = new wxBoxSizer(wxHORIZONTAL);
    // The static box, and not the panel, is the parent of the controls inside it, as wxWidgets
    // advises for a wxStaticBoxSizer.
    m_proportionWidth = new wxTextCtrl(box->GetStaticBox(), wxID_ANY);
    proportion->Add(m_proportionWidth, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    proportion->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "/"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                    kSlashBorder);
    m_proportionHeight = new wxTextCtrl(box->GetStaticBox(), wxID_ANY);
    proportion->Add(m_proportionHeight, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    box->Add(proportion, 1, wxEXPAND);
    m_lockSelection = new wxCheckBox(box->GetStaticBox(), wxID_ANY, "Lock selection");
    box->Add(m_lockSelection, 0, wxALL, kBorder);
    m_sidePanel->SetSizer(box);
    main->Add(m_sidePanel, 0, wxEXPAND | wxALL, kBorder);

    auto* column = new wxBoxSizer(wxVERTICAL);
    // This text and the Maximize label below are replaced by translated ones in the CropWindow
    // constructor.
    m_explanation = new wxStaticText(this, wxID_ANY, "Crop explanation");
    column->Add(m_explanation, 0, wxEXPAND | wxALL, kBorder);
    m_cropControl = new CropControl(this);
    m_cropControl->SetMinSize(wxSize(kCropControlMinSide, kCropControlMinSide));
    // The proportion of 1 gives the extra height of an enlarged window to the picture, while the
    // explanation and the button row keep theirs.
    column->Add(m_cropControl, 1, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    m_maximizeButton = new wxButton(this, wxID_ANY, "Maximize");
    bottom->Add(m_maximizeButton, 0, wxALL, kBorder);
    bottom->AddStretchSpacer();
    auto* buttons = new wxStdDialogButtonSizer;
    m_okButton = new wxButton(this, wxID_OK);
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    buttons->AddButton(m_okButton);
    buttons->AddButton(m_cancelButton);
    // Realize puts the buttons into the platform's usual order, so it has to follow the AddButton
    // calls.
    buttons->Realize();
    bottom->Add(buttons, 0, wxEXPAND | wxALL, kBorder);
    column->Add(bottom, 0, wxEXPAND);
    main->Add(column, 1, wxEXPAND);
    SetSizerAndFit(main);

    // The handlers are virtual, so these base class pointers reach the overrides of CropWindow
    // when an event arrives.
    m_proportionWidth->Bind(wxEVT_TEXT, &CropWindowBase::OnProportionWidthText, this);
    m_proportionHeight->Bind(wxEVT_TEXT, &CropWindowBase::OnProportionHeightText, this);
    m_maximizeButton->Bind(wxEVT_BUTTON, &CropWindowBase::OnMaximize, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &CropWindowBase::OnCancel, this);
    m_okButton->Bind(wxEVT_BUTTON, &CropWindowBase::OnOK, this);
}

CropWindowBase::~CropWindowBase()
{
    // The child controls are destroyed later, by the wxWindow destructor, when this class's part
    // of the object is already gone. Unbinding here keeps late events away from it; the arguments
    // must match those given to Bind.
    m_proportionWidth->Unbind(wxEVT_TEXT, &CropWindowBase::OnProportionWidthText, this);
    m_proportionHeight->Unbind(wxEVT_TEXT, &CropWindowBase::OnProportionHeightText, this);
    m_maximizeButton->Unbind(wxEVT_BUTTON, &CropWindowBase::OnMaximize, this);
    m_cancelButton->Unbind(wxEVT_BUTTON, &CropWindowBase::OnCancel, this);
    m_okButton->Unbind(wxEVT_BUTTON, &CropWindowBase::OnOK, this);
}

// A null selection is allowed: the control then keeps its own starting selection and OK writes
// nothing back.
CropWindow::CropWindow(wxWindow* parent, const wxString& title, CropImageProvider* provider, DoubleRect* selection,
                       bool showSidePanel)
    : CropWindowBase(parent, wxID_ANY, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      m_result(selection)
{
    m_cropControl->SetImageProvider(provider);
    if (selection)
        m_cropControl->SetSelection(*selection);
    // The base constructor fitted the window with the panel visible, so the layout and the size
    // are computed again without it.
    if (!showSidePanel) {
        m_sidePanel->Hide();
        Layout();
        Fit();
    }
    m_explanation->SetLabel(
        TranslateText("Please adjust the area that is being cropped to match the new image proportions:"));
    m_maximizeButton->SetLabel(TranslateText("Maximize"));
    m_okButton->SetDefault();
}

void CropWindow::OnMaximize(wxCommandEvent&)
{
    m_cropControl->Maximize();
}

// Leaves the caller's rectangle as it was; skipping lets the dialog's own handling close the
// window.
void CropWindow::OnCancel(wxCommandEvent& event)
{
    event.Skip();
}

void CropWindow::OnOK(wxCommandEvent& event)
{
    // Stored before the event is skipped, since the dialog's own OK handling ends the window.
    if (m_result)
        *m_result = m_cropControl->GetSelection();
    event.Skip();
}
