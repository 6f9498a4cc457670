/*
 * Checks the application shell through the one test application object: identity, titles, event
 * blocking, message boxes, mnemonics, help and links, the Oem path and process launching. The
 * fixture puts version, names, title switch, language and resources variable into a known state,
 * and each case then changes what it needs. Where a modal dialog or a launch would occur, a scoped
 * DialogAnswer or LauncherScope takes it and the case compares what was recorded. Cases with real
 * windows run the event loop through PumpUntil and PumpPending, so they need a working display.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/platinfo.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "foundation/clock.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/appshell.h"
#include "libs/wxkt/src/app/apptitle.h"
#include "libs/wxkt/src/app/gui/assignmnemonics.h"
#include "libs/wxkt/src/app/gui/help.h"
#include "libs/wxkt/src/app/gui/messageboxes.h"
#include "libs/wxkt/src/app/gui/openurl.h"
#include "libs/wxkt/src/app/helpfiles.h"
#include "libs/wxkt/tests/app/testimageapp.h"

namespace {

using Arguments = std::vector<std::string>;

// Turns the arguments into std::string so that a whole command line can be compared with a plain
// literal list in one expectation.
Arguments Utf8(const LaunchArguments& arguments)
{
    Arguments out;
    for (const wxString& argument : arguments)
        out.push_back(argument.utf8_str().data());
    return out;
}

// The pointer belongs to a temporary buffer, and the returned std::string copies the characters
// before that buffer goes. Text after an embedded null character would be lost.
std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// The application object outlives the single case, so whatever a case changes on it stays. The
// product ID is not reset here; a case that sets it has to put kNoProduct back itself.
class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestImageApp& app = TheTestApp();
        app.version = "6.1.0";
        app.productName = "Ampliora";
        app.SetVendorName("Kanovel");
        app.SetAppName("Ampliora 6");
        SetShowVersionInTitle(true);
        // Language 0 gives the English captions and labels that the cases compare with.
        SetUILanguage(0);
    }
    void TearDown() override
    {
        SetShowVersionInTitle(true);
        SetUILanguage(0);
        // Otherwise the next case would look for help and the Oem file in the folder of this one.
        wxUnsetEnv(kResourcesDirVariable);
    }
};

TEST_F(Shell, IdentityReachesTheFrameworkThroughTheHooks)
{
    TestImageApp& app = TheTestApp();
    EXPECT_EQ(knApp::GetRunning(), &app);
    // The ID changes twice while the application runs, which shows that the hook delivers the
    // current value and not one taken at start-up.
    app.productId = 10;
    EXPECT_EQ(GetAppProductId(), 10);
    EXPECT_EQ(GetAppVersion(), "6.1.0");
    app.productId = kNoProduct;
    EXPECT_EQ(GetAppProductId(), kNoProduct);
    EXPECT_EQ(GetEventBlockCallback(), &EventBlockHook);
    // Addresses are compared: the framework must work on the application's own state object, not
    // on an equal copy.
    EXPECT_EQ(GetActiveEventBlockState(), &app.GetEventBlockState());
}

// A trailing zero part is dropped from the shown version: 6.1.0 becomes 6.1 and 6.0 becomes 6.
TEST_F(Shell, TitleAndDisplayVersion)
{
    TestImageApp& app = TheTestApp();
    EXPECT_EQ(app.GetFullProductName(), "Kanovel Ampliora");
    EXPECT_EQ(app.GetDisplayVersion(), "6.1");
    // The overload with an argument shortens the caller's string in place as well as returning it,
    // hence the second check on the variable.
    wxString given = "6.0";
    EXPECT_EQ(app.GetDisplayVersion(given), "6");
    EXPECT_EQ(given, "6");
    EXPECT_EQ(app.GetTitle(), "Kanovel Ampliora 6.1");
    SetShowVersionInTitle(false);
    // With the switch off the major number still shows, 6 for 6.1.0, but version 1.5.0 leaves the
    // bare product name.
    EXPECT_EQ(app.GetTitle(), "Kanovel Ampliora 6");
    app.version = "1.5.0";
    EXPECT_EQ(app.GetTitle(), "Kanovel Ampliora");
}

TEST_F(Shell, PlatformIsTheGtkTheProgramRunsWith)
{
    // The toolkit's own account of the GTK it runs on.
    const wxPlatformInfo& platform = wxPlatformInfo::Get();
    ASSERT_EQ(platform.GetToolkitMajorVersion(), 3);
    // The suffix is part of the expected text, so the case holds for a 64-bit build.
    EXPECT_EQ(GetPlatformString(), wxString::Format("gtk%d.%d-64", platform.GetToolkitMajorVersion(),
                                                    platform.GetToolkitMinorVersion()));
}

// EventBlocker(true) holds back commands and lets size events pass; one made without an argument
// holds back both. Blockers nest by scope, and when the inner one ends the outer one's rule
// applies again.
TEST_F(Shell, BlockersDropEventsBeforeAnyHandler)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "blocking", wxPoint(0, 0), wxSize(300, 200));
    wxButton* button = new wxButton(frame, wxID_ANY, "Press", wxPoint(10, 10), wxSize(120, 40));
    int clicks = 0;
    int sizes = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    button->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
        ++sizes;
        // Skipping lets the toolkit's own size handling go on after the count.
        event.Skip();
    });
    // The event goes straight into the button's handler chain and is finished on return, so the
    // counters can be checked without running the event loop.
    const auto click = [&] {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    };
    const auto resize = [&] {
        wxSizeEvent event(wxSize(120, 40), button->GetId());
        button->GetEventHandler()->ProcessEvent(event);
    };
    {
        EventBlocker commands(true);
        click();
        resize();
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(sizes, 1);
        {
            EventBlocker all;
            resize();
            // Still 1, because the inner blocker stopped this size event.
            EXPECT_EQ(sizes, 1);
        }
        resize();
        EXPECT_EQ(sizes, 2);
    }
    click();
    EXPECT_EQ(clicks, 1);

    // A real click through the display.
    frame->Show();
    // The simulator works in screen coordinates, so the button must be on the display before its
    // position is read.
    ASSERT_TRUE(PumpUntil([&] { return button->IsShownOnScreen(); }));
    wxUIActionSimulator input;
    // Half of the button's 120 by 40 size.
    const wxPoint centre = button->GetScreenRect().GetPosition() + wxPoint(60, 20);
    {
        EventBlocker commands(true);
        input.MouseMove(centre);
        input.MouseClick();
        // The condition never holds, so the loop runs for the whole timeout and gives a click that
        // slipped through time to arrive.
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(clicks, 1);
    }
    // The pointer still rests on the button, so the click needs no new move.
    input.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return clicks == 2; }));
    // Takes the pointer away from the top left, where the windows of these cases open.
    input.MouseMove(wxPoint(1200, 1000));
    frame->Destroy();
    // Destroy defers the deletion of a top-level window. Pumping completes it while the counters
    // that the handlers refer to still exist.
    PumpPending();
}

TEST_F(Shell, MessageBoxesTheirCaptionsAndIcons)
{
    struct Seen {
        std::string message;
        std::string caption;
        long style = 0;
    };
    std::vector<Seen> seen;
    // Captured by reference, so assigning a new value changes the reply of the answerer already
    // installed.
    int answer = wxID_OK;
    DialogAnswer answerer([&](wxDialog* dialog) {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        EXPECT_NE(box, nullptr);
        // The expectation above does not stop the lambda, so the null check is still needed before
        // the box is read.
        if (box)
            seen.push_back({Utf8(box->GetMessage()), Utf8(box->GetCaption()), box->GetMessageDialogStyle()});
        return answer;
    });

    ShowWarning("Could not find example image.");
    ShowMessageBox(kMessageError, "Broken", nullptr);
    ShowMessageBox(kMessageError, "Own caption", nullptr, "Mine");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, "Could not find example image.");
    EXPECT_EQ(seen[0].caption, "Ampliora 6 - Warning");
    EXPECT_TRUE(seen[0].style & wxICON_WARNING);
    EXPECT_EQ(seen[1].caption, "Ampliora 6 - Error");
    EXPECT_TRUE(seen[1].style & wxICON_ERROR);
    EXPECT_EQ(seen[2].caption, "Mine");
    // A caption of one's own replaces the generated one and also drops the icon, although the kind
    // is still kMessageError.
    EXPECT_FALSE(seen[2].style & (wxICON_ERROR | wxICON_WARNING | wxICON_QUESTION));
    EXPECT_TRUE(seen[2].style & wxOK);

    // The caption in the interface language.
    SetUILanguage(LanguageFromLocale("de_DE", true));
    ShowWarning("x");
    EXPECT_EQ(seen.back().caption, Utf8("Ampliora 6 - " + TranslateText("Warning")));
    // Without a German translation the comparison above would hold for the English text too; this
    // check rules that out.
    EXPECT_NE(seen.back().caption, "Ampliora 6 - Warning");
    SetUILanguage(0);

    answer = wxID_YES;
    EXPECT_TRUE(AskYesNo("Are you sure you want to abort?"));
    // A question without its own caption gets the application name alone, with no kind appended.
    EXPECT_EQ(seen.back().caption, "Ampliora 6");
    EXPECT_TRUE(seen.back().style & wxYES_NO);
    EXPECT_TRUE(seen.back().style & wxICON_QUESTION);
    answer = wxID_NO;
    EXPECT_FALSE(AskYesNo("Again?", nullptr, "Question"));
    EXPECT_EQ(seen.back().caption, "Question");
}

// A dialog of the kind the program's panels are: buttons, check boxes and
// static boxes, some inside a panel.
class MnemonicDialog : public wxDialog {
public:
    // The controls are created in the order in which the collection is expected to return them, so
    // moving a line here changes the expected lists and letters below.
    MnemonicDialog() : wxDialog(nullptr, wxID_ANY, "Mnemonics", wxPoint(20, 20), wxSize(500, 400))
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        open = new wxButton(this, wxID_ANY, "&Open");
        save = new wxButton(this, wxID_ANY, "Save");
        auto* panel = new wxPanel(this);
        auto* inner = new wxBoxSizer(wxVERTICAL);
        first = new wxStaticBox(panel, wxID_ANY, "Output");
        second = new wxStaticBox(panel, wxID_ANY, "Options");
        sharpen = new wxCheckBox(panel, wxID_ANY, "Sharpen edges");
        inner->Add(first);
        inner->Add(second);
        inner->Add(sharpen);
        panel->SetSizer(inner);
        // No label is given, so the toolkit supplies the text for the standard ID.
        ok = new wxButton(this, wxID_OK);
        cancel = new wxButton(this, wxID_CANCEL);
        for (wxWindow* w : std::vector<wxWindow*>{open, save, panel, ok, cancel})
            sizer->Add(w);
        SetSizer(sizer);
        Layout();
        save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++saveClicks; });
    }
    // The window hierarchy owns the controls; these pointers are valid as long as the dialog
    // exists.
    wxButton* open;
    wxButton* save;
    wxStaticBox* first;
    wxStaticBox* second;
    wxCheckBox* sharpen;
    wxButton* ok;
    wxButton* cancel;
    int saveClicks = 0;
};

TEST_F(Shell, MnemonicsOnARealDialog)
{
    auto* dialog = new MnemonicDialog;
    // The text of the OK button comes from the toolkit, so it is noted here and not written out as
    // a literal.
    const wxString okLabel = dialog->ok->GetLabel();
    const std::vector<wxControl*> collected = CollectMnemonicControls(dialog);
    // OK and Cancel are left out; of the two static boxes only the last.
    EXPECT_EQ(collected, (std::vector<wxControl*>{dialog->open, dialog->save, dialog->second, dialog->sharpen}));

    wxString reserved = "P";
    // With P reserved, Save takes S, Options skips O and P and takes T, and Sharpen edges skips S
    // and takes E, which gives PSTE. The O of "&Open" blocks that letter for the others but is not
    // added to the string.
    EXPECT_EQ(AssignMnemonics(dialog, reserved), "PSTE");
    // The string is input and output at once and ends up equal to the result.
    EXPECT_EQ(reserved, "PSTE");
    EXPECT_EQ(dialog->open->GetLabel(), "&Open");
    EXPECT_EQ(dialog->save->GetLabel(), "&Save");
    // O and P are taken, so the third letter.
    EXPECT_EQ(dialog->second->GetLabel(), "Op&tions");
    EXPECT_EQ(dialog->first->GetLabel(), "Output");
    // The first letters of all words before the second ones.
    EXPECT_EQ(dialog->sharpen->GetLabel(), "Sharpen &edges");
    EXPECT_EQ(dialog->ok->GetLabel(), okLabel);

    // The letter works: Alt+S presses Save.
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return dialog->save->IsShownOnScreen(); }));
    dialog->Raise();
    // The key press goes to the window with the keyboard focus, so the dialog is raised and given
    // the focus first.
    dialog->open->SetFocus();
    PumpUntil([] { return false; }, 100);
    wxUIActionSimulator input;
    input.Char('s', wxMOD_ALT);
    EXPECT_TRUE(PumpUntil([&] { return dialog->saveClicks == 1; }));
    dialog->Destroy();
    PumpPending();
}

TEST_F(Shell, NoMnemonicsInJapanese)
{
    auto* dialog = new MnemonicDialog;
    SetUILanguage(LanguageFromLocale("ja_JP", true));
    // If the language could not be selected, the checks below would test the wrong rule, so the
    // case stops here.
    ASSERT_EQ(GetLanguageCode(kCurrentLanguage), "ja_JP");
    wxString reserved = "Q";
    // The reserved letters come back unchanged and the labels stay free of mnemonics.
    EXPECT_EQ(AssignMnemonics(dialog, reserved), "Q");
    EXPECT_EQ(dialog->save->GetLabel(), "Save");
    EXPECT_EQ(dialog->sharpen->GetLabel(), "Sharpen edges");
    dialog->Destroy();
    PumpPending();
}

TEST_F(Shell, LinksAndHelpOpenThroughXdgOpen)
{
    LauncherScope launcher;
    // A plain path becomes a file address with its space written as %20, while an address that has
    // a scheme passes unchanged.
    EXPECT_TRUE(OpenURL("/tmp/my help/index.html"));
    EXPECT_TRUE(OpenURL("https://www.kanovel.example/visit.php?page=home"));
    ASSERT_EQ(launcher.Get().calls.size(), 2u);
    EXPECT_EQ(Utf8(launcher.Get().calls[0]), (Arguments{"xdg-open", "file:///tmp/my%20help/index.html"}));
    EXPECT_EQ(Utf8(launcher.Get().calls[1]),
              (Arguments{"xdg-open", "https://www.kanovel.example/visit.php?page=home"}));

    TempFolder resources;
    std::filesystem::create_directories(resources.Path() + "/Help");
    // The temporary stream closes at the end of the statement, so the file is complete before help
    // is looked up.
    std::ofstream(resources.File("Help/index.html")) << "<html></html>";
    wxSetEnv(kResourcesDirVariable, wxString::FromUTF8(resources.Path().c_str()));
    ShowHelp();
    ASSERT_EQ(launcher.Get().calls.size(), 3u);
    // The folder path is inserted as it stands, so the comparison relies on a temporary path
    // without characters that need escaping.
    EXPECT_EQ(Utf8(launcher.Get().calls[2]), (Arguments{"xdg-open", "file://" + resources.Path() + "/Help/index.html"}));
    // The part after the tab is the menu shortcut.
    EXPECT_EQ(Utf8(GetHelpMenuLabel()), "Ampliora 6 Help\tCtrl+?");
}

TEST_F(Shell, MissingHelpIsToldToTheUser)
{
    LauncherScope launcher;
    TempFolder empty;
    wxSetEnv(kResourcesDirVariable, wxString::FromUTF8(empty.Path().c_str()));
    wxString found;
    // The search reaches beyond the resources folder. A file found elsewhere would open instead of
    // the message, so the case cannot be run then.
    if (FindHelpFile(found))
        GTEST_SKIP() << "a help file lies in the working folder: " << found;
    std::vector<std::string> messages;
    DialogAnswer answerer([&](wxDialog* dialog) {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (box)
            messages.push_back(Utf8(box->GetCaption() + ": " + box->GetMessage()));
        return wxID_OK;
    });
    ShowHelp(wxString::FromUTF8(empty.Path().c_str()));
    EXPECT_EQ(messages, (std::vector<std::string>{"Message: Could not find help file."}));
    EXPECT_TRUE(launcher.Get().calls.empty());

    // The given folder is searched when the standard roots hold nothing.
    std::filesystem::create_directories(empty.Path() + "/given/Help");
    std::ofstream(empty.File("given/Help/index.html")) << "";
    // The resources variable still names the outer folder, which has no Help directly in it, so
    // the argument alone leads to the file.
    ShowHelp(wxString::FromUTF8(empty.File("given").c_str()));
    ASSERT_EQ(launcher.Get().calls.size(), 1u);
    EXPECT_EQ(Utf8(launcher.Get().calls[0][1]), "file://" + empty.Path() + "/given/Help/index.html");
}

TEST_F(Shell, OemFileLiesInTheResourcesFolder)
{
    TempFolder resources;
    wxSetEnv(kResourcesDirVariable, wxString::FromUTF8(resources.Path().c_str()));
    // No such file is created, so the path is formed without asking whether it exists. GetOemDir
    // gives the full path ending in Oem, not the folder around it.
    EXPECT_EQ(Utf8(TheTestApp().GetOemDir()), resources.File("Oem"));
    EXPECT_EQ(Utf8(GetAppOemFile()), resources.File("Oem"));
}

TEST_F(Shell, DistributionCodeFromTheOemFileOfThisProgram)
{
    TempFolder resources;
    std::ofstream(resources.File("Oem"), std::ios::binary) << "xyzD";
    wxSetEnv(kResourcesDirVariable, wxString::FromUTF8(resources.Path().c_str()));
    // File, variable and product ID must all be set before the first call, because its result is
    // kept for the rest of the process.
    TheTestApp().productId = 10;
    // Read once per process, here for the first time.
    EXPECT_EQ(GetDistributionCode(), 'D');
    EXPECT_TRUE(HasDistributionCode());
    std::ofstream(resources.File("Oem"), std::ios::binary) << "B";
    // The file now holds B, yet the kept D is returned.
    EXPECT_EQ(GetDistributionCode(), 'D');
    TheTestApp().productId = kNoProduct;
}

// The real launcher starts programs without waiting and reports their
// exit codes through the event loop.
TEST_F(Shell, ProcessLauncherReportsExitCodes)
{
    ProcessLauncher launcher;
    struct Case {
        LaunchArguments arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"sh", "-c", "exit 7", "--"}, 7},
    };
    for (const Case& c : cases) {
        // A value outside the range of real exit codes marks that no callback has come yet.
        int code = -1000;
        ASSERT_TRUE(launcher.Launch(c.arguments, [&](int exitCode) { code = exitCode; }));
        EXPECT_TRUE(PumpUntil([&] { return code != -1000; }));
        EXPECT_EQ(code, c.exitCode) << Utf8(c.arguments[0]);
    }
    // An argument is passed as it stands, never read by a shell.
    TempFolder folder;
    // A shell would split this name at the space and start a second command at the semicolon.
    // Passed as one argument, it names a single file.
    const std::string target = folder.File("a b;touch x");
    int code = -1000;
    ASSERT_TRUE(launcher.Launch({"touch", wxString::FromUTF8(target.c_str())}, [&](int exitCode) { code = exitCode; }));
    ASSERT_TRUE(PumpUntil([&] { return code != -1000; }));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(folder.File("x")));

    // An empty list and an empty program name are both refused at once. The calls also show that
    // the callback may be left out.
    EXPECT_FALSE(launcher.Launch({}));
    EXPECT_FALSE(launcher.Launch({""}));
}

} // namespace
