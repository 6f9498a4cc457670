/*
 * Sends real update requests to a loopback server and checks both the resulting UpdateInfo and
 * what the server logged. One server serves the whole suite, and the path of its base address
 * selects the answer. Request points the override at such a path and runs RequestUpdateInfo, while
 * NewRequests gives the log lines added since the test began. The override, language and settings
 * are shared by the process, so TearDown resets them after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/app/appshell.h"
#include "privlibs/update/tests/support/loopbackserver.h"
#include "privlibs/update/update.h"

namespace {

// Short enough for the slow modes of the server to run into it.
constexpr int kTestTimeoutSeconds = 1;

class UpdateRequest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ClearProxyEnvironment();
        s_server = std::make_unique<LoopbackServer>();
        // A failure is only noted here; SetUp then fails each test with this text before s_server
        // is used for a request.
        if (!s_server->Start())
            s_startError = s_server->Error();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_startError.empty()) << s_startError;
        // The log grows over the whole suite, so its length now marks where this test's own
        // requests begin.
        m_requestsBefore = s_server->Requests().size();
    }
    void TearDown() override
    {
        SetUpdateServerOverride(wxString());
        SetUILanguage(0);
        ClearTestConfigDir();
    }

    // The product holds a blank on purpose: the query test expects it to arrive as "Ampliora6".
    static UpdateInfo Record()
    {
        UpdateInfo info;
        info.product = "Ampliora 6";
        info.version = "6.1.0";
        info.build = "20240305";
        return info;
    }

    // Runs one request against a mode of the server.
    static UpdateInfo Request(const wxString& mode, UpdateInfo info = Record())
    {
        // `info` is a copy, so the caller's record stays as it was and the filled one is returned.
        // The override is not undone here; it stays until the next call or TearDown.
        SetUpdateServerOverride(s_server->Address(mode), kTestTimeoutSeconds);
        RequestUpdateInfo(info);
        return info;
    }

    // The requests the server saw during this test.
    std::vector<std::string> NewRequests() const
    {
        // With five lines logged before the test and seven now, the last two are returned. This
        // relies on the log only being added to.
        const std::vector<std::string> all = s_server->Requests();
        return std::vector<std::string>(all.begin() + static_cast<long>(m_requestsBefore), all.end());
    }

    static std::unique_ptr<LoopbackServer> s_server;
    static std::string s_startError;
    size_t m_requestsBefore = 0;
};

std::unique_ptr<LoopbackServer> UpdateRequest::s_server;
std::string UpdateRequest::s_startError;

TEST_F(UpdateRequest, SampleAnswerWithAndWithoutLength)
{
    // The same answer must be read in full whether or not the server announces its length.
    for (const char* mode : {"sample", "sample-nolength"}) {
        const UpdateInfo info = Request(mode);
        EXPECT_EQ(info.status, kUpdateFound) << mode;
        EXPECT_EQ(info.latestVersion, "6.2.0") << mode;
        EXPECT_EQ(info.info, "a=b\nsecond\n") << mode;
    }
}

TEST_F(UpdateRequest, ServerSeesTheQuery)
{
    Request("sample");
    // Changed between the two requests, so the first must carry lang=en_GB and the second
    // lang=de_DE. The language is therefore read anew for each request.
    SetUILanguage(LanguageFromLocale("de_DE", true));
    UpdateInfo branded = Record();
    branded.oem = "Some Brand";
    Request("sample/", branded);

    const std::vector<std::string> requests = NewRequests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string platform = GetPlatformString().ToStdString();
    EXPECT_EQ(requests[0], "/sample/check.php?product=Ampliora6&version=6.1.0&build=20240305&platform=" +
                               platform + "&lang=en_GB");
    // A base address that ends in "/" gives no empty path segment.
    EXPECT_EQ(requests[1], "/sample/check.php?product=Ampliora6&version=6.1.0&build=20240305&platform=" +
                               platform + "&lang=de_DE&oem=SomeBrand");
}

TEST_F(UpdateRequest, AnswerFields)
{
    const UpdateInfo info = Request("crlf");
    EXPECT_EQ(info.status, kUpdateFound);
    EXPECT_EQ(info.latestVersion, "6.2.0");
    EXPECT_EQ(info.page, "http://downloads.example/get?a=1&b=2");
    EXPECT_EQ(info.info, "one\n");

    EXPECT_EQ(Request("current").status, kUpdateNone);
    const UpdateInfo upgrade = Request("upgrade");
    // Upgrade data can come with an answer that names no newer version, so it must be kept
    // although the status is "none".
    EXPECT_EQ(upgrade.status, kUpdateNone);
    EXPECT_EQ(upgrade.upgrade, "XkhlbGxv");
}

TEST_F(UpdateRequest, ShortEmptyAndFailedAnswers)
{
    struct Case {
        const char* mode;
        int status;
    };
    const Case cases[] = {
        {"two", kUpdateShortAnswer},
        {"empty", kUpdateNoAnswer},
        // An error status gives no stream, whatever its body says.
        {"missing", kUpdateNoAnswer},
        // A page that is not an answer.
        {"html", kUpdateNoAnswer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Request(c.mode).status, c.status) << c.mode;
    // All four requests reached the server, so the statuses above come from the answers and not
    // from failed connections.
    EXPECT_EQ(NewRequests().size(), 4u);
}

TEST_F(UpdateRequest, NoServer)
{
    UpdateInfo info = Record();
    // Filled beforehand to show that a failed request empties the fields of an earlier answer
    // instead of leaving them to be shown as new.
    info.latestVersion = "left over";
    info.info = "left over\n";
    SetUpdateServerOverride(wxString::Format("http://127.0.0.1:%d/sample", LoopbackServer::ClosedPort()),
                            kTestTimeoutSeconds);
    RequestUpdateInfo(info);
    EXPECT_EQ(info.status, kUpdateNoAnswer);
    EXPECT_TRUE(info.latestVersion.empty());
    EXPECT_TRUE(info.info.empty());

    // Neither a text that is no address nor an unsupported scheme may do more than give "no
    // answer".
    for (const char* address : {"not an address", "gopher://127.0.0.1/x"}) {
        SetUpdateServerOverride(address, kTestTimeoutSeconds);
        info = Record();
        RequestUpdateInfo(info);
        EXPECT_EQ(info.status, kUpdateNoAnswer) << address;
    }
}

TEST_F(UpdateRequest, AnswerSizeLimit)
{
    const UpdateInfo largest = Request("limit");
    EXPECT_EQ(largest.status, kUpdateNone);
    // 60480 characters of info arrive complete, so an answer of exactly the permitted size is not
    // cut.
    EXPECT_EQ(largest.info.length(), 1008u * 60u);
    // One byte more is no answer (and without a length the server would
    // have gone on).
    EXPECT_EQ(Request("overlimit").status, kUpdateNoAnswer);
}

TEST_F(UpdateRequest, SlowServersRunIntoTheTimeLimit)
{
    // Both would give an update found if the client waited.
    const UpdateInfo slow = Request("slow");
    EXPECT_EQ(slow.status, kUpdateNoAnswer);
    // Nothing of a late answer may remain in the record, or a caller could take it for a result.
    EXPECT_TRUE(slow.latestVersion.empty());
    const UpdateInfo trickle = Request("trickle");
    EXPECT_EQ(trickle.status, kUpdateNoAnswer);
    EXPECT_TRUE(trickle.latestVersion.empty());
}

TEST_F(UpdateRequest, SecondRequestWhileOneRunsIsRefused)
{
    {
        // Holding the guard plays the part of a request in progress. A second guard can be made
        // but does not hold, and a request made now must return "no answer" without contacting the
        // server, which the empty log confirms.
        UpdateRequestGuard running;
        ASSERT_TRUE(running.IsHeld());
        UpdateRequestGuard second;
        EXPECT_FALSE(second.IsHeld());
        EXPECT_EQ(Request("sample").status, kUpdateNoAnswer);
        EXPECT_TRUE(NewRequests().empty());
    }
    // The guards ended with the block above. The one that never held must not upset this, and the
    // next request has to succeed.
    EXPECT_FALSE(UpdateRequestGuard::IsRequestRunning());
    EXPECT_EQ(Request("sample").status, kUpdateFound);
}

TEST_F(UpdateRequest, ServerAddressFromTheSettings)
{
    EXPECT_EQ(GetUpdateServerAddress(), kDefaultUpdateServerAddress);
    // The slash added at the end is dropped when the address is read back, so the setting may be
    // written either way.
    ASSERT_TRUE(WriteSettingString(kUpdateServerAddressKey, s_server->Address("sample") + "/"));
    EXPECT_EQ(GetUpdateServerAddress(), s_server->Address("sample"));
    UpdateInfo info = Record();
    // Called directly, because Request would set an override and the address from the settings
    // would not be used.
    RequestUpdateInfo(info);
    EXPECT_EQ(info.status, kUpdateFound);
    // The override wins over the setting.
    SetUpdateServerOverride(s_server->Address("current"));
    EXPECT_EQ(GetUpdateServerAddress(), s_server->Address("current"));
}

} // namespace
