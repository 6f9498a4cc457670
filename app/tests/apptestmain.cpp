// Test program entry: the program's own application class as the
// toolkit's application object, started as the GUI test programs are.
// Each test starts the application itself; at the end whatever it left
// open is closed as the user would close it.
#include <cstdlib>

#include "app/mainframe.h"
#include "app/tests/appdriver.h"
#include "foundation/gui/tests/support/guitestprogram.h"

int RunRestartPhase(int phase);

int main(int argc, char** argv)
{
    GuiTestProgram program;
    program.makeApp = [] { return new TestAmApp; };
    // A restart phase runs in the home folder of the test that started it.
    if (const char* phase = std::getenv("AMP_RESTART_PHASE")) {
        program.makeTestHome = false;
        program.runTests = [phase] { return RunRestartPhase(std::atoi(phase)); };
    }
    program.afterTests = [] {
        if (!WasApplicationStarted())
            return;
        if (MainFrame* frame = TheApp().GetFrame())
            frame->Close(true);
        PumpFor(50);
    };
    program.callOnExit = [] { return WasApplicationStarted(); };
    return RunGuiTests(argc, argv, program);
}
