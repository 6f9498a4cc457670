/*
 * Checks how the image application starts up, opens files and registers its codecs. CallOnInit
 * runs the application's hook, which queues tasks; the event loop later runs them by priority, and
 * an opening task reaches the test application, which records the file and calls onOpen. Start-up
 * happens once per process, so the two cases that go through it skip themselves if it has already
 * run, and need a process each to be exercised both. The fixture clears the recorded files and
 * hooks, since all cases share one application object.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/window.h>

#include "formats/codecregistry.h"
#include "formats/formatcodec.h"
#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/tests/tempfolder.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/apptitle.h"
#include "libs/wxkt/src/imageapp/gui/startuptasks.h"
#include "libs/wxkt/tests/app/testimageapp.h"

namespace {

// The example flag becomes part of the name, so one list comparison covers the files, their order
// and how each was opened.
std::vector<std::string> OpenedNames(const TestImageApp& app)
{
    std::vector<std::string> names;
    for (const TestImageApp::OpenedImage& image : app.opened)
        names.push_back(std::string(image.fileName.utf8_str().data()) + (image.example ? " (example)" : ""));
    return names;
}

// A task that notes when it runs.
class NoteTask : public DoAtStartupTask {
public:
    // The log is held by reference and must outlive the task, which may run long after it was
    // queued.
    NoteTask(int32_t priority, std::string name, std::vector<std::string>& log)
        : DoAtStartupTask(priority), m_name(std::move(name)), m_log(log)
    {
    }
    void Run(knImageApp&) override { m_log.push_back(m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

std::shared_ptr<void> CountingFactory(bool includeCpuDevices);
// The factory is a plain function and cannot capture anything, so it reports through these
// variables.
int g_factoryCalls = 0;
// Starts as true so that a later false can only come from a call of the factory.
bool g_includeCpuDevices = true;

std::shared_ptr<void> CountingFactory(bool includeCpuDevices)
{
    ++g_factoryCalls;
    g_includeCpuDevices = includeCpuDevices;
    // The cases ask no more than whether the manager is null, so any object will do. The shared
    // pointer to void still deletes it as the int it is.
    return std::make_shared<int>(1);
}

// Hooks and records are reset for each case, but not the fact that start-up has finished, which
// lasts as long as the process.
class ImageApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestImageApp& app = TheTestApp();
        app.opened.clear();
        app.onOpen = nullptr;
        app.onInitApplication = nullptr;
        app.exampleTask = nullptr;
        app.productId = kNoProduct;
        // A fatal failure in SetUp keeps the body of the case from running without its folder.
        ASSERT_TRUE(m_folder.IsValid());
    }
    void TearDown() override
    {
        // The hooks refer to local variables of the finished case and must not be called after it.
        TheTestApp().onOpen = nullptr;
        TheTestApp().onInitApplication = nullptr;
        knImageApp::SetOpenCLManagerFactory(nullptr);
        knImageApp::SetOpenCLSwitchedOff(false);
    }
    // Open-file requests pass over files that do not exist, so a name that is to be opened must
    // really be on disk. The stream is closed at the end of its statement.
    wxString MakeFile(const std::string& name)
    {
        std::ofstream(m_folder.File(name)) << "x";
        return wxString::FromUTF8(m_folder.File(name).c_str());
    }

    TempFolder m_folder;
};

// The whole start-up as the program runs it: the tasks the application
// queues in its start-up hook run, highest priority first, once the event
// loop handles the posted event; an open-file request during a running
// task cancels the queued example image and nothing else; later tasks run
// at once.
TEST_F(ImageApp, StartUpRunsTheQueuedTasksFromTheEventLoop)
{
    TestImageApp& app = TheTestApp();
    if (app.IsStartupFinished())
        GTEST_SKIP() << "start-up already ran in this process";
    // With an empty folder, the format read at the end can come from no other place than the
    // earlier release's settings written below.
    ClearTestConfigDir();
    SetShowVersionInTitle(true);

    // Settings of the previous release, which the start-up takes over.
    app.productId = 10;
    {
        // The braces end the life of the config object, which writes its changes to disk before
        // start-up reads them.
        std::unique_ptr<wxFileConfig> earlier(CreateConfig("Ampliora 5"));
        earlier->Write("/OutputFormat", "png");
    }
    const char* arguments[] = {"ampliora", "--noversion"};
    app.argv.Init(2, const_cast<char**>(arguments));

    knImageApp::SetOpenCLSwitchedOff(true);
    // A factory is set although OpenCL is switched off, so a count of 0 proves that the switch
    // wins.
    knImageApp::SetOpenCLManagerFactory(&CountingFactory);
    g_factoryCalls = 0;

    const wxString photo = MakeFile("photo.jpg");
    const wxString dropped = MakeFile("dropped.png");
    std::vector<std::string> log;
    bool queuedDuringInit = false;
    // The tasks are queued in an order unlike the expected one: the update reminder is added first
    // and must run last.
    app.onInitApplication = [&](TestImageApp& self) {
        self.AddStartupTask(std::make_unique<NoteTask>(kUpdateReminderPriority, "update reminder", log));
        self.AddStartupTask(std::make_unique<OpenAtStartupTask>(photo, false));
        // The queue owns the task. The application keeps a bare pointer, which has to be cleared
        // once the task is cancelled or has run.
        self.exampleTask = self.AddStartupTask(std::make_unique<OpenAtStartupTask>("/res/example.jpg", true));
        self.AddStartupTask(std::make_unique<NoteTask>(kMenuCommandPriority, "menu", log));
        queuedDuringInit = self.GetStartupTaskCount() == 4;
    };
    // While the command-line file opens, the desktop asks to open another.
    app.onOpen = [&](const wxString& file) {
        log.push_back("open " + std::string(file.utf8_str().data()));
        // Opening the dropped file comes through this hook again; without the condition it would
        // send request after request.
        if (file == photo) {
            wxArrayString request;
            // The first name does not exist, so the request has to pass over it to reach the
            // dropped file.
            request.Add(wxString::FromUTF8(m_folder.File("missing.png").c_str()));
            request.Add(dropped);
            app.MacOpenFiles(request);
        }
    };

    ASSERT_TRUE(app.CallOnInit());
    EXPECT_TRUE(queuedDuringInit);
    EXPECT_FALSE(app.IsStartupFinished());
    // All four tasks are still waiting, because nothing runs before the event loop does.
    EXPECT_TRUE(log.empty());
    // The command-line option --noversion has switched the version off.
    EXPECT_FALSE(ShowVersionInTitle());
    EXPECT_EQ(g_factoryCalls, 0);
    EXPECT_EQ(app.GetOpenCLManager(), nullptr);

    ASSERT_TRUE(PumpUntil([&] { return app.IsStartupFinished(); }));
    // The photo opens first, the request made during it opens the dropped file at once and cancels
    // the example, and then menu and update reminder follow by priority.
    EXPECT_EQ(log, (std::vector<std::string>{"open " + std::string(photo.utf8_str().data()),
                                             "open " + std::string(dropped.utf8_str().data()), "menu",
                                             "update reminder"}));
    EXPECT_EQ(app.exampleTask, nullptr);
    EXPECT_EQ(app.GetStartupTaskCount(), 0u);

    // Queued after start-up: runs at once and is gone.
    EXPECT_EQ(app.AddStartupTask(std::make_unique<NoteTask>(99, "late", log)), nullptr);
    EXPECT_EQ(log.back(), "late");

    // The migration ran before the application's start-up hook.
    std::unique_ptr<wxFileConfig> current(CreateConfig("Ampliora 6"));
    // The value was written under "Ampliora 5" and is read under "Ampliora 6".
    EXPECT_EQ(current->Read("/OutputFormat", ""), "png");
    app.productId = kNoProduct;
    // The command-line option changed this process-wide switch, and the fixture does not reset it.
    SetShowVersionInTitle(true);
}

// The example image opens and, while it does (its progress dialog lets the
// toolkit handle events), the desktop asks to open a file: the running task
// is out of the queue, so the request cannot delete it under its own feet.
TEST_F(ImageApp, OpenFileRequestWhileTheExampleOpens)
{
    TestImageApp& app = TheTestApp();
    if (app.IsStartupFinished())
        GTEST_SKIP() << "start-up already ran in this process";
    knImageApp::SetOpenCLManagerFactory(&CountingFactory);
    g_factoryCalls = 0;
    const wxString dropped = MakeFile("dropped.png");
    app.onInitApplication = [&](TestImageApp& self) {
        self.exampleTask = self.AddStartupTask(std::make_unique<OpenAtStartupTask>("/res/example.jpg", true));
    };
    // Both flags start with the opposite of the expected value, so the checks fail if the hook is
    // not reached.
    bool exampleStillKnown = false;
    bool removed = true;
    app.onOpen = [&](const wxString& file) {
        // The dropped file comes through here as well and must not start another request.
        if (file != "/res/example.jpg")
            return;
        exampleStillKnown = app.exampleTask != nullptr;
        // The pointer is still set while the task runs, but the task has left the queue, so there
        // is nothing to remove and the call returns false.
        removed = app.RemoveStartupTask(app.exampleTask);
        wxArrayString request;
        request.Add(dropped);
        app.MacOpenFiles(request);
    };
    ASSERT_TRUE(app.CallOnInit());
    // OpenCL is not switched off: the manager is made, without CPU devices.
    EXPECT_EQ(g_factoryCalls, 1);
    EXPECT_FALSE(g_includeCpuDevices);
    EXPECT_NE(app.GetOpenCLManager(), nullptr);

    ASSERT_TRUE(PumpUntil([&] { return app.IsStartupFinished(); }));
    EXPECT_TRUE(exampleStillKnown);
    EXPECT_FALSE(removed);
    // The example is recorded first and the file from the nested request second; neither replaces
    // the other.
    EXPECT_EQ(OpenedNames(app), (std::vector<std::string>{"/res/example.jpg (example)",
                                                           std::string(dropped.utf8_str().data())}));
    // The application forgot the task once it had run.
    EXPECT_EQ(app.exampleTask, nullptr);
}

TEST_F(ImageApp, OpenFileRequestTakesTheFirstExistingFile)
{
    TestImageApp& app = TheTestApp();
    const wxString second = MakeFile("second.tif");
    const wxString third = MakeFile("third.tif");
    wxArrayString files;
    files.Add(wxString::FromUTF8(m_folder.File("missing.jpg").c_str()));
    files.Add(second);
    files.Add(third);
    // The qualified name calls the base class version directly, without virtual dispatch.
    app.knImageApp::MacOpenFiles(files);
    // The missing name is passed over, second.tif opens, and third.tif is ignored although it
    // exists.
    ASSERT_EQ(app.opened.size(), 1u);
    EXPECT_EQ(app.opened[0].fileName, second);
    EXPECT_FALSE(app.opened[0].example);

    wxArrayString none;
    none.Add("/no/such/file.jpg");
    app.knImageApp::MacOpenFiles(none);
    app.knImageApp::MacOpenFiles(wxArrayString());
    // Neither a list of missing files nor an empty list opens anything, so the count stays at 1.
    EXPECT_EQ(app.opened.size(), 1u);
}

// Exactly one argument after the program name counts as the file; with none or with two the result
// is empty. Options are not filtered out, so --noversion is returned like a file name.
TEST_F(ImageApp, StartupFileIsTheOneArgument)
{
    TestImageApp& app = TheTestApp();
    // The loop replaces the application's arguments, so they are saved and restored at the end for
    // later cases.
    const wxArrayString saved = app.argv.GetArguments();
    struct Case {
        std::vector<const char*> arguments;
        const char* file;
    };
    const Case cases[] = {
        {{"ampliora"}, ""},
        {{"ampliora", "/photos/my beach.jpg"}, "/photos/my beach.jpg"},
        {{"ampliora", "--noversion"}, "--noversion"},
        {{"ampliora", "a.jpg", "b.jpg"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<char*> arguments;
        for (const char* argument : c.arguments)
            arguments.push_back(const_cast<char*>(argument));
        app.argv.Init(static_cast<int>(arguments.size()), arguments.data());
        EXPECT_EQ(app.GetStartupFileArgument(), c.file);
    }
    std::vector<std::string> keep;
    for (const wxString& argument : saved)
        keep.push_back(argument.utf8_str().data());
    // Filled in a second loop, once keep has its final size: growing keep could move its strings
    // and leave these pointers dangling.
    std::vector<char*> restore;
    for (std::string& argument : keep)
        restore.push_back(argument.data());
    app.argv.Init(static_cast<int>(restore.size()), restore.data());
}

TEST_F(ImageApp, TaskKindsReachTheApplication)
{
    TestImageApp& app = TheTestApp();
    OpenAtStartupTask open("/a/b.jpg", true);
    EXPECT_EQ(open.GetPriority(), kOpenAtStartupPriority);
    open.Run(app);
    EXPECT_EQ(OpenedNames(app), (std::vector<std::string>{"/a/b.jpg (example)"}));

    // A menu command is posted, not handled inside the task.
    const int id = wxWindow::NewControlId();
    // Counted by reference from the handler, which is why the handler is removed again before the
    // case ends.
    int handled = 0;
    const auto count = [&](wxCommandEvent&) { ++handled; };
    // The same functor object is used for binding and unbinding, as the toolkit needs it to find
    // the handler again.
    app.Bind(wxEVT_MENU, count, id);
    DoMenuCommandTask menu(id);
    EXPECT_EQ(menu.GetPriority(), kMenuCommandPriority);
    menu.Run(app);
    // Still 0 directly after Run, since the posted command waits for the event loop.
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(PumpUntil([&] { return handled == 1; }));
    app.Unbind(wxEVT_MENU, count, id);
}

TEST_F(ImageApp, CodecsInTheirOrder)
{
    TestImageApp& app = TheTestApp();
    // Other cases may have left codecs registered; starting from an empty registry makes the
    // indexes below begin at 0.
    ShutdownCodecs();
    app.RegisterCodecs();
    std::vector<std::string> first;
    for (uint64_t i = 0; i < GetCodecCount(); ++i)
        first.push_back(GetCodec(i)->GetExtensions()[0].c_str());
    EXPECT_EQ(first.size(), 7u);
    // Camera RAW, TIFF, PNG, JPEG, BMP, TGA, GIF.
    ASSERT_GE(first.size(), 7u);
    EXPECT_EQ(first[1], "tif");
    EXPECT_EQ(first[2], "png");
    EXPECT_EQ(first[3], "jpg");
    EXPECT_EQ(first[4], "bmp");
    EXPECT_EQ(first[5], "tga");
    EXPECT_EQ(first[6], "gif");
    EXPECT_NE(FindCodecByExtension("dng"), nullptr);
    // The first codec is identified by a lookup of dng, so the case does not depend on which
    // extension it lists first.
    EXPECT_EQ(FindCodecByExtension("dng"), GetCodec(0));
    EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_PNG), nullptr);
    // Leaves the registry empty, so code that needs codecs afterwards has to register them again.
    ShutdownCodecs();
}

} // namespace
