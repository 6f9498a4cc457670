// The settings store: one configuration file per scope, created on demand
// and written out right after each access.
//
// Scopes: 0 "Common", shared by the maker's products (the interface
// language); 1 the OEM brand's own file, used only when the application
// names a brand; 2 the running product's file; 3 the same file as 2 but
// always at its root, without the group path.
//
// Files live under the user's configuration folder ($XDG_CONFIG_HOME, by
// default ~/.config) as "<name>.conf"; a backslash in a name makes a
// subfolder. The store takes no lock: use it from one thread (the GUI
// thread).
#pragma once

#include <cstdint>
#include <vector>

#include <wx/fileconf.h>
#include <wx/string.h>

enum SettingsScope {
    kScopeCommon = 0,
    kScopeApp = 1,
    kScopeProduct = 2,
    kScopeProductRoot = 3,
};

// A new configuration object for the name; the caller owns it and deleting
// it writes the file. Null for an empty name.
wxFileConfig* CreateConfig(const wxString& name);
// The file that CreateConfig of the name reads and writes.
wxString GetConfigFilePath(const wxString& name);

// The cached object of the scope (created when missing), its path at the
// root, or at the group path for scope 2 (which is then also the toolkit's
// global configuration). Null for an unknown scope or when the object
// cannot be made.
wxFileConfig* GetScopeConfig(SettingsScope scope, bool alternate = false);
// Deletes the cached object of the scope (writing its file) and puts the
// toolkit's global configuration back.
void ReleaseScopeConfig(SettingsScope scope, bool alternate = false);
wxFileConfig* GetCommonConfig();
void FlushCommonConfig();

// What the store asks of the application framework above it. The
// framework installs these when it starts; until then (and after a null
// is installed) the defaults answer: no product, no OEM brand.
// Answers the product's configuration name; installed by the framework.
using ProductConfigNameHook = wxString (*)();
void SetProductConfigNameHook(ProductConfigNameHook hook);   // null restores the default ("no product")
// Answers the application's OEM brand name; installed by the framework.
using OemNameHook = wxString (*)();
void SetOemNameHook(OemNameHook hook);   // null restores the default (no OEM brand)

// A new, uncached object of the product's own file, named by the product
// configuration name; the caller uses and deletes it.
wxFileConfig* GetAppConfig();

// The name under which the running product keeps its settings: the
// installed hook's name for the product, or the toolkit's application name
// when it answers none (the program is no registered product).
wxString GetProductConfigName();
// Whether scope 1 is in use (the application names an OEM brand).
bool UsesAppScope();

// One operation on one scope, written to the file at once. Writes return
// false when there is no configuration object; reads are true when the
// key exists. A missing key leaves the text unchanged, or gives a non-empty
// default; a number that does not parse reads as 0. Numbers are written
// and read without regard to the locale.
bool WriteConfigString(SettingsScope scope, const wxString& key, const wxString& text, bool alternate = false);
bool WriteConfigInt(SettingsScope scope, const wxString& key, int value, bool alternate = false);
bool ReadConfigString(SettingsScope scope, const wxString& key, wxString& text,
                      const wxString& defaultText = wxString());
bool ReadConfigInt(SettingsScope scope, const wxString& key, int& value);

bool WriteSettingString(const wxString& key, const wxString& text);
bool ReadSettingString(const wxString& key, wxString& text, const wxString& defaultText = wxString());
bool WriteSettingInt(const wxString& key, int value);
bool ReadSettingInt(const wxString& key, int& value);

// Typed access to the application's own keys, by index into a key table.
// An index outside the table is ignored by writes and makes reads false.
class AppSettings {
public:
    // An empty product configuration name is taken from
    // GetProductConfigName. The name and the group path are process-wide.
    AppSettings(const char* const* keys, int keyCount, const wxString& productConfigName,
                const wxString& groupPath);
    ~AppSettings();

    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    bool WriteBool(int index, bool value);
    bool WriteString(int index, const wxString& text);
    // False when the key is missing.
    bool ReadBool(int index) const;
    bool ReadString(int index, wxString& text, const wxString& defaultText = wxString()) const;

private:
    const char* KeyAt(int index) const;

    const char* const* m_keys;
    int m_keyCount;
};

// Values of the update check, in the OEM brand's file when there is one,
// otherwise in the product's. Times are seconds since 1970.
void StoreLastCheckForUpdate();
int64_t LoadLastCheckForUpdate();
void StoreLastAskedCheckForUpdate();
int64_t LoadLastAskedCheckForUpdate();
void StoreUpgradeInfo(const wxString& info);
wxString LoadUpgradeInfo();
void StoreUpgradeData(int64_t data);
int64_t LoadUpgradeData();

// The interface language ("/Language") is stored in "Common"; reading falls
// back to the product's file, then to the default.
void StoreLanguage(const wxString& localeCode, bool alternate = false);
wxString LoadLanguageSetting(const wxString& defaultCode);

// The names of the subgroups of a configuration group, in the order the
// configuration gives them; none when the group does not exist. The
// configuration's current path is left as it was.
std::vector<wxString> ConfigSubgroupNames(wxConfigBase& config, const wxString& group);

// Locale-independent decimal texts for stored numbers. ParseSettingNumber
// gives 0 for a text that does not begin with a number.
wxString FormatSettingNumber(int64_t value);
int64_t ParseSettingNumber(const wxString& text);
