/*
 * Gathers the labels of a window's controls, has letters chosen for them together and writes the
 * changed labels back. Labels and controls are matched by index, so both lists must keep the same
 * order and length.
 */
#include "libs/wxkt/src/app/gui/assignmnemonics.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/window.h>

#include "foundation/translate.h"
#include "libs/wxkt/src/app/mnemonics.h"

namespace {

void Collect(wxWindow* window, std::vector<wxControl*>& controls)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
            // Only collected controls count as neighbours: a box, an OK button and another box
            // still leave just the second box.
            if (!controls.empty() && dynamic_cast<wxStaticBox*>(controls.back()))
                controls.back() = box;
            else
                controls.push_back(box);
        } else if (auto* button = dynamic_cast<wxButton*>(child)) {
            if (button->GetId() != wxID_OK && button->GetId() != wxID_CANCEL)
                controls.push_back(button);
        } else if (auto* check = dynamic_cast<wxCheckBox*>(child)) {
            controls.push_back(check);
        }
        // Runs for skipped children too, so controls nested in panels are found.
        Collect(child, controls);
    }
}

} // namespace

std::vector<wxControl*> CollectMnemonicControls(wxWindow* window)
{
    std::vector<wxControl*> controls;
    if (window)
        Collect(window, controls);
    return controls;
}

wxString AssignMnemonics(wxWindow* window, wxString& reserved)
{
    const std::vector<wxControl*> controls = CollectMnemonicControls(window);
    std::vector<wxString> labels;
    labels.reserve(controls.size());
    for (wxControl* control : controls)
        labels.push_back(control->GetLabel());
    const bool assign = !IsCjkThaiArabicLanguage(GetLanguageCode(kCurrentLanguage));
    reserved = AssignMnemonicLabels(labels, reserved, assign);
    // Setting only changed labels spares the other controls a needless update.
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]->GetLabel() != labels[i])
            controls[i]->SetLabel(labels[i]);
    return reserved;
}
