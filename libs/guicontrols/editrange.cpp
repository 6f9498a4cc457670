#include "libs/guicontrols/editrange.h"

#include <algorithm>
#include <cmath>

#include <wx/sizer.h>

#include "foundation/numbertext.h"

wxDEFINE_EVENT(knEVT_EDITRANGE_CHANGED, wxCommandEvent);

namespace {

// The field is wide enough for this text in the panel's font.
const char kWidthSample[] = "####.####";
constexpr int kEditBorder = 4;
constexpr int kSpinBorder = 2;
// Range of the spin button's own position; it rests in the middle.
constexpr int kSpinRange = 2 * Spin::kRest;

// Multipliers of a key step.
constexpr double kShiftFactor = 2;
constexpr double kControlFactor = 10;
constexpr double kAltFactor = 100;
constexpr double kPageFactor = 10;

const wxChar kArabicDecimalSeparator = 0x066B;

} // namespace

// ---------------------------------------------------------------- Edit

wxBEGIN_EVENT_TABLE(Edit, wxTextCtrl)
    EVT_TEXT(wxID_ANY, Edit::OnText)
    EVT_CHAR(Edit::OnChar)
    EVT_LEFT_DOWN(Edit::OnLeftDown)
    EVT_SET_FOCUS(Edit::OnSetFocus)
    EVT_KILL_FOCUS(Edit::OnKillFocus)
wxEND_EVENT_TABLE()

Edit::Edit(knEditRange* owner, const wxSize& size)
    : wxTextCtrl(owner, wxID_ANY, wxEmptyString, wxDefaultPosition, size, 0, wxDefaultValidator, "text"),
      m_owner(owner)
{
}

void Edit::OnText(wxCommandEvent& event)
{
    if (event.GetEventObject() == this)
        m_owner->OnTextChanged();
    event.Skip();
}

void Edit::OnChar(wxKeyEvent& event)
{
    m_owner->OnKey(event);
}

void Edit::OnLeftDown(wxMouseEvent& event)
{
    // The control's own handlers (those of derived classes) see the click
    // first.
    if (!m_owner->ProcessWindowEventLocally(event))
        event.Skip();
}

void Edit::OnSetFocus(wxFocusEvent& event)
{
    SelectAll();
    event.Skip();
}

void Edit::OnKillFocus(wxFocusEvent& event)
{
    // A half-typed or unreadable text gives way to the value.
    m_owner->RefreshText();
    event.Skip();
}

// ---------------------------------------------------------------- Spin

wxBEGIN_EVENT_TABLE(Spin, wxSpinButton)
    EVT_SPIN_UP(wxID_ANY, Spin::OnUp)
    EVT_SPIN_DOWN(wxID_ANY, Spin::OnDown)
wxEND_EVENT_TABLE()

Spin::Spin(knEditRange* owner, const wxSize& size)
    : wxSpinButton(owner, wxID_ANY, wxDefaultPosition, size, wxSP_VERTICAL | wxSP_ARROW_KEYS | wxSP_WRAP,
                   "wxSpinButton"),
      m_owner(owner)
{
    SetRange(0, kSpinRange);
    wxSpinButton::SetValue(kRest);
}

void Spin::OnUp(wxSpinEvent& event)
{
    if (event.GetEventObject() == this) {
        m_owner->StepBy(m_owner->m_step);
        Recentre();
    }
    event.Skip();
}

void Spin::OnDown(wxSpinEvent& event)
{
    if (event.GetEventObject() == this) {
        m_owner->StepBy(-m_owner->m_step);
        Recentre();
    }
    event.Skip();
}

void Spin::Recentre()
{
    // Not from inside the event: the toolkit stores the new position after
    // its handlers have run, and would take the next step for no move.
    if (m_bRecentring)
        return;
    m_bRecentring = true;
    CallAfter([this] {
        m_bRecentring = false;
        wxSpinButton::SetValue(kRest);
    });
}

// ---------------------------------------------------------------- knEditRange

wxIMPLEMENT_DYNAMIC_CLASS(knEditRange, wxPanel);

void knEditRange::Init()
{
    m_value = -1.0;
    m_edit = nullptr;
    m_spin = nullptr;
    m_bTextEvents = true;
}

knEditRange::knEditRange(wxWindow* parent, wxWindowID id, int minIntegerDigits, int minDecimals, int decimals,
                         double value, double minimum, double maximum, double step)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
{
    Init();
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_edit = new Edit(this, wxSize(GetTextExtent(kWidthSample).x, -1));
    sizer->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxALL, kEditBorder);
    // As high as the field, unless the toolkit cannot draw the button that
    // low.
    m_spin = new Spin(this, wxDefaultSize);
    m_spin->SetInitialSize(wxSize(-1, std::max(m_edit->GetSize().y, m_spin->GetBestSize().y)));
    sizer->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kSpinBorder);
    SetSizerAndFit(sizer);

    SetFormat(minIntegerDigits, minDecimals, decimals);
    m_minimum = minimum;
    m_maximum = maximum;
    SetValue(false, value);
    m_step = step;
}

knEditRange::~knEditRange()
{
    // The children go before the panel.
    delete m_edit;
    m_edit = nullptr;
    delete m_spin;
    m_spin = nullptr;
}

void knEditRange::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void knEditRange::SetFormat(int minIntegerDigits, int minDecimals, int decimals)
{
    m_minIntegerDigits = minIntegerDigits;
    m_minDecimals = minDecimals;
    m_decimals = decimals;
}

bool knEditRange::OnValueChanged(bool, double)
{
    return false;
}

bool knEditRange::StoreValue(bool notify, double value)
{
    if (std::isnan(value))
        return false;
    if (value < m_minimum)
        value = m_minimum;
    if (value > m_maximum)
        value = m_maximum;
    if (value == m_value && !std::isnan(m_value))
        return false;
    m_value = value;
    if (notify && !OnValueChanged(notify, value)) {
        wxCommandEvent event(knEVT_EDITRANGE_CHANGED, GetId());
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    }
    return true;
}

void knEditRange::SetValue(bool notify, double value)
{
    StoreValue(notify, value);
    RefreshText();
}

void knEditRange::StepBy(double amount)
{
    SetValue(true, m_value + amount);
}

void knEditRange::SetText(const wxString& text)
{
    if (!m_edit)
        return;
    m_edit->SetValue(text);
    if (m_spin)
        m_spin->Enable(!text.empty());
}

void knEditRange::RefreshText()
{
    if (!m_edit)
        return;
    const wxString text = FormatNumberText(m_minIntegerDigits, m_minDecimals, m_decimals, false, m_value);
    m_bTextEvents = false;
    m_edit->ChangeValue(text);
    m_bTextEvents = true;
    if (m_spin && !m_spin->IsEnabled())
        m_spin->Enable();
}

bool knEditRange::ParseText(double& value) const
{
    if (!m_edit)
        return false;
    const wxString text = m_edit->GetValue();
    double parsed = 0;
    if (text.ToDouble(&parsed) && std::isfinite(parsed)) {
        value = parsed;
        return true;
    }
    wxString point = text;
    point.Replace(",", ".");
    point.Replace(wxString(kArabicDecimalSeparator), ".");
    if (point.ToCDouble(&parsed) && std::isfinite(parsed)) {
        value = parsed;
        return true;
    }
    return false;
}

void knEditRange::OnTextChanged()
{
    if (!m_bTextEvents)
        return;
    double value = 0;
    if (!ParseText(value))
        return;
    // The typed text stays as it is; leaving the field shows the value.
    StoreValue(true, value);
    Enable();
}

void knEditRange::OnKey(wxKeyEvent& event)
{
    double factor = event.ShiftDown() ? kShiftFactor : 1;
    if (event.ControlDown())
        factor *= kControlFactor;
    if (event.AltDown())
        factor *= kAltFactor;
    const double step = factor * m_step;
    switch (event.GetKeyCode()) {
    case WXK_TAB: {
        // The parent moves the focus past the whole control; passed on, the
        // key would move it a second time. A parent that does not navigate
        // leaves the key to the toolkit.
        wxWindow* parent = GetParent();
        wxNavigationKeyEvent navigation;
        navigation.SetDirection(!event.ShiftDown());
        navigation.SetWindowChange(event.ControlDown());
        navigation.SetCurrentFocus(this);
        navigation.SetEventObject(this);
        if (!parent || !parent->HandleWindowEvent(navigation))
            event.Skip();
        return;
    }
    case WXK_ESCAPE:
        RefreshText();
        event.Skip();
        return;
    case WXK_SPACE:
        return;
    case WXK_UP:
        StepBy(step);
        return;
    case WXK_DOWN:
        StepBy(-step);
        return;
    case WXK_PAGEUP:
        StepBy(kPageFactor * step);
        return;
    case WXK_PAGEDOWN:
        StepBy(-kPageFactor * step);
        return;
    default:
        event.Skip();
        return;
    }
}
