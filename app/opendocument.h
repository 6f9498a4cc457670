// Every road by which an image enters the program ends here: the Open
// dialog, "Open Example Image", the start-up tasks, dropped files and
// folders, and the desktop's request to open files. The program holds one
// image at a time: a successful open replaces the current document.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/string.h>

class LattixApp;

// The example image's file in the resources folder.
constexpr const char* kExampleImageName = "example.jpg";

// Opens one image file as the current document (the implementation of the
// application's open hook). The example flag keeps the file out of the
// recent images. Failures are reported through the toolkit's log; the
// current document stays.
void OpenImageIntoDocument(LattixApp& app, const wxString& path, bool example);

// A file found for opening: the file, and the folder that was scanned
// (empty for a path given directly).
struct FoundFile {
    wxFileName file;
    wxFileName root;
};

// Walks a folder for ScanPathForImages, files and (when recursing)
// sub-folders in the toolkit's order, pulsing the progress dialog; the
// dialog's abort button ends the walk.
class DirTraverser : public wxDirTraverser {
public:
    DirTraverser(std::vector<FoundFile>& entries, const wxString& root);

    wxDirTraverseResult OnFile(const wxString& fileName) override;
    wxDirTraverseResult OnDir(const wxString& folderName) override;

    bool ShouldContinue() const { return m_continue; }

private:
    bool m_continue = true;
    std::vector<FoundFile>* m_entries;
    wxString m_root;
};

// The flags of a folder walk: files, sub-folders when recursing, no hidden
// entries, and symbolic links never followed (a link to a parent folder
// would make the walk endless).
int GetFolderScanFlags(bool recursive);

// Scans one folder into the entries; false when it cannot be opened or the
// user aborted.
bool ScanPathForImages(const wxString& folder, bool recursive, std::vector<FoundFile>& entries);

// Files are taken as they are, folders are scanned; the first existing
// file found is opened. Nothing is opened after an abort.
void ScanFolderForImages(LattixApp& app, const wxArrayString& paths);

// The example image's full path, or empty when the file is missing.
wxString GetExampleImagePath();
void OpenExampleImage();
// The "Open Example Image" command: the example, or a warning that it is
// missing.
void OpenExampleImageCommand();
