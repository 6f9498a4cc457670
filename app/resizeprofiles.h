// Resize profiles: named pairs of an output size and a resize method with
// its settings, kept in the product's configuration, one group per
// profile under "Resize Profiles" named by the profile's number:
//   Name            the profile's name
//   Size            the size text ("-w 1600pixels -h 1200pixels ")
//   Mode            the proportion mode of the size (older files lack it)
//   MethodName      the method's key
//   MethodSettings  the method's settings text with short keys
// The numbers give the profiles their order. The list of profiles is read
// again each time the "Resize Profiles..." menu opens; every change goes
// straight to the configuration.
//
// A group whose name is no number (written by hand, or by another
// program) is given a number that no numeric group has, and it is still
// found under its own name; it moves to a numeric group when it is saved.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "common/filter.h"
#include "common/sizesettings.h"

class FilterDoc;
class amFilterDocSelection;
class wxCommandEvent;
class wxConfigBase;
class wxMenu;
class wxWindow;

// The configuration group of the profiles.
constexpr const char* kResizeProfilesGroup = "/Resize Profiles";
// The hint of an applied profile: size and method changed, preview out of
// date.
constexpr int32_t kHintProfileApplied = 0x2000c;

class ResizeProfile {
public:
    ResizeProfile() = default;
    virtual ~ResizeProfile();
    ResizeProfile(const ResizeProfile&) = delete;
    ResizeProfile& operator=(const ResizeProfile&) = delete;

    uint32_t GetNumber() const { return m_number; }
    void SetNumber(uint32_t number) { m_number = number; }
    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    amSizeSettings& GetSizeSettings() { return m_size; }
    const amSizeSettings& GetSizeSettings() const { return m_size; }
    Filter* GetFilter() const { return m_method.get(); }
    void SetFilter(std::unique_ptr<Filter> method) { m_method = std::move(method); }
    // The name of the group the profile was read from (empty for a new
    // profile, which goes to the group of its number).
    const wxString& GetGroupName() const { return m_groupName; }
    void SetGroupName(const wxString& name) { m_groupName = name; }
    // The configuration path of the profile's group.
    wxString GetConfigPath() const;

    // Writes the group of the profile's number with its entries; a profile
    // read from a group of another name leaves that group.
    bool Save();
    // Writes into an open configuration (which the caller deletes).
    void SaveTo(wxConfigBase& config);
    // Deletes the profile's group.
    bool RemoveFromConfig() const;

private:
    uint32_t m_number = 0;
    wxString m_name;
    amSizeSettings m_size;
    std::unique_ptr<Filter> m_method;
    wxString m_groupName;
};

// The profile list, sorted by number.
void LoadResizeProfiles();
void ClearResizeProfiles();
int GetResizeProfileCount();
ResizeProfile* GetResizeProfile(int index);
// The list index of the profile with exactly that name (letter case
// counted), or -1.
int FindResizeProfile(const wxString& name);

// The number for a new profile: one more than the highest number of a
// numeric group or a listed profile, 0 when there is none.
uint32_t NextResizeProfileNumber();

// The manage dialog's operations, by list index.
bool RenameResizeProfile(int index, const wxString& name);
// The dialog has already moved the row: index is the profile's new place,
// its neighbour is the row below (up) or above (down). The two exchange
// places and numbers.
void MoveResizeProfile(int index, bool up);
void DeleteResizeProfile(int index);

// Every selected document takes the profile's size with its mode and a
// copy of its method. False for an index outside the list or nothing
// selected.
bool ApplyResizeProfile(int index, amFilterDocSelection& selection);
// Asks for a name and stores the document's size and method as a profile.
// False when nothing was stored.
bool AddResizeProfile(const FilterDoc& document, wxWindow* parent);

// The profiles menu: one item per profile, "Add Resize Profile..." and
// "Manage Resize Profiles..." (disabled without profiles). Reads the
// profiles again.
std::unique_ptr<wxMenu> BuildResizeProfilesMenu();
int GetAddResizeProfileItemId();
int GetManageResizeProfilesItemId();
// Performs the item of the last menu built; false for another id.
bool PerformResizeProfilesMenuItem(int id);
// Builds the menu and shows it over the window at the mouse position.
void ShowResizeProfilesMenu(wxWindow* button);
void OnResizeProfilesMenu(wxCommandEvent& event);
