/*
 * Keeps one pointer to the live application object and lets free functions answer the framework's
 * identity questions through it. The constructor publishes the object, installs those functions as
 * hooks and makes its event-block state the active one; the destructor takes this back. OnInit and
 * FilterEvent then serve the toolkit, the latter by asking that same state. The name, version and
 * title methods build on the virtual getters, so overriding a getter also changes the composed
 * texts.
 */
#include "libs/wxkt/src/app/gui/knapp.h"

#include <wx/filename.h>
#include <wx/sysopt.h>

#include "foundation/clock.h"
#include "foundation/convertrow.h"
#include "foundation/settings.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/apptitle.h"
#include "libs/wxkt/src/app/appshell.h"
#include "libs/wxkt/src/app/settingsmigration.h"

namespace {

knApp* g_runningApp = nullptr;

// The framework's questions about the program go to the running
// application's hooks.
int RunningProductId()
{
    return g_runningApp ? g_runningApp->GetProductId() : kNoProduct;
}

wxString RunningOemName()
{
    return g_runningApp ? g_runningApp->GetOemName() : wxString();
}

wxString RunningVersion()
{
    return g_runningApp ? g_runningApp->GetVersion() : wxString();
}

wxString RunningOemFile()
{
    return g_runningApp ? g_runningApp->GetOemDir() : wxString();
}

void InstallApplicationHooks()
{
    AppHooks hooks;
    hooks.productId = &RunningProductId;
    hooks.oemName = &RunningOemName;
    hooks.version = &RunningVersion;
    hooks.oemFile = &RunningOemFile;
    SetAppHooks(hooks);
}

} // namespace

knApp::knApp()
{
    g_runningApp = this;
    // Before the application's constructor makes its settings object, which
    // asks the product registry for the configuration name.
    InstallApplicationHooks();
    SetActiveEventBlockState(&m_eventBlockState);
    SetEventBlockCallback(&EventBlockHook);
    IgnoreLcmsErrors();
}

knApp::~knApp()
{
    // Destroyed here so that the settings go while the running pointer is still set; left to the
    // member's own destruction, they would outlive this body.
    m_settings.reset();
    SetEventBlockCallback(nullptr);
    // Cleared only while it is still this object's state, so one that another object has made
    // active stays.
    if (GetActiveEventBlockState() == &m_eventBlockState)
        SetActiveEventBlockState(nullptr);
    if (g_runningApp == this) {
        g_runningApp = nullptr;
        SetAppHooks(AppHooks());
    }
}

knApp* knApp::GetRunning()
{
    return g_runningApp;
}

bool knApp::OnInit()
{
    // Key remapping of another toolkit port; kept for programs that share
    // their start-up with it.
    wxSystemOptions::SetOption("msw.remap", 0);
    MigrateProductSettings(GetProductId());
    if (IsNoVersionArgument(argv.GetArguments()))
        SetShowVersionInTitle(false);
    return InitApplication();
}

int knApp::FilterEvent(wxEvent& event)
{
    // Event_Skip lets the toolkit process the event as usual; Event_Ignore ends its processing as
    // unhandled.
    if (!m_eventBlockState.Blocks(event.IsCommandEvent()))
        return Event_Skip;
    return Event_Ignore;
}

wxString knApp::GetProductName()
{
    return GetAppDisplayName();
}

wxWindow* knApp::GetMainFrame()
{
    return GetTopWindow();
}

wxString knApp::GetOemDir()
{
    const wxString resources = GetProductResourcesDir(kRunningProduct);
    if (resources.empty())
        return wxString();
    // "Oem" is added as a file name, so "/opt/app/res" gives "/opt/app/res/Oem" without a trailing
    // separator.
    return wxFileName(resources, "Oem").GetFullPath();
}

wxString knApp::GetVersion()
{
    return wxString();
}

wxString knApp::GetOemName()
{
    return wxString();
}

wxString knApp::GetFullProductName()
{
    return GetVendorName() + " " + GetProductName();
}

wxString knApp::GetDisplayVersion(wxString& version)
{
    if (version.empty())
        version = GetVersion();
    // The result overwrites the argument, so a second call with the same variable formats an
    // already formatted text.
    version = MakeDisplayVersion(version);
    return version;
}

wxString knApp::GetDisplayVersion()
{
    wxString version;
    return GetDisplayVersion(version);
}

wxString knApp::GetTitle()
{
    return MakeTitleText(GetFullProductName(), GetDisplayVersion(), ShowVersionInTitle());
}

void knApp::SetSettings(std::unique_ptr<AppSettings> settings)
{
    m_settings = std::move(settings);
}

AppSettings* GetAppSettings()
{
    knApp* app = knApp::GetRunning();
    return app ? app->GetSettings() : nullptr;
}
