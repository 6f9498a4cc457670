// Taking over the settings of the newest earlier release when the current
// release's settings hold nothing of the user's. Releases of one product
// have consecutive registry ids and display names that differ only in a
// trailing release digit; the walk goes downward from the current id while
// the names stay the same, and copies the first release that has any
// settings, without the keys that belong to one installation (install
// folder, update-check times and upgrade data), at any depth.
#pragma once

#include <wx/arrstr.h>
#include <wx/confbase.h>
#include <wx/string.h>

// The names the migration leaves behind, filled only while it runs.
const wxArrayString& GetExcludedConfigKeys();
// Whether an entry name (without its group path) is excluded; letter case
// is ignored.
bool IsExcludedConfigKey(const wxString& name);

// "Ampliora 6" gives "Ampliora": a text longer than one character whose
// last character is a digit preceded by white space loses those two.
wxString StripTrailingVersionDigit(const wxString& text);

// Copies every entry of the source's current group that is not excluded,
// with the type the source reports, into the target's current group, then
// every group, recursively. Both current groups are the same afterwards.
void CopyConfigEntries(wxConfigBase& source, wxConfigBase& target);

struct SettingsMigrationResult {
    // The current settings already held an entry of the user's.
    bool hadUserSettings = false;
    // The release whose settings were copied, or -1.
    int copiedFrom = -1;
};

// Runs the migration for the product (nothing for kNoProduct or an id the
// registry does not know). The configuration files are read and written
// directly; the settings store's cached objects of the product are let go
// before and after, so that none of them can later write older content over
// the migrated file. The toolkit's log is quiet meanwhile.
SettingsMigrationResult MigrateProductSettings(int productId);
