// Drives the real application inside a test program: the program's own
// application class (with a record of its start-up steps) as the toolkit's
// application object, started once per process with the arguments a test
// gives, and helpers that pump the toolkit's events, answer dialogs, answer
// the file dialogs, catch log messages and grab the screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include "app/app.h"
#include "libs/wxkt/src/imageapp/gui/filedialogs.h"

class wxDialog;
class wxWindow;

// What the application looked like when a start-up step began.
struct StartupSnapshot {
    StartupStep step;
    double maxOutputDimension;
    uint64_t codecCount;
    int filterCount;
    bool hasFrame;
    bool frameShown;
    bool hasBatchDoc;
    size_t queuedTasks;
    bool progressDialogsEnabled;
    wxString title;
};

class TestAmApp : public AmApp {
public:
    std::vector<StartupSnapshot> steps;

protected:
    void OnStartupStep(StartupStep step) override;
};

TestAmApp& TheApp();

// Runs the application's start-up with the arguments after the program
// name (as the desktop would start it), once per process.
bool StartApplication(const std::vector<wxString>& arguments);
// Whether StartApplication ran in this process.
bool WasApplicationStarted();
// Runs the queued start-up tasks as the event loop would.
bool RunStartupTasks();

bool PumpUntil(const std::function<bool()>& done, int ms = 10000);
void PumpFor(int ms);

// Answers every modal dialog while it lives; wxID_NONE shows it for real.
class DialogAnswer : public wxModalDialogHook {
public:
    explicit DialogAnswer(std::function<int(wxDialog*)> answer);
    ~DialogAnswer() override;
    int GetShownCount() const { return m_shown; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> m_answer;
    int m_shown = 0;
};
bool IsAnsweringDialogs();

// Answers the frame's file dialogs with a path and filter while it lives.
class FileDialogScope {
public:
    FileDialogScope(const wxString& path, int filterIndex = 0);
    ~FileDialogScope();
    int GetCallCount() const;
    const FileDialogRequest& GetLastRequest() const;
};

// Keeps the error and warning messages logged while it lives.
class LogCapture : public wxLog {
public:
    struct Entry {
        wxLogLevel level;
        wxString text;
        wxString file;
        int line;
        wxString function;
    };
    LogCapture();
    ~LogCapture() override;
    std::vector<Entry> entries;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
};

// The window as it is on the screen, written to screenshots/<name>.png in
// the test's working folder. False when the grab fails.
bool SaveScreenshot(wxWindow* window, const wxString& name, wxString* path = nullptr);

// A small test image made by ImageMagick: a gradient with a few shapes.
bool MakeTestImage(const std::string& path, int width, int height);
// The size of an image file as ImageMagick reads it; false when it cannot.
bool IdentifySize(const std::string& path, int& width, int& height);

// Keeps the start-up update question away: the reminder was just asked.
void SkipUpdateReminder();
