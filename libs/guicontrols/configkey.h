// One value in a toolkit configuration object, addressed by a key name
// that may hold a path ("a/b" is the value b in the folder a). The key
// moves the configuration to the value's folder while it is in use and
// moves it back to where it was when it ends, so that the caller's own
// position in the configuration survives the lookup.
#pragma once

#include <wx/string.h>

class wxConfigBase;

class ConfigKey {
public:
    // A key name beginning with "/" is absolute; any other lies under the
    // group (for example "HiddenDialogs"). A null configuration means the
    // toolkit's global one, which is created when there is none. An empty
    // key name addresses nothing and leaves the configuration alone.
    ConfigKey(const wxString& keyName, const wxString& group, wxConfigBase* config);
    ~ConfigKey();

    ConfigKey(const ConfigKey&) = delete;
    ConfigKey& operator=(const ConfigKey&) = delete;

    // Moves the configuration (again) to the key's folder, for callers that
    // may have moved it since; the place to go back to stays the one from
    // before the key first entered. False without a configuration or for
    // an empty key name.
    bool Enter();

    // The name to read and write while the key is entered.
    const wxString& GetValueName() const { return m_valueName; }
    // The folder of the value.
    const wxString& GetPath() const { return m_path; }
    wxConfigBase* GetConfig() const { return m_config; }

private:
    // True while the configuration has not been moved by this key (never
    // entered, or already moved back).
    bool m_bLeft = true;
    wxString m_valueName;
    wxString m_path;
    wxString m_previousPath;
    wxConfigBase* m_config = nullptr;
};
