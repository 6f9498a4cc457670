#include "foundation/settings.h"

#include <charconv>
#include <climits>
#include <ctime>
#include <optional>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>

namespace {

constexpr int kScopeCount = 4;
constexpr const char* kVendorName = "Kanovel";

// One slot per scope in each of the two caches (normal and alternate).
wxFileConfig* g_cache[2][kScopeCount] = {};
// The toolkit's global configuration from before scope 2 replaced it.
wxConfigBase* g_savedGlobal = nullptr;
bool g_prepared = false;
ProductConfigNameHook g_productConfigNameHook = nullptr;
OemNameHook g_oemNameHook = nullptr;

wxString& ProductConfigNameSetting()
{
    static wxString name;
    return name;
}

wxString& GroupPathSetting()
{
    static wxString path;
    return path;
}

void PrepareStore()
{
    if (g_prepared)
        return;
    g_prepared = true;
    for (auto& cache : g_cache)
        for (wxFileConfig*& slot : cache)
            slot = nullptr;
}

// Files go where a Linux desktop user expects them: under the XDG
// configuration folder, named "<name>.conf".
void UseDesktopFileLayout()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
}

// The folder parts and the file name of a configuration name. Backslashes
// (and slashes) separate folders; empty, "." and ".." parts are dropped so
// that no name reaches outside the configuration folder.
wxArrayString NameParts(const wxString& name)
{
    wxArrayString parts;
    wxStringTokenizer tokens(name, "\\/", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        const wxString part = tokens.GetNextToken();
        if (part != "." && part != "..")
            parts.Add(part);
    }
    return parts;
}

// "<folder>/<parts...>/<leaf>.conf". The extension is appended rather than
// set, so that a name with a dot ("Brand 2.1") keeps its whole name.
wxString FileInFolder(const wxString& folder, const wxArrayString& parts)
{
    wxFileName file = wxFileName::DirName(folder);
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        file.AppendDir(parts[i]);
    file.SetFullName(parts.Last() + ".conf");
    return file.GetFullPath();
}

wxString ToolkitAppName()
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app ? app->GetAppName() : wxString();
}

// The OEM brand name that the framework's hook answers; empty without one.
wxString OemName()
{
    return g_oemNameHook ? g_oemNameHook() : wxString();
}

wxString ScopeName(SettingsScope scope)
{
    switch (scope) {
    case kScopeCommon:
        return "Common";
    case kScopeApp:
        return OemName();
    case kScopeProduct:
    case kScopeProductRoot: {
        const wxString& name = ProductConfigNameSetting();
        return name.empty() ? ToolkitAppName() : name;
    }
    default:
        return wxString();
    }
}

bool IsCachedConfig(const wxConfigBase* config)
{
    if (!config)
        return false;
    for (auto& cache : g_cache)
        for (wxFileConfig* slot : cache)
            if (slot == config)
                return true;
    return false;
}

bool ValidScope(SettingsScope scope)
{
    return scope >= 0 && scope < kScopeCount;
}

class OptionalLogNull {
public:
    explicit OptionalLogNull(bool quiet)
    {
        if (quiet)
            m_null.emplace();
    }

private:
    std::optional<wxLogNull> m_null;
};

SettingsScope UpdateValuesScope()
{
    return UsesAppScope() ? kScopeApp : kScopeProduct;
}

int64_t LoadNumber(const char* key)
{
    wxString text;
    if (!ReadConfigString(UpdateValuesScope(), key, text))
        return 0;
    return ParseSettingNumber(text);
}

void StoreNumber(const char* key, int64_t value)
{
    WriteConfigString(UpdateValuesScope(), key, FormatSettingNumber(value));
}

} // namespace

wxString GetConfigFilePath(const wxString& name)
{
    const wxArrayString parts = NameParts(name);
    if (parts.empty())
        return wxString();
    UseDesktopFileLayout();
    return FileInFolder(wxStandardPaths::Get().GetUserConfigDir(), parts);
}

wxFileConfig* CreateConfig(const wxString& name)
{
    const wxString localFile = GetConfigFilePath(name);
    if (localFile.empty())
        return nullptr;
    wxLogNull quiet;
    // The toolkit writes the file but does not make its folder.
    const wxFileName file(localFile);
    if (!file.DirExists())
        wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString globalFile = FileInFolder(wxStandardPaths::Get().GetConfigDir(), NameParts(name));
    wxFileConfig* config = new wxFileConfig(name, kVendorName, localFile, globalFile,
                                            wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, wxConvAuto());
    config->SetExpandEnvVars(false);
    return config;
}

wxFileConfig* GetScopeConfig(SettingsScope scope, bool alternate)
{
    if (!ValidScope(scope))
        return nullptr;
    PrepareStore();
    wxFileConfig*& slot = g_cache[alternate ? 1 : 0][scope];
    if (!slot)
        slot = CreateConfig(ScopeName(scope));
    if (!slot)
        return nullptr;
    slot->SetPath("/");
    const wxString& group = GroupPathSetting();
    if (scope == kScopeProduct && !group.empty()) {
        slot->SetPath("/" + group);
        wxConfigBase* previous = wxConfigBase::Set(slot);
        if (!IsCachedConfig(previous))
            g_savedGlobal = previous;
    }
    return slot;
}

void ReleaseScopeConfig(SettingsScope scope, bool alternate)
{
    if (!ValidScope(scope))
        return;
    wxFileConfig*& slot = g_cache[alternate ? 1 : 0][scope];
    if (!slot)
        return;
    // Only our own object is taken back out of the global slot; a
    // configuration that someone else installed meanwhile stays.
    if (wxConfigBase::Get(false) == slot)
        wxConfigBase::Set(g_savedGlobal);
    delete slot;
    slot = nullptr;
}

wxFileConfig* GetCommonConfig()
{
    return GetScopeConfig(kScopeCommon);
}

void FlushCommonConfig()
{
    ReleaseScopeConfig(kScopeCommon);
}

void SetProductConfigNameHook(ProductConfigNameHook hook)
{
    g_productConfigNameHook = hook;
}

void SetOemNameHook(OemNameHook hook)
{
    g_oemNameHook = hook;
}

wxString GetProductConfigName()
{
    if (g_productConfigNameHook) {
        const wxString name = g_productConfigNameHook();
        if (!name.empty())
            return name;
    }
    return ToolkitAppName();
}


wxFileConfig* GetAppConfig()
{
    return CreateConfig(GetProductConfigName());
}

bool UsesAppScope()
{
    return !OemName().empty();
}

bool WriteConfigString(SettingsScope scope, const wxString& key, const wxString& text, bool alternate)
{
    wxFileConfig* config = GetScopeConfig(scope, alternate);
    if (!config)
        return false;
    bool written;
    {
        OptionalLogNull quiet(alternate);
        written = config->Write(key, text) && config->Flush();
    }
    ReleaseScopeConfig(scope, alternate);
    return written;
}

bool WriteConfigInt(SettingsScope scope, const wxString& key, int value, bool alternate)
{
    return WriteConfigString(scope, key, FormatSettingNumber(value), alternate);
}

bool ReadConfigString(SettingsScope scope, const wxString& key, wxString& text, const wxString& defaultText)
{
    wxFileConfig* config = GetScopeConfig(scope);
    wxString value;
    const bool found = config && config->Read(key, &value);
    if (config)
        ReleaseScopeConfig(scope);
    if (found)
        text = value;
    else if (!defaultText.empty())
        text = defaultText;
    return found;
}

bool ReadConfigInt(SettingsScope scope, const wxString& key, int& value)
{
    wxString text;
    if (!ReadConfigString(scope, key, text))
        return false;
    const int64_t number = ParseSettingNumber(text);
    value = number >= INT_MIN && number <= INT_MAX ? static_cast<int>(number) : 0;
    return true;
}

bool WriteSettingString(const wxString& key, const wxString& text)
{
    return WriteConfigString(kScopeProduct, key, text);
}

bool ReadSettingString(const wxString& key, wxString& text, const wxString& defaultText)
{
    return ReadConfigString(kScopeProduct, key, text, defaultText);
}

bool WriteSettingInt(const wxString& key, int value)
{
    return WriteConfigInt(kScopeProduct, key, value);
}

bool ReadSettingInt(const wxString& key, int& value)
{
    return ReadConfigInt(kScopeProduct, key, value);
}

AppSettings::AppSettings(const char* const* keys, int keyCount, const wxString& productConfigName,
                         const wxString& groupPath)
    : m_keys(keys), m_keyCount(keys ? keyCount : 0)
{
    PrepareStore();
    ProductConfigNameSetting() = productConfigName.empty() ? GetProductConfigName() : productConfigName;
    GroupPathSetting() = groupPath;
}

AppSettings::~AppSettings() = default;

const char* AppSettings::KeyAt(int index) const
{
    return index >= 0 && index < m_keyCount ? m_keys[index] : nullptr;
}

bool AppSettings::WriteBool(int index, bool value)
{
    const char* key = KeyAt(index);
    return key && WriteSettingInt(key, value ? 1 : 0);
}

bool AppSettings::WriteString(int index, const wxString& text)
{
    const char* key = KeyAt(index);
    return key && WriteSettingString(key, text);
}

bool AppSettings::ReadBool(int index) const
{
    const char* key = KeyAt(index);
    int value = 0;
    return key && ReadSettingInt(key, value) && value != 0;
}

bool AppSettings::ReadString(int index, wxString& text, const wxString& defaultText) const
{
    const char* key = KeyAt(index);
    return key && ReadSettingString(key, text, defaultText);
}

void StoreLastCheckForUpdate()
{
    StoreNumber("LastCheckForUpdate", static_cast<int64_t>(std::time(nullptr)));
}

int64_t LoadLastCheckForUpdate()
{
    return LoadNumber("LastCheckForUpdate");
}

void StoreLastAskedCheckForUpdate()
{
    StoreNumber("LastAskedCheckForUpdate", static_cast<int64_t>(std::time(nullptr)));
}

int64_t LoadLastAskedCheckForUpdate()
{
    return LoadNumber("LastAskedCheckForUpdate");
}

void StoreUpgradeInfo(const wxString& info)
{
    WriteConfigString(UpdateValuesScope(), "UpgradeInfo", info);
}

wxString LoadUpgradeInfo()
{
    wxString info;
    ReadConfigString(UpdateValuesScope(), "UpgradeInfo", info);
    return info;
}

void StoreUpgradeData(int64_t data)
{
    StoreNumber("UpgradeData", data);
}

int64_t LoadUpgradeData()
{
    return LoadNumber("UpgradeData");
}

void StoreLanguage(const wxString& localeCode, bool alternate)
{
    WriteConfigString(kScopeCommon, "/Language", localeCode, alternate);
}

wxString LoadLanguageSetting(const wxString& defaultCode)
{
    wxString code;
    if (ReadConfigString(kScopeCommon, "/Language", code))
        return code;
    if (ReadConfigString(kScopeProduct, "/Language", code))
        return code;
    return defaultCode;
}

std::vector<wxString> ConfigSubgroupNames(wxConfigBase& config, const wxString& group)
{
    std::vector<wxString> names;
    if (!config.HasGroup(group))
        return names;
    const wxString previous = config.GetPath();
    config.SetPath(group);
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie))
        names.push_back(name);
    config.SetPath(previous);
    return names;
}

wxString FormatSettingNumber(int64_t value)
{
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return wxString(buffer, result.ptr - buffer);
}

int64_t ParseSettingNumber(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    const char* end = begin + utf8.length();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    int64_t value = 0;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    return result.ec == std::errc() ? value : 0;
}
