/*
 * Builds the two modal questions from a shared icon-and-message row and ends both with wxID_YES or
 * wxID_NO. Escape and the close box are routed to the No button, so they take the same handlers as
 * a click. The first dialog saves its embedded reminder page on the way out; the second grows and
 * shrinks as its details are shown or hidden.
 */
#include "privlibs/update/gui/updatedialogs.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "foundation/translate.h"
#include "privlibs/update/gui/updateprefspanel.h"

namespace {

// Starts above the toolkit's own ids, so the details button cannot be mistaken for Yes, No or
// Cancel in the event table.
enum {
    kDetailsId = wxID_HIGHEST + 1,
};

constexpr int kBorder = 10;
constexpr int kIconGap = 10;
// The details text is at least this many average characters wide and
// this many lines high.
constexpr int kDetailsColumns = 82;
constexpr int kDetailsLines = 8;

wxString AppName()
{
    return wxTheApp ? wxTheApp->GetAppName() : wxString();
}

// The question icon of the toolkit's message boxes beside the message.
wxSizer* MakeQuestionRow(wxWindow* parent, const wxString& message)
{
    // The windows belong to the parent; the row itself belongs to the sizer that the caller adds
    // it to.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(parent, wxID_ANY, wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX)), 0,
             wxALIGN_TOP | wxRIGHT, kIconGap);
    row->Add(new wxStaticText(parent, wxID_ANY, message), 1, wxALIGN_CENTER_VERTICAL);
    return row;
}

} // namespace

wxString DetailsButtonLabel(bool detailsShown)
{
    // Folded details give "Details >>", shown ones "<< Details". The arrows stay outside the
    // translated word.
    return detailsShown ? "<< " + TranslateText("Details") : TranslateText("Details") + " >>";
}

// One entry for all button ids, so that no answer can bypass the saving in OnButton.
wxBEGIN_EVENT_TABLE(knAskUpdateDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, knAskUpdateDialog::OnButton)
wxEND_EVENT_TABLE()

knAskUpdateDialog::knAskUpdateDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, AppName(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MakeQuestionRow(this, TranslateText("Do you want to check if there's a newer version available?")), 0,
             wxEXPAND | wxALL, kBorder);
    top->Add(CreateButtonSizer(wxYES_NO), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    // A child window of the dialog and destroyed with it; the member pointer does not own it.
    m_prefsPanel = new knUpdatePrefsPanel(this, false);
    top->Add(m_prefsPanel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    // Escape and the close box now act as a press of No, which brings them through OnButton and
    // saves the page as well.
    SetEscapeId(wxID_NO);
    SetAffirmativeId(wxID_YES);
    SetSizerAndFit(top);
    Centre();
}

void knAskUpdateDialog::OnButton(wxCommandEvent& event)
{
    m_prefsPanel->SaveSettings();
    // Any id other than Yes counts as No, so callers have two results to handle.
    EndModal(event.GetId() == wxID_YES ? wxID_YES : wxID_NO);
}

wxBEGIN_EVENT_TABLE(knUpdateDialog, wxDialog)
    EVT_BUTTON(kDetailsId, knUpdateDialog::OnDetails)
    EVT_BUTTON(wxID_YES, knUpdateDialog::OnYes)
    EVT_BUTTON(wxID_NO, knUpdateDialog::OnNo)
    EVT_BUTTON(wxID_CANCEL, knUpdateDialog::OnNo)
wxEND_EVENT_TABLE()

knUpdateDialog::knUpdateDialog(const wxString& message, const wxString& details)
    : wxDialog(nullptr, wxID_ANY, AppName(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MakeQuestionRow(this, message), 0, wxEXPAND | wxALL, kBorder);
    top->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_detailsButton = new wxButton(this, kDetailsId, DetailsButtonLabel(false));
    buttons->Add(m_detailsButton, 0, wxALIGN_CENTER_VERTICAL);
    // Takes up the spare width, keeping the details button at the left edge and Yes and No at the
    // right.
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_YES), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kBorder / 2);
    buttons->Add(new wxButton(this, wxID_NO), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(buttons, 0, wxEXPAND | wxALL, kBorder);

    wxString text = details;
    // The text control shows plain text, so a "<br>" would appear literally. Other tags are left
    // as they are.
    text.Replace("<br>", "\n");
    m_detailsText = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY);
    // Measured on the control itself, so its own font counts: characters of 7 by 15 pixels would
    // give 574 by 120.
    m_detailsText->SetMinSize(
        wxSize(kDetailsColumns * m_detailsText->GetCharWidth(), kDetailsLines * m_detailsText->GetCharHeight()));
    top->Add(m_detailsText, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    // Hidden before the sizer is fitted: sizers skip hidden windows, so the dialog opens without a
    // gap for the text.
    m_detailsText->Hide();

    SetEscapeId(wxID_NO);
    SetAffirmativeId(wxID_YES);
    SetSizerAndFit(top);
    Centre();
}

void knUpdateDialog::ToggleDetails()
{
    // The control's own shown flag is the sole record of the state, so button label and text
    // cannot drift apart.
    const bool show = !m_detailsText->IsShown();
    m_detailsText->Show(show);
    m_detailsButton->SetLabel(DetailsButtonLabel(show));
    // The minimum size has to be worked out anew before fitting. After folding, the old and larger
    // minimum would keep the dialog from shrinking.
    GetSizer()->SetSizeHints(this);
    Fit();
    Layout();
}

void knUpdateDialog::OnDetails(wxCommandEvent&)
{
    ToggleDetails();
}

void knUpdateDialog::OnYes(wxCommandEvent&)
{
    EndModal(wxID_YES);
}

void knUpdateDialog::OnNo(wxCommandEvent&)
{
    EndModal(wxID_NO);
}
