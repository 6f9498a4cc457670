/*
 * Runs the application from construction to exit. The constructor sets the names, units and
 * settings; InitApplication then registers codecs and filters, creates the main frame, gives it a
 * document selection and queues the opening of an image as a start-up task. Later calls mostly
 * forward to the frame, its navigator or the selection in m_batchDoc, testing for null first
 * because these exist for only part of the run. On the way out ReleaseDocuments drops selection
 * and document manager, OnExit releases services and the destructor undoes the registrations.
 */
#include "app/app.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "app/appsettings.h"
#include "app/batch.h"
#include "app/codeccallbacks.h"
#include "app/docmanager.h"
#include "app/mainframe.h"
#include "app/opendocument.h"
#include "app/previewglue.h"
#include "app/progressdialogs.h"
#include "app/saveas.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/imagecommands.h"
#include "common/sizesettings.h"
#include "common/standardsizes.h"
#include "common/updateviewhint.h"
#include "formats/codecregistry.h"
#include "formats/qelimagecodec.h"
#include "foundation/qelthread.h"
#include "foundation/settings.h"
#include "foundation/translate.h"
#include "libs/wxfuncs/openclmanager.h"
#include "libs/wxkt/src/imageapp/gui/startuptasks.h"
#include "privlibs/update/gui/checkforupdatestask.h"
#include "privlibs/update/gui/updatecheck.h"
#include "app/commandids.h"

namespace {

// Touched only on the GUI thread.
bool g_previewPaused = false;

} // namespace

amAppBase::amAppBase() = default;

amAppBase::~amAppBase() = default;

void amAppBase::RegisterFilters(wxConfigBase* config)
{
    RegisterStandardFilters(config);
}

// Creates the manager on demand, so a call after DeleteDocManager makes a fresh, empty one;
// HasDocManager asks without creating.
amDocManager* amAppBase::GetDocManager()
{
    if (!m_docManager)
        m_docManager = std::make_unique<amDocManager>();
    return m_docManager.get();
}

void amAppBase::DeleteDocManager()
{
    m_docManager.reset();
}

LattixApp::LattixApp()
{
    // Log messages carry no time stamp.
    wxLog::SetTimestamp(wxString());
    // The program uses no OpenCL: no manager is made and no OpenCL
    // function is called; the maker stays installed for a program that
    // switches it on.
    SetOpenCLManagerFactory(&NewOpenCLManager);
    SetOpenCLSwitchedOff(true);
    SetVendorName(kVendorName);
    SetAppName(kApplicationName);
    SetSizeUnitGroup(kGroupPixelAndLength);
    SetSizeUnit(GetDefaultUnitOfGroup(kGroupPixelAndLength));
    SetDensityUnit(GetDefaultDensityUnit());
    SetSettings(std::make_unique<AppSettings>(AppSettingKeys, kAppSettingKeyCount, wxString(), wxString()));
}

LattixApp::~LattixApp()
{
    // Reset by hand because members are otherwise destroyed after this body: the selection closes
    // its batch items while codecs and filters are still registered.
    m_batchDoc.reset();
    ClearStandardSizes();
    ShutdownCodecs();
    UnregisterFilters();
    m_commandProcessor.reset();
    SetProgressDialogProvider(nullptr);
}

int LattixApp::OnExit()
{
    ReleaseServices();
    return amAppBase::OnExit();
}

void LattixApp::ReleaseServices()
{
    SaveDefaultPresets();
    DisableThreadLocks();
    // Busy cursors are counted, so two unmatched wxBeginBusyCursor calls need two ends before
    // wxIsBusy turns false.
    while (wxIsBusy())
        wxEndBusyCursor();
}

wxString LattixApp::GetVersion()
{
    return kProgramVersion;
}

wxWindow* LattixApp::GetMainFrame()
{
    return m_frame;
}

bool LattixApp::InitApplication()
{
    OnStartupStep(kStepMaxOutputDimension);
    amSizeSettings::SetMaxOutputDimension(kMaxOutputDimension);

    OnStartupStep(kStepPreInit);
    PreInit();

    OnStartupStep(kStepLanguage);
    LoadUILanguage(wxString());

    OnStartupStep(kStepStandardSizes);
    LoadStandardSizes();

    OnStartupStep(kStepCodecCallbacks);
    InstallCodecCallbacks();

    OnStartupStep(kStepRegisterCodecs);
    RegisterCodecs();
    RegisterCodec(&CreateQelImageCodec);

    OnStartupStep(kStepRegisterFilters);
    {
        // The configuration is deleted at the end of this block, so RegisterFilters has to read
        // the presets during the call.
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        RegisterFilters(config.get());
    }

    OnStartupStep(kStepStartupFile);
    // A relative name is taken from the folder the program was started in,
    // before anything can change the working folder.
    wxString startupFile = GetStartupFileArgument();
    // Started in /photos with "a.png", this gives "/photos/a.png". An empty name is skipped
    // because MakeAbsolute would turn it into the working folder itself.
    if (!startupFile.empty()) {
        wxFileName name(startupFile);
        name.MakeAbsolute();
        startupFile = name.GetFullPath();
    }
    const bool startupFileExists = !startupFile.empty() && wxFileName::FileExists(startupFile);

    OnStartupStep(kStepOutputFormat);
    ReadAppString(kSettingOutputFormat, m_outputFormat, wxString());

    OnStartupStep(kStepCreateFrame);
    // A raw pointer, since the toolkit destroys top-level windows itself; ForgetFrame clears it.
    m_frame = new MainFrame(nullptr, wxDefaultPosition, wxDefaultSize);

    OnStartupStep(kStepProgressDialogs);
    InstallProgressDialogs();

    OnStartupStep(kStepBatchDoc);
    // Needs the frame from the step above: SetBatchDoc passes the selection on only when m_frame
    // is set.
    SetBatchDoc(std::make_unique<BatchDoc>());

    OnStartupStep(kStepTitle);
    UpdateTitle();

    OnStartupStep(kStepStopPreview);
    StopPreviewRendering();

    OnStartupStep(kStepShowFrame);
    m_frame->Show(true);

    OnStartupStep(kStepQueueOpen);
    // A start-up file that does not exist counts as none, so the example image is queued instead.
    // Only the example's task is remembered, because MacOpenFiles may have to withdraw it.
    if (GetDocumentCount() == 0) {
        if (startupFileExists) {
            AddStartupTask(std::make_unique<OpenAtStartupTask>(startupFile, false));
        } else {
            const wxString example = GetExampleImagePath();
            if (!example.empty())
                m_exampleTask = AddStartupTask(std::make_unique<OpenAtStartupTask>(example, true));
        }
    }

    OnStartupStep(kStepQueueUpdateReminder);
    QueueUpdateReminder();
    return true;
}

void LattixApp::RunStartupTask(DoAtStartupTask& task)
{
    // Compared before the run, while the task certainly still exists. Clearing the pointer
    // afterwards keeps MacOpenFiles and GetExampleTask from handing on a deleted task.
    const bool example = &task == m_exampleTask;
    amAppBase::RunStartupTask(task);
    // The queue deletes the task once it has run.
    if (example)
        m_exampleTask = nullptr;
}

void LattixApp::MacOpenFiles(const wxArrayString& fileNames)
{
    // Files the user asked for replace the example image if it is still waiting in the queue. When
    // the queue did not remove the task, the pointer stays and RunStartupTask clears it.
    if (m_exampleTask && RemoveStartupTask(m_exampleTask))
        m_exampleTask = nullptr;
    ScanFolderForImages(*this, fileNames);
}

void LattixApp::OpenImageDocument(const wxString& fileName, bool example)
{
    OpenImageIntoDocument(*this, fileName, example);
}

void LattixApp::StopPreviewRendering()
{
    if (m_frame && m_frame->GetNavigator())
        m_frame->GetNavigator()->StopRendering();
}

void LattixApp::SetPreviewAutoRender(bool on)
{
    if (m_frame && m_frame->GetNavigator())
        m_frame->GetNavigator()->SetAutoRender(on);
}

void LattixApp::ShowToolBar(long style)
{
    if (!m_frame)
        return;
    if (style != 0) {
        m_frame->ShowFrameToolBar(false);
        m_frame->ShowFrameToolBar(true);
    } else {
        m_frame->ShowFrameToolBar(false);
    }
    m_frame->Refresh();
}

bool LattixApp::SaveToTemporaryFile(wxString& fileName, wxWindow*& window)
{
    return SaveCurrentToTemporaryFile(*this, fileName, window);
}

void LattixApp::SetBatchDoc(std::unique_ptr<BatchDoc> batchDoc)
{
    // The preview stops first because the assignment below deletes the previous selection. A null
    // batchDoc is accepted: the frame is then given null and no views are updated.
    StopPreviewRendering();
    m_batchDoc = std::move(batchDoc);
    if (m_frame)
        m_frame->SetDocument(m_batchDoc.get());
    if (m_batchDoc)
        m_batchDoc->UpdateAllViews(nullptr, nullptr);
}

FilterDoc* LattixApp::GetCurrentDocument() const
{
    return m_batchDoc ? m_batchDoc->GetSingleSelected() : nullptr;
}

int LattixApp::GetDocumentCount() const
{
    return m_batchDoc ? m_batchDoc->GetSelectionCount() : 0;
}

void LattixApp::UpdateTitle()
{
    if (!m_frame)
        return;
    wxString title;
    // One document "/photos/a.png" gives "a.png"; none, or several, give the application title.
    if (GetDocumentCount() == 1 && GetCurrentDocument())
        title = wxFileName(GetCurrentDocument()->GetFilename()).GetFullName();
    else
        title = GetTitle();
    m_frame->SetTitleText(title);
}

void LattixApp::CheckForUpdates()
{
    // The version text is computed once for the process.
    static const wxString version = GetVersion();
    DoCheckForUpdatesDialog(GetAppName(), version, GetOemName());
}

void LattixApp::PostCheckForUpdates()
{
    if (!m_frame)
        return;
    wxCommandEvent command(wxEVT_MENU, kCmdCheckForUpdates);
    command.SetEventObject(m_frame);
    // AddPendingEvent queues a copy and returns, so the local event may go out of scope; the
    // command runs later from the event loop.
    m_frame->GetEventHandler()->AddPendingEvent(command);
}

void LattixApp::QueueUpdateReminder()
{
    AddStartupTask(std::make_unique<ShowCheckForUpdatesTask>(kCmdCheckForUpdates));
}

knCommandProcessor* LattixApp::GetCommandProcessor()
{
    if (!m_commandProcessor)
        m_commandProcessor = std::make_unique<knCommandProcessor>(-1);
    return m_commandProcessor.get();
}

void LattixApp::ReleaseDocuments()
{
    // The selection goes first: its destructor asks each batch item for its document manager,
    // which must still exist then.
    m_batchDoc.reset();
    DeleteDocManager();
}

// The flag is set only after the preview was really stopped. Without an application or frame it
// stays false, and the matching ResumePreview does nothing.
void LattixApp::PausePreview()
{
    if (g_previewPaused)
        return;
    LattixApp* app = GetLattixApp();
    if (!app || !app->GetFrame())
        return;
    app->StopPreviewRendering();
    g_previewPaused = true;
}

void LattixApp::ResumePreview()
{
    if (!g_previewPaused)
        return;
    // Cleared before the early return, so a frame that closed during the pause cannot leave the
    // preview marked as paused, and before OnUpdate, so code reached from there sees it as
    // running.
    g_previewPaused = false;
    LattixApp* app = GetLattixApp();
    amImageNavigator* navigator = app && app->GetFrame() ? app->GetFrame()->GetNavigator() : nullptr;
    if (!navigator)
        return;
    amUpdateViewHint hint(kHintPreviewOutdated);
    navigator->OnUpdate(nullptr, &hint);
}

bool LattixApp::IsPreviewPaused()
{
    return g_previewPaused;
}

LattixApp* GetLattixApp()
{
    // Gives null both before the application object exists and when it is of another class.
    return dynamic_cast<LattixApp*>(wxTheApp);
}
