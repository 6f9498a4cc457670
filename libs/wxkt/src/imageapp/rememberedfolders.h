// The folders the file dialogs start in: where the last image was saved
// (index 0, "FileDirSave") and opened (index 1, "FileDir"). A process-wide
// cache of the two settings.
#pragma once

#include <wx/string.h>

enum RememberedFolder {
    kSaveFolder = 0,
    kOpenFolder = 1,
};

// The folder of the index. When neither the cache nor the setting has one,
// the cache takes the user's documents folder and the lookup fails, so that
// the caller tries the other index first; the next lookup finds the cache.
bool LookupRememberedFolder(int index, wxString& folder);
// The folder a dialog of the kind starts in: its own, else the other's.
wxString StartFolderFor(int index);
// Remembers the folder of a chosen file and stores it.
void RememberFolderOf(int index, const wxString& filePath);
// Empties the cache (a new process, as far as the dialogs can tell).
void ForgetRememberedFolders();
