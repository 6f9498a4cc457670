// Test program entry: an UpdateTestApp as the toolkit's application object,
// started as the GUI test programs are.
#include "privlibs/update/tests/gui/updateguitest.h"

#include <gtest/gtest.h>

#include <ctime>

#include <wx/button.h>

#include "foundation/gui/tests/support/guitestprogram.h"
#include "foundation/settings.h"
#include "privlibs/update/tests/support/loopbackserver.h"

void PressButton(wxWindow* window, int id)
{
    wxWindow* button = window->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void StoreUpdateTime(const char* key, int64_t seconds)
{
    WriteSettingString(key, FormatSettingNumber(seconds));
}

int64_t NowSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

int main(int argc, char** argv)
{
    // The requests go straight to the loopback server.
    ClearProxyEnvironment();
    GuiTestProgram program;
    program.makeApp = [] { return new UpdateTestApp; };
    program.beforeTests = [] {
        wxTheApp->SetAppName("Ampliora");
        wxTheApp->SetVendorName("Kanovel");
    };
    return RunGuiTests(argc, argv, program);
}
