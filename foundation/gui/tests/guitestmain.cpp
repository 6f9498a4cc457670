// Test program entry for GUI code: a toolkit application without a main
// window, so that controls and menus can be made.
#include <wx/app.h>

#include "foundation/gui/tests/support/guitestprogram.h"

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    GuiTestProgram program;
    program.makeApp = [] { return new GuiTestApp; };
    program.callOnInit = true;
    return RunGuiTests(argc, argv, program);
}
