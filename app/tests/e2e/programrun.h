// One run of the whole program inside the test process, driven as a person
// drives it. The program's own application class starts through the
// toolkit's entry with a command line, its main loop runs exactly as it
// does in build/app/ampliora, and a script runs beside it on a thread of its
// own: it looks at the program through short calls run on the GUI thread,
// moves the pointer and types through XTest (the X server's input, as a
// person's mouse and keyboard), answers message boxes through the
// toolkit's modal-dialog hook and the file dialogs through the frame's
// file-dialog seam. Nothing in the program yields or waits for the script.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class MainFrame;
class wxChoice;
class wxDialog;
class wxMenuItem;
class wxWindow;

// How the program is started.
struct RunSetup {
    // The command line after the program's name.
    std::vector<std::string> arguments;
    // The working folder of the run (relative arguments are read from it);
    // empty keeps the test's.
    std::string folder;
    // A user who was asked about updates a minute ago: no question at
    // start-up. False gives the first start's question.
    bool askedAboutUpdatesRecently = true;
    // The update server the program asks, as a user's setting; empty keeps
    // the shipped one.
    std::string updateServer;
};

// A message box or dialog the program showed, in the order shown.
struct DialogSeen {
    bool messageBox = false;
    std::string title;
    // The message box's text and its style (wxYES_NO, wxOK, icons).
    std::string message;
    long style = 0;
    // The answer given through the hook; wxID_NONE for a dialog that was
    // really shown.
    int answer = 0;
};

// The file dialog as the program asked for it, and what the person chose.
struct FileDialogSeen {
    bool save = false;
    std::string folder;
    std::string proposedName;
    std::string wildcard;
    int proposedFilter = -1;
};

// The answer of a person who agrees: Yes to a question, OK to a note.
int Agree(const DialogSeen& box);

class Script;
using ScriptBody = std::function<void(Script&)>;

// Runs the program with the setup until it ends and the script with it.
// The script ends the program as a person does (Quit); when it returns
// without that (a failed assertion), the run closes the main window for it.
// Returns the program's exit code. Once per process: the toolkit starts once.
int RunProgram(const RunSetup& setup, const ScriptBody& script);

class Script {
public:
    struct Shared;
    explicit Script(std::shared_ptr<Shared> shared);

    // ---- looking at the program (each call runs on the GUI thread) ----

    // Runs the function on the GUI thread, waits for it and returns its
    // result. A program that does not answer within half a minute is hung:
    // the test process ends with a message.
    template <class F>
    auto Gui(F&& f, const char* what = "") -> decltype(f())
    {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            RunOnGui([&] { f(); }, what);
        } else {
            R result{};
            RunOnGui([&] { result = f(); }, what);
            return result;
        }
    }
    // Asks the condition on the GUI thread every few milliseconds until it
    // holds; a failure naming `what` after `ms`.
    bool WaitUntil(const std::function<bool()>& condition, const std::string& what, int ms = 20000);
    // Lets the program run on for a while (the script sleeps).
    void Pause(int ms);
    // Whether the program's main loop has ended.
    bool HasEnded() const;
    // Waits until start-up is over: the window is shown, the start-up tasks
    // (the file of the command line, the update question) have run and no
    // dialog is open.
    bool WaitUntilStarted(int ms = 20000);
    // Waits until the program has ended (after Quit); a failure after `ms`.
    bool WaitForEnd(int ms = 20000);
    // Quits as a person does, through File, Quit, and waits for the end.
    bool Quit();

    // The main window (use it inside Gui only).
    static MainFrame* Frame();

    // ---- mouse and keyboard (XTest) ----

    void MoveTo(wxPoint screen);
    void Click(wxPoint screen);
    // Presses at one point, moves in steps and releases at the other.
    void Drag(wxPoint from, wxPoint to, int steps = 12);
    // The window's centre, or a point of it (client coordinates).
    void ClickWindow(const std::function<wxWindow*()>& window);
    void ClickWindowAt(const std::function<wxWindow*()>& window, wxPoint client);
    // A key by its X name ("Return", "Escape", "a") with Control, Shift or
    // Alt held (wxMOD_* flags).
    void Key(const char* keyName, int modifiers = 0);
    // Printable ASCII text, with Shift where a character needs it.
    void Type(const std::string& text);
    // Clicks into the text field and types the text over what it held (a
    // click into the field selects its text, as the program's number
    // fields do, or Ctrl+A does).
    void TypeInto(const std::function<wxWindow*()>& field, const std::string& text);
    // Opens the drop-down list with a click and picks the entry with the
    // arrow keys and Return, as a person with the list open does.
    bool ChooseFromList(const std::function<wxChoice*()>& list, const wxString& entry);
    // Puts the pointer where it disturbs nothing (a corner of the screen).
    void ParkPointer();

    // Opens the menu bar's menu with this title (as shown, without the
    // accelerator) and chooses the item with the id; a submenu path of
    // labels is walked first ("Languages" then the item's label). False
    // (with a failure) when an item is missing or disabled.
    bool ChooseMenu(const wxString& menuTitle, int itemId);
    bool ChooseMenuPath(const wxString& menuTitle, const std::vector<wxString>& labels);

    // ---- dialogs ----

    // Answers the program's message boxes from now on (on the GUI thread):
    // the answer is a toolkit id (wxID_OK, wxID_YES, ...). Without an
    // answerer, or for wxID_NONE, a message box is a failure (answered
    // Cancel).
    void AnswerMessageBoxes(std::function<int(const DialogSeen&)> answer);
    // Everything shown so far.
    std::vector<DialogSeen> DialogsSeen();
    // How many message boxes came so far; waits for the one after the
    // first `count` and gives it.
    size_t MessageBoxCount();
    bool WaitForMessageBox(size_t count, DialogSeen& box, const std::string& what, int ms = 20000);
    // The dialog being shown right now (the innermost), or null; use it
    // inside Gui only.
    static wxDialog* OpenDialog();
    // Clicks the button with the id in the dialog shown right now.
    bool ClickDialogButton(int id);
    // Waits until a dialog of the type is shown.
    template <class D>
    D* WaitForDialog(const std::string& what, int ms = 20000)
    {
        D* found = nullptr;
        WaitUntil(
            [&] {
                found = dynamic_cast<D*>(OpenDialog());
                return found != nullptr;
            },
            what, ms);
        return found;
    }

    // The next file dialog is answered with the path and the filter whose
    // pattern names the extension (the one a person picks for the format);
    // an empty path cancels. Applies to one dialog.
    void AnswerFileDialog(const std::string& path, const std::string& extension = std::string());
    std::vector<FileDialogSeen> FileDialogsSeen();

    // ---- the screen ----

    // The window as it is on the screen (import of the root window),
    // written as PNG into the build tree's screenshot folder; checked not
    // to be blank. The path, or empty with a failure.
    std::string Screenshot(const std::function<wxWindow*()>& window, const std::string& name);

private:
    // False when the program ended before the call ran (a failure unless
    // told otherwise).
    bool RunOnGui(const std::function<void()>& f, const char* what, bool failWhenEnded = true);
    wxRect ScreenRectOf(const std::function<wxWindow*()>& window);
    bool ClickMenuWidget(const std::function<void*()>& widget, const std::string& what);

    std::shared_ptr<Shared> m_shared;
};
