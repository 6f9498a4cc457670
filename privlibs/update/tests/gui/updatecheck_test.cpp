/*
 * Runs complete update checks against a local server whose answer is chosen by a word in the
 * address. Log entries, dialogs and browser launches are captured, so each test can compare what
 * the user would see with what was stored. The server is started once for the whole suite, while
 * the address override and the settings are reset after each test. Failed checks, current
 * versions, found updates and a nested check are covered in turn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "privlibs/update/gui/updatecheck.h"
#include "privlibs/update/gui/updatedialogs.h"
#include "privlibs/update/tests/gui/updateguitest.h"
#include "privlibs/update/tests/support/loopbackserver.h"
#include "privlibs/update/update.h"

namespace {

// Kept short because the "slow" case has to wait until it has passed.
constexpr int kTestTimeoutSeconds = 1;
// A last check long ago, which a failed check must leave alone.
constexpr int64_t kEarlierCheck = 1600000000;

const char* const kFoundMessage = "An update has been found.\n\nDo you want to go to the download page?";

// Shares one server among the tests; they stay independent because each check sets its own
// address.
class UpdateCheckDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<LoopbackServer>();
        // The error is kept for SetUp, where the assertion fails each test with the reason instead
        // of letting it run without a server.
        if (!s_server->Start())
            s_startError = s_server->Error();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_startError.empty()) << s_startError;
        // A known old time, so that both a changed and an untouched value can be recognized.
        StoreUpdateTime("LastCheckForUpdate", kEarlierCheck);
    }
    void TearDown() override
    {
        // Takes the test address away again, so it does not reach tests that run later.
        SetUpdateServerOverride(wxString());
        ClearTestConfigDir();
    }

    static void Check(const wxString& mode)
    {
        // Set before each check, as the mode is part of the address.
        SetUpdateServerOverride(s_server->Address(mode), kTestTimeoutSeconds);
        DoCheckForUpdatesDialog("Ampliora 6", "6.1.0", wxString());
    }

    static std::unique_ptr<LoopbackServer> s_server;
    static std::string s_startError;
};

std::unique_ptr<LoopbackServer> UpdateCheckDialog::s_server;
std::string UpdateCheckDialog::s_startError;

TEST_F(UpdateCheckDialog, ConnectionErrors)
{
    // A short answer, no answer, an error page, a page that is no answer,
    // nothing listening, and a server too slow.
    const std::vector<wxString> modes = {"two", "empty", "missing", "html", "slow"};
    for (const wxString& mode : modes) {
        // New in each round, so exactly one entry means one message for this mode.
        LogCapture log;
        Check(mode);
        ASSERT_EQ(log.entries.size(), 1u) << mode;
        EXPECT_EQ(log.entries[0].level, wxLOG_Error) << mode;
        EXPECT_EQ(log.entries[0].text, "Unable to connect to the server.") << mode;
        // The log call passes a fixed function name, so the entry names the check and not the
        // helper that writes it.
        EXPECT_EQ(log.entries[0].function, "DoCheckForUpdatesDialog") << mode;
        EXPECT_TRUE(log.entries[0].file.EndsWith("updatecheck.cpp")) << mode;
        // A failed check does not count as a check.
        EXPECT_EQ(LoadLastCheckForUpdate(), kEarlierCheck) << mode;
    }
    LogCapture log;
    // Bypasses the test server: the connection itself fails here, instead of an answer being
    // rejected.
    SetUpdateServerOverride(wxString::Format("http://127.0.0.1:%d", LoopbackServer::ClosedPort()),
                            kTestTimeoutSeconds);
    DoCheckForUpdatesDialog("Ampliora 6", "6.1.0", wxString());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, "Unable to connect to the server.");
    EXPECT_EQ(LoadLastCheckForUpdate(), kEarlierCheck);
}

// A valid answer without an update counts as a completed check, so the time moves on from
// kEarlierCheck.
TEST_F(UpdateCheckDialog, NoUpdates)
{
    LogCapture log;
    // Lower bound for the stored time; the upper one is read after the check.
    const int64_t before = NowSeconds();
    Check("current");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, wxLOG_Message);
    EXPECT_EQ(log.entries[0].text, "There are no updates.");
    EXPECT_EQ(log.entries[0].function, "DoCheckForUpdatesDialog");
    EXPECT_GE(LoadLastCheckForUpdate(), before);
    EXPECT_LE(LoadLastCheckForUpdate(), NowSeconds());
}

TEST_F(UpdateCheckDialog, UpgradeTextIsStored)
{
    LogCapture log;
    // Differs from the server's text, so the comparison below proves that it was replaced.
    StoreUpgradeInfo("older");
    Check("upgrade");
    EXPECT_EQ(LoadUpgradeInfo(), "XkhlbGxv");
    // An answer without one leaves the stored text.
    Check("current");
    EXPECT_EQ(LoadUpgradeInfo(), "XkhlbGxv");
}

TEST_F(UpdateCheckDialog, FoundWithDetails)
{
    LauncherScope browser;
    wxString details;
    // Details in the answer lead to knUpdateDialog; without them the plain message box of the next
    // test appears.
    DialogAnswer answer([&](wxDialog* dialog) {
        auto* update = dynamic_cast<knUpdateDialog*>(dialog);
        EXPECT_NE(update, nullptr);
        // Copied inside the callback, because the dialog is gone once the check returns. The value
        // is the text after the dialog's own handling of "<br>".
        if (update)
            details = update->GetDetailsText()->GetValue();
        return wxID_YES;
    });
    const int64_t before = NowSeconds();
    Check("sample");
    EXPECT_EQ(answer.GetShownCount(), 1);
    EXPECT_EQ(details, "a=b\nsecond\n");
    EXPECT_GE(LoadLastCheckForUpdate(), before);
    // The answer names no page: the general download page.
    ASSERT_EQ(browser.Get().calls.size(), 1u);
    // Compares the whole argument list, so both the launching program and the page are checked.
    EXPECT_EQ(browser.Get().calls[0], (LaunchArguments{"xdg-open", GetGeneralDownloadPage()}));
}

TEST_F(UpdateCheckDialog, FoundWithoutDetails)
{
    struct Case {
        const char* mode;
        int answer;
        wxString opened;
    };
    // A page named by the answer is opened on yes and ignored on no. An address that is not a web
    // address is replaced by the general download page.
    const Case cases[] = {
        {"page", wxID_YES, "http://downloads.example/get"},
        {"page", wxID_NO, ""},
        // Only web addresses are opened.
        {"javascript", wxID_YES, GetGeneralDownloadPage()},
    };
    for (const Case& c : cases) {
        // New for each row, so a page opened earlier is not counted again.
        LauncherScope browser;
        wxString message;
        DialogAnswer answer([&](wxDialog* dialog) {
            auto* box = dynamic_cast<wxMessageDialog*>(dialog);
            EXPECT_NE(box, nullptr);
            if (box)
                message = box->GetMessage();
            return c.answer;
        });
        Check(c.mode);
        EXPECT_EQ(message, kFoundMessage) << c.mode;
        if (c.opened.empty()) {
            EXPECT_TRUE(browser.Get().calls.empty()) << c.mode;
        } else {
            ASSERT_EQ(browser.Get().calls.size(), 1u) << c.mode;
            EXPECT_EQ(browser.Get().calls[0][1], c.opened) << c.mode;
        }
    }
}

// Starts a second check from inside the first one's dialog, the moment at which the event loop
// could deliver the command again.
TEST_F(UpdateCheckDialog, SecondCheckWhileOneRunsIsIgnored)
{
    LauncherScope browser;
    LogCapture log;
    bool runningInside = false;
    DialogAnswer answer([&](wxDialog*) {
        // The first check waits for this answer; a second one now does
        // nothing at all.
        runningInside = IsUpdateCheckRunning();
        // Points to a different answer, so a second check that did run would leave a log entry and
        // a request of its own.
        SetUpdateServerOverride(s_server->Address("current"), kTestTimeoutSeconds);
        DoCheckForUpdatesDialog("Ampliora 6", "6.1.0", wxString());
        return wxID_NO;
    });
    Check("sample");
    EXPECT_TRUE(runningInside);
    // The flag must be cleared once the outer check returns, or no later check could start.
    EXPECT_FALSE(IsUpdateCheckRunning());
    EXPECT_EQ(answer.GetShownCount(), 1);
    EXPECT_TRUE(log.entries.empty());
    const std::vector<std::string> requests = s_server->Requests();
    ASSERT_FALSE(requests.empty());
    // Searching from position 0 alone makes this a test of the beginning: the last request still
    // belongs to the outer check.
    EXPECT_EQ(requests.back().rfind("/sample/", 0), 0u) << requests.back();
}

} // namespace
