/*
 * Tests menu commands, shortcuts, the window title and the start-up question against the running
 * application. The fixture starts it on a small new image; its tests send menu events or typed
 * keys to the main frame, or call the application directly, and read the result from the document,
 * the menu bar or a dialog. Expected message dialogs are answered by a DialogAnswer object, which
 * has to exist before the step that opens them. The tests outside the fixture start the
 * application themselves, since they need other conditions at that moment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "app/batch.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/opendocument.h"
#include "app/tests/appdriver.h"
#include "common/filterdoc.h"
#include "common/imagecommands.h"
#include "foundation/settings.h"
#include "foundation/tests/tempfolder.h"
#include "libs/wxkt/src/app/appshell.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// Menu items take their enabled state from update events, which normally come in idle time.
// Forcing them here lets the next IsEnabled see the present state.
void UpdateInterface(MainFrame* frame)
{
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    PumpFor(50);
}

// Puts the pointer over the frame and the focus into it, so that typed
// keys reach it (there is no window manager to activate it).
void FocusFrame(MainFrame* frame)
{
    frame->Raise();
    const wxRect rect = frame->GetScreenRect();
    wxUIActionSimulator input;
    // The middle of the frame: a rectangle at (20, 20) of 900 x 650 gives (470, 345).
    input.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    frame->SetFocus();
    PumpFor(100);
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so the tests can use m_frame
        // without checking it.
        ASSERT_TRUE(StartOnNewImage(m_folder.File("picture.png"), 100, 70));
        m_frame = TheApp().GetFrame();
        m_frame->SetSize(20, 20, 900, 650);
        PumpFor(100);
    }
    TempFolder m_folder;
    MainFrame* m_frame = nullptr;
};

TEST_F(Commands, UndoAndRedoOfTheCurrentDocument)
{
    FilterDoc* document = TheApp().GetCurrentDocument();
    ASSERT_NE(document, nullptr);
    wxMenuBar* bar = m_frame->GetMenuBar();
    UpdateInterface(m_frame);
    EXPECT_FALSE(bar->IsEnabled(kCmdUndo));

    ASSERT_TRUE(document->FlipHorizontal(nullptr));
    UpdateInterface(m_frame);
    EXPECT_TRUE(bar->IsEnabled(kCmdUndo));
    EXPECT_FALSE(bar->IsEnabled(kCmdRedo));
    // Only the start of the label is compared, so any text may follow the word.
    EXPECT_TRUE(Utf8(bar->GetLabel(kCmdUndo)).find("Undo") == 0);

    // ProcessEvent runs the handler before it returns, so the document can be checked at once.
    // Only the menu needs UpdateInterface first.
    wxCommandEvent undo(wxEVT_MENU, kCmdUndo);
    m_frame->GetEventHandler()->ProcessEvent(undo);
    UpdateInterface(m_frame);
    EXPECT_FALSE(document->GetImageCommandProcessor()->CanUndo());
    EXPECT_TRUE(bar->IsEnabled(kCmdRedo));
    wxCommandEvent redo(wxEVT_MENU, kCmdRedo);
    m_frame->GetEventHandler()->ProcessEvent(redo);
    EXPECT_TRUE(document->GetImageCommandProcessor()->CanUndo());
}

TEST_F(Commands, AcceleratorsWorkWhileTheirItemsAreEnabled)
{
    FileDialogScope files{wxString()};
    // The shortcut of a disabled item does nothing, so the items are brought up to date before a
    // key is typed.
    UpdateInterface(m_frame);
    FocusFrame(m_frame);
    wxUIActionSimulator input;
    input.Char('s', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return files.GetCallCount() == 1; }, 3000)) << "Ctrl+S asks for the file name";

    // F1 and the help item's own key open the help, here the note that
    // there is none.
    int notes = 0;
    // Message boxes are answered with OK and counted only if their text mentions the help; other
    // dialogs get wxID_NONE.
    DialogAnswer answer([&](wxDialog* dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            if (box->GetMessage().Contains("help"))
                ++notes;
            return static_cast<int>(wxID_OK);
        }
        return static_cast<int>(wxID_NONE);
    });
    input.Char(WXK_F1);
    EXPECT_TRUE(PumpUntil([&] { return notes == 1; }, 3000)) << "F1 opens the help";
}

TEST_F(Commands, TitleNamesTheSingleImageElseTheProgram)
{
    EXPECT_EQ(Utf8(m_frame->GetTitle()), "picture.png");
    EXPECT_EQ(Utf8(m_frame->GetRepresentedFile()), m_folder.File("picture.png"));
    // Taking away the current document is enough for the fallback title; the test does not close
    // the image.
    TheApp().GetBatchDoc()->SetCurrentDocument(nullptr, true);
    TheApp().UpdateTitle();
    EXPECT_EQ(Utf8(m_frame->GetTitle()), Utf8(TheApp().GetTitle()));
    EXPECT_EQ(Utf8(m_frame->GetRepresentedFile()), "");
}

// The pause is a flag and not a counter: two pauses end with one resume, and a resume without a
// pause leaves nothing behind.
TEST_F(Commands, PausedPreviewNeedsOneResume)
{
    EXPECT_FALSE(LattixApp::IsPreviewPaused());
    LattixApp::ResumePreview();
    EXPECT_FALSE(LattixApp::IsPreviewPaused());
    LattixApp::PausePreview();
    LattixApp::PausePreview();
    EXPECT_TRUE(LattixApp::IsPreviewPaused());
    LattixApp::ResumePreview();
    EXPECT_FALSE(LattixApp::IsPreviewPaused());
}

// The start-up question about updates: only a yes runs the check. Each
// case starts the application, so each is a test (a process) of its own.
struct ReminderCase {
    const char* name;
    // The button id given as the answer to the question.
    int reply;
    // Started on an image of its own (else on none, as from the menu).
    bool withImage;
    // How often the check command must arrive: 1 after a yes, 0 after a no.
    int checks;
};

// gtest finds this by its name and argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const ReminderCase& c, std::ostream* out)
{
    *out << c.name;
}

class UpdateReminder : public ::testing::TestWithParam<ReminderCase> {};

TEST_P(UpdateReminder, CheckRunsOnlyWhenTheUserSaysYes)
{
    const ReminderCase& c = GetParam();
    TempFolder folder;
    if (c.withImage) {
        ASSERT_TRUE(MakeTestImage(folder.File("r.png"), 40, 30));
        ASSERT_TRUE(StartApplication({folder.File("r.png")}));
    } else {
        ASSERT_TRUE(StartApplication({}));
    }
    int checks = 0;
    // Bound at run time, this handler is found before the frame's event table. It does not call
    // Skip, so the event ends here and is only counted.
    TheApp().GetFrame()->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++checks; }, kCmdCheckForUpdates);
    int asked = 0;
    DialogAnswer answer([&](wxDialog* dialog) {
        // The question is known by its title, so another dialog during the start is not counted.
        if (dialog->GetTitle() != TheApp().GetAppDisplayName())
            return static_cast<int>(wxID_NONE);
        ++asked;
        return c.reply;
    });
    ASSERT_TRUE(RunStartupTasks());
    // Leaves time for a command still in the queue; without the wait, a late one would go
    // unnoticed in the No case.
    PumpFor(100);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(checks, c.checks);
    // The image opened before the question came.
    if (c.withImage) {
        EXPECT_EQ(TheApp().GetDocumentCount(), 1);
    }
}

// The last argument names the cases, so they run as
// Replies/UpdateReminder.CheckRunsOnlyWhenTheUserSaysYes/Yes and the same with /No.
INSTANTIATE_TEST_SUITE_P(Replies, UpdateReminder,
                         ::testing::Values(ReminderCase{"Yes", wxID_YES, true, 1}, ReminderCase{"No", wxID_NO, false, 0}),
                         [](const ::testing::TestParamInfo<ReminderCase>& info) { return std::string(info.param.name); });

TEST(MissingExample, NothingQueuedAndTheCommandSaysSo)
{
    SkipUpdateReminder();
    TempFolder resources;
    // Points the program at an empty folder. This must come before the start, since the example
    // task is already looked for right after it.
    setenv(kResourcesDirVariable, resources.Path().c_str(), 1);
    ASSERT_TRUE(StartApplication({}));
    EXPECT_EQ(TheApp().GetExampleTask(), nullptr);
    ASSERT_TRUE(RunStartupTasks());
    EXPECT_EQ(TheApp().GetDocumentCount(), 0);
    EXPECT_EQ(Utf8(TheApp().GetFrame()->GetTitle()), Utf8(TheApp().GetTitle()));

    wxString message;
    // The text is copied out because the box is gone once ProcessEvent returns. If no box comes,
    // the message stays empty and the comparison fails.
    DialogAnswer answer([&](wxDialog* dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            message = box->GetMessage();
        return static_cast<int>(wxID_OK);
    });
    wxCommandEvent command(wxEVT_MENU, kCmdOpenExampleImage);
    TheApp().GetFrame()->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(Utf8(message), "Could not find example image.");
    // The variable belongs to the process, so a later test in it would otherwise start with the
    // empty folder too.
    unsetenv(kResourcesDirVariable);
}

} // namespace
