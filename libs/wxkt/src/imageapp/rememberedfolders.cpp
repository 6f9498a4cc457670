/*
 * Finds and records the dialogs' start folders, with g_folders as a cache in front of the
 * settings. An empty cache entry means "not looked up yet"; RememberFolderOf writes cache and
 * setting together.
 */
#include "libs/wxkt/src/imageapp/rememberedfolders.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "foundation/settings.h"

namespace {

constexpr int kFolderCount = 2;
// In the order of RememberedFolder: 0 is the save folder, 1 the open folder.
const char* const kFolderKeys[kFolderCount] = {"FileDirSave", "FileDir"};

wxString g_folders[kFolderCount];

bool IsValidIndex(int index)
{
    return index >= 0 && index < kFolderCount;
}

} // namespace

bool LookupRememberedFolder(int index, wxString& folder)
{
    if (!IsValidIndex(index))
        return false;
    wxString& cached = g_folders[index];
    if (cached.empty()) {
        wxString stored;
        if (!ReadSettingString(kFolderKeys[index], stored) || stored.empty()) {
            cached = wxStandardPaths::Get().GetDocumentsDir();
            folder = cached;
            return false;
        }
        cached = stored;
    }
    folder = cached;
    return true;
}

wxString StartFolderFor(int index)
{
    wxString folder;
    if (LookupRememberedFolder(index, folder))
        return folder;
    wxString other;
    if (LookupRememberedFolder(index == kSaveFolder ? kOpenFolder : kSaveFolder, other))
        return other;
    // Both lookups failed; folder still holds the documents folder that the first one filled in.
    return folder;
}

void RememberFolderOf(int index, const wxString& filePath)
{
    if (!IsValidIndex(index))
        return;
    // GetPath drops the file name: "/pics/a.png" is remembered as "/pics".
    g_folders[index] = wxFileName(filePath).GetPath();
    WriteSettingString(kFolderKeys[index], g_folders[index]);
}

void ForgetRememberedFolders()
{
    for (wxString& folder : g_folders)
        folder.clear();
}
