/*
 * Reads and writes the application's settings by key number through the running application's
 * settings object, fetched anew on each access. The bool reader builds on the string reader, and
 * ParseStoredUnitName turns stored text back into a unit.
 */
#include "app/appsettings.h"

#include "foundation/settings.h"
#include "libs/wxkt/src/app/gui/knapp.h"

// Indexed by AppSettingKey, so the order must match: kSettingSizeUnit is 2 and names "SizeUnit". A
// name left out would leave a null entry at the end.
const char* const AppSettingKeys[kAppSettingKeyCount] = {
    "AutoPreview", "OutputFormat", "SizeUnit", "DensityUnit", "ShowResizeMethodSettings",
};

bool WriteAppString(int key, const wxString& text)
{
    AppSettings* settings = GetAppSettings();
    return settings && settings->WriteString(key, text);
}

bool ReadAppString(int key, wxString& text, const wxString& defaultText)
{
    AppSettings* settings = GetAppSettings();
    if (!settings) {
        text = defaultText;
        return false;
    }
    if (settings->ReadString(key, text, defaultText))
        return true;
    text = defaultText;
    return false;
}

bool WriteAppBool(int key, bool value)
{
    AppSettings* settings = GetAppSettings();
    return settings && settings->WriteBool(key, value);
}

bool ReadAppBool(int key, bool defaultValue)
{
    wxString text;
    if (!ReadAppString(key, text))
        return defaultValue;
    // Stored as a number; the settings store reads what does not parse as 0.
    return ParseSettingNumber(text) != 0;
}

bool ParseStoredUnitName(const wxString& text, UnitGroup group, UnitCode& unit)
{
    UnitCode choices[kUnitNone];
    const int count = GetUnitChoices(group, true, choices);
    for (int i = 0; i < count; ++i) {
        // The comparison counts letter case: "px" matches, "PX" does not.
        if (GetUnitName(choices[i], true) == text) {
            unit = choices[i];
            return true;
        }
    }
    return false;
}
