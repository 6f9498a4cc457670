/*
 * Translates a FileDialogRequest into the toolkit's file dialog, and keeps a replaceable function
 * pointer so that callers of GetFileDialogRunner can be given another dialog.
 */
#include "libs/wxkt/src/imageapp/gui/filedialogs.h"

#include <wx/filedlg.h>

namespace {

FileDialogRunner g_runner = nullptr;

} // namespace

FileDialogAnswer RunToolkitFileDialog(const FileDialogRequest& request)
{
    long style = request.kind == kOpenFileDialog ? wxFD_OPEN | wxFD_FILE_MUST_EXIST
                                                 : wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    if (request.changeFolder)
        style |= wxFD_CHANGE_DIR;
    wxFileDialog dialog(request.parent, request.title, request.folder, request.defaultFile, request.wildcard, style,
                        wxDefaultPosition, wxDefaultSize);
    if (request.filterIndex >= 0)
        dialog.SetFilterIndex(request.filterIndex);
    // Starts with `ok` false, so a cancelled dialog returns an empty path.
    FileDialogAnswer answer;
    if (dialog.ShowModal() != wxID_OK)
        return answer;
    answer.ok = true;
    answer.path = dialog.GetPath();
    answer.filterIndex = dialog.GetFilterIndex();
    return answer;
}

FileDialogRunner SetFileDialogRunner(FileDialogRunner runner)
{
    // The raw pointer is returned, null if none was installed; passing it back to this function
    // restores the earlier state.
    FileDialogRunner previous = g_runner;
    g_runner = runner;
    return previous;
}

FileDialogRunner GetFileDialogRunner()
{
    // Callers can call the result directly, as it is never null.
    return g_runner ? g_runner : &RunToolkitFileDialog;
}
