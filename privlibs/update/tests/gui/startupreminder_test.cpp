/*
 * Drives the start-up reminder with chosen times in the settings and scripted answers in place of
 * a user. The fixture prepares times that make the question due or not; the tests then check which
 * dialog appears, what it returns and what is stored afterwards. The last test runs the start-up
 * task itself and follows its command through the event loop. Since the code reads the real clock,
 * expected moments are checked as ranges.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "foundation/base64.h"
#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "privlibs/update/gui/checkforupdatestask.h"
#include "privlibs/update/gui/updatecheck.h"
#include "privlibs/update/gui/updatedialogs.h"
#include "privlibs/update/tests/gui/updateguitest.h"
#include "privlibs/update/update.h"
#include "privlibs/update/updateschedule.h"

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
constexpr int kCheckCommand = 6279;

// Upgrade texts are kept in Base64, so the cases can be written in plain text and encoded here.
wxString Encoded(const char* text)
{
    return wxString(EncodeBase64(text, std::strlen(text), true).c_str());
}

// Each test starts with no remembered frequency and leaves an empty settings directory. The
// frequency has to be forgotten separately because clearing the directory does not reset a value
// held in memory.
class StartupReminder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForgetReminderFrequency();
        // Taken once, before the code under test reads the clock, so it is the lower bound for any
        // moment stored later.
        m_now = NowSeconds();
    }
    void TearDown() override
    {
        ForgetReminderFrequency();
        ClearTestConfigDir();
    }

    // A reminder that is due: asked 25 hours ago, checked 31 days ago.
    void MakeReminderDue()
    {
        // Both waits must be over: more than a day since the last question, and more than the
        // reminder's days since the last check.
        StoreUpdateTime("LastAskedCheckForUpdate", m_now - 25 * kHour);
        StoreUpdateTime("LastCheckForUpdate", m_now - 31 * kDay);
    }
    // A reminder that is not due: asked 23 hours ago.
    void MakeReminderNotDue()
    {
        StoreUpdateTime("LastAskedCheckForUpdate", m_now - 23 * kHour);
        StoreUpdateTime("LastCheckForUpdate", m_now - 31 * kDay);
    }

    int64_t m_now = 0;
};

TEST_F(StartupReminder, AsksWhenDueAndStoresTheQuestionFirst)
{
    for (int reply : {wxID_YES, wxID_NO}) {
        // Set again in each round, because the question of the round before has stored a fresh
        // time.
        MakeReminderDue();
        int64_t askedWhileShown = 0;
        DialogAnswer answer([&](wxDialog* dialog) {
            EXPECT_NE(dynamic_cast<knAskUpdateDialog*>(dialog), nullptr);
            // Read while the dialog is still up, which proves that the time was stored before the
            // answer came.
            askedWhileShown = LoadLastAskedCheckForUpdate();
            return reply;
        });
        EXPECT_EQ(CheckForUpdatesAtStartup(), reply == wxID_YES);
        EXPECT_EQ(answer.GetShownCount(), 1);
        EXPECT_GE(askedWhileShown, m_now);
        // No upgrade information beside the question.
        EXPECT_EQ(LoadUpgradeData(), 0);
    }
}

TEST_F(StartupReminder, NoQuestionWhenNotDue)
{
    struct Case {
        const char* what;
        int64_t lastAsked;
        int64_t lastCheck;
        int days;
    };
    // Each row fails for one reason alone: the question is too recent, the check is too recent, or
    // the frequency is 0 while both times are old enough.
    const Case cases[] = {
        {"asked 23 hours ago", m_now - 23 * kHour, m_now - 31 * kDay, 30},
        {"checked 10 days ago", m_now - 40 * kDay, m_now - 10 * kDay, 30},
        {"reminder off", m_now - 40 * kDay, m_now - 400 * kDay, 0},
    };
    for (const Case& c : cases) {
        // Removes the upgrade moment that the previous row stored; otherwise the range check below
        // would not test this row.
        ClearTestConfigDir();
        StoreUpdateTime("LastAskedCheckForUpdate", c.lastAsked);
        StoreUpdateTime("LastCheckForUpdate", c.lastCheck);
        SetReminderFrequency(c.days);
        // Answers yes, so a dialog shown by mistake would also turn the result true.
        DialogAnswer answer([](wxDialog*) { return wxID_YES; });
        EXPECT_FALSE(CheckForUpdatesAtStartup()) << c.what;
        EXPECT_EQ(answer.GetShownCount(), 0) << c.what;
        // Without a question the stored time must stay as it was, or the next one would be put
        // off.
        EXPECT_EQ(LoadLastAskedCheckForUpdate(), c.lastAsked) << c.what;
        // The first start without upgrade moment stores one 11 days ahead.
        EXPECT_GE(LoadUpgradeData(), m_now + 11 * kDay) << c.what;
        // The clock may have moved on since m_now, so the upper bound is read afresh.
        EXPECT_LE(LoadUpgradeData(), NowSeconds() + 11 * kDay) << c.what;
    }
}

TEST_F(StartupReminder, UpgradeInformation)
{
    struct Case {
        const char* stored;
        long style;
        const char* message;
        int reply;
        bool opensPage;
    };
    // The first character picks the kind: "^" gives plain information and "?" a question with the
    // text as it stands. Without either, the website sentence is added. The last two rows differ
    // only in the reply, which decides whether a page opens.
    const Case cases[] = {
        {"^Hello", wxOK | wxICON_INFORMATION, "Hello", wxID_OK, false},
        {"?Upgrade now?", wxYES_NO | wxICON_QUESTION, "Upgrade now?", wxID_YES, true},
        {"Hello", wxYES_NO | wxICON_QUESTION,
         "Hello\n\nWould you like to visit our website for more information or a trial version?", wxID_YES, true},
        {"Hello", wxYES_NO | wxICON_QUESTION,
         "Hello\n\nWould you like to visit our website for more information or a trial version?", wxID_NO, false},
    };
    for (const Case& c : cases) {
        ClearTestConfigDir();
        MakeReminderNotDue();
        StoreUpgradeInfo(Encoded(c.stored));
        // One day in the past, so the information is due.
        StoreUpgradeData(m_now - kDay);
        // New for each case, so the number of opened pages starts at zero.
        LauncherScope browser;
        wxString message;
        wxString caption;
        long style = 0;
        DialogAnswer answer([&](wxDialog* dialog) {
            auto* box = dynamic_cast<wxMessageDialog*>(dialog);
            EXPECT_NE(box, nullptr);
            if (box) {
                message = box->GetMessage();
                caption = box->GetTitle();
                style = box->GetMessageDialogStyle();
            }
            // The reply is a dialog id; wxMessageBox turns wxID_YES into the wxYES that the code
            // compares with.
            return c.reply;
        });
        // A yes here opens a page but does not ask for an update check, so the result stays false.
        EXPECT_FALSE(CheckForUpdatesAtStartup()) << c.stored;
        EXPECT_EQ(answer.GetShownCount(), 1) << c.stored;
        EXPECT_EQ(message, c.message) << c.stored;
        EXPECT_EQ(caption, "Ampliora Upgrade Information") << c.stored;
        // The mask leaves out flags such as wxCENTRE that do not matter to the case.
        EXPECT_EQ(style & (wxOK | wxYES_NO | wxICON_INFORMATION | wxICON_QUESTION), c.style) << c.stored;
        if (c.opensPage) {
            ASSERT_EQ(browser.Get().calls.size(), 1u) << c.stored;
            EXPECT_EQ(browser.Get().calls[0][1], GetUpgradeInformationPage()) << c.stored;
        } else {
            EXPECT_TRUE(browser.Get().calls.empty()) << c.stored;
        }
        // Shown: rests for 109 days.
        EXPECT_GE(LoadUpgradeData(), m_now + 109 * kDay) << c.stored;
        EXPECT_LE(LoadUpgradeData(), NowSeconds() + 109 * kDay) << c.stored;
    }
}

TEST_F(StartupReminder, NothingToShow)
{
    for (const char* stored : {"_", "^_", ""}) {
        ClearTestConfigDir();
        MakeReminderNotDue();
        // In the last round nothing is written, which tests a missing setting.
        if (*stored)
            StoreUpgradeInfo(Encoded(stored));
        StoreUpgradeData(m_now - kDay);
        DialogAnswer answer([](wxDialog*) { return wxID_OK; });
        CheckForUpdatesAtStartup();
        EXPECT_EQ(answer.GetShownCount(), 0) << stored;
        // The moment is not moved on.
        EXPECT_EQ(LoadUpgradeData(), m_now - kDay) << stored;
    }
    // Not due yet: nothing, whatever is stored.
    ClearTestConfigDir();
    MakeReminderNotDue();
    StoreUpgradeInfo(Encoded("^Hello"));
    // The text could be shown; the future moment alone holds it back.
    StoreUpgradeData(m_now + 30 * kDay);
    DialogAnswer answer([](wxDialog*) { return wxID_OK; });
    CheckForUpdatesAtStartup();
    EXPECT_EQ(answer.GetShownCount(), 0);
}

TEST_F(StartupReminder, TaskPostsTheCheckCommandWhenAsked)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main window", wxPoint(20, 20), wxSize(300, 200));
    // Makes this frame the one that the question and the command should find.
    wxTheApp->SetTopWindow(frame);
    std::vector<int> commands;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });

    ShowCheckForUpdatesTask task(kCheckCommand);
    EXPECT_EQ(task.GetPriority(), 0);
    // No comes first: a command posted by mistake would be in the list when the second round
    // expects it to be empty.
    for (int reply : {wxID_NO, wxID_YES}) {
        MakeReminderDue();
        wxWindow* parent = nullptr;
        DialogAnswer answer([&](wxDialog* dialog) {
            parent = dialog->GetParent();
            return reply;
        });
        task.Run(*static_cast<knImageApp*>(wxTheApp));
        // The question must be a child of the main window.
        EXPECT_EQ(parent, frame);
        // The command comes later, through the event loop.
        EXPECT_TRUE(commands.empty());
        // Delivers the queued command; up to here it has merely been posted.
        wxTheApp->ProcessPendingEvents();
    }
    // Exactly one command from two rounds, carrying the id given to the task.
    EXPECT_EQ(commands, std::vector<int>{kCheckCommand});
    wxTheApp->SetTopWindow(nullptr);
    // Destroy puts off the deletion of a top-level window, so the events are run once more to let
    // it go. The top window is cleared first so that the application does not keep pointing to it.
    frame->Destroy();
    wxTheApp->Yield(true);
}

} // namespace
