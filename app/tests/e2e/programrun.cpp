/*
 * Runs the real program inside the test process while a script on a second thread operates it.
 * RunProgram installs the dialog hook, the file dialog runner and a scripted application object,
 * then enters the toolkit's main loop; a successful start-up launches the script's thread. The
 * script acts through fake X events on its own connection and through functions queued to the GUI
 * thread, whose completion it waits for. The records of dialogs and the prepared answers belong to
 * the GUI thread, so the script reaches them through such calls. One mutex and condition variable
 * carry the progress of these calls and the end of the main loop between the threads.
 */
#include "app/tests/e2e/programrun.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/arrstr.h>

#include "app/app.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/tests/e2e/gtkscreen.h"
#include "app/tests/e2e/e2esupport.h"
#include "foundation/settings.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/imageapp/gui/filedialogs.h"
#include "privlibs/update/update.h"

using namespace std::chrono_literals;

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// How long the GUI thread may take to answer one call of the script.
constexpr auto kGuiAnswerLimit = 30s;
// Pacing of the fake input: the server and GTK see each event apart, as
// from a person's hand.
constexpr auto kInputStep = 12ms;
constexpr auto kAfterRelease = 25ms;
// The pause between two checks of a condition; each check is a round trip to the GUI thread.
constexpr int kPollMs = 15;
// How long GTK's transitions of a control's look take.
constexpr int kSettleMs = 400;
// How long a drop-down list takes to open after the click.
constexpr int kListOpenMs = 300;

// ---- GUI-thread state of the run ----

std::vector<DialogSeen> g_dialogsSeen;
// Dialogs now being shown, the innermost last. The pointers are not owned: the hook adds one when
// a dialog opens and removes it when its modal loop is over.
std::vector<wxDialog*> g_openDialogs;
// Stays in force for later boxes until it is replaced. While it is empty, or when it returns
// wxID_NONE, a message box counts as unexpected.
std::function<int(const DialogSeen&)> g_messageAnswer;
// An empty path leaves the dialog without a chosen file; an empty extension keeps the file type
// that the dialog proposes.
struct FileAnswer {
    std::string path;
    std::string extension;
};
// Good for one dialog: AnswerFileDialog uses it up, so it must be set again before the next one
// opens.
std::optional<FileAnswer> g_fileAnswer;
std::vector<FileDialogSeen> g_fileDialogsSeen;

// The filter whose pattern names "*.<extension>" in a toolkit wildcard
// ("PNG|*.png|JPEG|*.jpg;*.jpeg"); -1 when none does.
int FindFilterIndex(const wxString& wildcard, const std::string& extension)
{
    // Descriptions and patterns alternate, so the patterns sit at the odd places. In the example
    // above "*.jpeg" is found in part 3, and 3 / 2 gives filter 1, the second one.
    const wxArrayString parts = wxSplit(wildcard, '|');
    const wxString wanted = "*." + wxString::FromUTF8(extension.c_str()).Lower();
    for (size_t i = 1; i < parts.size(); i += 2) {
        const wxArrayString patterns = wxSplit(parts[i], ';');
        for (const wxString& pattern : patterns)
            if (pattern.Lower().Trim().Trim(false) == wanted)
                return static_cast<int>(i / 2);
    }
    return -1;
}

// Takes the place of the file dialogs while a run lasts. The request is recorded before an answer
// is looked for, so a dialog that nobody expected shows up among the dialogs seen as well.
FileDialogAnswer AnswerFileDialog(const FileDialogRequest& request)
{
    FileDialogSeen seen;
    seen.save = request.kind == kSaveFileDialog;
    seen.folder = Utf8(request.folder);
    seen.proposedName = Utf8(request.defaultFile);
    seen.wildcard = Utf8(request.wildcard);
    seen.proposedFilter = request.filterIndex;
    g_fileDialogsSeen.push_back(seen);

    FileDialogAnswer answer;
    if (!g_fileAnswer) {
        ADD_FAILURE() << "a file dialog nobody expected (proposed name '" << seen.proposedName << "')";
        return answer;
    }
    const FileAnswer chosen = *g_fileAnswer;
    // Cleared before anything else is decided, so that a second dialog cannot reuse the answer and
    // is reported instead.
    g_fileAnswer.reset();
    if (chosen.path.empty())
        return answer;
    answer.ok = true;
    answer.path = wxString::FromUTF8(chosen.path.c_str());
    // The proposed file type is the fallback: an extension that the wildcard lacks fails the test,
    // but the dialog is still accepted with this type.
    answer.filterIndex = request.filterIndex;
    if (!chosen.extension.empty()) {
        const int index = FindFilterIndex(request.wildcard, chosen.extension);
        EXPECT_GE(index, 0) << "no file type for ." << chosen.extension << " in " << seen.wildcard;
        if (index >= 0)
            answer.filterIndex = index;
    }
    return answer;
}

// Message boxes are answered by the script's answerer; every other dialog
// is shown for real and driven by the script with the mouse and keys.
class ScriptDialogHook : public wxModalDialogHook {
protected:
    // The return value decides what the toolkit does: wxID_NONE lets the dialog come up, anything
    // else becomes the result of ShowModal without showing it. Message boxes and the toolkit's own
    // file and folder dialogs therefore never reach the screen; other dialogs do and join the open
    // ones.
    int Enter(wxDialog* dialog) override
    {
        DialogSeen seen;
        seen.title = Utf8(dialog->GetTitle());
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            seen.messageBox = true;
            seen.message = Utf8(box->GetMessage());
            seen.style = box->GetMessageDialogStyle();
            int answer = g_messageAnswer ? g_messageAnswer(seen) : wxID_NONE;
            if (answer == wxID_NONE) {
                ADD_FAILURE() << "a message box nobody expected: " << seen.title << ": " << seen.message;
                // The test has already failed here; an answer is still needed so that the program
                // goes on instead of waiting at a box that no one will click.
                answer = wxID_CANCEL;
            }
            seen.answer = answer;
            g_dialogsSeen.push_back(seen);
            return answer;
        }
        if (dynamic_cast<wxFileDialog*>(dialog) || dynamic_cast<wxDirDialog*>(dialog)) {
            ADD_FAILURE() << "the toolkit's own file dialog came up: " << seen.title;
            seen.answer = wxID_CANCEL;
            g_dialogsSeen.push_back(seen);
            return wxID_CANCEL;
        }
        seen.answer = wxID_NONE;
        g_dialogsSeen.push_back(seen);
        g_openDialogs.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        // Searched by pointer rather than popped from the end, so a dialog that is not in the list
        // changes nothing.
        for (auto it = g_openDialogs.begin(); it != g_openDialogs.end(); ++it) {
            if (*it == dialog) {
                g_openDialogs.erase(it);
                break;
            }
        }
    }
};

// Writes the settings a returning user has, before the program reads
// them.
void PrepareSettings(const RunSetup& setup)
{
    if (setup.askedAboutUpdatesRecently) {
        // Unix time in seconds, one minute back, so that the program finds a recent date on
        // record.
        const int64_t minuteAgo = static_cast<int64_t>(std::time(nullptr)) - 60;
        WriteConfigString(kScopeProduct, "LastAskedCheckForUpdate", FormatSettingNumber(minuteAgo));
    }
    if (!setup.updateServer.empty())
        WriteConfigString(kScopeProduct, kUpdateServerAddressKey, wxString::FromUTF8(setup.updateServer.c_str()));
}

} // namespace

// An answerer that consents to whatever is asked: Yes where the box has Yes and No buttons, OK
// otherwise.
int Agree(const DialogSeen& box)
{
    return (box.style & wxYES_NO) ? wxID_YES : wxID_OK;
}

// ---- the script's link to the program ----

struct Script::Shared {
    // Guards the ended flag and the state of the queued GUI calls. Changes that a waiting thread
    // must notice are announced through the condition variable below.
    std::mutex mutex;
    std::condition_variable changed;
    // The main loop has ended: queued calls will never run.
    bool ended = false;
    // The script's own connection to the X server, for XTest.
    Display* display = nullptr;

    // Runs when the last owner lets go. The application object, the script's thread and queued
    // calls share ownership, so the connection stays open for as long as the script can still send
    // events.
    ~Shared()
    {
        if (display)
            XCloseDisplay(display);
    }
};

namespace {

// The script's thread; joined once the program's entry has returned.
std::thread g_scriptThread;

// Dialogs open one over the other at most (a question over a progress
// dialog over a settings dialog, say).
constexpr int kMostNestedDialogs = 4;

// A call goes from queued to running to done, or from queued to cancelled. A cancelled call must
// not run its function any more, because the caller that owns the function has moved on.
struct GuiCall {
    enum State { kQueued, kRunning, kDone, kCancelled };
    State state = kQueued;
};

// The program's own application class with the script attached: settings are prepared before its
// start-up, the script's thread starts after it, and the end of the loop is announced before its
// clean-up.
class ScriptedApp : public AmApp {
public:
    ScriptedApp(const RunSetup& setup, const ScriptBody& body, std::shared_ptr<Script::Shared> shared)
        : m_setup(setup), m_body(body), m_shared(std::move(shared))
    {
    }

    // When the program's start-up fails, no thread is started and RunProgram has nothing to join.
    bool OnInit() override
    {
        PrepareSettings(m_setup);
        if (!AmApp::OnInit())
            return false;
        // The thread may outlive the application object: after the loop has
        // ended it only looks at files and its own records.
        g_scriptThread = std::thread([body = m_body, shared = m_shared] { RunScript(body, shared); });
        return true;
    }

    int OnExit() override
    {
        {
            // RunOnGui queues its calls under the same mutex. A call is thus either queued before
            // the flag is set, or its caller sees the flag and queues nothing.
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->ended = true;
        }
        m_shared->changed.notify_all();
        return AmApp::OnExit();
    }

private:
    // The body of the script's thread. A scenario that quit the program itself returns early;
    // otherwise the steps after it bring the program to its end, so that wxEntry can return and
    // RunProgram can join this thread.
    static void RunScript(const ScriptBody& body, const std::shared_ptr<Script::Shared>& shared)
    {
        Script script(shared);
        body(script);
        if (script.HasEnded())
            return;
        // The script's answers may refer to what it no longer holds.
        script.Gui(
            [] {
                g_messageAnswer = nullptr;
                g_fileAnswer.reset();
            },
            "forgetting the script's answers");
        // A script that stopped early (a failed assertion) leaves the
        // program running: close it for the script.
        {
            // A modal dialog lives on the stack of the call that shows it,
            // as a child of the main window: the window may only go once
            // every dialog's loop has returned, or destroying the window
            // would free a dialog it does not own.
            for (int depth = 0; depth < kMostNestedDialogs; ++depth) {
                // Closes from the inside out: with a question over a settings dialog, the first
                // pass closes the question, the second the settings, and the third finds nothing
                // and leaves the loop.
                wxDialog* dialog = script.Gui([] { return Script::OpenDialog(); }, "the open dialog");
                if (!dialog)
                    break;
                script.Gui(
                    [dialog] {
                        // The dialog may have closed by itself since the call before; it is
                        // compared with the innermost one before the pointer is used.
                        if (Script::OpenDialog() == dialog)
                            dialog->EndModal(wxID_CANCEL);
                    },
                    "closing the open dialog");
                // EndModal only asks the modal loop to stop. The next dialog is not touched until
                // this one has left the list of open dialogs.
                if (!script.WaitUntil([dialog] { return Script::OpenDialog() != dialog; },
                                      "the open dialog to close"))
                    break;
            }
            script.Gui(
                [] {
                    // A forced close, which the window's close handler cannot veto.
                    if (MainFrame* frame = Script::Frame())
                        frame->Close(true);
                },
                "closing the main window");
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->changed.wait_for(lock, kGuiAnswerLimit, [&] { return shared->ended; });
        }
    }

    RunSetup m_setup;
    ScriptBody m_body;
    std::shared_ptr<Script::Shared> m_shared;
};

// Set before the program starts and never cleared, so a second run in the same process is refused
// even if the first failed to start. Restarts go through RunAgain, which uses a new process.
bool g_ranOnce = false;

} // namespace

// Returns the program's exit code, or -1 when this process has already had its run. It blocks
// until both the main loop and the script are through, then puts back the previous working folder,
// dialog runner and hooks.
int RunProgram(const RunSetup& setup, const ScriptBody& body)
{
    if (g_ranOnce) {
        ADD_FAILURE() << "the program runs once per process";
        return -1;
    }
    g_ranOnce = true;
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    if (!setup.folder.empty())
        std::filesystem::current_path(setup.folder);

    std::vector<std::string> storage;
    storage.push_back("ampliora");
    for (const std::string& argument : setup.arguments)
        storage.push_back(argument);
    // The pointers refer to the strings in storage, so they are taken only once storage is full: a
    // later push_back could move the strings. With "photo.jpg" as the only argument, argc is 2 and
    // argv has three entries, the last one null.
    std::vector<char*> argv;
    for (std::string& text : storage)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());

    auto shared = std::make_shared<Script::Shared>();
    ScriptDialogHook hook;
    hook.Register();
    FileDialogRunner previousRunner = SetFileDialogRunner(&AnswerFileDialog);
    // Must come before wxEntry, which uses the instance set here instead of creating one, and
    // deletes it during its clean-up.
    wxApp::SetInstance(new ScriptedApp(setup, body, shared));
    // The toolkit's entry, as the program's own main runs it: start-up, the
    // main loop until the last window is gone, the exit.
    const int exitCode = wxEntry(argc, argv.data());
    // The script may still be busy after the loop has ended, and its body can refer to the test's
    // local variables; those must outlive it. The answers below are also reset only when no script
    // can set them.
    if (g_scriptThread.joinable())
        g_scriptThread.join();
    g_messageAnswer = nullptr;
    g_fileAnswer.reset();
    SetFileDialogRunner(previousRunner);
    hook.Unregister();
    std::filesystem::current_path(previousFolder);
    return exitCode;
}

// ---- Script ----

Script::Script(std::shared_ptr<Shared> shared) : m_shared(std::move(shared))
{
    // Connects to the display named in the environment. Without a connection the input methods
    // return without sending anything, while calls to the GUI thread still work.
    m_shared->display = XOpenDisplay(nullptr);
    if (!m_shared->display)
        ADD_FAILURE() << "the script cannot reach the X server";
}

bool Script::HasEnded() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->ended;
}

// An open dialog counts as not yet started. The update question of a first start must therefore be
// answered before this is called, or the wait runs out.
bool Script::WaitUntilStarted(int ms)
{
    return WaitUntil(
        [] {
            LattixApp* app = GetLattixApp();
            MainFrame* frame = Frame();
            return app && frame && frame->IsShownOnScreen() && app->IsStartupFinished() && !OpenDialog();
        },
        "the start-up to finish", ms);
}

bool Script::WaitForEnd(int ms)
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    // The flag is tested before waiting, so a program that has already ended gives true at once.
    if (m_shared->changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_shared->ended; }))
        return true;
    ADD_FAILURE() << "the program did not end within " << ms << " ms";
    return false;
}

// Goes through the File menu as a person would. The title is translated on the GUI thread first,
// so this works in whichever language the program runs.
bool Script::Quit()
{
    const wxString file = Gui([] { return TranslateText("File"); }, "the File menu's title");
    return ChooseMenu(file, kCmdQuit) && WaitForEnd();
}

// Runs the function on the GUI thread and blocks until it has finished. False means that it did
// not run because the program ended; failWhenEnded decides whether that also fails the test. It
// must not be called from the GUI thread itself: the wait would block the very loop that has to
// run the function.
bool Script::RunOnGui(const std::function<void()>& f, const char* what, bool failWhenEnded)
{
    auto call = std::make_shared<GuiCall>();
    std::shared_ptr<Shared> shared = m_shared;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->ended) {
            if (failWhenEnded)
                ADD_FAILURE() << "the program has already ended (" << what << ")";
            return false;
        }
        // Queued with the mutex held: OnExit needs it to set the flag, so the application object
        // still exists here. The function is captured by reference, which holds because this
        // method returns only after it has run or after the call is cancelled.
        wxTheApp->CallAfter([call, shared, &f] {
            {
                std::lock_guard<std::mutex> inner(shared->mutex);
                if (call->state == GuiCall::kCancelled)
                    return;
                call->state = GuiCall::kRunning;
            }
            // Runs without the mutex, since the waiting thread needs it to wake up and check its
            // deadline.
            f();
            {
                std::lock_guard<std::mutex> inner(shared->mutex);
                call->state = GuiCall::kDone;
            }
            shared->changed.notify_all();
        });
    }
    std::unique_lock<std::mutex> lock(shared->mutex);
    // Fixed once, so that wake-ups meant for other waiters do not extend the limit.
    const auto deadline = std::chrono::steady_clock::now() + kGuiAnswerLimit;
    while (call->state != GuiCall::kDone) {
        // Only a call that has not begun can be cancelled. A running one is waited for even after
        // the end, because it still uses the caller's variables.
        if (call->state == GuiCall::kQueued && shared->ended) {
            call->state = GuiCall::kCancelled;
            if (failWhenEnded)
                ADD_FAILURE() << "the program ended before it answered (" << what << ")";
            return false;
        }
        if (shared->changed.wait_until(lock, deadline) == std::cv_status::timeout &&
            call->state != GuiCall::kDone) {
            std::fprintf(stderr, "e2e: the program did not answer for %lld s (%s): it hangs\n",
                         static_cast<long long>(kGuiAnswerLimit.count()), what);
            std::fflush(stderr);
            // Leaves without destructors or joins: with the GUI thread stuck, an orderly exit
            // would wait for it forever.
            std::_Exit(3);
        }
    }
    return true;
}

// The condition runs on the GUI thread, so it may look at windows and at the dialog records. It is
// tried before the deadline is checked, which gives it at least one chance even with a limit of 0.
bool Script::WaitUntil(const std::function<bool()>& condition, const std::string& what, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (HasEnded()) {
            ADD_FAILURE() << "the program ended while waiting for: " << what;
            return false;
        }
        if (Gui(condition, what.c_str()))
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "waited " << ms << " ms in vain for: " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

// Only the script sleeps; the program's loop goes on handling events meanwhile.
void Script::Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

MainFrame* Script::Frame()
{
    LattixApp* app = GetLattixApp();
    return app ? app->GetFrame() : nullptr;
}

// ---- input ----

namespace {

void Flush(Display* display, std::chrono::milliseconds pause)
{
    // XSync returns once the server has processed the requests, so the pause counts from the
    // event's arrival there and not from its being buffered here.
    XSync(display, False);
    std::this_thread::sleep_for(pause);
}

} // namespace

void Script::MoveTo(wxPoint screen)
{
    if (!m_shared->display)
        return;
    // Screen -1 stands for the screen the pointer is on; the coordinates are absolute.
    XTestFakeMotionEvent(m_shared->display, -1, screen.x, screen.y, CurrentTime);
    Flush(m_shared->display, kInputStep);
}

void Script::Click(wxPoint screen)
{
    Display* display = m_shared->display;
    if (!display)
        return;
    MoveTo(screen);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    Flush(display, kInputStep);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    Flush(display, kAfterRelease);
}

// Moves in equal parts with the button held, so that the program sees a drag and not a jump. From
// x 100 to 200 in 8 steps the first stop is 112 and the last exactly 200. With 0 steps the button
// is released where it was pressed.
void Script::Drag(wxPoint from, wxPoint to, int steps)
{
    Display* display = m_shared->display;
    if (!display)
        return;
    MoveTo(from);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    Flush(display, kInputStep);
    for (int i = 1; i <= steps; ++i)
        MoveTo(wxPoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    Flush(display, kAfterRelease);
}

// Takes a function rather than a window, so that the window is looked up on the GUI thread at the
// moment it is needed. A missing or hidden window gives an empty rectangle.
wxRect Script::ScreenRectOf(const std::function<wxWindow*()>& window)
{
    return Gui(
        [&] {
            wxWindow* w = window();
            return w && w->IsShownOnScreen() ? w->GetScreenRect() : wxRect();
        },
        "the window's place on the screen");
}

void Script::ClickWindow(const std::function<wxWindow*()>& window)
{
    const wxRect rect = ScreenRectOf(window);
    if (rect.IsEmpty()) {
        ADD_FAILURE() << "the window to click is not on the screen";
        return;
    }
    // Aims at the centre: a window of 100 x 30 at (40, 20) is clicked at (90, 35).
    Click(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

void Script::ClickWindowAt(const std::function<wxWindow*()>& window, wxPoint client)
{
    const wxPoint screen = Gui(
        [&] {
            wxWindow* w = window();
            return w && w->IsShownOnScreen() ? w->ClientToScreen(client) : wxDefaultPosition;
        },
        "the window's place on the screen");
    if (screen == wxDefaultPosition) {
        ADD_FAILURE() << "the window to click is not on the screen";
        return;
    }
    Click(screen);
}

// The name is an X key symbol such as "Return", "Down" or "a". Modifiers go down before the key
// and come up after it in reverse order, so the key is pressed while all of them are held.
void Script::Key(const char* keyName, int modifiers)
{
    Display* display = m_shared->display;
    if (!display)
        return;
    const KeySym symbol = XStringToKeysym(keyName);
    // XKeysymToKeycode gives 0 for a symbol that the current keyboard layout lacks, so 0 covers
    // both an unknown name and a missing key.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) {
        ADD_FAILURE() << "no key for " << keyName;
        return;
    }
    std::vector<KeyCode> held;
    if (modifiers & wxMOD_CONTROL)
        held.push_back(XKeysymToKeycode(display, XK_Control_L));
    if (modifiers & wxMOD_SHIFT)
        held.push_back(XKeysymToKeycode(display, XK_Shift_L));
    if (modifiers & wxMOD_ALT)
        held.push_back(XKeysymToKeycode(display, XK_Alt_L));
    for (KeyCode modifier : held) {
        XTestFakeKeyEvent(display, modifier, True, CurrentTime);
        Flush(display, kInputStep);
    }
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    Flush(display, kInputStep);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    Flush(display, kInputStep);
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
        Flush(display, kInputStep);
    }
    Flush(display, kAfterRelease);
}

void Script::Type(const std::string& text)
{
    Display* display = m_shared->display;
    if (!display)
        return;
    for (char c : text) {
        // Printable ASCII characters are their own key symbols.
        const KeySym symbol = static_cast<unsigned char>(c);
        const KeyCode code = XKeysymToKeycode(display, symbol);
        if (code == 0) {
            ADD_FAILURE() << "no key types '" << c << "'";
            // The failure is recorded and the rest of the text is still typed.
            continue;
        }
        // Compares the character with what its key gives unshifted: "a" and "A" share a key whose
        // plain symbol is "a", so only "A" needs Shift.
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        if (shifted) {
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
            Flush(display, kInputStep);
        }
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        Flush(display, kInputStep);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        Flush(display, kInputStep);
        if (shifted) {
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
            Flush(display, kInputStep);
        }
    }
    Flush(display, kAfterRelease);
}

// The click gives the field the focus and Ctrl+A selects what it holds, so the typed text replaces
// the old content instead of being added to it.
void Script::TypeInto(const std::function<wxWindow*()>& field, const std::string& text)
{
    ClickWindow(field);
    Key("a", wxMOD_CONTROL);
    Type(text);
}

// Works by keyboard in the opened list: from entry 1 to entry 4 it presses Down three times and
// then Return. An entry that is already chosen returns true without opening the list.
bool Script::ChooseFromList(const std::function<wxChoice*()>& list, const wxString& entry)
{
    const std::string name = Utf8(entry);
    int from = wxNOT_FOUND;
    int to = wxNOT_FOUND;
    Gui(
        [&] {
            if (wxChoice* choice = list()) {
                from = choice->GetSelection();
                to = choice->FindString(entry, true);
            }
        },
        "the list's entries");
    if (to == wxNOT_FOUND) {
        ADD_FAILURE() << "no entry '" << name << "' in the list";
        return false;
    }
    if (from == to)
        return true;
    ClickWindow([&] { return static_cast<wxWindow*>(list()); });
    // The open list highlights the chosen entry (the first with none).
    Pause(kListOpenMs);
    // With nothing chosen the count starts at the first entry: entry 2 then takes two presses of
    // Down, and entry 0 only Return.
    const int start = from == wxNOT_FOUND ? 0 : from;
    const char* key = to > start ? "Down" : "Up";
    for (int i = 0; i < std::abs(to - start); ++i)
        Key(key);
    Key("Return");
    return WaitUntil([&] { return list() && list()->GetSelection() == to; }, "the list to show '" + name + "'");
}

void Script::ParkPointer()
{
    const wxSize screen = Gui([] { return wxGetDisplaySize(); }, "the screen's size");
    // The last pixel in the bottom right corner: (1919, 1079) on a screen of 1920 x 1080.
    MoveTo(wxPoint(screen.x - 1, screen.y - 1));
}

// ---- menus ----

bool Script::ClickMenuWidget(const std::function<void*()>& widget, const std::string& what)
{
    // Filled in on the GUI thread by each check and read here after the last one, so the place and
    // the sensitivity come from the same look at the widget.
    wxRect rect;
    bool sensitive = false;
    if (!WaitUntil(
            [&] {
                void* w = widget();
                rect = GetWidgetScreenRect(w);
                sensitive = IsWidgetSensitive(w);
                return !rect.IsEmpty();
            },
            what + " on the screen"))
        return false;
    if (!sensitive) {
        ADD_FAILURE() << what << " is disabled";
        return false;
    }
    // Into the item in a few steps, as a hand moves: GTK takes the item as
    // entered and selected from the motion inside it.
    const int middle = rect.y + rect.height / 2;
    // An item 120 wide at x 10 gets the pointer at 30, 50 and 70; the last stop is the centre,
    // where the click follows.
    for (int step = 1; step <= 3; ++step)
        MoveTo(wxPoint(rect.x + rect.width * step / 6, middle));
    Click(wxPoint(rect.x + rect.width / 2, middle));
    return true;
}

// Turns a command's id into the labels on the way to it and leaves the clicking to ChooseMenuPath.
// The item's own label comes first, then the walk upwards puts each submenu's label in front of
// it, giving for instance "Languages", "Deutsch".
bool Script::ChooseMenu(const wxString& menuTitle, int itemId)
{
    // The labels of the submenus that lead to the item, then the item's.
    const std::vector<wxString> labels = Gui(
        [&] {
            std::vector<wxString> path;
            MainFrame* frame = Frame();
            wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
            const int index = bar ? bar->FindMenu(menuTitle) : wxNOT_FOUND;
            if (index == wxNOT_FOUND)
                return path;
            wxMenu* top = bar->GetMenu(static_cast<size_t>(index));
            wxMenu* holder = nullptr;
            // FindItem also searches submenus and reports the menu that holds the item directly.
            // For an item right in the top menu that is the top menu itself, and the loop below
            // adds nothing.
            wxMenuItem* item = top->FindItem(itemId, &holder);
            if (!item)
                return path;
            path.push_back(item->GetItemLabelText());
            for (wxMenu* menu = holder; menu && menu != top; menu = menu->GetParent()) {
                wxMenu* parent = menu->GetParent();
                if (!parent)
                    break;
                for (wxMenuItem* candidate : parent->GetMenuItems())
                    if (candidate->GetSubMenu() == menu)
                        path.insert(path.begin(), candidate->GetItemLabelText());
            }
            return path;
        },
        "finding the menu item");
    if (labels.empty()) {
        ADD_FAILURE() << "no item " << itemId << " in the menu " << Utf8(menuTitle);
        return false;
    }
    return ChooseMenuPath(menuTitle, labels);
}

// Opens the menu by its title and clicks through the labels, one per level, waiting for each
// pop-up to be mapped before going into it. True means that the menu was seen to close, or that
// the program ended.
bool Script::ChooseMenuPath(const wxString& menuTitle, const std::vector<wxString>& labels)
{
    const std::string title = Utf8(menuTitle);
    // The menus along the path, found anew on the GUI thread each time.
    auto findMenu = [menuTitle]() -> wxMenu* {
        MainFrame* frame = Frame();
        wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
        const int index = bar ? bar->FindMenu(menuTitle) : wxNOT_FOUND;
        return index == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(index));
    };
    // Starts again from the menu bar and follows the labels down to the given depth. If several
    // items of one menu share a label, the last of them is taken.
    auto findItem = [findMenu, labels](size_t depth) -> wxMenuItem* {
        wxMenu* menu = findMenu();
        wxMenuItem* found = nullptr;
        for (size_t level = 0; menu && level <= depth; ++level) {
            found = nullptr;
            for (wxMenuItem* item : menu->GetMenuItems())
                if (item->GetItemLabelText() == labels[level])
                    found = item;
            menu = found ? found->GetSubMenu() : nullptr;
        }
        return found;
    };
    if (!Gui([&] { return findMenu() != nullptr; }, "finding the menu")) {
        ADD_FAILURE() << "no menu " << title << " in the menu bar";
        return false;
    }
    // The labels are looked up before the first click, so that a missing one is reported without
    // leaving a menu open on the screen.
    for (size_t depth = 0; depth < labels.size(); ++depth) {
        if (!Gui([&] { return findItem(depth) != nullptr; }, "finding the menu item")) {
            ADD_FAILURE() << "no item '" << Utf8(labels[depth]) << "' in the menu " << title;
            return false;
        }
    }

    if (!ClickMenuWidget([&] { return GetMenuTitleWidget(findMenu()); }, "the menu title " + title))
        return false;
    if (!WaitUntil([&] { return IsWidgetMapped(GetMenuPopupWidget(findMenu())); }, "the menu " + title + " to open"))
        return false;
    for (size_t depth = 0; depth < labels.size(); ++depth) {
        const std::string label = Utf8(labels[depth]);
        if (!ClickMenuWidget([&] { return GetMenuItemWidget(findItem(depth)); }, "the menu item '" + label + "'"))
            return false;
        // A click selects a submenu's item without opening the submenu
        // here; the arrow key opens it, as from the keyboard.
        if (depth + 1 < labels.size())
            Key("Right");
        if (depth + 1 < labels.size() &&
            !WaitUntil([&] { return IsWidgetMapped(GetMenuPopupWidget(findItem(depth)->GetSubMenu())); },
                       "the submenu '" + label + "' to open"))
            return false;
    }
    // The chosen command may end the program (Quit) before the menu is seen
    // to close.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        bool closed = false;
        // A result of false means that the program has ended; here that counts as success, and the
        // last argument keeps it from failing the test.
        if (!RunOnGui([&] { closed = !IsWidgetMapped(GetMenuPopupWidget(findMenu())); }, "the menu to close",
                      false) ||
            closed)
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the menu " << title << " stayed open";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

// ---- dialogs ----

void Script::AnswerMessageBoxes(std::function<int(const DialogSeen&)> answer)
{
    Gui([&] { g_messageAnswer = answer; }, "setting the message box answers");
}

// Looks for the id in the innermost open dialog and waits until the button is visible. It returns
// right after the click, without waiting for the dialog to close.
bool Script::ClickDialogButton(int id)
{
    wxRect rect;
    if (!WaitUntil(
            [&] {
                wxDialog* dialog = OpenDialog();
                wxWindow* button = dialog ? dialog->FindWindow(id) : nullptr;
                rect = button && button->IsShownOnScreen() ? button->GetScreenRect() : wxRect();
                return !rect.IsEmpty();
            },
            "the dialog's button " + std::to_string(id)))
        return false;
    Click(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    return true;
}

std::vector<DialogSeen> Script::DialogsSeen()
{
    // A copy made on the GUI thread, so the script can read it while the program goes on recording
    // dialogs.
    return Gui([] { return g_dialogsSeen; }, "the dialogs seen");
}

size_t Script::MessageBoxCount()
{
    return Gui(
        [] {
            size_t count = 0;
            for (const DialogSeen& seen : g_dialogsSeen)
                count += seen.messageBox ? 1 : 0;
            return count;
        },
        "counting the message boxes");
}

// The first argument is the number of boxes to skip: with 2 seen earlier, passing 2 waits for the
// third. Taking MessageBoxCount before an action and passing it here finds the box which that
// action brings up. The box is recorded after it was answered, so its answer is filled in.
bool Script::WaitForMessageBox(size_t count, DialogSeen& box, const std::string& what, int ms)
{
    return WaitUntil(
        [&] {
            size_t seen = 0;
            for (const DialogSeen& dialog : g_dialogsSeen) {
                if (!dialog.messageBox)
                    continue;
                if (seen++ == count) {
                    box = dialog;
                    return true;
                }
            }
            return false;
        },
        what, ms);
}

// For the GUI thread only. Message boxes are never found here, because the hook answers them
// without showing them.
wxDialog* Script::OpenDialog()
{
    return g_openDialogs.empty() ? nullptr : g_openDialogs.back();
}

// To be called before the step that opens the dialog, which otherwise finds no answer and fails
// the test.
void Script::AnswerFileDialog(const std::string& path, const std::string& extension)
{
    Gui([&] { g_fileAnswer = FileAnswer{path, extension}; }, "setting the file dialog's answer");
}

std::vector<FileDialogSeen> Script::FileDialogsSeen()
{
    return Gui([] { return g_fileDialogsSeen; }, "the file dialogs seen");
}

// ---- the screen ----

std::string Script::Screenshot(const std::function<wxWindow*()>& window, const std::string& name)
{
    // GTK animates changes of state (a control enabled again fades in):
    // the picture is taken once they have run.
    Pause(kSettleMs);
    // Measured after the pause, in case the window moved or changed its size meanwhile. The
    // picture is taken from the screen, so whatever covers this rectangle is in it too.
    const wxRect rect = ScreenRectOf(window);
    if (rect.IsEmpty()) {
        ADD_FAILURE() << "nothing on the screen to photograph for " << name;
        return std::string();
    }
    std::string error;
    const std::string path = GrabScreen(rect, name, error);
    if (path.empty())
        ADD_FAILURE() << "screenshot " << name << ": " << error;
    return path;
}
