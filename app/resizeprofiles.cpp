/*
 * Keeps the resize profiles in a list in memory and in the configuration. Building the menu
 * reloads the list and records which item id stands for which list index; the menu handler turns a
 * clicked id back into that index, or adds a profile or opens the manage dialog. A profile has a
 * number, which sets its order and the group it is saved to, and the name of the group it was read
 * from. Saving brings the two together, so code that changes numbers must mind the old group.
 */
#include "app/resizeprofiles.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>
#include <vector>

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/askname.h"
#include "app/managedialogs.h"
#include "app/methodpanel.h"
#include "common/docselection.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/updateviewhint.h"
#include "foundation/ptrlist.h"
#include "foundation/settings.h"
#include "foundation/translate.h"

namespace {

// Keys in stored configurations: with one renamed, existing profiles lose that entry, and
// ReadProfile rejects a group without Name, Size or MethodName.
const char* const kNameEntry = "Name";
const char* const kSizeEntry = "Size";
const char* const kModeEntry = "Mode";
const char* const kMethodNameEntry = "MethodName";
const char* const kMethodSettingsEntry = "MethodSettings";

// The list holds plain pointers: LoadResizeProfiles releases its profiles into it, and
// DeleteResizeProfile has to delete what it takes out.
DynList<ResizeProfile>& Profiles()
{
    static DynList<ResizeProfile> profiles;
    return profiles;
}

// The menu of the last click: item id to list index, and the two
// commands.
struct ProfilesMenuIds {
    std::unordered_map<int, int> profiles;
    int add = wxID_NONE;
    int manage = wxID_NONE;
};

ProfilesMenuIds& MenuIds()
{
    static ProfilesMenuIds ids;
    return ids;
}

wxString GroupPath(const wxString& group)
{
    return wxString(kResizeProfilesGroup) + "/" + group;
}

wxString NumberText(uint32_t number)
{
    return wxString::Format("%u", static_cast<unsigned>(number));
}

// A group named by a number in its plain decimal form ("7", not "07" or
// "+7"): only such a name addresses the group of that number.
bool ParseGroupNumber(const wxString& name, uint32_t& number)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit value, so the range test
    // can wait until after the loop: 4294967296 passes here and fails there. A lone 0 is accepted.
    if (name.empty() || name.length() > 10 || (name.length() > 1 && name[0] == '0'))
        return false;
    uint64_t value = 0;
    for (wxUniChar c : name) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c.GetValue() - '0');
    }
    if (value > std::numeric_limits<uint32_t>::max())
        return false;
    number = static_cast<uint32_t>(value);
    return true;
}

bool IsKnownMode(long mode)
{
    switch (mode) {
    case kSizeModeFree:
    case kSizeModeHeightFollows:
    case kSizeModeWidthFollows:
    case kSizeModeCrop:
    case kSizeModeFit:
    case kSizeModeReset:
        return true;
    default:
        return false;
    }
}

// Returns null when the name is missing or empty, the size or method key is missing, or no such
// method can be made; the group itself stays in the configuration. Missing settings leave the
// method as CreateFilter made it.
std::unique_ptr<ResizeProfile> ReadProfile(wxConfigBase& config, const wxString& group)
{
    const wxString path = GroupPath(group);
    wxString name, size, methodName, settings;
    if (!config.Read(path + "/" + kNameEntry, &name) || name.empty())
        return nullptr;
    if (!config.Read(path + "/" + kSizeEntry, &size))
        return nullptr;
    if (!config.Read(path + "/" + kMethodNameEntry, &methodName))
        return nullptr;
    const int index = FilterDoc::FindFilterIndex(methodName);
    if (index < 0)
        return nullptr;
    std::unique_ptr<Filter> method = CreateFilter(index);
    if (!method)
        return nullptr;
    if (config.Read(path + "/" + kMethodSettingsEntry, &settings))
        method->SetSettingsText(settings);

    auto profile = std::make_unique<ResizeProfile>();
    profile->SetName(name);
    profile->SetGroupName(group);
    profile->GetSizeSettings().FromText(size, 0);
    long mode = kSizeModeFree;
    // A missing or unknown mode leaves the size settings as FromText made them; the initial value
    // above is not applied.
    if (config.Read(path + "/" + kModeEntry, &mode) && IsKnownMode(mode))
        profile->GetSizeSettings().SetMode(static_cast<int>(mode));
    profile->SetFilter(std::move(method));
    return profile;
}

} // namespace

// ---- ResizeProfile ----

ResizeProfile::~ResizeProfile() = default;

wxString ResizeProfile::GetConfigPath() const
{
    // The group name wins over the number, so after MoveResizeProfile has exchanged the numbers
    // this still gives the group where the entries lie.
    return GroupPath(m_groupName.empty() ? NumberText(m_number) : m_groupName);
}

void ResizeProfile::SaveTo(wxConfigBase& config)
{
    const wxString group = NumberText(m_number);
    // A profile from group abc with number 7 loses abc here and is written to group 7; when the
    // names agree, the entries are just overwritten.
    if (!m_groupName.empty() && m_groupName != group)
        config.DeleteGroup(GroupPath(m_groupName));
    m_groupName = group;
    const wxString path = GroupPath(group);
    config.Write(path + "/" + kNameEntry, m_name);
    config.Write(path + "/" + kSizeEntry, m_size.ToText());
    config.Write(path + "/" + kModeEntry, static_cast<long>(m_size.GetMode()));
    if (m_method) {
        config.Write(path + "/" + kMethodNameEntry, m_method->GetKey());
        config.Write(path + "/" + kMethodSettingsEntry, m_method->GetSettingsText(false));
    }
}

bool ResizeProfile::Save()
{
    // wxFileConfig writes its changes to disk when it is destroyed, here on return.
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return false;
    SaveTo(*config);
    return true;
}

bool ResizeProfile::RemoveFromConfig() const
{
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return false;
    return config->DeleteGroup(GetConfigPath());
}

// ---- The list ----

void ClearResizeProfiles()
{
    Profiles().DeleteAll();
}

void LoadResizeProfiles()
{
    // Cleared first, so without a configuration the list is empty rather than stale. Pointers and
    // indexes from before a reload must not be used after it.
    ClearResizeProfiles();
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return;
    const std::vector<wxString> groups = ConfigSubgroupNames(*config, kResizeProfilesGroup);
    // Collected before any profile is read, so that a numeric group further on, even one
    // ReadProfile rejects, keeps its number from being given away.
    std::set<uint32_t> numericGroups;
    for (const wxString& group : groups) {
        uint32_t number = 0;
        if (ParseGroupNumber(group, number))
            numericGroups.insert(number);
    }

    std::vector<std::unique_ptr<ResizeProfile>> read;
    std::set<uint32_t> given;
    uint32_t running = 0;
    for (const wxString& group : groups) {
        std::unique_ptr<ResizeProfile> profile = ReadProfile(*config, group);
        if (!profile)
            continue;
        uint32_t number = 0;
        if (ParseGroupNumber(group, number)) {
            // For groups 5, abc and 6 in this order: 5 sets running to 5, abc goes to 6, finds it
            // reserved and takes 7, then 6 takes its own number; the sort gives 5, 6, 7.
            running = number;
        } else {
            // A running number that is no numeric group's and no other
            // profile's, so that each profile addresses its own group.
            ++running;
            while (numericGroups.count(running) || given.count(running))
                ++running;
        }
        given.insert(running);
        profile->SetNumber(running);
        read.push_back(std::move(profile));
    }
    std::stable_sort(read.begin(), read.end(),
                     [](const auto& a, const auto& b) { return a->GetNumber() < b->GetNumber(); });
    for (auto& profile : read)
        Profiles().Append(profile.release());
}

int GetResizeProfileCount()
{
    return static_cast<int>(Profiles().Count());
}

ResizeProfile* GetResizeProfile(int index)
{
    // Tested before the cast, which would turn -1 into a huge index. MoveResizeProfile relies on
    // the null for a neighbour past either end.
    if (index < 0 || index >= GetResizeProfileCount())
        return nullptr;
    return Profiles().Get(static_cast<uint64_t>(index));
}

int FindResizeProfile(const wxString& name)
{
    for (int i = 0; i < GetResizeProfileCount(); ++i) {
        if (GetResizeProfile(i)->GetName() == name)
            return i;
    }
    return -1;
}

uint32_t NextResizeProfileNumber()
{
    std::set<uint32_t> used;
    if (std::unique_ptr<wxFileConfig> config{GetAppConfig()}) {
        for (const wxString& group : ConfigSubgroupNames(*config, kResizeProfilesGroup)) {
            uint32_t number = 0;
            if (ParseGroupNumber(group, number))
                used.insert(number);
        }
    }
    // The list adds the numbers given to groups with other names, which the group names alone do
    // not show.
    for (int i = 0; i < GetResizeProfileCount(); ++i)
        used.insert(GetResizeProfile(i)->GetNumber());
    if (used.empty())
        return 0;
    // Gaps are not filled: with 0 and 4 in use the answer is 5, so a new profile sorts last.
    const uint32_t highest = *used.rbegin();
    if (highest < std::numeric_limits<uint32_t>::max())
        return highest + 1;
    // Past the last number: the first one free.
    uint32_t free = 0;
    while (used.count(free))
        ++free;
    return free;
}

bool RenameResizeProfile(int index, const wxString& name)
{
    ResizeProfile* profile = GetResizeProfile(index);
    if (!profile)
        return false;
    // The list takes the new name even when no configuration can be had and false is returned.
    // Only the Name entry is written, under the profile's current group.
    profile->SetName(name);
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return false;
    return config->Write(profile->GetConfigPath() + "/" + kNameEntry, name);
}

void MoveResizeProfile(int index, bool up)
{
    // A row moved up from 3 to 2 arrives as index 2 and changes places with 3. The exchange is
    // symmetrical, so it does not matter which of the two is called moved.
    const int neighbour = up ? index + 1 : index - 1;
    ResizeProfile* moved = GetResizeProfile(index);
    ResizeProfile* other = GetResizeProfile(neighbour);
    if (!moved || !other)
        return;
    DynList<ResizeProfile>& list = Profiles();
    list.SetItem(static_cast<uint64_t>(index), other);
    list.SetItem(static_cast<uint64_t>(neighbour), moved);
    const uint32_t number = moved->GetNumber();
    moved->SetNumber(other->GetNumber());
    other->SetNumber(number);

    // Each takes the other's group: both old groups go before either is
    // written.
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return;
    config->DeleteGroup(moved->GetConfigPath());
    config->DeleteGroup(other->GetConfigPath());
    // SaveTo deletes the group a profile came from. With groups 3 and 7 exchanged and the names
    // kept, the second SaveTo would delete group 7, which the first has just written.
    moved->SetGroupName(wxString());
    other->SetGroupName(wxString());
    moved->SaveTo(*config);
    other->SaveTo(*config);
}

void DeleteResizeProfile(int index)
{
    ResizeProfile* profile = GetResizeProfile(index);
    if (!profile)
        return;
    profile->RemoveFromConfig();
    Profiles().RemoveAt(static_cast<uint64_t>(index));
    delete profile;
}

bool ApplyResizeProfile(int index, amFilterDocSelection& selection)
{
    ResizeProfile* profile = GetResizeProfile(index);
    if (!profile || selection.GetSelectionCount() == 0)
        return false;
    for (int i = 0; i < selection.GetSelectionCount(); ++i) {
        FilterDoc* document = selection.GetSelected(i);
        if (!document)
            continue;
        profile->GetSizeSettings().CopyTo(document);
        // Through the document's own setter, so that the crop follows a
        // crop mode.
        document->SetMode(profile->GetSizeSettings().GetMode());
        document->SetFilter(profile->GetFilter());
    }
    // Once after the loop, so that several documents cause a single update of the views.
    selection.Modify(true);
    amUpdateViewHint hint(kHintProfileApplied);
    selection.UpdateAllViews(nullptr, &hint);
    return true;
}

bool AddResizeProfile(const FilterDoc& document, wxWindow* parent)
{
    wxString proposal = document.GetSizeSummary() + " " + document.GetMethodSummary();
    uint32_t number = NextResizeProfileNumber();
    wxString group;
    wxString name;
    for (;;) {
        name = AskForName(parent, TranslateText("Specify a resize profile name:"), proposal);
        if (name.empty())
            return false;
        proposal = name;
        const int existing = FindResizeProfile(name);
        if (existing < 0)
            break;
        const wxString question = wxString::Format(TranslateText("Resize profile '%s' already exists."), name) +
                                  "\n" + TranslateText("Do you want to overwrite it?");
        const int answer = wxMessageBox(question, GetAppCaption(), wxYES_NO | wxCANCEL, parent);
        if (answer == wxCANCEL)
            return false;
        // Taking over the group name too lets SaveTo remove a group that is not named by the
        // number. After a No the loop asks again, with the name just typed as the proposal.
        if (answer == wxYES) {
            number = GetResizeProfile(existing)->GetNumber();
            group = GetResizeProfile(existing)->GetGroupName();
            break;
        }
    }
    // A temporary that is saved but not put in the list; the next menu reads it from the
    // configuration.
    ResizeProfile profile;
    profile.SetNumber(number);
    profile.SetName(name);
    profile.SetGroupName(group);
    document.CopyTo(&profile.GetSizeSettings());
    if (const Filter* method = document.GetFilter())
        profile.SetFilter(method->Clone());
    return profile.Save();
}

// ---- The menu ----

std::unique_ptr<wxMenu> BuildResizeProfilesMenu()
{
    // Reloading first keeps the indexes stored below in step with the list.
    LoadResizeProfiles();
    ProfilesMenuIds& ids = MenuIds();
    ids.profiles.clear();
    auto menu = std::make_unique<wxMenu>();
    const int count = GetResizeProfileCount();
    for (int i = 0; i < count; ++i) {
        wxMenuItem* item = menu->Append(wxID_ANY, GetResizeProfile(i)->GetName());
        ids.profiles[item->GetId()] = i;
    }
    if (count > 0)
        menu->AppendSeparator();
    ids.add = menu->Append(wxID_ANY, TranslateText("Add Resize Profile..."))->GetId();
    wxMenuItem* manage = menu->Append(wxID_ANY, TranslateText("Manage Resize Profiles..."));
    manage->Enable(count > 0);
    ids.manage = manage->GetId();
    return menu;
}

int GetAddResizeProfileItemId()
{
    return MenuIds().add;
}

int GetManageResizeProfilesItemId()
{
    return MenuIds().manage;
}

// True means the id belongs to the menu, even when nothing is selected and so nothing is done;
// false makes OnResizeProfilesMenu pass the event on.
bool PerformResizeProfilesMenuItem(int id)
{
    ProfilesMenuIds& ids = MenuIds();
    amMethodView* view = TheMethodView();
    amFilterDocSelection* selection = view ? view->GetSelection() : nullptr;
    // Both command ids are wxID_NONE until a menu has been built, so that value must not count as
    // a match.
    if (id == ids.add && id != wxID_NONE) {
        FilterDoc* document = selection ? selection->GetFirstSelected() : nullptr;
        if (document)
            AddResizeProfile(*document, GetResizeProfilesButton());
        return true;
    }
    if (id == ids.manage && id != wxID_NONE) {
        amManageResizeProfilesDialog dialog;
        dialog.Centre();
        dialog.ShowModal();
        return true;
    }
    const auto found = ids.profiles.find(id);
    if (found == ids.profiles.end())
        return false;
    if (selection)
        ApplyResizeProfile(found->second, *selection);
    return true;
}

void ShowResizeProfilesMenu(wxWindow* button)
{
    if (!button)
        return;
    // PopupMenu returns once the menu is closed, so this function can own the menu.
    std::unique_ptr<wxMenu> menu = BuildResizeProfilesMenu();
    button->PopupMenu(menu.get());
}

void OnResizeProfilesMenu(wxCommandEvent& event)
{
    if (!PerformResizeProfilesMenuItem(event.GetId()))
        event.Skip();
}
