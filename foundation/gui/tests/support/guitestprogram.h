// The start of every GUI test program (needs a display; the test script
// provides a virtual one): a temporary home folder, the program's own
// application object as the toolkit's, the toolkit's assertions reported as
// test failures, log messages on standard error (the toolkit's default
// target would show them in a modal box at the next flush, which nobody
// answers here) and every modal dialog that no DialogAnswer takes failed
// and cancelled, since it would block the run.
#pragma once

#include <functional>

class wxApp;

struct GuiTestProgram {
    // Makes the application object, once the temporary home exists and
    // before the toolkit starts.
    std::function<wxApp*()> makeApp;
    // Whether the application's OnInit runs. The image application's own
    // tests leave it out: it would queue the program's start-up work.
    bool callOnInit = false;
    // Runs after the toolkit is up, right before the first test.
    std::function<void()> beforeTests;
};

// The whole of main(): runs the tests and gives the program's exit code.
int RunGuiTests(int argc, char** argv, const GuiTestProgram& program);
