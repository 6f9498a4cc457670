// A message box whose answer the user can ask to have remembered: below
// the message and its buttons it offers a check box ("Don't show this
// message again") and optionally a few radio choices. ShowRememberedMessage
// keeps the answer in the configuration under the group "HiddenDialogs",
// so that once the box is ticked the message no longer appears and its
// remembered answer is returned at once.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

class wxCheckBox;
class wxConfigBase;
class wxRadioButton;

// Answers, the toolkit's message-box flags: wxYES, wxOK, wxNO, wxCANCEL.
enum MessageAnswer {
    kAnswerYes = 2,
    kAnswerOk = 4,
    kAnswerNo = 8,
    kAnswerCancel = 16,
};

// What the configuration holds under a message's key.
enum RememberedValue {
    kRememberShowAgain = -1,
    kRememberNothing = 0,
    // Written by earlier versions for Yes and No.
    kRememberOldYes = 32,
    kRememberOldNo = 64,
};

constexpr int kMaxMessageChoices = 6;

struct MessageOptions {
    MessageOptions();

    // Empty: neither check box nor choices. Defaults to the translated
    // "Don't show this message again ".
    wxString checkBoxText;
    // Shown as radio choices beside the check box when there are two or
    // more; only the first kMaxMessageChoices are used.
    wxArrayString choices;
    // In: the choice to preselect; -1 leaves the check box unticked. Out:
    // the choice made, -1 when the box was not ticked, 0 when it was ticked
    // and there are no choices.
    int selectedChoice = -1;
    // The No button is disabled while the box is ticked, and a No answer is
    // never remembered.
    bool neverRememberNo = false;
};

class wxPMessageDialog : public wxDialog {
public:
    // The style holds the toolkit's message-box button and icon flags.
    wxPMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                     const MessageOptions& options);

    // -1 while the check box is not ticked; 0 when it is and there are no
    // choices; else the first selected choice (-1 when none is).
    int GetSelectedChoice() const;
    // Enables the choices with the flag; with never-remember-No the No
    // button is enabled exactly when the flag is clear.
    void EnableChoices(bool enable);

    wxCheckBox* GetCheckBox() const { return m_check; }
    int GetChoiceCount() const { return m_choiceCount; }
    wxRadioButton* GetChoice(int index) const;

private:
    // Cancel, the Escape key and the close box. A Yes/No box without Cancel
    // cannot be dismissed this way: it asks for one of its answers.
    bool MayCancel() const;
    void OnButton(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    long m_style;
    wxCheckBox* m_check = nullptr;
    int m_choiceCount = 0;
    wxRadioButton* m_choices[kMaxMessageChoices] = {};
    bool m_bNeverRememberNo = false;

    wxDECLARE_EVENT_TABLE();
};

// Shows the message unless its remembered answer says otherwise, and
// returns the answer (a MessageAnswer). An empty key shows a plain message
// box and remembers nothing. A null configuration means the toolkit's
// global one; null options mean the defaults. A remembered answer counts
// only when one of the box's own buttons gives it; anything else shows the
// box again.
int ShowRememberedMessage(const wxString& key, const wxString& message, const wxString& caption, long style,
                          wxWindow* parent, wxConfigBase* config, MessageOptions* options);
