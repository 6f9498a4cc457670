/*
 * Copies an earlier release's settings into the current product's file when that file's top level
 * has no entry outside the excluded names. MigrateProductSettings opens the files itself, walks
 * the product ids downward and hands the first configuration with content to CopyConfigEntries,
 * which recurses through the groups. The excluded names sit in one shared list, filled only while
 * an ExcludedKeysScope lives, so both the check and the copy must happen inside that scope. The
 * current file is written when its object is destroyed, before the cached configurations are
 * released for the second time.
 */
#include "libs/wxkt/src/app/settingsmigration.h"

#include <memory>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "foundation/settings.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/product/productregistry.h"

namespace {

wxArrayString& ExcludedKeys()
{
    static wxArrayString keys;
    return keys;
}

// Fills the excluded names for the life of the object.
class ExcludedKeysScope {
public:
    ExcludedKeysScope()
    {
        wxArrayString& keys = ExcludedKeys();
        keys.clear();
        keys.Add("InstallationDir");
        keys.Add("LastAskedCheckForUpdate");
        keys.Add("LastCheckForUpdate");
        keys.Add("UpgradeData");
    }
    // The list is shared, so the end of one scope empties it for any other still alive; scopes
    // must not overlap.
    ~ExcludedKeysScope() { ExcludedKeys().clear(); }
    ExcludedKeysScope(const ExcludedKeysScope&) = delete;
    ExcludedKeysScope& operator=(const ExcludedKeysScope&) = delete;
};

// The product's own file, the local one only, values taken as they stand
// (no environment variables expanded).
std::unique_ptr<wxFileConfig> OpenProductConfig(int productId)
{
    const ktProduct* product = FindProduct(productId);
    if (!product)
        return nullptr;
    const wxString name = product->GetConfigName();
    const wxString file = GetConfigFilePath(name);
    if (file.empty())
        return nullptr;
    auto config = std::make_unique<wxFileConfig>(name, wxString(), file, wxString(), wxCONFIG_USE_LOCAL_FILE,
                                                 wxConvAuto());
    // Otherwise a value that names an environment variable would be read, and then copied, in its
    // expanded form.
    config->SetExpandEnvVars(false);
    return config;
}

bool HoldsUserEntry(wxConfigBase& config)
{
    wxString name;
    long cookie = 0;
    // Walks the entries of the current group alone, which is the root in a newly opened file.
    // Groups are not entered, so settings held only in groups do not count.
    for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie))
        if (!IsExcludedConfigKey(name))
            return true;
    return false;
}

bool IsEmptyAtRoot(wxConfigBase& config)
{
    return config.GetNumberOfEntries(false) == 0 && config.GetNumberOfGroups(false) == 0;
}

void ReleaseCachedProductConfigs()
{
    for (bool alternate : {false, true}) {
        ReleaseScopeConfig(kScopeProduct, alternate);
        ReleaseScopeConfig(kScopeProductRoot, alternate);
    }
}

void CopyEntry(wxConfigBase& source, wxConfigBase& target, const wxString& name)
{
    // The value is written only after a successful read, so a failed one leaves the target's entry
    // as it was. Types without a case of their own, unknown ones included, are copied as text.
    switch (source.GetEntryType(name)) {
    case wxConfigBase::Type_Boolean: {
        bool value = false;
        if (source.Read(name, &value))
            target.Write(name, value);
        break;
    }
    case wxConfigBase::Type_Integer: {
        long value = 0;
        if (source.Read(name, &value))
            target.Write(name, value);
        break;
    }
    case wxConfigBase::Type_Float: {
        double value = 0;
        if (source.Read(name, &value))
            target.Write(name, value);
        break;
    }
    default: {
        wxString value;
        if (source.Read(name, &value))
            target.Write(name, value);
        break;
    }
    }
}

} // namespace

const wxArrayString& GetExcludedConfigKeys()
{
    return ExcludedKeys();
}

bool IsExcludedConfigKey(const wxString& name)
{
    for (const wxString& key : ExcludedKeys())
        if (key.CmpNoCase(name) == 0)
            return true;
    return false;
}

wxString StripTrailingVersionDigit(const wxString& text)
{
    const size_t length = text.length();
    // "Ampliora 6" has 10 characters: the last is a digit, the one before it a blank, so the first
    // 8 remain. "Ampliora 12" stays whole, because a digit precedes the last one.
    if (length > 1 && wxIsdigit(text[length - 1]) && wxIsspace(text[length - 2]))
        return text.Left(length - 2);
    return text;
}

void CopyConfigEntries(wxConfigBase& source, wxConfigBase& target)
{
    wxString name;
    long cookie = 0;
    for (bool more = source.GetFirstEntry(name, cookie); more; more = source.GetNextEntry(name, cookie))
        if (!IsExcludedConfigKey(name))
            CopyEntry(source, target, name);

    // The group names first: entering a group while walking would disturb
    // the walk.
    wxArrayString groups;
    for (bool more = source.GetFirstGroup(name, cookie); more; more = source.GetNextGroup(name, cookie))
        groups.Add(name);
    for (const wxString& group : groups) {
        const wxString sourcePath = source.GetPath();
        const wxString targetPath = target.GetPath();
        // The group name is relative, so both configurations go one level down together, and the
        // recursive call works on matching groups.
        source.SetPath(group);
        target.SetPath(group);
        CopyConfigEntries(source, target);
        // An empty path text stands for the root and is spelled "/" to get back there. Without
        // this return the next relative group name would be looked up inside the group just
        // copied.
        source.SetPath(sourcePath.empty() ? wxString("/") : sourcePath);
        target.SetPath(targetPath.empty() ? wxString("/") : targetPath);
    }
}

SettingsMigrationResult MigrateProductSettings(int productId)
{
    SettingsMigrationResult result;
    if (productId == kNoProduct || !FindProduct(productId))
        return result;
    wxLogNull quiet;
    ReleaseCachedProductConfigs();
    {
        // Comes before the check, because HoldsUserEntry would otherwise count an entry such as
        // "InstallationDir" as the user's.
        ExcludedKeysScope excluded;
        std::unique_ptr<wxFileConfig> current = OpenProductConfig(productId);
        if (!current)
            return result;
        if (HoldsUserEntry(*current)) {
            result.hadUserSettings = true;
            return result;
        }
        const wxString currentName = StripTrailingVersionDigit(GetProductDisplayName(productId));
        // For product 7 this tries 6, then 5, and so on. A differing name ends the walk, whereas a
        // release without a usable or filled configuration is merely passed over.
        for (int id = productId - 1; id >= 0; --id) {
            if (StripTrailingVersionDigit(GetProductDisplayName(id)) != currentName)
                break;
            std::unique_ptr<wxFileConfig> earlier = OpenProductConfig(id);
            if (!earlier || IsEmptyAtRoot(*earlier))
                continue;
            // The toolkit writes the file but does not make its folder.
            const wxFileName file(GetConfigFilePath(FindProduct(productId)->GetConfigName()));
            if (!file.DirExists())
                wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            CopyConfigEntries(*earlier, *current);
            result.copiedFrom = id;
            break;
        }
        // Deleting the current configuration writes it.
    }
    // Has to follow the inner block, whose end writes the file; objects cached from now on then
    // read the migrated content.
    ReleaseCachedProductConfigs();
    return result;
}
