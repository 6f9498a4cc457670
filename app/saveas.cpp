/*
 * Runs a save from the name proposal to the written file. SaveImageAskName asks for name and
 * format and hands them to SaveResizedDocumentPaused, which holds the preview while
 * SaveResizedDocument puts them into the document and runs the saving dialog.
 * SaveCurrentToTemporaryFile enters at the same point with a generated name. A save takes place
 * only when the document count is exactly 1.
 */
#include "app/saveas.h"

#include <wx/filename.h>
#include <wx/log.h>

#include "app/app.h"
#include "app/appsettings.h"
#include "app/batch.h"
#include "app/mainframe.h"
#include "app/savedialog.h"
#include "app/saveasnames.h"
#include "common/filterdoc.h"
#include "formats/codecregistry.h"
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"

namespace {

// Resumes the preview on every way out, a thrown one included.
class PreviewPaused {
public:
    PreviewPaused() { LattixApp::PausePreview(); }
    ~PreviewPaused() { LattixApp::ResumePreview(); }
    PreviewPaused(const PreviewPaused&) = delete;
    PreviewPaused& operator=(const PreviewPaused&) = delete;
};

} // namespace

bool SaveImageAskName(LattixApp& app)
{
    if (app.GetDocumentCount() != 1)
        return true;
    FilterDoc* document = app.GetCurrentDocument();
    if (!document)
        return true;

    const int counter = ReadSaveNameCounter();
    wxString fileName = ProposeResizedName(document->GetDefaultOutputName().GetFullName(), counter);
    wxString format = app.GetOutputFormat();
    // Name and format go in as proposals and come back as the user's choice; a cancel leaves
    // before the counter or the format is stored.
    if (!knImageFrame::AskSaveFileName(fileName, format))
        return false;

    StoreSaveNameCounter(counter, LearnSaveNameCounter(counter, fileName, document->GetFilename()));

    if (format != app.GetOutputFormat()) {
        app.SetOutputFormat(format);
        WriteAppString(kSettingOutputFormat, format);
    }

    // Tested after the dialog because the format may have been changed there; counter and format
    // stay stored after a refusal.
    if (document->IsLargeOutput() && !SupportsLargeImages(format.utf8_str().data())) {
        wxLogger(wxLOG_Error, "app", kLargeOutputLogLine, kLargeOutputLogFunction, wxLOG_COMPONENT)
            .Log("%s", BuildLargeOutputMessage());
        return false;
    }
    return SaveResizedDocumentPaused(app, fileName, format, false);
}

bool SaveResizedDocument(LattixApp& app, const wxString& fileName, const wxString& format, bool temporary)
{
    BatchDoc* batch = app.GetBatchDoc();
    FilterDoc* document = app.GetCurrentDocument();
    if (!batch || app.GetDocumentCount() != 1 || !document)
        return true;

    // Copies, because the setters below replace the values in the document.
    const wxFileName keptName = document->GetOutputFileName();
    const wxString keptFormat = document->GetOutputFormat();
    const int keptAction = document->GetFileExistsAction();

    document->SetOutputFileName(wxFileName(fileName));
    document->SetOutputFormat(format);
    // The file dialog has asked before a file is written over.
    document->SetFileExistsAction(kFileExistsOverwrite);

    LattixApp::PausePreview();
    const bool result = RunSaveDialog(app.GetFrame(), batch, temporary);

    // Put back whatever the result was; a normal save leaves the name, the format and the
    // overwrite action in the document.
    if (temporary) {
        document->SetOutputFileName(keptName);
        document->SetOutputFormat(keptFormat);
        document->SetFileExistsAction(keptAction);
    }
    LattixApp::ResumePreview();
    return result;
}

bool SaveResizedDocumentPaused(LattixApp& app, const wxString& fileName, const wxString& format, bool temporary)
{
    PreviewPaused paused;
    return SaveResizedDocument(app, fileName, format, temporary);
}

bool SaveCurrentToTemporaryFile(LattixApp& app, wxString& fileName, wxWindow*& window)
{
    // SaveResizedDocument answers true when there is nothing to save, which would pass for a
    // written file here.
    if (!app.GetBatchDoc() || app.GetDocumentCount() != 1)
        return false;
    // Creates the file as well as the name, so the save writes over an existing file; an empty
    // name means failure.
    fileName = wxFileName::CreateTempFileName(kTemporaryFilePrefix);
    if (fileName.empty())
        return false;
    if (!SaveResizedDocumentPaused(app, fileName, kTemporaryFileFormat, true))
        return false;
    window = app.GetFrame();
    return true;
}
