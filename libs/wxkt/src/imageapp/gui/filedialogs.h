// The file dialogs of the image frame run through a replaceable function,
// so that tests can answer them without a real dialog.
#pragma once

#include <wx/string.h>

class wxWindow;

enum FileDialogKind {
    kOpenFileDialog = 0,
    kSaveFileDialog = 1,
};

struct FileDialogRequest {
    FileDialogKind kind = kOpenFileDialog;
    wxWindow* parent = nullptr;
    wxString title;
    wxString folder;
    wxString defaultFile;
    wxString wildcard;
    // The filter selected at first; -1 for the toolkit's choice.
    int filterIndex = -1;
    // The process's working folder moves to the chosen file's folder.
    bool changeFolder = false;
};

struct FileDialogAnswer {
    bool ok = false;
    wxString path;
    int filterIndex = 0;
};

using FileDialogRunner = FileDialogAnswer (*)(const FileDialogRequest& request);

// The toolkit's dialog: one existing file for opening; for saving, the
// toolkit asks before a chosen file is written over.
FileDialogAnswer RunToolkitFileDialog(const FileDialogRequest& request);

// Installs the runner the frame uses; null puts the toolkit's dialog back.
// Returns the previous one.
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner);
FileDialogRunner GetFileDialogRunner();
