// The application's own settings: five keys of the product's settings
// file, addressed by number, and the typed access the windows use. Every
// access goes to the running application's settings object.
#pragma once

#include <wx/string.h>

#include "foundation/units.h"

enum AppSettingKey : int {
    kSettingAutoPreview = 0,              // bool, true when absent
    kSettingOutputFormat = 1,             // the extension last chosen in Save As
    kSettingSizeUnit = 2,                 // short unit name of the output size
    kSettingDensityUnit = 3,              // short unit name of the resolution
    kSettingShowResizeMethodSettings = 4, // kept in the table; nothing uses it
    kAppSettingKeyCount = 5,
};

extern const char* const AppSettingKeys[kAppSettingKeyCount];

// Writes return false when there is no running application or settings
// object. ReadAppString is false when the key is absent (the text then
// holds the default); ReadAppBool answers the default when it is absent.
bool WriteAppString(int key, const wxString& text);
bool ReadAppString(int key, wxString& text, const wxString& defaultText = wxString());
bool WriteAppBool(int key, bool value);
bool ReadAppBool(int key, bool defaultValue);

// The unit of the group whose short name ("px", "in", "dpi") the stored
// text is; false, with the unit unchanged, for a text that names none.
bool ParseStoredUnitName(const wxString& text, UnitGroup group, UnitCode& unit);
