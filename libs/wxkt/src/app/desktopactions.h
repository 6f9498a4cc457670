// Handing files and folders to the desktop: showing a file selected in the
// file manager's window of its folder. All programs start through the
// installed launcher (launcher.h).
#pragma once

#include <vector>

#include <wx/string.h>

// The "file://" address of an absolute path: every byte of its UTF-8 form
// that is not a letter, digit, "-", ".", "_", "~" or "/" is written as %XX.
wxString MakeFileUri(const wxString& absolutePath);

// ".." and "." resolved, "~" expanded, made absolute against the current
// folder.
wxString NormalizeRevealPath(const wxString& path);

// A path that names a file (one with a name; a path ending in "/" names a
// folder) is shown selected in its folder through the file manager's
// session-bus method org.freedesktop.FileManager1.ShowItems; when no file
// manager answers that call, the folder is opened with xdg-open. A folder is
// opened with xdg-open directly. False when nothing could be started.
bool RevealInFinder(const wxString& path);

// The argument arrays of the two launches.
std::vector<wxString> ShowItemsArguments(const wxString& fileUri);
std::vector<wxString> OpenFolderArguments(const wxString& folder);
