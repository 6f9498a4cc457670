/*
 * Adds deferred start-up work, codec registration and an optional OpenCL manager to the
 * application base. OnInit queues an event to itself, and its handler runs the task queue, which
 * calls back into RunStartupTask for each task. The OpenCL switch and factory are process-wide and
 * are read only in OnInit, so they must be set before it.
 */
#include "libs/wxkt/src/imageapp/gui/knimageapp.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/window.h>

#include "formats/standardcodecs.h"

namespace {

bool g_openCLSwitchedOff = false;
OpenCLManagerFactory g_openCLManagerFactory = nullptr;

} // namespace

// The lambda keeps `this`, so the queue must not outlive the application object.
knImageApp::knImageApp() : m_startupTasks([this](DoAtStartupTask& task) { RunStartupTask(task); }) {}

knImageApp::~knImageApp()
{
    m_openCLManager.reset();
}

bool knImageApp::OnInit()
{
    m_startupEventId = wxWindow::NewControlId();
    Bind(wxEVT_MENU, &knImageApp::OnStartupEvent, this, m_startupEventId);
    wxCommandEvent startup(wxEVT_MENU, m_startupEventId);
    // This only queues a copy of the event. The handler runs from an event loop later, so tasks
    // added during InitApplication can still join the queue.
    AddPendingEvent(startup);
    if (!g_openCLSwitchedOff && g_openCLManagerFactory)
        m_openCLManager = g_openCLManagerFactory(false);
    return knApp::OnInit();
}

void knImageApp::MacOpenFiles(const wxArrayString& fileNames)
{
    for (const wxString& name : fileNames) {
        if (wxFileName::FileExists(name)) {
            OpenImageDocument(name, false);
            // Only the first existing file is opened.
            return;
        }
    }
}

wxString knImageApp::GetStartupFileArgument() const
{
    const wxArrayString& arguments = argv.GetArguments();
    // The program itself is element 0: "prog a.png" gives "a.png", while three elements give an
    // empty text.
    return arguments.size() == 2 ? arguments[1] : wxString();
}

DoAtStartupTask* knImageApp::AddStartupTask(std::unique_ptr<DoAtStartupTask> task)
{
    return m_startupTasks.Add(std::move(task));
}

bool knImageApp::RemoveStartupTask(const DoAtStartupTask* task)
{
    return m_startupTasks.Remove(task);
}

bool knImageApp::IsStartupTaskQueued(const DoAtStartupTask* task) const
{
    return m_startupTasks.Contains(task);
}

bool knImageApp::IsStartupFinished() const
{
    return m_startupTasks.IsFinished();
}

size_t knImageApp::GetStartupTaskCount() const
{
    return m_startupTasks.Count();
}

void knImageApp::RunStartupTasks()
{
    m_startupTasks.RunAll();
}

void knImageApp::RunStartupTask(DoAtStartupTask& task)
{
    task.Run(*this);
}

void knImageApp::OnStartupEvent(wxCommandEvent&)
{
    RunStartupTasks();
}

void knImageApp::RegisterCodecs()
{
    // Once per process: the toolkit refuses a second copy of each handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    RegisterFileCodecs();
}

void knImageApp::SetOpenCLSwitchedOff(bool off)
{
    g_openCLSwitchedOff = off;
}

bool knImageApp::IsOpenCLSwitchedOff()
{
    return g_openCLSwitchedOff;
}

void knImageApp::SetOpenCLManagerFactory(OpenCLManagerFactory factory)
{
    g_openCLManagerFactory = factory;
}

knImageApp* GetRunningImageApp()
{
    // The cast also gives null when the running application is not an image application.
    return dynamic_cast<knImageApp*>(knApp::GetRunning());
}
