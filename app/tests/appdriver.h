// Drives the real application inside a test program: the program's own
// application class (with a record of its start-up steps) as the toolkit's
// application object, started once per process with the arguments a test
// gives, and helpers that answer the file dialogs and make test images,
// beside the GUI test helpers (pumping the toolkit's events, answering
// dialogs, screenshots) and the log catcher that come with this header.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "app/app.h"
#include "foundation/gui/tests/support/guitestsupport.h"
#include "foundation/tests/support/logcapture.h"
#include "libs/wxkt/src/imageapp/gui/filedialogs.h"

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
// Makes a test image (MakeTestImage) at path and starts the application on
// it as the desktop would, the update question kept away, through its
// start-up tasks. False, with the step that failed reported, when one
// fails.
bool StartOnNewImage(const std::string& path, int width, int height);

// Answers the frame's file dialogs with a path and filter while it lives.
class FileDialogScope {
public:
    FileDialogScope(const wxString& path, int filterIndex = 0);
    ~FileDialogScope();
    int GetCallCount() const;
    const FileDialogRequest& GetLastRequest() const;
};

// A small test image made by ImageMagick: a gradient with a few shapes.
bool MakeTestImage(const std::string& path, int width, int height);
// The size of an image file as ImageMagick reads it; false when it cannot.
bool IdentifySize(const std::string& path, int& width, int& height);

// Keeps the start-up update question away: the reminder was just asked.
void SkipUpdateReminder();
