// The presets of the resize methods as the method section offers them: the
// presets list on each page (the method's listed presets, the first one
// marked with " *", then "Add Custom Preset..." and "Manage Custom
// Presets..."), and the items of the "..." pop-up, which lists the presets
// of every method. Custom presets are named by the user; a built-in name
// cannot be taken, the name of one of the user's own presets asks whether
// to overwrite it.
#pragma once

#include <vector>

#include <wx/choice.h>
#include <wx/string.h>

class Filter;
class amMethodPreset;
class wxWindow;

// The mark of the method's very first preset in the presets list.
constexpr const char* kFirstPresetMark = " *";

// The entries of a method's presets list, in order.
std::vector<wxString> PresetListEntries(const Filter& method);

class amPresetCombo : public wxChoice {
public:
    explicit amPresetCombo(wxWindow* parent);

    // Rebuilds the entries for the method and selects entry 0.
    void Fill(const Filter& method);
    // The number of preset entries (those before "Add Custom Preset...").
    int GetPresetCount() const { return m_presetCount; }

private:
    int m_presetCount = 0;
};

// One item of the "..." pop-up for a method.
struct PresetMenuItem {
    wxString label;
    // The preset's index among the method's listed presets.
    int presetIndex;
    bool radio;
    bool checked;
};

// The items for the method's listed presets. In check mode they are radio
// items and the first one that matches the method's own values, or else
// the last one ("Custom-made"), is checked; "Custom-made" is left out once
// an item is checked, and always without check mode.
std::vector<PresetMenuItem> CollectPresetMenuItems(const Filter& method, bool checkMode);

// What the user answered to the name of a new custom preset.
enum PresetNameCheck : int {
    kPresetNameNew = 0,        // no preset has it
    kPresetNameOverwrite = 1,  // one of the user's presets has it: ask
    kPresetNameRefused = 2,    // a built-in preset (or "Custom-made") has it
};
// Looks the name up among the method's presets (stored names, then display
// names, ignoring case); the preset found, or null.
PresetNameCheck CheckPresetName(const Filter& method, const wxString& name, amMethodPreset** found);

// The custom-preset name proposed next (in memory until the program ends).
wxString& RememberedPresetName();
