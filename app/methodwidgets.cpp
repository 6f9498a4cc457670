/*
 * Builds the controls behind the rows of a settings page and keeps them in step with the state and
 * value each row holds. On the way out, Update picks the off, on or mixed look from the state, and
 * the derived class applies it to its controls. On the way in, a slider movement is written into
 * the numeric edit, and the edit's change event makes CommonValue store the number and switch
 * itself on. Check boxes only display here; their clicks are not handled in this code. The
 * controls are children of the page window, so the containers do not delete them.
 */
#include "app/methodwidgets.h"

#include <algorithm>
#include <cmath>

#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace {

// The number format of a setting's edit: no padded integer digits, two to
// four decimals; spin steps of 1.
constexpr int kEditMinIntegerDigits = 0;
constexpr int kEditMinDecimals = 2;
constexpr int kEditDecimals = 4;
constexpr double kEditStep = 1.0;
constexpr int kEditBorder = 4;
// The range labels are as wide as these texts.
const char kMinimumLabelSample[] = "00";
const char kMaximumLabelSample[] = "0000";
// A check box's value when it is on.
constexpr float kOnValue = 1.0f;

// The width comes from the sample text and automatic resizing is off, so labels made from the same
// sample are equally wide whatever number they show, and the sliders line up. The number is
// rounded for display: 2.6 appears as 3.
wxStaticText* RangeLabel(wxWindow* parent, float value, const char* widthSample)
{
    const wxSize size(parent->GetTextExtent(widthSample).x, -1);
    return new wxStaticText(parent, wxID_ANY, wxString::Format("%.0f", static_cast<double>(value)), wxDefaultPosition,
                            size, wxALIGN_RIGHT | wxST_NO_AUTORESIZE, "staticText");
}

// The short line, a gap, the control, a gap and the line to the right
// edge of a group header.
void AddDelimiter(wxBoxSizer* sizer, wxWindow* parent, wxWindow* control, int indent, int gap)
{
    // An indent of 0 drops both the short line and its gap, so the control starts at the left
    // edge.
    if (indent != 0) {
        sizer->Add(new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxSize(indent, -1), wxLI_HORIZONTAL,
                                    "staticLine"),
                   0, wxALIGN_CENTER_VERTICAL);
        sizer->AddSpacer(gap);
    }
    sizer->Add(control, 0, wxALIGN_CENTER_VERTICAL);
    sizer->AddSpacer(gap);
    // Proportion 1 gives this line the spare width, while the control keeps its own size.
    sizer->Add(new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
               1, wxALIGN_CENTER_VERTICAL);
}

} // namespace

int SliderPositionFromValue(float value, float maximum)
{
    // Written as a negated comparison so that a maximum that is not a number also ends here, along
    // with zero and negative ones.
    if (!(maximum > 0.0f))
        return 0;
    const float position = value * static_cast<float>(kSliderPositions) / maximum;
    // The cast cuts off the fraction: value 2 of maximum 3 is 66.67 and becomes 66. The result is
    // not limited to the slider's range; MoveSlider does that.
    return static_cast<int>(position);
}

float SliderValueFromPosition(int position, float maximum)
{
    // With maximum 2.5 the whole part is 2, so position 50 gives 1 and position 100 gives 2.
    const float whole = std::trunc(maximum);
    return static_cast<float>(position) * whole / static_cast<float>(kSliderPositions);
}

int SliderTickFrequency(float maximum)
{
    // Maximum 8 gives 12.5, cut to 12; maximum 50 gives 2, which is raised to 5. A maximum of zero
    // or less also ends at 5.
    const int frequency = maximum > 0.0f ? static_cast<int>(static_cast<float>(kSliderPositions) / maximum) : 0;
    return std::max(kMinimumTickFrequency, frequency);
}

// ---- TriStateContainer ----

TriStateContainer::TriStateContainer(const FilterSettingInfo* info, wxWindow* parent)
    : amMethodSettingValue(info), m_sizer(new wxBoxSizer(wxHORIZONTAL)), m_parent(parent)
{
}

// The controls belong to the page window and the sizer to the page's
// sizer.
TriStateContainer::~TriStateContainer() = default;

// The functions called here use the controls of the derived class, so those must exist before a
// state is shown.
void TriStateContainer::Update()
{
    switch (GetState()) {
    case kSettingOn:
        ShowOn();
        break;
    case kSettingMixed:
        ShowMixed();
        break;
    default:
        ShowOff();
        break;
    }
}

int TriStateContainer::GetKind() const
{
    return GetInfo() ? GetInfo()->kind : -1;
}

// ---- CommonValueEdit ----

wxIMPLEMENT_DYNAMIC_CLASS(CommonValueEdit, knEditRange);

CommonValueEdit::CommonValueEdit(CommonValue* owner, wxWindow* parent, float minimum, float maximum)
    : knEditRange(parent, wxID_ANY, kEditMinIntegerDigits, kEditMinDecimals, kEditDecimals, kInitialSettingValue,
                  minimum, maximum, kEditStep),
      m_owner(owner)
{
    // Text events are command events and travel up from the inner text control, so they can be
    // caught on the edit as a whole.
    Bind(wxEVT_TEXT, &CommonValueEdit::OnTyped, this);
}

void CommonValueEdit::OnTyped(wxCommandEvent& event)
{
    // Skipped first, so that other handlers get the text event whichever return is taken below.
    event.Skip();
    if (!m_owner || m_owner->GetState() != kSettingMixed || !GetEdit() || event.GetEventObject() != GetEdit())
        return;
    double typed = 0;
    if (!ParseText(typed))
        return;
    // Limited before the comparison: in a range up to 10, a typed 12 counts as 10 and so equals a
    // hidden value of 10.
    typed = std::min(std::max(typed, GetMinValue()), GetMaxValue());
    // A different number has already been reported by the edit itself.
    if (typed != GetValue())
        return;
    // Handled at once by CommonValue::OnEditChanged, which turns the setting on; typing the same
    // number again then stops at the state check above.
    wxCommandEvent changed(knEVT_EDITRANGE_CHANGED, GetId());
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
}

// ---- CommonValueSlider ----

wxIMPLEMENT_DYNAMIC_CLASS(CommonValueSlider, wxSlider);

// EVT_SCROLL covers all scroll events of the slider, so the number follows while the thumb is
// being dragged and not just on release.
wxBEGIN_EVENT_TABLE(CommonValueSlider, wxSlider)
    EVT_SCROLL(CommonValueSlider::OnScroll)
wxEND_EVENT_TABLE()

CommonValueSlider::CommonValueSlider(CommonValue* owner, wxWindow* parent, float maximum)
    : wxSlider(parent, wxID_ANY, 0, 0, kSliderPositions, wxDefaultPosition, wxSize(kSliderWidth, -1),
               wxSL_HORIZONTAL | wxSL_AUTOTICKS, wxDefaultValidator, "slider"),
      m_owner(owner)
{
    // The starting value 4 sits at 40 for maximum 10. For maximum 2 it would be 200, which the
    // next line limits to 100.
    const int initial = maximum > 0.0f ? static_cast<int>(kInitialSettingValue * kSliderPositions / maximum) : 0;
    SetValue(std::min(std::max(initial, 0), kSliderPositions));
    SetTickFreq(SliderTickFrequency(maximum));
}

// The slider does not store a value in its owner; it hands the number to the edit, and
// OnEditChanged does the storing.
void CommonValueSlider::OnScroll(wxScrollEvent& event)
{
    if (!m_owner || !m_owner->GetEdit()) {
        event.Skip();
        return;
    }
    CommonValueEdit* edit = m_owner->GetEdit();
    // Read from the edit, as in MoveSlider, so both directions of the mapping work with the same
    // maximum.
    const float maximum = static_cast<float>(edit->GetMaxValue());
    edit->SetValue(true, SliderValueFromPosition(event.GetPosition(), maximum));
}

// ---- CommonValue ----

CommonValue::CommonValue(const FilterSettingInfo* info, float minimum, float maximum, wxWindow* parent,
                         const wxString& label)
    : TriStateContainer(info, parent)
{
    if (!label.empty())
        m_mainControl = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_edit = new CommonValueEdit(this, parent, minimum, maximum);
    m_minimumLabel = RangeLabel(parent, minimum, kMinimumLabelSample);
    m_maximumLabel = RangeLabel(parent, maximum, kMaximumLabelSample);
    m_slider = new CommonValueSlider(this, parent, maximum);

    if (m_mainControl) {
        // The stretch spacer takes the spare width on the left and pushes the label and the
        // controls to the right; a row without a label starts at the left.
        m_sizer->AddStretchSpacer(1);
        m_sizer->Add(m_mainControl, 0, wxALIGN_CENTER_VERTICAL);
    }
    m_sizer->Add(m_edit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kEditBorder);
    m_sizer->Add(m_minimumLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_sizer->Add(m_slider, 0, wxALIGN_CENTER_VERTICAL);
    m_sizer->Add(m_maximumLabel, 0, wxALIGN_CENTER_VERTICAL);

    m_edit->Bind(knEVT_EDITRANGE_CHANGED, &CommonValue::OnEditChanged, this);
    // Comes last because showing a value needs the edit, the slider and both labels.
    SetValue(kInitialSettingValue);
}

void CommonValue::MoveSlider(float value)
{
    const float maximum = static_cast<float>(m_edit->GetMaxValue());
    const int position = SliderPositionFromValue(value, maximum);
    // A value above the maximum stops at the right end: 15 of 10 gives 150, limited to 100. Moving
    // a wxSlider from code sends no scroll event, so this does not come back through OnScroll.
    m_slider->SetValue(std::min(std::max(position, 0), kSliderPositions));
}

void CommonValue::EnableControls(bool enable)
{
    // The slider speaks for all three controls, so the labels must not be enabled or disabled
    // anywhere else.
    if (m_slider->IsEnabled() == enable)
        return;
    m_slider->Enable(enable);
    m_minimumLabel->Enable(enable);
    m_maximumLabel->Enable(enable);
}

// Only the display is emptied. The stored value stays and the slider goes on pointing at it, ready
// for ShowOn.
void CommonValue::ShowOff()
{
    m_edit->Enable(false);
    m_edit->SetText(wxString());
    EnableControls(false);
    MoveSlider(GetValue());
}

void CommonValue::ShowOn()
{
    if (!m_edit->IsEnabled())
        m_edit->Enable(true);
    // The text has to be written again, since ShowOff and ShowMixed blank it.
    m_edit->SetValue(false, GetValue());
    MoveSlider(GetValue());
    EnableControls(true);
}

// The edit's enabled state is left alone, so an edit that was usable can still take a number for
// the mixed setting. The slider is greyed and keeps its last position, as no single value applies.
void CommonValue::ShowMixed()
{
    m_edit->SetText(wxString());
    EnableControls(false);
}

// Any number entered ends the mixed state. The value is stored before the state becomes on, so
// that showing the on state writes the new number and not the old one.
void CommonValue::OnEditChanged(wxCommandEvent& event)
{
    if (event.GetEventObject() == m_edit) {
        const float value = static_cast<float>(m_edit->GetValue());
        MoveSlider(value);
        SetValue(value);
        EnableControls(true);
        SetState(kSettingOn);
    }
    // Passes the event on to further handlers, which then find the row already updated.
    event.Skip();
}

// ---- CheckedDelimiterContainer ----

CheckedDelimiterContainer::CheckedDelimiterContainer(const FilterSettingInfo* info, wxWindow* parent,
                                                     const wxString& label, int indent, int gap)
    : TriStateContainer(info, parent), m_checkBox(new CheckBox(this, parent, label))
{
    // The check box received a pointer to this container while it was still being constructed;
    // that works because the box merely keeps the pointer.
    m_mainControl = m_checkBox;
    AddDelimiter(m_sizer, parent, m_checkBox, indent, gap);
}

// The box stays enabled when the group is off, or the user could not switch the group back on.
// Unlike an on/off setting, it shows the state alone and does not look at the value.
void CheckedDelimiterContainer::ShowOff()
{
    m_checkBox->Enable(true);
    m_checkBox->Set3StateValue(wxCHK_UNCHECKED);
}

void CheckedDelimiterContainer::ShowOn()
{
    m_checkBox->Enable(true);
    m_checkBox->Set3StateValue(wxCHK_CHECKED);
}

void CheckedDelimiterContainer::ShowMixed()
{
    m_checkBox->Enable(true);
    // The box has wxCHK_3STATE without the style that lets users pick the third state, so
    // undetermined is set from code and a click leads to checked or unchecked.
    m_checkBox->Set3StateValue(wxCHK_UNDETERMINED);
}

// ---- LineDelimiterContainer ----

LineDelimiterContainer::LineDelimiterContainer(const FilterSettingInfo* info, wxWindow* parent,
                                               const wxString& label, int indent, int gap)
    : TriStateContainer(info, parent)
{
    auto* text = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // The label is not kept as the main control, and the show functions of this class are empty,
    // so a state change leaves the header looking the same.
    AddDelimiter(m_sizer, parent, text, indent, gap);
}

// ---- TriStateCheckBoxContainer ----

TriStateCheckBoxContainer::TriStateCheckBoxContainer(const FilterSettingInfo* info, wxWindow* parent,
                                                     const wxString& label)
    : TriStateContainer(info, parent), m_checkBox(new CheckBox(this, parent, label))
{
    m_mainControl = m_checkBox;
    m_sizer->Add(m_checkBox, 0, wxALIGN_CENTER_VERTICAL);
}

// Off means that the setting does not apply, for instance because its group is off. An unticked
// box is a different case: state on with value 0.
void TriStateCheckBoxContainer::ShowOff()
{
    m_checkBox->Enable(false);
    m_checkBox->Set3StateValue(wxCHK_UNDETERMINED);
}

void TriStateCheckBoxContainer::ShowOn()
{
    m_checkBox->Enable(true);
    // Both sides are cut to whole numbers, so 1.0 and 1.9 show as ticked and 0.99 as unticked.
    const bool on = static_cast<int>(GetValue()) == static_cast<int>(kOnValue);
    m_checkBox->Set3StateValue(on ? wxCHK_CHECKED : wxCHK_UNCHECKED);
}

// Has the same mark as the off state, but the box can be clicked, which gives the setting a
// definite answer.
void TriStateCheckBoxContainer::ShowMixed()
{
    m_checkBox->Enable(true);
    m_checkBox->Set3StateValue(wxCHK_UNDETERMINED);
}
