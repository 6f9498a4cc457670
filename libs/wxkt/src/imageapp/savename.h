// What the "Save As" dialog's answer means: the file to write and its
// format.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

// The extensions of each writable format, in the order of the dialog's
// filter list.
using WritableFormats = std::vector<std::vector<wxString>>;

// The position of the format that has the extension (case ignored), or -1.
int FindFormatOfExtension(const WritableFormats& formats, const wxString& extension);

// The name the dialog proposes: the file name with its extension replaced
// by the format's (added when it has none).
wxString ProposeSaveName(const wxString& fileName, const wxString& formatExtension);

struct SaveNameChoice {
    wxString path;
    // The first extension of the chosen format.
    wxString formatExtension;
    // The extension was added after the dialog's own overwrite question,
    // and the file of that name exists: ask again before writing over it.
    bool askOverwrite = false;
};

// The dialog gave `chosenPath` with the filter at `filterIndex`. A typed
// extension of a writable format chooses that format; a name without an
// extension gets the filter's format's. False when there is no format to
// write.
bool ResolveSaveName(const wxString& chosenPath, int filterIndex, const WritableFormats& formats,
                     const std::function<bool(const wxString&)>& fileExists, SaveNameChoice& choice);
