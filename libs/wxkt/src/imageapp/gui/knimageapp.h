// The application base of the framework's image programs: the start-up
// task queue, the request to open files, the registration of the image
// codecs, the hooks through which the framework reaches the application's
// document, preview and tool bar, the output size and resolution units, and
// the compute-device detection that starts unless the application switched
// it off.
#pragma once

#include <memory>

#include <wx/arrstr.h>
#include <wx/event.h>

#include "foundation/units.h"
#include "libs/wxkt/src/app/gui/knapp.h"
#include "libs/wxkt/src/imageapp/doatstartuptask.h"
#include "libs/wxkt/src/imageapp/startuptaskqueue.h"

class wxMenu;
class wxToolBar;
class wxWindow;

// Makes the OpenCL device manager (CPU devices left out when asked). The
// manager's library lies beside this one, so the program hands its maker
// in; an object of any type, kept until the application ends.
using OpenCLManagerFactory = std::shared_ptr<void> (*)(bool includeCpuDevices);

class knImageApp : public knApp {
public:
    knImageApp();
    ~knImageApp() override;

    // Binds and posts the event that runs the start-up tasks, makes the
    // OpenCL manager unless it is switched off, then knApp::OnInit.
    bool OnInit() override;

    // The desktop's request to open files: the first existing one is opened
    // (example flag false), the others are ignored. Files reach a GTK
    // program as its first command-line argument instead; this stays the one
    // way in for requests of that kind (tests, drops handled alike).
    virtual void MacOpenFiles(const wxArrayString& fileNames);
    // The file the desktop started the program with ("ampliora %f" in its
    // desktop entry): the one argument after the program's name; empty with
    // none or several.
    wxString GetStartupFileArgument() const;
    // Opens one image file as the current document.
    virtual void OpenImageDocument(const wxString& fileName, bool example) = 0;
    virtual void StopPreviewRendering() {}
    virtual void SetPreviewAutoRender(bool) {}
    // Shows the main window's tool bar with the style, or hides it for 0.
    virtual void ShowToolBar(long) {}
    // Writes the current result to a temporary file; the file's name and
    // the window to attach to come back.
    virtual bool SaveToTemporaryFile(wxString& fileName, wxWindow*& window) = 0;
    // Notifications after a menu or the tool bar was built, and after Save
    // As was enabled or disabled; nothing here.
    virtual void AdjustMenusAndToolBar(wxMenu*) {}
    virtual void AdjustMenusAndToolBar(wxToolBar*) {}
    virtual void OnSaveEnabled(bool) {}

    // Until the queued tasks have run the task is queued and returned;
    // afterwards it runs at once, is deleted, and the result is null.
    DoAtStartupTask* AddStartupTask(std::unique_ptr<DoAtStartupTask> task);
    // Deletes a queued task; false when it is not queued (never queued, run
    // already, or running now).
    bool RemoveStartupTask(const DoAtStartupTask* task);
    bool IsStartupTaskQueued(const DoAtStartupTask* task) const;
    bool IsStartupFinished() const;
    size_t GetStartupTaskCount() const;
    // Runs the queued tasks (the handler of the posted start-up event).
    void RunStartupTasks();

    // The toolkit's image handlers, then the file codecs in the order that
    // decides file-dialog order and content detection (RegisterFileCodecs:
    // camera RAW, TIFF, PNG, JPEG, BMP, TGA, GIF).
    void RegisterCodecs();

    UnitCode GetSizeUnit() const { return m_sizeUnit; }
    void SetSizeUnit(UnitCode unit) { m_sizeUnit = unit; }
    UnitCode GetDensityUnit() const { return m_densityUnit; }
    void SetDensityUnit(UnitCode unit) { m_densityUnit = unit; }

    // The OpenCL switch: set by an application that uses no OpenCL (before
    // OnInit), so that no manager is made and no OpenCL function is called.
    static void SetOpenCLSwitchedOff(bool off);
    static bool IsOpenCLSwitchedOff();
    static void SetOpenCLManagerFactory(OpenCLManagerFactory factory);
    // The manager OnInit made, or null.
    const std::shared_ptr<void>& GetOpenCLManager() const { return m_openCLManager; }

    // The id of the posted start-up event.
    int GetStartupEventId() const { return m_startupEventId; }

protected:
    // Runs one start-up task; the queue deletes it afterwards. Applications
    // that keep a pointer to a queued task forget it here.
    virtual void RunStartupTask(DoAtStartupTask& task);

private:
    void OnStartupEvent(wxCommandEvent& event);

    StartupTaskQueue m_startupTasks;
    std::shared_ptr<void> m_openCLManager;
    // The application's constructor sets both.
    UnitCode m_sizeUnit = kUnitPrintPercent;
    UnitCode m_densityUnit = kUnitPixelsPerInch;
    int m_startupEventId = wxID_NONE;
};

// The running image application, or null.
knImageApp* GetRunningImageApp();
