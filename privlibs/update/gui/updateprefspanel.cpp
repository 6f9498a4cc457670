/*
 * Builds the reminder row from a translated sentence with a number field in its middle, and turns
 * the tick and the number into a single frequency in days. Zero stands for a reminder that is off,
 * so the tick box is derived from the number on loading and folded back into it on saving. The
 * optional button starts a check directly.
 */
#include "privlibs/update/gui/updateprefspanel.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "foundation/settings.h"
#include "foundation/translate.h"
#include "privlibs/update/gui/updatecheck.h"
#include "privlibs/update/reminderlabel.h"
#include "privlibs/update/update.h"
#include "privlibs/update/updateschedule.h"

namespace {

enum {
    kReminderCheckId = wxID_HIGHEST + 1,
    kCheckNowId,
};

// The field holds up to two digits; it is made as wide as this text.
const char* const kFieldWidthText = "########";
constexpr int kFieldMargin = 5;
constexpr int kRowBorder = 5;
// The field starts at 1 because 0 means off and is expressed by the tick box.
constexpr int kFirstDay = 1;

} // namespace

wxBEGIN_EVENT_TABLE(knUpdatePrefsPanel, knPrefsPanel)
    EVT_CHECKBOX(kReminderCheckId, knUpdatePrefsPanel::OnReminderClicked)
    EVT_BUTTON(kCheckNowId, knUpdatePrefsPanel::OnCheckNow)
wxEND_EVENT_TABLE()

knUpdatePrefsPanel::knUpdatePrefsPanel(wxWindow* parent, bool checkNowButton)
    : knPrefsPanel(parent), m_hasCheckNowButton(checkNowButton)
{
    LayoutPage();
}

// Reads m_hasCheckNowButton, so it must run after the constructor's initializers. A virtual call
// from the base constructor would not reach this override.
void knUpdatePrefsPanel::CreateControls()
{
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The translation decides where the number stands. In English the parts are "Remind me at
    // startup every" and "days".
    const ReminderLabel label = SplitReminderLabel(TranslateText("Remind me at startup every %d days"));

    m_checkBox = new wxCheckBox(this, kReminderCheckId, label.checkBox, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "check");
    m_checkBox->SetValue(true);
    row->Add(m_checkBox, 0, wxALIGN_CENTER_VERTICAL);

    const int frequency = GetReminderFrequency();
    m_spinCtrl = new wxSpinCtrl(this, wxID_ANY, wxString::Format("%d", frequency), wxDefaultPosition,
                                wxDefaultSize, wxSP_ARROW_KEYS, kFirstDay, kMaxReminderDays, frequency,
                                "wxSpinCtrl");
    // The toolkit adds its buttons and frame to the text's width.
    const wxSize fieldSize = m_spinCtrl->GetSizeFromTextSize(m_spinCtrl->GetTextExtent(kFieldWidthText).x);
    // Just the width is fixed; -1 leaves the height to the toolkit.
    m_spinCtrl->SetMinSize(wxSize(fieldSize.x, -1));
    m_spinCtrl->SetSize(wxSize(fieldSize.x, -1));
    row->Add(m_spinCtrl, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kFieldMargin);

    m_textAfterField = new wxStaticText(this, wxID_ANY, label.afterField, wxDefaultPosition, wxDefaultSize, 0,
                                        "staticText");
    row->Add(m_textAfterField, 0, wxALIGN_CENTER_VERTICAL);

    // The box was ticked above, so flipping it unticks it. SetValue sends no click event, so the
    // field and its text must be disabled by hand, which needs both controls to exist already.
    if (frequency == 0) {
        m_checkBox->SetValue(!m_checkBox->GetValue());
        SetReminderEnabled(m_checkBox->GetValue());
    }

    if (m_hasCheckNowButton) {
        content->Add(row, 0, wxALL, kRowBorder);
        content->AddStretchSpacer();
        m_checkNowButton = new wxButton(this, kCheckNowId, TranslateText("Check Now"), wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, "button");
        content->Add(m_checkNowButton, 0, wxALL, kRowBorder);
    } else {
        // No border here, since the dialog that embeds the page adds its own.
        content->Add(row);
    }
    m_contentSizer = content;
}

void knUpdatePrefsPanel::SaveSettings()
{
    // An unticked box stores 0 whatever the field shows, so a 30 left in the field is not kept.
    const int days = m_checkBox->GetValue() ? ClampReminderFrequency(m_spinCtrl->GetValue()) : 0;
    WriteSettingInt(kReminderFrequencyKey, days);
    // Both are updated so that this run and the next start use the same frequency.
    SetReminderFrequency(days);
}

void knUpdatePrefsPanel::SetReminderEnabled(bool enabled)
{
    m_spinCtrl->Enable(enabled);
    m_textAfterField->Enable(enabled);
}

void knUpdatePrefsPanel::OnReminderClicked(wxCommandEvent& event)
{
    SetReminderEnabled(event.IsChecked());
}

void knUpdatePrefsPanel::OnCheckNow(wxCommandEvent&)
{
    // Uses the same entry point as other checks, so a click while one is running does nothing.
    DoCheckForUpdatesDialog(wxTheApp ? wxTheApp->GetAppName() : wxString(), GetRunningVersion(), wxString());
}
