// The application object of the application-class tests: a knImageApp whose
// hooks record what the framework asks of them, and helpers that drive the
// toolkit without a main loop.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/modalhook.h>

#include "libs/wxkt/src/app/launcher.h"
#include "libs/wxkt/src/imageapp/gui/knimageapp.h"

class TestImageApp : public knImageApp {
public:
    struct OpenedImage {
        wxString fileName;
        bool example;
    };

    bool InitApplication() override;
    int GetProductId() override { return productId; }
    wxString GetVersion() override { return version; }
    wxString GetProductName() override { return productName.empty() ? knImageApp::GetProductName() : productName; }
    void OpenImageDocument(const wxString& fileName, bool example) override;
    bool SaveToTemporaryFile(wxString&, wxWindow*&) override { return false; }
    void ShowToolBar(long style) override { toolbarStyles.push_back(style); }
    // As the application does: a request to open files cancels the queued
    // example image.
    void MacOpenFiles(const wxArrayString& fileNames) override;

    int productId = 0xFFFFFF;
    wxString version;
    wxString productName;
    // Run by InitApplication.
    std::function<void(TestImageApp&)> onInitApplication;
    // Run inside OpenImageDocument, after the call is recorded.
    std::function<void(const wxString&)> onOpen;
    std::vector<OpenedImage> opened;
    std::vector<long> toolbarStyles;
    // The queued example image, as the application keeps it.
    DoAtStartupTask* exampleTask = nullptr;

protected:
    void RunStartupTask(DoAtStartupTask& task) override;
};

TestImageApp& TheTestApp();

// Lets the toolkit handle its events until `done` or the time-out.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
void PumpPending();

// Answers every modal dialog (message boxes included) with the function;
// wxID_NONE shows the dialog for real.
class DialogAnswerer : public wxModalDialogHook {
public:
    explicit DialogAnswerer(std::function<int(wxDialog*)> answer);
    ~DialogAnswerer() override;

protected:
    int Enter(wxDialog* dialog) override { return m_answer(dialog); }
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> m_answer;
};

// A launcher that records the argument arrays and starts nothing; the
// finished callbacks are kept for the test to call.
class RecordingLauncher : public Launcher {
public:
    bool Launch(const LaunchArguments& arguments, LaunchFinished finished) override;

    std::vector<LaunchArguments> calls;
    std::vector<LaunchFinished> callbacks;
    bool startResult = true;
};

// Installs a RecordingLauncher for the life of the object.
class LauncherScope {
public:
    LauncherScope();
    ~LauncherScope();
    RecordingLauncher& Get() { return *m_launcher; }

private:
    RecordingLauncher* m_launcher;
    std::unique_ptr<Launcher> m_previous;
};
