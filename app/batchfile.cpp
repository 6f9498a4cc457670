/*
 * Turns batch items and settings into configuration text and puts that text safely on disk.
 * FormatBatchFile builds the whole file in memory; WriteBatchFile takes the finished bytes, writes
 * them to a part file, checks the size and only then moves it over the target. Keeping the two
 * steps apart means a formatting failure never touches the disk.
 */
#include "app/batchfile.h"

#include <algorithm>
#include <memory>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include "common/partfile.h"
#include "foundation/filepath.h"
#include "foundation/filesys.h"
#include "foundation/translate.h"

namespace {

constexpr const char* kItemsGroup = "/Items";
constexpr const char* kSettingsGroup = "/Settings";
constexpr const char* kRootGroup = "/";

constexpr const char* kCommandKey = "Cmd";
constexpr const char* kOutputFolderKey = "Output Folder";
constexpr const char* kCreateSubfoldersKey = "Create Subfolders";
constexpr const char* kOutputFormatKey = "Output Format";
constexpr const char* kFileExistsActionKey = "File Exists Action";
constexpr const char* kVersionKey = "Version";
constexpr const char* kPathFormatKey = "PathFormat";

// Indexed by the file-exists action.
constexpr const char* kFileExistsActionNames[] = {"Skip", "Unique Name", "Overwrite"};
// Must equal the number of names above, since GetFileExistsActionName relies on it as its bound.
constexpr int32_t kFileExistsActionCount = 3;

// A batch file is a few lines per item; larger pieces are not needed.
constexpr uint32_t kLargestWrite = 1u << 30;

void LogSavingFailed()
{
    wxLogError("%s", TranslateText("Saving batch failed."));
}

bool WriteAll(QelFile& file, const std::string& content)
{
    size_t done = 0;
    while (done < content.size()) {
        // The length passed to Write is 32 bits wide, so content is cut into pieces of at most 1
        // GiB: 2.5 GiB takes three writes. Empty content needs none and succeeds.
        const auto piece = static_cast<uint32_t>(std::min<size_t>(content.size() - done, kLargestWrite));
        const uint32_t written = file.Write(content.data() + done, piece);
        if (written != piece)
            return false;
        done += written;
    }
    return true;
}

} // namespace

wxString GetBatchFileFilter()
{
    return wxString::Format("Ampliora Batch (*.%s;*.%s)|*.%s;*.%s", kBatchFileExtension, kOlderBatchFileExtension,
                            kBatchFileExtension, kOlderBatchFileExtension);
}

wxString GetBatchItemPath(unsigned index)
{
    return wxString::Format("/Items/Item%u", index);
}

wxString GetFileExistsActionName(int32_t action)
{
    // Checked before indexing: 3 or -1 would read outside the array.
    if (action < 0 || action >= kFileExistsActionCount)
        action = kFileExistsSkip;
    return kFileExistsActionNames[action];
}

wxString GetNativePathFormatName()
{
    // GetFormat resolves wxPATH_NATIVE to the convention of the running platform, so the cases
    // never see the native placeholder.
    switch (wxFileName::GetFormat(wxPATH_NATIVE)) {
    case wxPATH_MAC:
        return "mac";
    case wxPATH_DOS:
        return "win";
    default:
        return "unix";
    }
}

bool FormatBatchFile(const std::vector<wxString>& commands, const BatchSettings& settings, std::string& content)
{
    // Built in memory, so that the bytes reach the disk through the file
    // system layer like every other file the program writes.
    wxStringInputStream nothing(wxString{});
    wxFileConfig config(nothing, wxConvUTF8);
    // There is no file behind this configuration; the text leaves through Save below.
    config.DisableAutoSave();

    config.SetPath(kItemsGroup);
    for (size_t i = 0; i < commands.size(); ++i) {
        // The path starts with "/", so each call replaces the previous group instead of nesting in
        // it. Two commands end up in /Items/Item0 and /Items/Item1.
        config.SetPath(GetBatchItemPath(static_cast<unsigned>(i)));
        config.Write(kCommandKey, commands[i]);
    }

    config.SetPath(kSettingsGroup);
    config.Write(kOutputFolderKey, settings.outputFolder);
    config.Write(kCreateSubfoldersKey, settings.createSubfolders);
    config.Write(kOutputFormatKey, settings.batchOutputFormat);
    config.Write(kFileExistsActionKey, GetFileExistsActionName(settings.fileExistsAction));

    config.SetPath(kRootGroup);
    config.Write(kVersionKey, wxString(kBatchFileVersion));
    config.Write(kPathFormatKey, GetNativePathFormatName());

    wxMemoryOutputStream bytes;
    if (!config.Save(bytes, wxConvUTF8))
        return false;
    // Sized first because CopyTo fills an existing buffer and does not grow the string.
    content.assign(bytes.GetLength(), '\0');
    bytes.CopyTo(content.data(), content.size());
    return true;
}

bool WriteBatchFile(FileSys& fileSys, const wxString& targetPath, const std::string& content)
{
    const string target = PathFromWx(targetPath);
    PartFile part;
    QelFilePtr file = part.Create(fileSys, target, 0, 0);
    if (!file) {
        wxLogError("%s", FormatTranslated(TranslateText("Unable to create the file '%s'."), targetPath));
        LogSavingFailed();
        // Nothing was created, so there is no part file to remove.
        return false;
    }
    bool complete = WriteAll(*file, content);
    // Closes the file before its size is read and it is renamed.
    file.reset();
    // What the disk took, not what the writes reported: a short file must
    // never replace a good one.
    int64_t size = -1;
    // The tests stop at the first failure. A size that cannot be read counts as incomplete, just
    // like a short file.
    complete = complete && fileSys.GetFileSize(part.GetPath(), size) && size == static_cast<int64_t>(content.size());

    const wxString partPath = PathToWx(part.GetPath());
    // The move sits in the second condition, so it is tried only for a complete file. Success
    // returns from the last branch; both failures fall through to the removal below.
    if (!complete)
        wxLogError("%s", FormatTranslated(TranslateText("Unable to create the file '%s'."), targetPath));
    else if (!part.MoveTo(fileSys, target))
        wxLogError("%s", FormatTranslated(TranslateText("Unable to rename '%s' to '%s'."), partPath, targetPath));
    else
        return true;
    if (!part.Remove(fileSys))
        wxLogError("%s", FormatTranslated(TranslateText("Unable to remove the file '%s'."), partPath));
    LogSavingFailed();
    return false;
}
