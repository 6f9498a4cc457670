/*
 * Finds a help page by building candidate paths under each root and testing them on disk.
 * FindHelpFile takes the roots from GetHelpRoots and stops at the first file that exists, so a
 * general page in an earlier root wins over a translated one in a later root.
 */
#include "libs/wxkt/src/app/helpfiles.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include "foundation/translate.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/appshell.h"
#include "libs/wxkt/src/product/productregistry.h"

namespace {

constexpr const char* kHelpFolder = "Help";

wxString HelpLanguage()
{
    // "de_DE" gives "de". A code shorter than two characters gives an empty text, which makes
    // FindHelpFile try the general page alone.
    const wxString code = GetLanguageCode(kCurrentLanguage).Lower();
    return code.length() >= 2 ? code.Left(2) : wxString();
}

wxString HelpFile(const wxString& root, const wxString& subfolder, const wxString& name)
{
    // DirName reads the whole root as a folder; otherwise its last part could be taken for a file
    // name.
    wxFileName file = wxFileName::DirName(root);
    file.AppendDir(kHelpFolder);
    if (!subfolder.empty())
        file.AppendDir(subfolder);
    file.SetFullName(name);
    return file.GetFullPath();
}

} // namespace

wxArrayString GetHelpRoots(const wxString& folder)
{
    wxArrayString roots;
    if (!folder.empty()) {
        roots.Add(folder);
        return roots;
    }
    const wxString installDir = GetProductInstallDir(kRunningProduct);
    if (!installDir.empty())
        roots.Add(installDir);
    const wxString resources = GetProductResourcesDir(kRunningProduct);
    if (!resources.empty())
        roots.Add(resources);
    roots.Add(wxGetCwd());
    return roots;
}

bool FindHelpFile(wxString& found, const wxString& folder)
{
    const wxString language = HelpLanguage();
    for (const wxString& root : GetHelpRoots(folder)) {
        wxArrayString candidates;
        if (!language.empty()) {
            candidates.Add(HelpFile(root, language, "index.html"));
            candidates.Add(HelpFile(root, "modules", "index_" + language + ".html"));
            candidates.Add(HelpFile(root, "content", "index_" + language + ".html"));
        }
        candidates.Add(HelpFile(root, wxString(), "index.html"));
        for (const wxString& candidate : candidates) {
            if (wxFileName::FileExists(candidate)) {
                // Written only on success, so the caller's text is unchanged after false.
                found = candidate;
                return true;
            }
        }
    }
    return false;
}
