// The update GUI tests' application object and helpers: an image
// application with a version, and (with the GUI test helpers, the log
// catcher and the recording launcher) dialogs answered by the test, what
// the check reports and the addresses the browser would open.
#pragma once

#include <cstdint>

#include "foundation/gui/tests/support/guitestsupport.h"
#include "foundation/tests/support/logcapture.h"
#include "libs/wxkt/src/imageapp/gui/knimageapp.h"
#include "libs/wxkt/tests/support/recordinglauncher.h"

class UpdateTestApp : public knImageApp {
public:
    bool InitApplication() override { return true; }
    int GetProductId() override { return 0xFFFFFF; }
    wxString GetVersion() override { return "6.1.0"; }
    void OpenImageDocument(const wxString&, bool) override {}
    bool SaveToTemporaryFile(wxString&, wxWindow*&) override { return false; }
};

// Presses a button of a dialog as a click would.
void PressButton(wxWindow* window, int id);

// Writes a stored time of the update check (seconds since 1970).
void StoreUpdateTime(const char* key, int64_t seconds);
int64_t NowSeconds();
