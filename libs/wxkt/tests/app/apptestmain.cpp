// Test program entry: a TestImageApp as the toolkit's application object,
// started as the GUI test programs are.
#include "foundation/gui/tests/support/guitestprogram.h"
#include "libs/wxkt/tests/app/testimageapp.h"

bool TestImageApp::InitApplication()
{
    if (onInitApplication)
        onInitApplication(*this);
    return true;
}

void TestImageApp::OpenImageDocument(const wxString& fileName, bool example)
{
    opened.push_back({fileName, example});
    if (onOpen)
        onOpen(fileName);
}

void TestImageApp::MacOpenFiles(const wxArrayString& fileNames)
{
    if (exampleTask && RemoveStartupTask(exampleTask))
        exampleTask = nullptr;
    knImageApp::MacOpenFiles(fileNames);
}

void TestImageApp::RunStartupTask(DoAtStartupTask& task)
{
    knImageApp::RunStartupTask(task);
    if (&task == exampleTask)
        exampleTask = nullptr;
}

TestImageApp& TheTestApp()
{
    return *static_cast<TestImageApp*>(wxTheApp);
}

int main(int argc, char** argv)
{
    GuiTestProgram program;
    program.makeApp = [] { return new TestImageApp; };
    return RunGuiTests(argc, argv, program);
}
