/*
 * Checks a message box that can remember its answer in the configuration, and the dialog class
 * behind it. Most tests install a hook that returns an answer in place of the modal loop, then
 * look at the returned code, the options handed back and the number stored under the key. The
 * stored number decides whether the next call shows the box at all, so many tests call twice on
 * the same configuration. The last group lets the box really open and drives it with simulated
 * clicks and keys from inside its modal loop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/memconf.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>

#include "controlstestsupport.h"
#include "libs/guicontrols/messagedialog.h"

namespace {

// The short key is what the function under test receives; the full key is where the tests expect
// the entry. The two must change together. The full one is absolute, so it finds the entry
// whatever path the configuration is set to.
const char kKey[] = "ZoomNote";
const char kFullKey[] = "/HiddenDialogs/ZoomNote";

// Answers the remembered-answer box without showing it: ticks (or not) the
// check box, picks a choice, and presses a button.
struct QuickAnswer {
    int answer;
    bool tick;
    // A negative index leaves the radio buttons as the box set them up.
    int choice = -1;
};

// Builds the hook function from a QuickAnswer, which it captures by copy, so temporaries can be
// passed in. The value it returns stands for the code the modal loop would have ended with.
std::function<int(wxDialog*)> Answering(QuickAnswer a)
{
    return [a](wxDialog* dialog) -> int {
        wxPMessageDialog* box = dynamic_cast<wxPMessageDialog*>(dialog);
        // A fatal assertion cannot be used in a function that returns a value, so the null case is
        // reported here and left by hand below.
        EXPECT_NE(box, nullptr);
        if (!box)
            return wxID_CANCEL;
        if (box->GetCheckBox())
            box->GetCheckBox()->SetValue(a.tick);
        if (a.choice >= 0 && box->GetChoice(a.choice))
            box->GetChoice(a.choice)->SetValue(true);
        return a.answer;
    };
}

class RememberedMessageTest : public ::testing::Test {
protected:
    // Every test goes through this call, with no parent window and the fixture's own
    // configuration. Options are optional; when given, the call also writes the selected choice
    // back into them.
    int Show(long style, MessageOptions* options = nullptr)
    {
        return ShowRememberedMessage(kKey, "Zooming in shows only part of the image.", "Note", style, nullptr,
                                     &m_config, options);
    }
    // A missing entry reads as kRememberNothing; HasStored is the way to ask whether an entry
    // exists at all.
    long Stored() { return m_config.ReadLong(kFullKey, kRememberNothing); }
    bool HasStored() { return m_config.HasEntry(kFullKey); }

    // Held in memory, so the tests never touch the user's settings. It lives for one test, and
    // answers carry over between the Show calls within it.
    wxMemoryConfig m_config;
};

// For each button style, a ticked answer has to be returned, stored, and then given again without
// a box.
TEST_F(RememberedMessageTest, TickedAnswerOfEachButtonStyleIsRemembered)
{
    struct Case {
        long style;
        int answer;
    };
    const Case cases[] = {
        {wxOK, kAnswerOk},
        {wxOK | wxCANCEL, kAnswerOk},
        {wxYES_NO, kAnswerYes},
        {wxYES_NO, kAnswerNo},
        {wxYES_NO | wxCANCEL, kAnswerYes},
        {wxYES_NO | wxCANCEL, kAnswerNo},
        {wxYES_NO | wxICON_QUESTION, kAnswerNo},
    };
    for (const Case& c : cases) {
        m_config.DeleteAll();
        {
            DialogAnswer hook(Answering({c.answer, true}));
            MessageOptions options;
            EXPECT_EQ(Show(c.style, &options), c.answer) << c.style;
            EXPECT_EQ(hook.GetShownCount(), 1) << c.style;
            EXPECT_EQ(options.selectedChoice, 0) << c.style;
        }
        EXPECT_EQ(Stored(), c.answer) << c.style;
        // From now on the answer comes at once; the catch-all hook fails
        // the test if the box appears.
        EXPECT_EQ(Show(c.style), c.answer) << c.style;
        // The second repeat shows that using a remembered answer does not consume it.
        EXPECT_EQ(Show(c.style), c.answer) << c.style;
    }
}

// Leaving the box unticked still writes an entry, kRememberShowAgain, so that the next call shows
// the box again. The caller learns of it through a selected choice of -1.
TEST_F(RememberedMessageTest, UntickedAnswerAsksAgain)
{
    for (long style : {wxOK, wxYES_NO, wxYES_NO | wxCANCEL}) {
        m_config.DeleteAll();
        const int answer = (style & wxOK) ? kAnswerOk : kAnswerYes;
        DialogAnswer hook(Answering({answer, false}));
        MessageOptions options;
        EXPECT_EQ(Show(style, &options), answer);
        EXPECT_EQ(options.selectedChoice, -1);
        EXPECT_EQ(Stored(), kRememberShowAgain);
        EXPECT_EQ(Show(style), answer);
        // Two calls, two boxes: the stored entry must not be taken for an answer.
        EXPECT_EQ(hook.GetShownCount(), 2);
    }
}

// Cancel is never remembered, even with the check box ticked, and leaves no entry behind, not even
// the one for showing again.
TEST_F(RememberedMessageTest, CancelStoresNothing)
{
    for (long style : {wxOK | wxCANCEL, wxYES_NO | wxCANCEL}) {
        m_config.DeleteAll();
        DialogAnswer hook(Answering({kAnswerCancel, true}));
        EXPECT_EQ(Show(style), kAnswerCancel);
        EXPECT_FALSE(HasStored());
    }
    // A dialog ended with a code that is none of the answers (here the
    // toolkit's own cancel id) counts as a cancel too.
    DialogAnswer hook(Answering({wxID_CANCEL, true}));
    EXPECT_EQ(Show(wxOK), kAnswerCancel);
    EXPECT_FALSE(HasStored());
}

// Writes a number first and then checks whether it is accepted as the answer. Two older codes are
// still read as Yes and No. An answer counts only if the box has that button, and Cancel is
// refused even when the box has it.
TEST_F(RememberedMessageTest, StoredValuesCountOnlyForTheBoxButtons)
{
    struct Case {
        long stored;
        long style;
        int answer; // 0: the box is shown
    };
    const Case cases[] = {
        {kAnswerYes, wxYES_NO, kAnswerYes},
        {kAnswerNo, wxYES_NO, kAnswerNo},
        {kRememberOldYes, wxYES_NO, kAnswerYes},
        {kRememberOldNo, wxYES_NO | wxCANCEL, kAnswerNo},
        {kAnswerOk, wxOK, kAnswerOk},
        {kAnswerOk, wxOK | wxCANCEL, kAnswerOk},
        // Answers that this box cannot give are not taken.
        {kAnswerOk, wxYES_NO, 0},
        {kAnswerYes, wxOK, 0},
        {kRememberOldNo, wxOK, 0},
        {kAnswerCancel, wxOK | wxCANCEL, 0},
        {99, wxOK, 0},
        {kRememberShowAgain, wxOK, 0},
    };
    for (const Case& c : cases) {
        m_config.DeleteAll();
        m_config.Write(kFullKey, c.stored);
        const int shownAnswer = (c.style & wxOK) ? kAnswerOk : kAnswerYes;
        // Installed for every row, also those that expect no box, so that the count can prove that
        // none was shown.
        DialogAnswer hook(Answering({shownAnswer, false}));
        const int answer = Show(c.style);
        if (c.answer) {
            EXPECT_EQ(answer, c.answer) << c.stored << " " << c.style;
            EXPECT_EQ(hook.GetShownCount(), 0) << c.stored << " " << c.style;
            // Older codes are translated when read but not rewritten in the configuration.
            EXPECT_EQ(Stored(), c.stored) << "a remembered answer stays as it was";
        } else {
            EXPECT_EQ(answer, shownAnswer) << c.stored << " " << c.style;
            EXPECT_EQ(hook.GetShownCount(), 1) << c.stored << " " << c.style;
        }
    }
}

TEST_F(RememberedMessageTest, ShowAgainClearsThePreselectedChoice)
{
    MessageOptions options;
    options.selectedChoice = 1;
    options.choices.Add("Fit");
    options.choices.Add("Zoom");
    // Nothing stored yet: the caller's choice is preselected.
    {
        // Starts at -2, which is neither a choice nor the -1 for none, so a hook that never ran
        // would be noticed.
        int seen = -2;
        DialogAnswer hook([&seen](wxDialog* d) -> int {
            seen = static_cast<wxPMessageDialog*>(d)->GetSelectedChoice();
            return kAnswerOk;
        });
        Show(wxOK, &options);
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(options.selectedChoice, 1);
    }
    EXPECT_EQ(Stored(), kAnswerOk);
    // Replaces the OK stored by the first call, which would otherwise answer the second one
    // without a box. The cast selects the overload of Write for long values, which ReadLong reads
    // back.
    m_config.Write(kFullKey, static_cast<long>(kRememberShowAgain));
    options.selectedChoice = 1;
    int seen = -2;
    DialogAnswer hook([&seen](wxDialog* d) -> int {
        seen = static_cast<wxPMessageDialog*>(d)->GetSelectedChoice();
        return kAnswerOk;
    });
    Show(wxOK, &options);
    EXPECT_EQ(seen, -1) << "the box starts unticked";
    EXPECT_EQ(options.selectedChoice, -1);
}

// With neverRememberNo set, a ticked No is returned but not stored, while a ticked Yes is stored
// as usual.
TEST_F(RememberedMessageTest, NeverRememberNo)
{
    MessageOptions options;
    options.neverRememberNo = true;
    {
        DialogAnswer hook(Answering({kAnswerNo, true}));
        EXPECT_EQ(Show(wxYES_NO, &options), kAnswerNo);
    }
    EXPECT_FALSE(HasStored());
    {
        DialogAnswer hook(Answering({kAnswerYes, true}));
        EXPECT_EQ(Show(wxYES_NO, &options), kAnswerYes);
    }
    EXPECT_EQ(Stored(), kAnswerYes);
}

// The function has to survive a path change made while its box is open: the answer must go under
// the right key, and the path the caller had set must be back afterwards, whether the box was
// shown or the answer came from the store.
TEST_F(RememberedMessageTest, RestoresTheConfigurationPath)
{
    m_config.SetPath("/Caller/Place");
    {
        DialogAnswer hook([this](wxDialog*) -> int {
            // Code run while the box is up moves the configuration.
            m_config.SetPath("/Elsewhere");
            return kAnswerOk;
        });
        MessageOptions options;
        options.selectedChoice = 0;
        Show(wxOK, &options);
    }
    EXPECT_EQ(m_config.GetPath(), "/Caller/Place");
    EXPECT_EQ(Stored(), kAnswerOk) << "stored under the key, not where the path had moved";
    EXPECT_EQ(Show(wxOK), kAnswerOk);
    EXPECT_EQ(m_config.GetPath(), "/Caller/Place");
}

// With an empty key the standard wxMessageDialog is used, and its wxID codes have to be translated
// into the answer codes that the remembering box returns.
TEST_F(RememberedMessageTest, EmptyKeyShowsAPlainMessageBox)
{
    struct Case {
        int result;
        int answer;
    };
    const Case cases[] = {
        {wxID_YES, kAnswerYes}, {wxID_NO, kAnswerNo}, {wxID_OK, kAnswerOk}, {wxID_CANCEL, kAnswerCancel}};
    for (const Case& c : cases) {
        // Copied out inside the hook, because the dialog belongs to the function under test and
        // may be gone once it returns.
        wxString message;
        DialogAnswer hook([&](wxDialog* d) -> int {
            wxMessageDialog* box = dynamic_cast<wxMessageDialog*>(d);
            EXPECT_NE(box, nullptr);
            if (box)
                message = box->GetMessage();
            return c.result;
        });
        EXPECT_EQ(ShowRememberedMessage("", "Plain", "Caption", wxYES_NO | wxCANCEL, nullptr, &m_config, nullptr),
                  c.answer);
        EXPECT_EQ(message, "Plain");
    }
    // The argument makes the count include subgroups, so an entry anywhere in the configuration
    // would show up.
    EXPECT_EQ(m_config.GetNumberOfEntries(true), 0u);
}

class MessageDialogTest : public ::testing::Test {
protected:
    // Builds the box without showing it, so its parts can be inspected with no event loop running.
    // The caller owns it.
    std::unique_ptr<wxPMessageDialog> Make(long style, const MessageOptions& options)
    {
        return std::unique_ptr<wxPMessageDialog>(new wxPMessageDialog(nullptr, "Message", "Caption", style, options));
    }
};

// Radio buttons appear only from two labels on, and at most six are made: one label gives none,
// eight give six.
TEST_F(MessageDialogTest, ChoicesBesideTheCheckBox)
{
    struct Case {
        int labels;
        int shown;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 2}, {6, 6}, {8, 6}};
    for (const Case& c : cases) {
        MessageOptions options;
        for (int i = 0; i < c.labels; ++i)
            options.choices.Add(wxString::Format("choice %d", i));
        options.selectedChoice = c.labels >= 2 ? 1 : 0;
        std::unique_ptr<wxPMessageDialog> box = Make(wxOK, options);
        EXPECT_EQ(box->GetChoiceCount(), c.shown) << c.labels;
        int radios = 0;
        // Counts the real child windows by name, so the number reported by GetChoiceCount is
        // checked against what was created.
        for (wxWindow* child : box->GetChildren())
            radios += child->GetName() == "radioButton";
        EXPECT_EQ(radios, c.shown) << c.labels;
        ASSERT_NE(box->GetCheckBox(), nullptr);
        EXPECT_TRUE(box->GetCheckBox()->GetValue());
        EXPECT_EQ(box->GetSelectedChoice(), c.labels >= 2 ? 1 : 0) << c.labels;
        if (c.shown) {
            EXPECT_EQ(box->GetChoice(c.shown - 1)->GetLabel(), wxString::Format("choice %d", c.shown - 1));
            box->GetCheckBox()->SetValue(false);
            // Unticking makes the selected choice -1, whichever radio button is set.
            EXPECT_EQ(box->GetSelectedChoice(), -1);
        }
    }
}

TEST_F(MessageDialogTest, WithoutCheckBoxText)
{
    MessageOptions options;
    // Without a text there is no check box, and without a check box the choices are dropped too,
    // even though two labels are given.
    options.checkBoxText.clear();
    options.choices.Add("a");
    options.choices.Add("b");
    std::unique_ptr<wxPMessageDialog> box = Make(wxOK, options);
    EXPECT_EQ(box->GetCheckBox(), nullptr);
    EXPECT_EQ(box->GetChoiceCount(), 0);
    EXPECT_EQ(box->GetSelectedChoice(), -1);
}

// The buttons must match the style exactly: Yes, No and Cancel are there and OK is not. Windows
// are looked up both by id and by name, and the label is compared in full, including its trailing
// space.
TEST_F(MessageDialogTest, LayoutNamesAndIcon)
{
    MessageOptions options;
    std::unique_ptr<wxPMessageDialog> box = Make(wxYES_NO | wxCANCEL | wxICON_WARNING, options);
    EXPECT_EQ(box->GetName(), "dialog");
    EXPECT_EQ(box->GetTitle(), "Caption");
    EXPECT_NE(box->FindWindow(wxID_YES), nullptr);
    EXPECT_NE(box->FindWindow(wxID_NO), nullptr);
    EXPECT_NE(box->FindWindow(wxID_CANCEL), nullptr);
    EXPECT_EQ(box->FindWindow(wxID_OK), nullptr);
    EXPECT_NE(box->FindWindow("staticBitmap"), nullptr);
    EXPECT_NE(box->FindWindow("staticText"), nullptr);
    EXPECT_EQ(box->GetCheckBox()->GetLabel(), "Don't show this message again ");
    EXPECT_EQ(box->GetCheckBox()->GetName(), "check");
}

TEST_F(MessageDialogTest, CheckBoxSwitchesChoicesAndNoButton)
{
    MessageOptions options;
    options.neverRememberNo = true;
    options.choices.Add("one");
    options.choices.Add("two");
    std::unique_ptr<wxPMessageDialog> box = Make(wxYES_NO, options);
    wxWindow* no = box->FindWindow(wxID_NO);
    ASSERT_NE(no, nullptr);
    // Unticked at first: choices off, No on.
    EXPECT_FALSE(box->GetCheckBox()->GetValue());
    EXPECT_FALSE(box->GetChoice(0)->IsEnabled());
    EXPECT_TRUE(no->IsEnabled());
    // Called directly, because setting the check box from code sends no event and so would not run
    // its handler. With neverRememberNo set, turning the choices on also turns No off, as a ticked
    // No could not be remembered.
    box->EnableChoices(true);
    EXPECT_TRUE(box->GetChoice(0)->IsEnabled());
    EXPECT_TRUE(box->GetChoice(1)->IsEnabled());
    EXPECT_FALSE(no->IsEnabled());
    box->EnableChoices(false);
    EXPECT_FALSE(box->GetChoice(1)->IsEnabled());
    EXPECT_TRUE(no->IsEnabled());
}

// The box really shown, driven by simulated input from inside its modal
// loop.
class ShownMessageTest : public RememberedMessageTest {
protected:
    // Runs the steps inside the box's modal loop and returns the answer of
    // ShowRememberedMessage.
    int ShowAndDrive(long style, std::function<void(wxPMessageDialog*)> steps, MessageOptions* options = nullptr)
    {
        // The lambda has no declared return type, so both returns must agree on int, hence the
        // casts.
        DialogAnswer hook([steps](wxDialog* d) {
            wxPMessageDialog* box = dynamic_cast<wxPMessageDialog*>(d);
            EXPECT_NE(box, nullptr);
            if (!box)
                return static_cast<int>(wxID_CANCEL);
            ArmDialogWatchdog(box);
            // CallAfter queues the steps; they run only when the modal loop, started after this
            // hook returns, handles its events. Any step that ends the box must come last, since
            // the box is not to be used after that.
            box->CallAfter([box, steps] {
                PumpUntil([box] { return box->IsShownOnScreen(); });
                // The window takes the keyboard only while the pointer is
                // over it (there is no window manager).
                wxUIActionSimulator().MouseMove(box->GetScreenRect().GetPosition() + wxPoint(5, 5));
                PumpFor(50);
                steps(box);
            });
            // Unlike the answer codes other hooks return, this value lets the box open for real.
            return static_cast<int>(wxID_NONE);
        });
        const int answer = Show(style, options);
        EXPECT_EQ(hook.GetShownCount(), 1);
        ParkPointer();
        return answer;
    }

    static void Click(wxWindow* window)
    {
        ClickAt(window, wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
    }
};

TEST_F(ShownMessageTest, ClickingTheCheckBoxAndOkRemembers)
{
    const int answer = ShowAndDrive(wxOK, [](wxPMessageDialog* box) {
        Click(box->GetCheckBox());
        // Waits for the tick to arrive before OK is pressed; pressed too early, the answer would
        // count as unticked and the next call would ask again.
        EXPECT_TRUE(PumpUntil([box] { return box->GetCheckBox()->GetValue(); }));
        Click(box->FindWindow(wxID_OK));
    });
    EXPECT_EQ(answer, kAnswerOk);
    EXPECT_EQ(Stored(), kAnswerOk);
    EXPECT_EQ(Show(wxOK), kAnswerOk);
}

// The choices start disabled, so the check box has to be clicked, and have taken effect, before a
// radio button can react.
TEST_F(ShownMessageTest, ClickedChoiceIsReturned)
{
    MessageOptions options;
    options.choices.Add("Fit");
    options.choices.Add("Zoom");
    options.choices.Add("Ask");
    const int answer = ShowAndDrive(
        wxOK,
        [](wxPMessageDialog* box) {
            EXPECT_FALSE(box->GetChoice(2)->IsEnabled());
            Click(box->GetCheckBox());
            EXPECT_TRUE(PumpUntil([box] { return box->GetChoice(2)->IsEnabled(); }))
                << "ticking the box enables the choices";
            Click(box->GetChoice(2));
            EXPECT_TRUE(PumpUntil([box] { return box->GetChoice(2)->GetValue(); }));
            PumpFor(100);
            EXPECT_TRUE(SaveScreenshot(box, "messagedialog"));
            Click(box->FindWindow(wxID_OK));
        },
        &options);
    EXPECT_EQ(answer, kAnswerOk);
    // The index of the clicked choice goes back to the caller through the options, while the
    // configuration keeps only the button's answer.
    EXPECT_EQ(options.selectedChoice, 2);
    EXPECT_EQ(Stored(), kAnswerOk);
}

// An OK box has no Cancel button, yet Escape counts as a cancel, so the tick set beforehand must
// not cause anything to be stored.
TEST_F(ShownMessageTest, EscapeCancelsAnOkBox)
{
    const int answer = ShowAndDrive(wxOK, [](wxPMessageDialog* box) {
        box->GetCheckBox()->SetValue(true);
        // Keys go to the focused window, so the focus is put inside the box before Escape is sent.
        box->FindWindow(wxID_OK)->SetFocus();
        PumpFor(20);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(answer, kAnswerCancel);
    EXPECT_FALSE(HasStored());
}

TEST_F(ShownMessageTest, EscapeDoesNotEndAYesNoBox)
{
    const int answer = ShowAndDrive(wxYES_NO, [](wxPMessageDialog* box) {
        box->FindWindow(wxID_YES)->SetFocus();
        PumpFor(20);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        // A box that stays open gives no event to wait for, so the test allows a fixed time in
        // which it could have closed.
        PumpFor(200);
        EXPECT_TRUE(box->IsModal()) << "Escape ended a box that has no Cancel";
        if (!box->IsModal())
            return;
        // The close box is refused as well.
        EXPECT_FALSE(box->Close());
        PumpFor(20);
        EXPECT_TRUE(box->IsModal());
        Click(box->FindWindow(wxID_NO));
    });
    EXPECT_EQ(answer, kAnswerNo);
    // The check box was never ticked, so No is returned this time and the entry asks for the box
    // to be shown again.
    EXPECT_EQ(Stored(), kRememberShowAgain);
}

// The same key as in the Yes/No case, but here the style includes Cancel, so Escape ends the box
// with that answer and nothing is stored.
TEST_F(ShownMessageTest, EscapeCancelsAYesNoCancelBox)
{
    const int answer = ShowAndDrive(wxYES_NO | wxCANCEL, [](wxPMessageDialog* box) {
        box->FindWindow(wxID_YES)->SetFocus();
        PumpFor(20);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(answer, kAnswerCancel);
    EXPECT_FALSE(HasStored());
}

} // namespace
