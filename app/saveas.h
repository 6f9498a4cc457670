// "Save As": the name proposal, the file dialog, the refusal of formats
// that cannot hold a very large output, and the save itself through the
// saving dialog with the preview paused.
#pragma once

#include <wx/string.h>

class LattixApp;
class wxWindow;

// Where the refusal's log entry says it comes from.
constexpr int kLargeOutputLogLine = 1831;
constexpr const char* kLargeOutputLogFunction = "SaveImageAskName";
// The prefix of the temporary file of a save for print.
constexpr const char* kTemporaryFilePrefix = "am";
constexpr const char* kTemporaryFileFormat = "tif";

// True when there was nothing to save or the save succeeded; false when the
// dialog was cancelled, the format was refused, or the save failed or was
// aborted.
bool SaveImageAskName(LattixApp& app);
// Saves the single selected document to the file in the format (an
// extension) through the saving dialog; a temporary save puts the
// document's output settings back afterwards.
bool SaveResizedDocument(LattixApp& app, const wxString& fileName, const wxString& format, bool temporary);
// The same between pausing and resuming the preview.
bool SaveResizedDocumentPaused(LattixApp& app, const wxString& fileName, const wxString& format, bool temporary);
// Writes the current document to a new temporary TIFF file.
bool SaveCurrentToTemporaryFile(LattixApp& app, wxString& fileName, wxWindow*& window);
