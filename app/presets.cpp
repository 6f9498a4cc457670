/*
 * Turns a method's presets into two lists and carries out what the user picks there. On a page,
 * Fill builds the choice, OnPresetChosen tells presets from the two commands by position, and
 * AddCustomPreset stores the first selected filter's values under a name that CheckPresetName has
 * judged. For the pop-up, AppendPresetItems records a method id and a preset index under each
 * item's id, and ApplyPresetMenuItem looks both up when the event arrives. The menu must therefore
 * be built before its commands can be handled.
 */
#include "app/presets.h"

#include <memory>

#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/askname.h"
#include "app/managedialogs.h"
#include "app/methodpanel.h"
#include "app/methodselection.h"
#include "common/docselection.h"
#include "common/filter.h"
#include "common/filterregistry.h"
#include "common/updateviewhint.h"
#include "foundation/translate.h"

namespace {

bool IsCustomMade(const amMethodPreset& preset)
{
    return preset.HasFlags(amMethodPreset::kBuiltIn | amMethodPreset::kUserMade);
}

} // namespace

std::vector<wxString> PresetListEntries(const Filter& method)
{
    std::vector<wxString> entries;
    const std::vector<amMethodPreset*> all = method.GetAllPresets();
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i]->HasFlags(amMethodPreset::kListed))
            continue;
        wxString entry = all[i]->GetDisplayName();
        // The index counts all presets, listed or not: if preset 0 is not listed, no entry gets
        // the mark.
        if (i == 0)
            entry += kFirstPresetMark;
        entries.push_back(entry);
    }
    entries.push_back(TranslateText("Add Custom Preset..."));
    entries.push_back(TranslateText("Manage Custom Presets..."));
    return entries;
}

amPresetCombo::amPresetCombo(wxWindow* parent)
    : wxChoice(parent, kPresetListId, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "choice")
{
}

void amPresetCombo::Fill(const Filter& method)
{
    Clear();
    const std::vector<wxString> entries = PresetListEntries(method);
    for (const wxString& entry : entries)
        Append(entry);
    // The two commands at the end are not presets. With five listed presets there are seven
    // entries: 0 to 4 are presets, 5 adds one and 6 opens the management dialog.
    m_presetCount = static_cast<int>(entries.size()) - 2;
    SetSelection(0);
}

std::vector<PresetMenuItem> CollectPresetMenuItems(const Filter& method, bool checkMode)
{
    std::vector<PresetMenuItem> items;
    const std::vector<amMethodPreset*> listed = method.GetListedPresets();
    // Starting as already marked without check mode does two things: no item gets checked, and
    // "Custom-made" is skipped below.
    bool marked = !checkMode;
    for (size_t k = 0; k < listed.size(); ++k) {
        const amMethodPreset& preset = *listed[k];
        if (marked && IsCustomMade(preset))
            continue;
        // k is the position among the listed presets, not in items, so a skipped entry does not
        // shift the indices.
        PresetMenuItem item{preset.GetDisplayName(), static_cast<int>(k), checkMode, false};
        // The last entry is the fallback. For A, B and "Custom-made", a match on B checks B and
        // drops "Custom-made"; when none matches, the loop reaches "Custom-made" with nothing
        // marked and checks it.
        if (!marked && (preset.Matches(method) || k + 1 == listed.size())) {
            item.checked = true;
            marked = true;
        }
        items.push_back(item);
    }
    return items;
}

PresetNameCheck CheckPresetName(const Filter& method, const wxString& name, amMethodPreset** found)
{
    amMethodPreset* preset = method.FindPreset(name, false, true);
    if (!preset)
        preset = method.FindPreset(name, true, true);
    if (found)
        *found = preset;
    if (!preset)
        return kPresetNameNew;
    // "Custom-made" carries the user-made flag too, yet it is no preset of
    // the user's and keeps its name.
    if (!preset->HasFlags(amMethodPreset::kUserMade) || preset->HasFlags(amMethodPreset::kBuiltIn))
        return kPresetNameRefused;
    return kPresetNameOverwrite;
}

wxString& RememberedPresetName()
{
    static wxString name;
    return name;
}

// ---- The presets list of a page ----

void amResizeMethodPanel::FillPresets()
{
    if (m_method)
        m_presets->Fill(*m_method);
}

void amResizeMethodPanel::OnPresetChosen(wxCommandEvent& event)
{
    amFilterDocSelection* selection = m_view ? m_view->GetSelection() : nullptr;
    if (!selection || selection->GetSelectionCount() == 0 || !m_method)
        return;
    const int entry = event.GetSelection();
    const int presetCount = m_presets->GetPresetCount();
    if (entry >= 0 && entry < presetCount) {
        SelectPreset(-2);
        m_view->ApplyPreset(entry);
        return;
    }
    if (entry == static_cast<int>(m_presets->GetCount()) - 1) {
        if (Filter* first = GetFirstSelectedFilter(selection)) {
            amManageCustomPresetsDialog dialog(first);
            dialog.Centre();
            dialog.ShowModal();
        }
        FillPresets();
    } else {
        AddCustomPreset();
    }
    // Reached after either command, even when the user backed out: the list then stands on a
    // command, so the page is set again from the selected filter.
    m_view->SyncFromFilter(GetFirstSelectedFilter(selection), nullptr);
}

void amResizeMethodPanel::AddCustomPreset()
{
    amFilterDocSelection* selection = m_view ? m_view->GetSelection() : nullptr;
    const Filter* values = GetFirstSelectedFilter(selection);
    // Settings are copied by row number further down, which only makes sense between two filters
    // of the same method.
    if (!values || !m_method || values->GetId() != m_method->GetId())
        return;
    wxString& remembered = RememberedPresetName();
    if (remembered.empty())
        remembered = TranslateText("My preset");

    amMethodPreset* target = nullptr;
    std::unique_ptr<amMethodPreset> created;
    // Answering No to the overwrite question asks again, with the typed name as the proposal. An
    // empty name, a refused name or Cancel leaves the presets unchanged.
    for (;;) {
        const wxString name = AskForName(this, TranslateText("Specify a preset name:"), remembered);
        // Stored before the test for empty, so an empty answer clears the remembered name and the
        // next call proposes "My preset" again.
        remembered = name;
        if (name.empty())
            return;
        amMethodPreset* found = nullptr;
        const PresetNameCheck check = CheckPresetName(*m_method, name, &found);
        if (check == kPresetNameNew) {
            created = std::make_unique<amMethodPreset>(*m_method, name);
            target = created.get();
            break;
        }
        if (check == kPresetNameRefused) {
            wxMessageBox(wxString::Format(TranslateText("Preset '%s' already exists and can't be overwritten."), name),
                         GetAppCaption(), wxOK, this);
            return;
        }
        const int answer =
            wxMessageBox(wxString::Format(TranslateText("Preset '%s' already exists.\nDo you want to overwrite it?"), name),
                         GetAppCaption(), wxYES_NO | wxCANCEL, this);
        if (answer == wxCANCEL)
            return;
        if (answer == wxYES) {
            // The look-up ignores case, so typing "soft" can find "Soft"; overwriting then also
            // takes over the new spelling.
            if (found->GetName() != name)
                found->SetName(name);
            target = found;
            break;
        }
    }

    // Runs before the preset is added and saved, so that the saved one already has the selected
    // filter's values.
    for (int row = 0; row < target->GetSettingCount(); ++row) {
        if (const amMethodSettingValue* value = values->GetSetting(row))
            target->SetSetting(row, *value);
    }
    // Moving created away gives up ownership, so target is replaced by the pointer returned here.
    // When overwriting, created is empty and target stays the preset found.
    if (created)
        target = m_method->AddCustomPreset(std::move(created));
    if (target)
        m_method->SaveCustomPreset(*target);
    FillPresets();
    m_view->SyncFromFilter(values, nullptr);
}

// ---- The "..." pop-up ----

std::unique_ptr<wxMenu> FullPanel::BuildPresetsMenu()
{
    amFilterDocSelection* selection = m_view ? m_view->GetSelection() : nullptr;
    const Filter* first = GetFirstSelectedFilter(selection);
    if (!selection || selection->GetSelectionCount() == 0 || !first)
        return nullptr;
    // The items below get new ids, so the entries of the previous menu must not remain.
    m_menuMethods.clear();
    m_menuPresets.clear();
    auto menu = std::make_unique<wxMenu>();
    const int count = GetFilterCount();
    // With a single method, or one shared by the selection, its presets stand directly in the menu
    // and other methods get sub-menus. A mixed selection puts every method in a sub-menu.
    if (count < 2 || selection->HaveSameMethod()) {
        const wxString title =
            count < 2 ? TranslateText("Presets") : wxString::Format(TranslateText("%s Presets:"), first->GetName());
        menu->Append(wxID_ANY, title)->Enable(false);
        menu->AppendSeparator();
        // Items are checked only if the selected documents share their settings; otherwise the
        // first one's values would speak for the rest.
        AppendPresetItems(*first, menu.get(), selection->HaveSameSettings());
        if (count > 1)
            menu->AppendSeparator();
        for (int i = 0; i < count; ++i) {
            const Filter* method = GetFilter(i);
            if (method->GetId() == first->GetId())
                continue;
            auto* submenu = new wxMenu;
            AppendPresetItems(*method, submenu, false);
            menu->AppendSubMenu(submenu, method->GetName());
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const Filter* method = GetFilter(i);
            auto* submenu = new wxMenu;
            AppendPresetItems(*method, submenu, false);
            menu->AppendSubMenu(submenu, method->GetName());
        }
    }
    return menu;
}

void FullPanel::AppendPresetItems(const Filter& method, wxMenu* menu, bool checkMode)
{
    if (!menu)
        return;
    for (const PresetMenuItem& item : CollectPresetMenuItems(method, checkMode)) {
        wxMenuItem* added = item.radio ? menu->AppendRadioItem(wxID_ANY, item.label) : menu->Append(wxID_ANY, item.label);
        m_menuMethods[added->GetId()] = method.GetId();
        m_menuPresets[added->GetId()] = item.presetIndex;
        if (item.checked)
            added->Check(true);
    }
}

void FullPanel::OnPresetsButton(wxCommandEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildPresetsMenu();
    if (menu)
        PopupMenu(menu.get());
}

bool FullPanel::ApplyPresetMenuItem(int id)
{
    // False means only that the id is unknown here; a known id gives true even if the selection
    // did not take the method.
    const auto method = m_menuMethods.find(id);
    const auto preset = m_menuPresets.find(id);
    if (method == m_menuMethods.end() || preset == m_menuPresets.end())
        return false;
    amFilterDocSelection* selection = m_view ? m_view->GetSelection() : nullptr;
    std::unique_ptr<Filter> chosen = CreateFilterWithPreset(FindFilterIndexById(method->second), preset->second);
    if (selection && GiveMethodToSelection(*selection, chosen.get())) {
        chosen.reset();
        m_view->NotifyChange(kHintMethodChanged, true);
    }
    return true;
}

void FullPanel::OnPresetMenu(wxCommandEvent& event)
{
    if (!ApplyPresetMenuItem(event.GetId()))
        event.Skip();
}
