// The batch file: a text file in the toolkit's configuration-file layout
// (groups, entries, escapes; UTF-8) with the extension "amb". It lists the
// document command text of every batch item under "/Items/Item<n>" (n from
// 0 in list order) and the four batch settings under "/Settings"; the root
// holds the format version and the path convention of the writing platform.
//
// The file is written beside its final name and renamed over it in one
// step, so the final name holds either the old batch file or the whole new
// one. Failures are logged as errors naming the file; the result is false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "common/filterdoc.h"

class FileSys;

// The extension batch files are saved with; the dialog shows and accepts
// the older one too.
constexpr const char* kBatchFileExtension = "amb";
constexpr const char* kOlderBatchFileExtension = "lxb";
constexpr const char* kBatchFileVersion = "1.1";

struct BatchSettings {
    wxString outputFolder;
    bool createSubfolders = true;
    // A codec extension.
    wxString batchOutputFormat;
    int32_t fileExistsAction = kFileExistsSkip;
};

// "Ampliora Batch (*.amb;*.lxb)|*.amb;*.lxb": one filter line for both
// extensions (not translated).
wxString GetBatchFileFilter();
// "/Items/Item<index>".
wxString GetBatchItemPath(unsigned index);
// "Skip", "Unique Name" or "Overwrite" (as stored in the file); an action
// outside the three is written as "Skip", what a batch does by default.
wxString GetFileExistsActionName(int32_t action);
// "mac", "win" or "unix": the path convention of the platform.
wxString GetNativePathFormatName();

// The whole file as UTF-8 bytes; false when the configuration could not
// be put into text.
bool FormatBatchFile(const std::vector<wxString>& commands, const BatchSettings& settings, std::string& content);

// Writes the bytes to a new file beside the target, checks that all of
// them arrived, then renames it over the target in one step. On any
// failure the new file is removed and an existing target is left as it
// was; the errors are logged, the last being "Saving batch failed.".
bool WriteBatchFile(FileSys& fileSys, const wxString& targetPath, const std::string& content);
