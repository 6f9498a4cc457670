// The controls of one method setting on a page of the resize-method
// section. Each group of controls is itself a setting value (state and
// float), so that a page's list of groups can be read and written like the
// values of a method: Set shows the new state and value through the Update
// hook, and user input changes the value before the page writes it into
// the selected documents.
//
// A slider setting (CommonValue) shows its value twice: in a numeric edit
// and on a slider of 0..100 positions that stands for 0..maximum. The two
// directions of the mapping differ on purpose: a value becomes the integer
// part of value x 100 / maximum, a position becomes position x (integer
// part of the maximum) / 100, both in single precision.
#pragma once

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/string.h>

#include "common/methodsettings.h"
#include "libs/guicontrols/editrange.h"

class CommonValue;
class wxBoxSizer;
class wxStaticText;
class wxWindow;

// The slider's range, its width, and the value a slider setting starts
// with before the page sets the real one.
constexpr int kSliderPositions = 100;
constexpr int kSliderWidth = 100;
constexpr float kInitialSettingValue = 4.0f;
// No slider shows ticks closer than every this many positions.
constexpr int kMinimumTickFrequency = 5;

int SliderPositionFromValue(float value, float maximum);
float SliderValueFromPosition(int position, float maximum);
// One tick every 100 / maximum positions, but at least every 5.
int SliderTickFrequency(float maximum);

class TriStateContainer : public amMethodSettingValue {
public:
    TriStateContainer(const FilterSettingInfo* info, wxWindow* parent);
    ~TriStateContainer() override;
    TriStateContainer(const TriStateContainer&) = delete;
    TriStateContainer& operator=(const TriStateContainer&) = delete;

    // Shows the state: 0 off, 1 on, 2 mixed; any other state as off.
    void Update() override;
    virtual void ShowOff() = 0;
    virtual void ShowOn() = 0;
    virtual void ShowMixed() = 0;

    // The group's horizontal sizer; the page owns it once it is added.
    wxBoxSizer* GetSizer() const { return m_sizer; }
    wxWindow* GetParentWindow() const { return m_parent; }
    // The label of a value, the check box of the check-box kinds, null for
    // a plain group header.
    wxWindow* GetMainControl() const { return m_mainControl; }
    // The check box of the check-box kinds, else null.
    virtual wxCheckBox* GetCheckBox() const { return nullptr; }
    // The descriptor's kind (SettingKind); -1 without a descriptor.
    int GetKind() const;

protected:
    wxBoxSizer* m_sizer;
    wxWindow* m_parent;
    wxWindow* m_mainControl = nullptr;
};

// The numeric edit of a slider setting.
class CommonValueEdit : public knEditRange {
public:
    CommonValueEdit() = default;
    CommonValueEdit(CommonValue* owner, wxWindow* parent, float minimum, float maximum);

    CommonValue* GetCommonValue() const { return m_owner; }

private:
    // A typed number that equals the hidden value of a mixed setting
    // changes nothing in the edit, yet the user asked for it: it is passed
    // on like a change.
    void OnTyped(wxCommandEvent& event);

    CommonValue* m_owner = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CommonValueEdit);
};

class CommonValueSlider : public wxSlider {
public:
    CommonValueSlider() = default;
    CommonValueSlider(CommonValue* owner, wxWindow* parent, float maximum);

    CommonValue* GetCommonValue() const { return m_owner; }

private:
    void OnScroll(wxScrollEvent& event);

    CommonValue* m_owner = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CommonValueSlider);
    wxDECLARE_EVENT_TABLE();
};

class CommonValue : public TriStateContainer {
public:
    // The label may be empty (no label control then).
    CommonValue(const FilterSettingInfo* info, float minimum, float maximum, wxWindow* parent,
                const wxString& label);

    void ShowOff() override;
    void ShowOn() override;
    void ShowMixed() override;

    // Enables or disables the slider and its two range labels together,
    // when the slider's state differs from the request.
    void EnableControls(bool enable);
    // The slider to the value's position.
    void MoveSlider(float value);

    CommonValueEdit* GetEdit() const { return m_edit; }
    CommonValueSlider* GetSlider() const { return m_slider; }
    wxStaticText* GetMinimumLabel() const { return m_minimumLabel; }
    wxStaticText* GetMaximumLabel() const { return m_maximumLabel; }

private:
    void OnEditChanged(wxCommandEvent& event);

    CommonValueEdit* m_edit = nullptr;
    CommonValueSlider* m_slider = nullptr;
    wxStaticText* m_minimumLabel = nullptr;
    wxStaticText* m_maximumLabel = nullptr;
};

// The three-state check box of a check-box container, which knows the
// container it belongs to.
template <class Container>
class ContainerCheckBox : public wxCheckBox {
public:
    ContainerCheckBox(Container* owner, wxWindow* parent, const wxString& label)
        : wxCheckBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxCHK_3STATE, wxDefaultValidator,
                     "check"),
          m_owner(owner)
    {
    }
    Container* GetContainer() const { return m_owner; }

private:
    Container* m_owner;
};

// A group header with a switch: short line, check box, line to the edge.
class CheckedDelimiterContainer : public TriStateContainer {
public:
    using CheckBox = ContainerCheckBox<CheckedDelimiterContainer>;

    CheckedDelimiterContainer(const FilterSettingInfo* info, wxWindow* parent, const wxString& label, int indent,
                              int gap);

    void ShowOff() override;
    void ShowOn() override;
    void ShowMixed() override;
    wxCheckBox* GetCheckBox() const override { return m_checkBox; }

private:
    CheckBox* m_checkBox;
};

// A group header without a switch: short line, label, line to the edge.
class LineDelimiterContainer : public TriStateContainer {
public:
    LineDelimiterContainer(const FilterSettingInfo* info, wxWindow* parent, const wxString& label, int indent,
                           int gap);

    void ShowOff() override {}
    void ShowOn() override {}
    void ShowMixed() override {}
};

// An on/off setting: a check box alone.
class TriStateCheckBoxContainer : public TriStateContainer {
public:
    using CheckBox = ContainerCheckBox<TriStateCheckBoxContainer>;

    TriStateCheckBoxContainer(const FilterSettingInfo* info, wxWindow* parent, const wxString& label);

    void ShowOff() override;
    void ShowOn() override;
    void ShowMixed() override;
    wxCheckBox* GetCheckBox() const override { return m_checkBox; }

private:
    CheckBox* m_checkBox;
};
