// Test program entry of the control tests: a ControlsTestApp as the
// toolkit's application object, started as the GUI test programs are, with
// the pointer out of the way.
#include <wx/image.h>

#include "controlstestapp.h"
#include "controlstestsupport.h"
#include "foundation/gui/tests/support/guitestprogram.h"

bool ControlsTestApp::OnInit()
{
    wxInitAllImageHandlers();
    return true;
}

int main(int argc, char** argv)
{
    GuiTestProgram program;
    program.makeApp = [] { return new ControlsTestApp; };
    program.callOnInit = true;
    program.beforeTests = &ParkPointer;
    return RunGuiTests(argc, argv, program);
}
