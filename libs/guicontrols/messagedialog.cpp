/*
 * Shows a message box and, if the user ticks its check box, stores the answer so that later calls
 * return it without showing anything. ShowRememberedMessage drives the process: it reads the
 * stored value, returns it if the box's buttons allow it, and otherwise runs wxPMessageDialog and
 * writes the result back. The dialog's handlers end the modal loop with MessageAnswer values,
 * which are also what the configuration stores. Without a usable key or configuration, the
 * toolkit's own message box is shown instead.
 */
#include "libs/guicontrols/messagedialog.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "foundation/translate.h"
#include "libs/guicontrols/configkey.h"

namespace {

const char kHiddenDialogsGroup[] = "HiddenDialogs";
constexpr int kGap = 5;
constexpr long kButtonFlags = wxOK | wxCANCEL | wxYES | wxNO;

// The buttons the box shows: like the toolkit's message box, OK when the
// style names none.
long ButtonsOfStyle(long style)
{
    const long buttons = style & kButtonFlags;
    return buttons ? buttons : wxOK;
}

wxArtID IconOfStyle(long style)
{
    // The order matters when a style carries several icon flags: error wins over question, and
    // question over warning. A style with none of them gets the information icon.
    if (style & wxICON_ERROR)
        return wxART_ERROR;
    if (style & wxICON_QUESTION)
        return wxART_QUESTION;
    if (style & wxICON_WARNING)
        return wxART_WARNING;
    return wxART_INFORMATION;
}

// Anything but the three answers (a closed box, a hook's own code) is a
// cancel.
int AnswerOfModalResult(int result)
{
    switch (result) {
    case kAnswerYes:
    case kAnswerOk:
    case kAnswerNo:
        return result;
    default:
        return kAnswerCancel;
    }
}

int ShowPlainMessage(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    wxMessageDialog dialog(parent, message, caption, style);
    // The toolkit's dialog returns window ids such as wxID_YES, not message-box flags, so they are
    // translated here to give callers the same answers as wxPMessageDialog.
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return kAnswerYes;
    case wxID_NO:
        return kAnswerNo;
    case wxID_OK:
        return kAnswerOk;
    default:
        return kAnswerCancel;
    }
}

// The answer a stored value stands for, or 0 when the box is to be shown:
// nothing stored, "show again", or a value that none of the box's buttons
// could have given.
int RememberedAnswer(long stored, long style)
{
    // 0 can mean "show the box" because no MessageAnswer has that value. For example, a stored 8
    // (No) counts in a Yes/No box but gives 0 in a box with only OK. A stored cancel falls to the
    // default case.
    const long buttons = ButtonsOfStyle(style);
    switch (stored) {
    case kAnswerYes:
    case kRememberOldYes:
        return (buttons & wxYES) ? kAnswerYes : 0;
    case kAnswerNo:
    case kRememberOldNo:
        return (buttons & wxNO) ? kAnswerNo : 0;
    case kAnswerOk:
        return (buttons & wxOK) ? kAnswerOk : 0;
    default:
        return 0;
    }
}

} // namespace

MessageOptions::MessageOptions() : checkBoxText(TranslateText("Don't show this message again ")) {}

// wxID_ANY routes all buttons of the dialog through OnButton, which picks the answer by id.
wxBEGIN_EVENT_TABLE(wxPMessageDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, wxPMessageDialog::OnButton)
    EVT_CHECKBOX(wxID_ANY, wxPMessageDialog::OnCheck)
    EVT_CHAR_HOOK(wxPMessageDialog::OnCharHook)
    EVT_CLOSE(wxPMessageDialog::OnClose)
wxEND_EVENT_TABLE()

wxPMessageDialog::wxPMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                                   const MessageOptions& options)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_style(style),
      m_bNeverRememberNo(options.neverRememberNo)
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);

    wxBoxSizer* messageRow = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap icon = wxArtProvider::GetBitmap(IconOfStyle(style), wxART_OTHER);
    messageRow->Add(new wxStaticBitmap(this, wxID_ANY, icon, wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
                    0, wxRIGHT, kGap);
    messageRow->Add(new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 1,
                    wxALL, kGap);
    column->Add(messageRow);
    column->AddSpacer(kGap);
    // The buttons must exist before EnableChoices runs further down, because that call looks up
    // the No button by its id.
    if (wxSizer* buttons = CreateButtonSizer(ButtonsOfStyle(style)))
        column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, kGap);

    if (!options.checkBoxText.empty()) {
        wxBoxSizer* checkRow = new wxBoxSizer(wxHORIZONTAL);
        m_check = new wxCheckBox(this, wxID_ANY, options.checkBoxText, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "check");
        checkRow->Add(m_check, 0, wxALIGN_CENTER_VERTICAL);
        const int labels = static_cast<int>(options.choices.size());
        // A single label offers nothing to choose, so it is ignored and the check box stands
        // alone.
        if (labels >= 2) {
            m_choiceCount = std::min(labels, kMaxMessageChoices);
            wxBoxSizer* choices = new wxBoxSizer(wxVERTICAL);
            for (int i = 0; i < m_choiceCount; ++i) {
                // wxRB_GROUP on the first button starts a new group that the following ones join,
                // so selecting one clears the others.
                m_choices[i] = new wxRadioButton(this, wxID_ANY, options.choices[static_cast<size_t>(i)],
                                                 wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0,
                                                 wxDefaultValidator, "radioButton");
                choices->Add(m_choices[i], 0, wxBOTTOM, kGap);
            }
            if (options.selectedChoice >= 0 && options.selectedChoice < m_choiceCount)
                m_choices[options.selectedChoice]->SetValue(true);
            checkRow->Add(choices, 0, wxLEFT, kGap);
        }
        column->Add(checkRow, 0, wxALL, kGap);
        // SetValue sends no check-box event, so OnCheck does not run and the choices have to be
        // brought in line by a direct call.
        m_check->SetValue(options.selectedChoice != -1);
        EnableChoices(m_check->GetValue());
    }

    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxALL | wxEXPAND, kGap);
    SetSizerAndFit(outer);
    Centre();
}

wxRadioButton* wxPMessageDialog::GetChoice(int index) const
{
    return index >= 0 && index < m_choiceCount ? m_choices[index] : nullptr;
}

int wxPMessageDialog::GetSelectedChoice() const
{
    // A dialog built without a check box also answers -1, which ShowRememberedMessage takes as
    // "show again".
    if (!m_check || !m_check->GetValue())
        return -1;
    if (m_choiceCount == 0)
        return 0;
    for (int i = 0; i < m_choiceCount; ++i) {
        if (m_choices[i]->GetValue())
            return i;
    }
    return -1;
}

void wxPMessageDialog::EnableChoices(bool enable)
{
    for (int i = 0; i < m_choiceCount; ++i)
        m_choices[i]->Enable(enable);
    if (m_bNeverRememberNo) {
        // The lookup gives null when the style has no No button.
        if (wxWindow* no = FindWindow(wxID_NO))
            no->Enable(!enable);
    }
}

bool wxPMessageDialog::MayCancel() const
{
    // Yes/No gives false, while Yes/No/Cancel gives true. A box with only OK may also be
    // cancelled: Escape then yields kAnswerCancel although there is no Cancel button.
    const long buttons = ButtonsOfStyle(m_style);
    return !((buttons & wxYES) && (buttons & wxNO) && !(buttons & wxCANCEL));
}

void wxPMessageDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_OK:
        EndModal(kAnswerOk);
        return;
    case wxID_YES:
        EndModal(kAnswerYes);
        return;
    case wxID_NO:
        EndModal(kAnswerNo);
        return;
    default:
        // Ids other than OK, Yes and No count as Cancel, under the same condition as Escape and
        // the close box.
        if (MayCancel())
            EndModal(kAnswerCancel);
        return;
    }
}

void wxPMessageDialog::OnCheck(wxCommandEvent& event)
{
    if (event.GetEventObject() == m_check)
        EnableChoices(m_check->GetValue());
    event.Skip();
}

void wxPMessageDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    // Escape is consumed even when cancelling is not allowed; skipping it would let the toolkit's
    // own Escape handling act on the dialog.
    if (MayCancel())
        EndModal(kAnswerCancel);
}

void wxPMessageDialog::OnClose(wxCloseEvent& event)
{
    if (MayCancel()) {
        EndModal(kAnswerCancel);
    } else if (event.CanVeto()) {
        event.Veto();
    } else {
        // A close that cannot be vetoed is passed on to the toolkit, since refusing it is not
        // possible.
        event.Skip();
    }
}

int ShowRememberedMessage(const wxString& key, const wxString& message, const wxString& caption, long style,
                          wxWindow* parent, wxConfigBase* config, MessageOptions* options)
{
    if (key.empty())
        return ShowPlainMessage(message, caption, style, parent);
    ConfigKey configKey(key, kHiddenDialogsGroup, config);
    wxConfigBase* store = configKey.GetConfig();
    if (!store || configKey.GetValueName().empty())
        return ShowPlainMessage(message, caption, style, parent);

    MessageOptions defaults;
    // Binding to the caller's options lets the choice made in the dialog travel back through
    // selectedChoice; with null options it lands in the local defaults.
    MessageOptions& used = options ? *options : defaults;

    const long stored = store->ReadLong(configKey.GetValueName(), kRememberNothing);
    // Returning here leaves the caller's options as they were, so selectedChoice does not report a
    // choice from an earlier showing.
    if (const int answer = RememberedAnswer(stored, style))
        return answer;
    // The user left the box unticked last time, and that overrides the caller's preselection.
    if (stored == kRememberShowAgain)
        used.selectedChoice = -1;

    wxPMessageDialog dialog(parent, message, caption, style, used);
    const int answer = AnswerOfModalResult(dialog.ShowModal());
    // A cancel changes neither the configuration nor the caller's options.
    if (answer != kAnswerCancel) {
        used.selectedChoice = dialog.GetSelectedChoice();
        // Showing the box may have run code that moved the configuration.
        configKey.Enter();
        if (used.selectedChoice == -1) {
            store->Write(configKey.GetValueName(), static_cast<long>(kRememberShowAgain));
            store->Flush();
        } else if (!(answer == kAnswerNo && used.neverRememberNo)) {
            // Only the answer is stored, not the radio choice: Yes with the fourth choice selected
            // writes 2 and hands 3 back in selectedChoice. A ticked No under neverRememberNo skips
            // both writes, so an earlier value stays.
            store->Write(configKey.GetValueName(), static_cast<long>(answer));
            store->Flush();
        }
    }
    return answer;
}
