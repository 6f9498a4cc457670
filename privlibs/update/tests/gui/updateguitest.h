// The update GUI tests' application object and helpers: an image
// application with a version, dialogs answered by the test, a log that
// keeps what the check reports, and a launcher that records what the
// browser would open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/log.h>
#include <wx/modalhook.h>

#include "libs/wxkt/src/app/launcher.h"
#include "libs/wxkt/src/imageapp/gui/knimageapp.h"

class UpdateTestApp : public knImageApp {
public:
    bool InitApplication() override { return true; }
    int GetProductId() override { return 0xFFFFFF; }
    wxString GetVersion() override { return "6.1.0"; }
    void OpenImageDocument(const wxString&, bool) override {}
    bool SaveToTemporaryFile(wxString&, wxWindow*&) override { return false; }
};

// Lets the toolkit handle its events until `done` or the time-out.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);

// Answers every modal dialog (message boxes included) with the function;
// wxID_NONE shows the dialog for real.
class DialogAnswerer : public wxModalDialogHook {
public:
    explicit DialogAnswerer(std::function<int(wxDialog*)> answer);
    ~DialogAnswerer() override;
    int Count() const { return m_count; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> m_answer;
    int m_count = 0;
};

// While one lives, a dialog that a test shows for real (its answerer gives
// wxID_NONE) is not taken for an unexpected one.
class AllowRealDialogs {
public:
    AllowRealDialogs();
    ~AllowRealDialogs();
    AllowRealDialogs(const AllowRealDialogs&) = delete;
    AllowRealDialogs& operator=(const AllowRealDialogs&) = delete;
};

// Presses a button of a dialog as a click would.
void PressButton(wxWindow* window, int id);

// Keeps every log record for the life of the object.
class LogCapture : public wxLog {
public:
    struct Record {
        wxLogLevel level;
        wxString message;
        wxString function;
        wxString file;
    };
    LogCapture();
    ~LogCapture() override;
    std::vector<Record> records;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
};

// Installs a launcher that records the argument arrays for the life of the
// object.
class RecordingLauncher : public Launcher {
public:
    bool Launch(const LaunchArguments& arguments, LaunchFinished finished) override;
    std::vector<LaunchArguments> calls;
};

class LauncherScope {
public:
    LauncherScope();
    ~LauncherScope();
    RecordingLauncher& Get() { return *m_launcher; }

private:
    RecordingLauncher* m_launcher;
    std::unique_ptr<Launcher> m_previous;
};

// Writes a stored time of the update check (seconds since 1970).
void StoreUpdateTime(const char* key, int64_t seconds);
int64_t NowSeconds();
