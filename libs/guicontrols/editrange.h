// Numeric input: a text field with a spin button beside it, holding a
// double clamped to a range. Typed numbers are read with the locale's or
// any common decimal separator; the spin button, the arrow keys and the
// page keys step the value (Shift x2, Ctrl x10, Alt x100; page keys x10
// more). Every change of the value raises knEVT_EDITRANGE_CHANGED, which
// travels up to the parents like a command event.
#pragma once

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

class knEditRange;

// Carries the control's window id; the event object is the knEditRange.
wxDECLARE_EVENT(knEVT_EDITRANGE_CHANGED, wxCommandEvent);
#define EVT_EDITRANGE_CHANGED(id, func) wx__DECLARE_EVT1(knEVT_EDITRANGE_CHANGED, id, wxCommandEventHandler(func))

// The text field of a knEditRange; named "text".
class Edit : public wxTextCtrl {
public:
    Edit(knEditRange* owner, const wxSize& size);

private:
    void OnText(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    knEditRange* m_owner;

    wxDECLARE_EVENT_TABLE();
};

// The spin button of a knEditRange; named "wxSpinButton". Its own
// position means nothing: each step is turned into a step of the value,
// and the position goes back to the middle of its range afterwards, so
// that the toolkit's button can always move both ways (at either end of
// its range it would stop, or wrap and report the wrong direction).
class Spin : public wxSpinButton {
public:
    Spin(knEditRange* owner, const wxSize& size);

    // The position the button returns to between steps.
    static constexpr int kRest = 50;

    // The keyboard reaches the value through the text field; the Tab key
    // passes the button by.
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    void OnUp(wxSpinEvent& event);
    void OnDown(wxSpinEvent& event);
    void Recentre();

    knEditRange* m_owner;
    bool m_bRecentring = false;

    wxDECLARE_EVENT_TABLE();
};

class knEditRange : public wxPanel {
public:
    knEditRange() { Init(); }
    // The text shows at least minIntegerDigits integer digits and between
    // minDecimals and decimals decimals. The value starts at value (clamped,
    // without an event).
    knEditRange(wxWindow* parent, wxWindowID id, int minIntegerDigits, int minDecimals, int decimals, double value,
                double minimum, double maximum, double step);
    ~knEditRange() override;

    void Init();

    double GetValue() const { return m_value; }
    double GetMinValue() const { return m_minimum; }
    double GetMaxValue() const { return m_maximum; }
    double GetStep() const { return m_step; }
    // The range does not move the value; the next change is clamped to it.
    void SetRange(double minimum, double maximum);
    void SetStep(double step) { m_step = step; }
    void SetFormat(int minIntegerDigits, int minDecimals, int decimals);

    // Clamps the value into the range and stores it; when it changed and
    // notify is set, OnValueChanged runs and, unless it answers true, the
    // value-changed event is raised. The text is rewritten in every case.
    // A value that is not a number changes nothing.
    void SetValue(bool notify, double value);
    // Puts the text into the field as if typed. An empty text disables the
    // spin button (there is nothing to step from); any other enables it.
    void SetText(const wxString& text);
    // Writes the value into the field.
    void RefreshText();
    // The field's number: in the user's locale, else with "," or the Arabic
    // decimal separator read as a point. False for anything else, also for
    // infinities and NaN.
    bool ParseText(double& value) const;
    // Tab moves the focus past the control, Escape restores the text, Space
    // is swallowed, the arrow and page keys step. Skips the event for keys
    // that pass on.
    void OnKey(wxKeyEvent& event);

    Edit* GetEdit() const { return m_edit; }
    Spin* GetSpin() const { return m_spin; }

protected:
    // Called for notified changes before the event; true when the change
    // was handled and no event is to be raised.
    virtual bool OnValueChanged(bool notify, double value);

private:
    friend class Edit;
    friend class Spin;

    // Clamps and stores; true when the value changed.
    bool StoreValue(bool notify, double value);
    void OnTextChanged();
    void StepBy(double amount);

    bool m_bTextEvents = true;
    Edit* m_edit = nullptr;
    Spin* m_spin = nullptr;
    double m_value = -1.0;
    double m_minimum = 0;
    double m_maximum = 0;
    double m_step = 1;
    int m_minIntegerDigits = 0;
    int m_minDecimals = 0;
    int m_decimals = 0;

    wxDECLARE_DYNAMIC_CLASS(knEditRange);
};
