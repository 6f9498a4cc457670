// The application base of every program of the framework, between the
// toolkit's wxApp and the image-program base knImageApp. It starts the
// program (settings migration from an earlier release, "--noversion", then
// the application's own start-up hook), answers the framework's questions
// about the program's identity through its hooks, drops user events while
// an EventBlocker lives, and offers the services the program's windows
// share.
#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/string.h>

#include "libs/wxkt/src/app/eventblocker.h"

class AppSettings;
class wxWindow;

class knApp : public wxApp {
public:
    knApp();
    ~knApp() override;

    // The running application shell, or null (command-line tools, tests
    // with a plain toolkit application).
    static knApp* GetRunning();

    // Migrates the settings, notes "--noversion", then runs InitApplication.
    bool OnInit() override;
    // Drops every event while a full blocker lives and command events while
    // only command blockers live.
    int FilterEvent(wxEvent& event) override;

    // The application's own start-up; true to go on.
    virtual bool InitApplication() = 0;
    // The display name; by default the toolkit's application display name.
    virtual wxString GetProductName();
    // The main window; by default the toolkit's top window.
    virtual wxWindow* GetMainFrame();
    // The file "Oem" in the program's resources folder.
    virtual wxString GetOemDir();
    // The program's id in the product registry; kNoProduct for none.
    virtual int GetProductId() = 0;
    // The version text ("6.1.0"); empty by default.
    virtual wxString GetVersion();
    // The OEM brand; empty by default.
    virtual wxString GetOemName();

    // The toolkit's vendor name, a blank and GetProductName.
    wxString GetFullProductName();
    // MakeDisplayVersion of the text, or of GetVersion when it is empty; the
    // result is left in the argument too.
    wxString GetDisplayVersion(wxString& version);
    wxString GetDisplayVersion();
    // The window-title text of the program.
    wxString GetTitle();

    AppSettings* GetSettings() const { return m_settings.get(); }
    EventBlockState& GetEventBlockState() { return m_eventBlockState; }

protected:
    // Set by the application's constructor; the shell owns it.
    void SetSettings(std::unique_ptr<AppSettings> settings);

private:
    std::unique_ptr<AppSettings> m_settings;
    EventBlockState m_eventBlockState;
};

// The running application's settings object, or null.
AppSettings* GetAppSettings();
