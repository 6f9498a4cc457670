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
    // Runs the tests and gives the result; unset: all of them. A program
    // that one of its own tests starts again runs its step here instead.
    std::function<int()> runTests;
    // Whether the tests run in a temporary home folder of their own. A
    // program started again by one of its tests keeps the home it was given.
    bool makeTestHome = true;
    // Runs after the tests, while an unexpected dialog still fails: closes
    // what the tests left open.
    std::function<void()> afterTests;
    // Whether the application's OnExit runs at the end; unset: it does.
    std::function<bool()> callOnExit;
};

// The whole of main(): runs the tests and gives the program's exit code.
int RunGuiTests(int argc, char** argv, const GuiTestProgram& program);
