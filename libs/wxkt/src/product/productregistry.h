// The maker's products as this program knows them: a fixed table compiled
// into the program, and one ktProduct per product that names the files its
// settings live in. Lookups by id read kRunningProduct (30) as the running
// program; ids above 29 are otherwise invalid, and kNoProduct means none.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "libs/wxkt/src/app/apphooks.h"

// The component shared by the maker's products; its settings hold the
// installed "Version".
constexpr int kSharedComponentProduct = 29;

// The maker's web site; the page links add "/visit.php" and a query.
extern const char* const kMakerWebAddress;

struct ProductTableRow {
    const char* displayName;
    const char* executableName;
    int id;
};

// The table row of an id (kRunningProduct resolved), or null.
const ProductTableRow* FindProductRow(int id);

class ktProduct {
public:
    explicit ktProduct(int id) : m_id(id) {}
    virtual ~ktProduct();

    ktProduct(const ktProduct&) = delete;
    ktProduct& operator=(const ktProduct&) = delete;

    // The names under which the product keeps its settings, the current
    // one first. A product that moved its settings between releases lists
    // the earlier names after it.
    virtual wxArrayString GetConfigNames() const;
    wxString GetConfigName() const;
    int GetId() const { return m_id; }

protected:
    int m_id;
};

// Builds the registry once; later calls do nothing.
void InitProductRegistry();
// The registry entry of the id, or null. kRunningProduct is not resolved
// here.
const ktProduct* FindProduct(int id);

wxString GetProductDisplayName(int id);
// The product's application bundle: its display name followed by ".app".
wxString GetProductBundleName(int id);
// The folder that holds the running program's bundle, when a bundle of the
// product lies in it; otherwise empty.
wxString GetProductInstallDir(int id);
// The folder three levels above the executable's folder (the executable
// sits in <bundle>/Contents/MacOS), when a folder of the bundle's name lies
// in it; otherwise empty.
wxString FindInstallDirBeside(const wxString& executablePath, const wxString& bundleName);

// Reads a key as text from the first of the product's settings files that
// exist and hold it; a group puts every name in that subfolder. The value
// is empty when an existing file lacks the key.
bool ReadProductSetting(const ktProduct* product, const wxString& key, wxString& value,
                        const wxString& group = wxString());

// The "Version" of the shared component's settings, or the default when it
// is missing or implausibly long.
wxString GetSharedComponentVersion(const wxString& defaultVersion);
wxString GetComponentVersion();

// The query of the maker's web-page links; it begins with "&".
wxString GetProductQuery(int id);
wxString GetHomePageLink(int id);
wxString GetSupportPageLink(int id);
