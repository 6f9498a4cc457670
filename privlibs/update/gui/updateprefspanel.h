// The update reminder's settings page: "Remind me at startup every N days",
// optionally with a "Check Now" button. The start-up question embeds it
// without the button.
#pragma once

#include "libs/wxkt/src/prefs/gui/prefspanel.h"

class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxSpinCtrl;
class wxStaticText;

class knUpdatePrefsPanel : public knPrefsPanel {
public:
    knUpdatePrefsPanel(wxWindow* parent, bool checkNowButton);

    // Writes the frequency (0 when the box is not ticked) to the settings
    // and makes it the remembered one.
    void SaveSettings() override;
    void CreateControls() override;

    // Enables or disables the number field and the text after it.
    void SetReminderEnabled(bool enabled);

    wxCheckBox* GetCheckBox() const { return m_checkBox; }
    wxSpinCtrl* GetSpinCtrl() const { return m_spinCtrl; }
    wxStaticText* GetTextAfterField() const { return m_textAfterField; }
    // Null without the "Check Now" button.
    wxButton* GetCheckNowButton() const { return m_checkNowButton; }

private:
    void OnReminderClicked(wxCommandEvent& event);
    void OnCheckNow(wxCommandEvent& event);

    bool m_hasCheckNowButton;
    wxCheckBox* m_checkBox = nullptr;
    wxStaticText* m_textAfterField = nullptr;
    wxSpinCtrl* m_spinCtrl = nullptr;
    wxButton* m_checkNowButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
