#include "libs/wxkt/src/product/productregistry.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/filename.h>

#include "foundation/ptrlist.h"
#include "foundation/settings.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/app/appshell.h"

const char* const kMakerWebAddress = "https://www.kanovel.example";

namespace {

constexpr int kHighestProductId = 29;

// Successive releases of one product have consecutive ids, the newest
// highest, and names that differ only in the trailing release digit: the
// settings migration walks them downward.
const ProductTableRow kProductTable[] = {
    {"Fotovel 2", "fotovel", 1},
    {"Fotovel 3", "fotovel", 2},
    {"Pixelbrook", "pixelbrook", 5},
    {"Ampliora Lite", "amplioralite", 7},
    {"Ampliora 4", "ampliora", 8},
    {"Ampliora 5", "ampliora", 9},
    {"Ampliora 6", "ampliora", 10},
    {"Kanovel Shared", "kanovelshared", kSharedComponentProduct},
};

// Ampliora 4 kept its settings under the plain product name.
class ktAmpliora4Product : public ktProduct {
public:
    ktAmpliora4Product() : ktProduct(8) {}
    wxArrayString GetConfigNames() const override
    {
        wxArrayString names = ktProduct::GetConfigNames();
        names.Add("Ampliora");
        return names;
    }
};

// Early builds of Ampliora 5 kept their settings in a folder of the
// product's name, in a file named after the vendor.
class ktAmpliora5Product : public ktProduct {
public:
    ktAmpliora5Product() : ktProduct(9) {}
    wxArrayString GetConfigNames() const override
    {
        wxArrayString names = ktProduct::GetConfigNames();
        const wxAppConsole* app = wxAppConsole::GetInstance();
        const wxString vendor = app ? app->GetVendorName() : wxString();
        names.Add(GetProductDisplayName(m_id) + "\\" + vendor);
        return names;
    }
};

class ProductRegistry {
public:
    ~ProductRegistry() { m_products.DeleteAll(); }

    bool IsBuilt() const { return m_built; }
    void Build()
    {
        m_built = true;
        m_products.Append(new ktAmpliora4Product);
        m_products.Append(new ktAmpliora5Product);
        for (const ProductTableRow& row : kProductTable)
            if (!Find(row.id))
                m_products.Append(new ktProduct(row.id));
    }
    const ktProduct* Find(int id) const
    {
        for (uint64_t i = 0; i < m_products.Count(); ++i)
            if (m_products[i]->GetId() == id)
                return m_products[i];
        return nullptr;
    }

private:
    DynList<ktProduct> m_products;
    bool m_built = false;
};

ProductRegistry& Registry()
{
    static ProductRegistry registry;
    return registry;
}

int ResolveId(int id)
{
    return id == kRunningProduct ? GetAppProductId() : id;
}

wxString PageLink(const char* page, int id)
{
    return wxString(kMakerWebAddress) + "/visit.php?page=" + page + GetProductQuery(id);
}

} // namespace

const ProductTableRow* FindProductRow(int id)
{
    id = ResolveId(id);
    if (id < 0 || id > kHighestProductId)
        return nullptr;
    for (const ProductTableRow& row : kProductTable)
        if (row.id == id)
            return &row;
    return nullptr;
}

ktProduct::~ktProduct() = default;

wxArrayString ktProduct::GetConfigNames() const
{
    wxArrayString names;
    names.Add(GetProductDisplayName(m_id));
    return names;
}

wxString ktProduct::GetConfigName() const
{
    const wxArrayString names = GetConfigNames();
    return names.empty() ? wxString() : names[0];
}

void InitProductRegistry()
{
    if (!Registry().IsBuilt())
        Registry().Build();
}

const ktProduct* FindProduct(int id)
{
    InitProductRegistry();
    return Registry().Find(id);
}

wxString GetProductDisplayName(int id)
{
    const ProductTableRow* row = FindProductRow(id);
    return row ? wxString::FromUTF8(row->displayName) : wxString();
}

wxString GetProductBundleName(int id)
{
    return GetProductDisplayName(id) + ".app";
}

wxString FindInstallDirBeside(const wxString& executablePath, const wxString& bundleName)
{
    if (executablePath.empty() || bundleName.empty())
        return wxString();
    wxFileName folder(executablePath);
    folder.SetFullName(wxString());
    // The executable's folder ("MacOS"), "Contents" and the bundle itself.
    if (folder.GetDirCount() < 3)
        return wxString();
    for (int i = 0; i < 3; ++i)
        folder.RemoveLastDir();
    const wxString installDir = folder.GetPath();
    if (!wxFileName::DirExists(wxFileName(installDir, bundleName).GetFullPath()))
        return wxString();
    return installDir;
}

wxString GetProductInstallDir(int id)
{
    id = ResolveId(id);
    if (!FindProductRow(id))
        return wxString();
    if (id == GetAppProductId()) {
        static bool computed = false;
        static wxString ownDir;
        if (!computed) {
            computed = true;
            ownDir = FindInstallDirBeside(GetApplicationPath(), GetProductBundleName(id));
        }
        return ownDir;
    }
    return FindInstallDirBeside(GetApplicationPath(), GetProductBundleName(id));
}

bool ReadProductSetting(const ktProduct* product, const wxString& key, wxString& value,
                        const wxString& group)
{
    if (!product)
        return false;
    const wxArrayString names = product->GetConfigNames();
    for (const wxString& configName : names) {
        const wxString name = group.empty() ? configName : group + "\\" + configName;
        if (!wxFileName::FileExists(GetConfigFilePath(name)))
            continue;
        std::unique_ptr<wxFileConfig> config(CreateConfig(name));
        if (!config)
            continue;
        value.clear();
        if (config->Read(key, &value))
            return true;
    }
    return false;
}

wxString GetSharedComponentVersion(const wxString& defaultVersion)
{
    wxString version;
    if (!ReadProductSetting(FindProduct(kSharedComponentProduct), "Version", version))
        return defaultVersion;
    // A value far longer than any version is not one.
    const size_t limit = std::max<size_t>(10, 2 * defaultVersion.length());
    if (version.length() > limit)
        return defaultVersion;
    return version;
}

wxString GetComponentVersion()
{
    return GetSharedComponentVersion("1.2.0");
}

wxString GetProductQuery(int id)
{
    const ProductTableRow* row = FindProductRow(id);
    wxString name = row ? wxString::FromUTF8(row->displayName) : wxString("Unknown");
    name.Replace(" ", "_");
    wxString query = "&product=" + name + "&platform=" + GetPlatformString();
    const wxString version = GetAppVersion();
    if (row && row->id == GetAppProductId() && !version.empty())
        query += "&version=" + version;
    const wxString language = GetLanguageCode(kCurrentLanguage);
    if (!language.empty())
        query += "&lang=" + language;
    if (HasDistributionCode())
        query += wxString::Format("&vc=%x", static_cast<unsigned>(GetDistributionCode()));
    return query;
}

wxString GetHomePageLink(int id)
{
    return PageLink("home", id);
}

wxString GetSupportPageLink(int id)
{
    return PageLink("support", id);
}
