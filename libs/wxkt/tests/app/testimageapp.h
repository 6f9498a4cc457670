// The application object of the application-class tests: a knImageApp whose
// hooks record what the framework asks of them. The helpers that drive the
// toolkit without a main loop and the recording launcher come with it.
#pragma once

#include <functional>
#include <vector>

#include <wx/app.h>

#include "foundation/gui/tests/support/guitestsupport.h"
#include "libs/wxkt/src/imageapp/gui/knimageapp.h"
#include "libs/wxkt/tests/support/recordinglauncher.h"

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
