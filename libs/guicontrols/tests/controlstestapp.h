// The application object of the control tests: an image application as the
// controls meet it in the program, without a main window or start-up work,
// whose size and resolution units the tests set.
#pragma once

#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/imageapp/gui/knimageapp.h"

class ControlsTestApp : public knImageApp {
public:
    // The toolkit's image handlers, as the program's start-up installs
    // them; nothing else of the image application's start-up runs.
    bool OnInit() override;
    bool InitApplication() override { return true; }
    int GetProductId() override { return kNoProduct; }
    void OpenImageDocument(const wxString&, bool) override {}
    bool SaveToTemporaryFile(wxString&, wxWindow*&) override { return false; }
};
