/*
 * Keeps one prototype per resize method and, in a parallel vector, the tables of each.
 * RegisterFilter takes a prototype, has InitMethod build its tables, reads the stored presets and
 * then applies the default one. Filter methods reach their tables through ListsOf and the object's
 * method index, so objects with the same index share their presets. Without tables, lookups come
 * back empty and changes do nothing, so InitMethod has to run first. CreateFilter makes working
 * objects from a prototype, and UnregisterFilters takes everything down, tables first.
 */
#include "common/filterregistry.h"

#include <algorithm>

#include <wx/config.h>

#include "common/previewcache.h"
#include "foundation/settings.h"

namespace {

// The tables of one method.
struct MethodLists {
    // Points into the arrays handed to AddSettingRows without owning them; they must outlive these
    // tables.
    std::vector<const FilterSettingInfo*> settingInfos;
    std::vector<std::unique_ptr<amMethodPreset>> presets;
    wxString defaultPresetName;
};

struct Registry {
    std::vector<std::unique_ptr<Filter>> prototypes;
    // By method index; an entry is null once its method let go of it.
    std::vector<std::unique_ptr<MethodLists>> methods;
    std::unique_ptr<PreviewCache> previewCache;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

MethodLists* ListsOf(int methodIndex)
{
    Registry& registry = TheRegistry();
    if (methodIndex < 0 || static_cast<size_t>(methodIndex) >= registry.methods.size())
        return nullptr;
    return registry.methods[static_cast<size_t>(methodIndex)].get();
}

const std::vector<const FilterSettingInfo*>& NoSettingInfos()
{
    static const std::vector<const FilterSettingInfo*> none;
    return none;
}

// Preferred default methods, best first.
constexpr uint32_t kDefaultMethodPreference[] = {MethodId("ltx2"), MethodId("ltxm"), MethodId("ltxl"),
                                                 MethodId("ltxs")};

bool NamesEqual(const wxString& a, const wxString& b, bool ignoreCase)
{
    return ignoreCase ? a.IsSameAs(b, false) : a == b;
}

} // namespace

// The method's tables.

void Filter::InitMethod(int index)
{
    Registry& registry = TheRegistry();
    if (index < 0)
        return;
    // The index comes first and the empty tables next, because AddSettingRows and InsertPreset
    // find the tables through this index and drop what they are given when there are none.
    SetMethodIndex(index);
    if (registry.methods.size() <= static_cast<size_t>(index))
        registry.methods.resize(static_cast<size_t>(index) + 1);
    registry.methods[static_cast<size_t>(index)] = std::make_unique<MethodLists>();
    BuildSettings();

    // Taken before the custom preset is inserted, so that the first entry is one set up by
    // BuildSettings and can supply the starting values. The custom preset goes last, and
    // AddCustomPreset relies on that.
    const std::vector<amMethodPreset*> listed = GetListedPresets();
    auto custom = std::make_unique<amMethodPreset>(*this, "Custom-made");
    custom->SetFlags(amMethodPreset::kBuiltIn | amMethodPreset::kListed | amMethodPreset::kUserMade);
    if (!listed.empty())
        custom->CopyValuesFrom(*listed.front());
    InsertPreset(std::move(custom), -1);
}

void Filter::ReleaseMethodLists()
{
    Registry& registry = TheRegistry();
    const int index = GetMethodIndex();
    if (!ListsOf(index))
        return;
    registry.methods[static_cast<size_t>(index)].reset();
    // Only empty entries at the end are removed, since erasing one in the middle would shift the
    // indexes of later methods. With three methods, releasing index 1 leaves a null there;
    // releasing index 2 afterwards drops both.
    while (!registry.methods.empty() && !registry.methods.back())
        registry.methods.pop_back();
}

const std::vector<const FilterSettingInfo*>& Filter::GetSettingInfos() const
{
    const MethodLists* lists = ListsOf(GetMethodIndex());
    return lists ? lists->settingInfos : NoSettingInfos();
}

void Filter::AddSettingRows(const FilterSettingInfo* rows, int count)
{
    MethodLists* lists = ListsOf(GetMethodIndex());
    if (!lists || !rows)
        return;
    for (int i = 0; i < count; ++i)
        lists->settingInfos.push_back(&rows[i]);
}

amMethodPreset* Filter::AddBuiltInPreset(const char* name, const std::vector<PresetValue>& values)
{
    auto preset = std::make_unique<amMethodPreset>(*this, wxString::FromUTF8(name));
    // The shorter length counts: with five settings and three values, settings 3 and 4 keep what
    // the new preset started with. Surplus values are ignored.
    const int count = std::min(preset->GetSettingCount(), static_cast<int>(values.size()));
    for (int i = 0; i < count; ++i) {
        preset->SetSettingState(i, values[static_cast<size_t>(i)].state);
        preset->SetSettingValue(i, values[static_cast<size_t>(i)].value);
    }
    return InsertPreset(std::move(preset), -1);
}

std::vector<amMethodPreset*> Filter::GetPresetsByFlags(int value, int mask) const
{
    std::vector<amMethodPreset*> presets;
    if (const MethodLists* lists = ListsOf(GetMethodIndex())) {
        for (const auto& preset : lists->presets) {
            // A mask of 0 makes this 0 == 0 and selects every preset, as GetAllPresets needs.
            // GetListedPresets passes one flag as both value and mask to demand that it is set.
            if ((preset->GetFlags() & mask) == value)
                presets.push_back(preset.get());
        }
    }
    return presets;
}

std::vector<amMethodPreset*> Filter::GetListedPresets() const
{
    return GetPresetsByFlags(amMethodPreset::kListed, amMethodPreset::kListed);
}

std::vector<amMethodPreset*> Filter::GetAllPresets() const
{
    return GetPresetsByFlags(0, 0);
}

// Takes ownership even on failure: without tables the preset is destroyed with the parameter. A
// negative i, or one at or past the end, appends. The returned pointer stays valid while the
// preset is listed, since a growing vector moves the owning pointers and not the presets.
amMethodPreset* Filter::InsertPreset(std::unique_ptr<amMethodPreset> preset, int i)
{
    MethodLists* lists = ListsOf(GetMethodIndex());
    if (!lists || !preset)
        return nullptr;
    amMethodPreset* inserted = preset.get();
    auto& presets = lists->presets;
    if (i < 0 || static_cast<size_t>(i) >= presets.size())
        presets.push_back(std::move(preset));
    else
        presets.insert(presets.begin() + i, std::move(preset));
    return inserted;
}

amMethodPreset* Filter::AddCustomPreset(std::unique_ptr<amMethodPreset> preset)
{
    MethodLists* lists = ListsOf(GetMethodIndex());
    if (!lists || !preset)
        return nullptr;
    preset->SetFlags((preset->GetFlags() & ~(amMethodPreset::kBuiltIn | amMethodPreset::kUserMade)) |
                     amMethodPreset::kUserMade);
    // With presets A, B and Custom-made the size is 3 and the index 2, so the new preset lands
    // between B and Custom-made, which stays last.
    const int beforeLast = lists->presets.empty() ? -1 : static_cast<int>(lists->presets.size()) - 1;
    return InsertPreset(std::move(preset), beforeLast);
}

std::unique_ptr<amMethodPreset> Filter::TakePreset(const amMethodPreset* preset)
{
    MethodLists* lists = ListsOf(GetMethodIndex());
    if (!lists)
        return nullptr;
    auto& presets = lists->presets;
    for (auto it = presets.begin(); it != presets.end(); ++it) {
        if (it->get() == preset) {
            // Moved out before the erase, which would otherwise destroy the preset; the caller
            // owns it from here on.
            std::unique_ptr<amMethodPreset> taken = std::move(*it);
            presets.erase(it);
            return taken;
        }
    }
    return nullptr;
}

namespace {

amMethodPreset* FindIn(const std::vector<amMethodPreset*>& presets, const wxString& name, bool byDisplayName,
                       bool ignoreCase)
{
    for (amMethodPreset* preset : presets) {
        const wxString candidate = byDisplayName ? preset->GetDisplayName() : preset->GetName();
        if (NamesEqual(candidate, name, ignoreCase))
            return preset;
    }
    return nullptr;
}

} // namespace

amMethodPreset* Filter::FindPreset(const wxString& name, bool byDisplayName, bool ignoreCase) const
{
    return FindIn(GetAllPresets(), name, byDisplayName, ignoreCase);
}

amMethodPreset* Filter::FindListedPreset(const wxString& name, bool byDisplayName, bool ignoreCase) const
{
    return FindIn(GetListedPresets(), name, byDisplayName, ignoreCase);
}

wxString Filter::GetDefaultPresetName() const
{
    const MethodLists* lists = ListsOf(GetMethodIndex());
    return lists ? lists->defaultPresetName : wxString();
}

void Filter::SetDefaultPresetName(const wxString& name)
{
    if (MethodLists* lists = ListsOf(GetMethodIndex()))
        lists->defaultPresetName = name;
}

amMethodPreset* Filter::GetDefaultPreset() const
{
    const std::vector<amMethodPreset*> listed = GetListedPresets();
    if (listed.empty())
        return nullptr;
    const wxString name = GetDefaultPresetName();
    // The stored name is compared with GetName, not the display name, and case counts. A name that
    // fits no listed preset falls through to the first listed one.
    if (!name.empty()) {
        if (amMethodPreset* preset = FindIn(listed, name, false, false))
            return preset;
    }
    return listed.front();
}

void Filter::ApplyDefaultPreset()
{
    if (const amMethodPreset* preset = GetDefaultPreset())
        CopyValuesFrom(*preset);
}

// The registry.

int RegisterFilter(Filter* prototype, wxConfigBase* config)
{
    if (!prototype)
        return 0;
    Registry& registry = TheRegistry();
    if (registry.prototypes.empty())
        registry.previewCache = std::make_unique<PreviewCache>();
    // Has to come before the pointer is wrapped below: a second owner of a registered prototype
    // would delete it twice.
    for (size_t i = 0; i < registry.prototypes.size(); ++i) {
        if (registry.prototypes[i].get() == prototype)
            return static_cast<int>(i) + 1;
    }
    std::unique_ptr<Filter> owned(prototype);
    // The size before the append is the index the prototype will get. The configuration is read
    // before ApplyDefaultPreset, which looks up the default name among the presets present by
    // then.
    owned->InitMethod(static_cast<int>(registry.prototypes.size()));
    if (config) {
        owned->LoadDefaultPreset(*config);
        owned->LoadCustomPresets(*config);
    }
    owned->ApplyDefaultPreset();
    registry.prototypes.push_back(std::move(owned));
    return static_cast<int>(registry.prototypes.size());
}

int GetFilterCount()
{
    return static_cast<int>(TheRegistry().prototypes.size());
}

Filter* GetFilter(int index)
{
    Registry& registry = TheRegistry();
    if (index < 0 || static_cast<size_t>(index) >= registry.prototypes.size())
        return nullptr;
    return registry.prototypes[static_cast<size_t>(index)].get();
}

int GetDefaultFilterIndex()
{
    const Registry& registry = TheRegistry();
    for (uint32_t id : kDefaultMethodPreference) {
        for (size_t i = registry.prototypes.size(); i-- > 0;) {
            if (registry.prototypes[i]->GetId() == id)
                return static_cast<int>(i);
        }
    }
    return 0;
}

int FindFilterIndexById(uint32_t id)
{
    const Registry& registry = TheRegistry();
    for (size_t i = 0; i < registry.prototypes.size(); ++i) {
        if (registry.prototypes[i]->GetId() == id)
            return static_cast<int>(i);
    }
    return -1;
}

std::unique_ptr<Filter> CreateFilter(int index)
{
    // Any negative index asks for the default method. In an empty registry the default index is 0,
    // for which GetFilter answers null.
    const Filter* prototype = GetFilter(index < 0 ? GetDefaultFilterIndex() : index);
    if (!prototype)
        return nullptr;
    std::unique_ptr<Filter> filter = prototype->CreateConfigured();
    if (filter)
        filter->ApplyDefaultPreset();
    return filter;
}

void UnregisterFilters()
{
    Registry& registry = TheRegistry();
    // Runs while the prototypes still exist, since each supplies its own method index. Going
    // backwards lets each release shorten the vector of tables at its end.
    for (size_t i = registry.prototypes.size(); i-- > 0;)
        registry.prototypes[i]->ReleaseMethodLists();
    registry.methods.clear();
    registry.prototypes.clear();
    registry.previewCache.reset();
}

void SaveDefaultPresets()
{
    // Owned here; the destructor of wxFileConfig writes the changes out.
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return;
    for (const auto& prototype : TheRegistry().prototypes) {
        const wxString key = "/Resize Methods/" + prototype->GetKey() + "/DefaultPreset";
        const wxString name = prototype->GetDefaultPresetName();
        // An empty name means that no default was chosen, so an older entry is removed and not
        // read again at the next start. Its group stays, even when empty.
        if (!name.empty())
            config->Write(key, name);
        else if (config->HasEntry(key))
            config->DeleteEntry(key, false);
    }
}

PreviewCache* GetPreviewCache()
{
    return TheRegistry().previewCache.get();
}

void ClearPreviewCache()
{
    if (PreviewCache* cache = GetPreviewCache())
        cache->Clear();
}
