// The application object: the last three links of the application class
// chain (wxApp, knApp, knImageApp, then amAppBase, LattixApp, AmApp). It
// starts the program in a fixed order, owns the main frame's document
// selection, the shared command processor and the last used output format,
// implements the framework's hooks (opening, saving to a temporary file,
// the preview and the tool bar) and releases the process-wide services at
// exit.
#pragma once

#include <memory>

#include <wx/string.h>

#include "libs/wxkt/src/imageapp/gui/knimageapp.h"

class BatchDoc;
class FilterDoc;
class MainFrame;
class amDocManager;
class knCommandProcessor;
class wxConfigBase;

// The program's identity.
constexpr const char* kVendorName = "Kanovel";
constexpr const char* kApplicationName = "Ampliora 6";
constexpr const char* kProductName = "Ampliora";
constexpr const char* kProgramVersion = "6.1.0";
constexpr int kProgramProductId = 10;
// The largest output width or height, in pixels.
constexpr uint32_t kMaxOutputDimension = 300000;

// The steps of start-up, in the order InitApplication runs them.
enum StartupStep : int {
    kStepMaxOutputDimension = 1,
    kStepPreInit,
    kStepLanguage,
    kStepStandardSizes,
    kStepCodecCallbacks,
    kStepRegisterCodecs,
    kStepRegisterFilters,
    kStepStartupFile,
    kStepOutputFormat,
    kStepCreateFrame,
    // Opening shows its progress dialogs over the main frame from here on.
    kStepProgressDialogs,
    kStepBatchDoc,
    kStepTitle,
    kStepStopPreview,
    kStepShowFrame,
    kStepQueueOpen,
    kStepQueueUpdateReminder,
};

class amAppBase : public knImageApp {
public:
    amAppBase();
    ~amAppBase() override;

    // Nothing here; the first thing after the output limit at start-up.
    virtual void PreInit() {}
    // Registers the eleven resize methods, each reading its default preset
    // from the configuration.
    void RegisterFilters(wxConfigBase* config);

    // The document manager, made with its one template on first use.
    amDocManager* GetDocManager();
    bool HasDocManager() const { return m_docManager != nullptr; }
    // Deletes the manager, which deletes the documents it still lists.
    void DeleteDocManager();

private:
    std::unique_ptr<amDocManager> m_docManager;
};

class LattixApp : public amAppBase {
public:
    LattixApp();
    ~LattixApp() override;

    int OnExit() override;
    void MacOpenFiles(const wxArrayString& fileNames) override;
    bool InitApplication() override;
    wxWindow* GetMainFrame() override;
    int GetProductId() override { return kProgramProductId; }
    wxString GetVersion() override;
    void OpenImageDocument(const wxString& fileName, bool example) override;
    void StopPreviewRendering() override;
    void SetPreviewAutoRender(bool on) override;
    // From the "Toolbar" menu item: a non-zero style hides the tool bar and
    // shows it again (made when missing), 0 hides it.
    void ShowToolBar(long style) override;
    bool SaveToTemporaryFile(wxString& fileName, wxWindow*& window) override;

    MainFrame* GetFrame() const { return m_frame; }
    BatchDoc* GetBatchDoc() const { return m_batchDoc.get(); }
    // Stops the preview, keeps the selection, hands it to the frame's views
    // and updates them.
    void SetBatchDoc(std::unique_ptr<BatchDoc> batchDoc);
    // The single selected document, or null.
    FilterDoc* GetCurrentDocument() const;
    int GetDocumentCount() const;
    // The file name of the single document, else the application title.
    void UpdateTitle();

    // Made on first use, with no limit on the undo depth.
    knCommandProcessor* GetCommandProcessor();

    // The format (an extension) last chosen in Save As.
    const wxString& GetOutputFormat() const { return m_outputFormat; }
    void SetOutputFormat(const wxString& format) { m_outputFormat = format; }

    // "Check for Updates": the check with its messages.
    void CheckForUpdates();
    // Posts the "Check for Updates" command to the main frame.
    void PostCheckForUpdates();

    // The queued task that opens the example image, or null.
    DoAtStartupTask* GetExampleTask() const { return m_exampleTask; }

    // The preview stops around a save; pausing twice needs one resume.
    static void PausePreview();
    static void ResumePreview();
    static bool IsPreviewPaused();

    // Called by the frame's close handler: deletes the selection, then the
    // document manager with its documents, and forgets the frame.
    void ReleaseDocuments();
    void ForgetFrame() { m_frame = nullptr; }

protected:
    void RunStartupTask(DoAtStartupTask& task) override;
    // Told about each step of InitApplication just before it runs; nothing
    // here.
    virtual void OnStartupStep(StartupStep) {}

private:
    void ReleaseServices();
    void QueueUpdateReminder();

    DoAtStartupTask* m_exampleTask = nullptr;
    std::unique_ptr<knCommandProcessor> m_commandProcessor;
    wxString m_outputFormat;
    MainFrame* m_frame = nullptr;
    std::unique_ptr<BatchDoc> m_batchDoc;
};

class AmApp : public LattixApp {
public:
    AmApp() = default;
    wxString GetProductName() override { return kProductName; }
};

// The running application, or null.
LattixApp* GetLattixApp();
