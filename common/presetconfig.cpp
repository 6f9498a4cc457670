// The methods' default preset names and the user's presets in the
// application's configuration:
//   /Resize Methods/<method key>/DefaultPreset = <stored preset name>
//   /Custom presets/<method key>/<preset name>/Settings = <settings text>
//
// A preset name is the user's free text, but it becomes one component of a
// configuration path; so a path separator ("/", "\"), "%", a control
// character and a name of dots alone ("." or "..") are written as %XX, and
// no name reaches outside its method's group.
#include <memory>
#include <vector>

#include <wx/config.h>
#include <wx/fileconf.h>

#include "common/filter.h"
#include "foundation/settings.h"

namespace {

const char* const kCustomPresetsGroup = "/Custom presets/";
const char* const kSettingsEntry = "Settings";

bool NeedsEscape(wxUniChar c)
{
    const wxUint32 code = c.GetValue();
    return c == '%' || c == '/' || c == '\\' || code < 0x20 || code == 0x7f;
}

bool OnlyDots(const wxString& name)
{
    for (wxUniChar c : name) {
        if (c != '.')
            return false;
    }
    return !name.empty();
}

wxString EscapePresetName(const wxString& name)
{
    const bool dots = OnlyDots(name);
    wxString escaped;
    for (wxUniChar c : name) {
        if (NeedsEscape(c) || dots)
            escaped += wxString::Format("%%%02X", static_cast<unsigned>(c.GetValue()));
        else
            escaped += c;
    }
    return escaped;
}

int HexDigit(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c.GetValue() - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c.GetValue() - 'A') + 10;
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c.GetValue() - 'a') + 10;
    return -1;
}

wxString UnescapePresetName(const wxString& escaped)
{
    wxString name;
    const size_t length = escaped.length();
    for (size_t i = 0; i < length; ++i) {
        if (escaped[i] == '%' && i + 2 < length) {
            const int high = HexDigit(escaped[i + 1]);
            const int low = HexDigit(escaped[i + 2]);
            if (high >= 0 && low >= 0) {
                name += wxUniChar(static_cast<wxUint32>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        name += escaped[i];
    }
    return name;
}

wxString MethodGroup(const Filter& method)
{
    return kCustomPresetsGroup + method.GetKey();
}

} // namespace

void Filter::LoadDefaultPreset(wxConfigBase& config)
{
    wxString name;
    if (config.Read("/Resize Methods/" + GetKey() + "/DefaultPreset", &name))
        SetDefaultPresetName(name);
}

int Filter::LoadCustomPresets(wxConfigBase& config)
{
    const std::vector<amMethodPreset*> listed = GetListedPresets();
    if (listed.empty())
        return 0;
    const wxString group = MethodGroup(*this);
    int added = 0;
    for (const wxString& stored : ConfigSubgroupNames(config, group)) {
        const wxString name = UnescapePresetName(stored);
        if (name.empty() || FindPreset(name, false, true) || FindPreset(name, true, true))
            continue;
        wxString text;
        if (!config.Read(group + "/" + stored + "/" + kSettingsEntry, &text))
            continue;
        // A text of an older version that lacks a row leaves that row at
        // the first preset's value.
        auto preset = std::make_unique<amMethodPreset>(*this, name);
        preset->CopyValuesFrom(*listed.front());
        if (!preset->SetSettingsText(text))
            continue;
        AddCustomPreset(std::move(preset));
        ++added;
    }
    return added;
}

bool Filter::SaveCustomPreset(const amMethodPreset& preset) const
{
    if (preset.GetName().empty())
        return false;
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return false;
    const wxString group = MethodGroup(*this);
    const wxString escaped = EscapePresetName(preset.GetName());
    for (const wxString& stored : ConfigSubgroupNames(*config, group)) {
        if (stored != escaped && UnescapePresetName(stored).IsSameAs(preset.GetName(), false))
            config->DeleteGroup(group + "/" + stored);
    }
    return config->Write(group + "/" + escaped + "/" + kSettingsEntry, preset.GetSettingsText(false));
}

bool Filter::RemoveCustomPresetFromConfig(int i) const
{
    const std::vector<amMethodPreset*> presets = GetAllPresets();
    if (i < 0 || static_cast<size_t>(i) >= presets.size())
        return false;
    const amMethodPreset& preset = *presets[static_cast<size_t>(i)];
    // "Custom-made" carries the user-made flag too, but it is no stored
    // preset and must stay last in the list.
    if (!preset.HasFlags(amMethodPreset::kUserMade) || preset.HasFlags(amMethodPreset::kBuiltIn))
        return false;
    if (preset.GetName().empty())
        return false;
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return false;
    return config->DeleteGroup(MethodGroup(*this) + "/" + EscapePresetName(preset.GetName()));
}

std::unique_ptr<amMethodPreset> Filter::DeleteCustomPreset(int i)
{
    if (!RemoveCustomPresetFromConfig(i))
        return nullptr;
    const amMethodPreset* target = GetAllPresets()[static_cast<size_t>(i)];
    return TakePreset(target);
}
