/*
 * Starts the application by hand inside a test process and replaces what a user would supply.
 * StartOnNewImage shows the order: the update reminder is set first, then the image is made, then
 * OnInit runs with made-up arguments, and last the events are pumped until the start-up tasks are
 * done. File dialogs are answered through one global answer that FileDialogScope creates and
 * removes.
 */
#include "app/tests/appdriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/batch.h"
#include "app/mainframe.h"
#include "common/filterregistry.h"
#include "common/openprogress.h"
#include "common/sizesettings.h"
#include "formats/codecregistry.h"
#include "foundation/settings.h"

namespace {

bool g_started = false;

struct FileAnswer {
    wxString path;
    int filterIndex = 0;
    int calls = 0;
    FileDialogRequest last;
};
// Set only while a FileDialogScope lives. As there is just one, scopes must not overlap.
FileAnswer* g_fileAnswer = nullptr;

FileDialogAnswer AnswerFileDialog(const FileDialogRequest& request)
{
    FileDialogAnswer answer;
    // Without a scope the default answer is returned.
    if (!g_fileAnswer)
        return answer;
    ++g_fileAnswer->calls;
    g_fileAnswer->last = request;
    // An empty path plays the part of a cancelled dialog.
    answer.ok = !g_fileAnswer->path.empty();
    answer.path = g_fileAnswer->path;
    answer.filterIndex = g_fileAnswer->filterIndex;
    return answer;
}

} // namespace

// Steps can run before the frame exists, so each use of the frame is guarded and the title is then
// empty.
void TestAmApp::OnStartupStep(StartupStep step)
{
    StartupSnapshot snapshot;
    snapshot.step = step;
    snapshot.maxOutputDimension = amSizeSettings::GetMaxOutputDimension();
    snapshot.codecCount = GetCodecCount();
    snapshot.filterCount = GetFilterCount();
    snapshot.hasFrame = GetFrame() != nullptr;
    snapshot.frameShown = GetFrame() && GetFrame()->IsShown();
    snapshot.hasBatchDoc = GetBatchDoc() != nullptr;
    snapshot.queuedTasks = GetStartupTaskCount();
    snapshot.progressDialogsEnabled = AreProgressDialogsEnabled();
    snapshot.title = GetFrame() ? GetFrame()->GetTitle() : wxString();
    steps.push_back(snapshot);
}

TestAmApp& TheApp()
{
    // Holds only in a program whose application object was made as a TestAmApp.
    return *static_cast<TestAmApp*>(wxTheApp);
}

bool StartApplication(const std::vector<wxString>& arguments)
{
    if (g_started) {
        ADD_FAILURE() << "the application starts once per process: run each test on its own (ctest does)";
        return false;
    }
    // Set before OnInit, so a start that fails also uses up the one start of this process.
    g_started = true;
    std::vector<std::string> storage;
    storage.push_back("ampliora");
    for (const wxString& argument : arguments)
        storage.push_back(argument.utf8_str().data());
    // The pointers are taken only after the last string is stored, because a growing vector moves
    // its strings and would leave earlier pointers dangling.
    std::vector<char*> pointers;
    for (std::string& text : storage)
        pointers.push_back(text.data());
    // The list ends in a null pointer, as the argv of main does; argc does not count it.
    pointers.push_back(nullptr);
    wxTheApp->argc = static_cast<int>(storage.size());
    wxTheApp->argv.Init(static_cast<int>(storage.size()), pointers.data());
    // Calling OnInit directly starts no event loop, so the queued tasks wait for RunStartupTasks.
    return wxTheApp->OnInit();
}

bool WasApplicationStarted()
{
    return g_started;
}

bool RunStartupTasks()
{
    // The posted start-up event runs the queue.
    return PumpUntil([] { return TheApp().IsStartupFinished(); });
}

bool StartOnNewImage(const std::string& path, int width, int height)
{
    // Has to be in the settings before the start-up looks at them.
    SkipUpdateReminder();
    if (!MakeTestImage(path, width, height)) {
        ADD_FAILURE() << "cannot make the test image " << path;
        return false;
    }
    if (!StartApplication({wxString(path)})) {
        ADD_FAILURE() << "the application did not start on " << path;
        return false;
    }
    if (!RunStartupTasks()) {
        ADD_FAILURE() << "the start-up tasks did not finish";
        return false;
    }
    return true;
}

FileDialogScope::FileDialogScope(const wxString& path, int filterIndex)
{
    g_fileAnswer = new FileAnswer;
    g_fileAnswer->path = path;
    g_fileAnswer->filterIndex = filterIndex;
    SetFileDialogRunner(&AnswerFileDialog);
}

FileDialogScope::~FileDialogScope()
{
    // The runner goes first, so that no dialog can reach the answer once it is deleted.
    SetFileDialogRunner(nullptr);
    delete g_fileAnswer;
    g_fileAnswer = nullptr;
}

int FileDialogScope::GetCallCount() const
{
    return g_fileAnswer->calls;
}

const FileDialogRequest& FileDialogScope::GetLastRequest() const
{
    return g_fileAnswer->last;
}

bool MakeTestImage(const std::string& path, int width, int height)
{
    // The shapes scale with the image, in whole pixels. For 60 x 40 the circle has its centre at
    // 20,20 and passes through 27,20, and the rectangle runs from 36,8 to 48,24.
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " gradient:'#3070c0-#f0c040' -fill '#c02020' -draw 'circle " +
                                std::to_string(width / 3) + "," + std::to_string(height / 2) + " " +
                                std::to_string(width / 3 + width / 8) + "," + std::to_string(height / 2) +
                                "' -fill white -draw 'rectangle " + std::to_string(width * 3 / 5) + "," +
                                std::to_string(height / 5) + " " + std::to_string(width * 4 / 5) + "," +
                                std::to_string(height * 3 / 5) + "' '" + path + "'";
    return std::system(command.c_str()) == 0;
}

bool IdentifySize(const std::string& path, int& width, int& height)
{
    const std::string command = "identify -format '%w %h' '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    const int read = std::fscanf(pipe, "%d %d", &width, &height);
    // pclose stands first so that the pipe is closed even when the numbers could not be read. Both
    // a clean exit and two numbers are needed, and the outputs count only when this is true.
    return pclose(pipe) == 0 && read == 2;
}

void SkipUpdateReminder()
{
    // Asked a minute ago: not again today.
    const int64_t minuteAgo = static_cast<int64_t>(std::time(nullptr)) - 60;
    WriteConfigString(kScopeProduct, "LastAskedCheckForUpdate", FormatSettingNumber(minuteAgo));
}
