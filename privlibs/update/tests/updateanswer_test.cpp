/*
 * Checks the parts of the update check that need no network: parsing an answer into an UpdateInfo,
 * building the query, deciding whether a result counts as a check and choosing the page to open.
 * Parsed carries the running version into the parser, because the status comes from comparing it
 * with the version in the answer. The other tests call their functions directly with tables or
 * literal values.
 */
#include <gtest/gtest.h>

#include <string>

#include "privlibs/update/updateanswer.h"

namespace {

// The version must be set before parsing, as the parser compares against it; the same answer gives
// a different status for another running version.
UpdateInfo Parsed(const std::string& answer, const wxString& runningVersion = "6.1.0")
{
    UpdateInfo info;
    info.version = runningVersion;
    ParseUpdateAnswer(answer, info);
    return info;
}

TEST(UpdateAnswer, SampleAnswerWithInfoLines)
{
    const UpdateInfo info = Parsed("latestversion=6.2.0\ninfo=a=b\ninfo=second\n");
    EXPECT_EQ(info.status, kUpdateFound);
    EXPECT_EQ(info.latestVersion, "6.2.0");
    EXPECT_EQ(info.info, "a=b\nsecond\n");
    EXPECT_TRUE(info.page.empty());
}

TEST(UpdateAnswer, StatusFromTheAnswer)
{
    struct Case {
        const char* answer;
        const char* version;
        int status;
    };
    // Length is judged before content: one to three bytes are a short answer even if they are only
    // line breaks, while the six bytes of three CR LF pairs get past that and fail for having no
    // known key. One known key is enough for a real answer, so a lone page line gives "none". A
    // version that merely differs counts as found, even the lower 6.0.9.
    const Case cases[] = {
        {"", "6.1.0", kUpdateNoAnswer},
        {"a", "6.1.0", kUpdateShortAnswer},
        {"ok", "6.1.0", kUpdateShortAnswer},
        {"abc", "6.1.0", kUpdateShortAnswer},
        {"\n\n\n", "6.1.0", kUpdateShortAnswer},
        // The running version, or no version at all: no update.
        {"latestversion=6.1.0", "6.1.0", kUpdateNone},
        {"page=http://x.example/\n", "6.1.0", kUpdateNone},
        {"latestversion=\ninfo=x", "6.1.0", kUpdateNone},
        // Versions compare as text, case-sensitively.
        {"latestversion=6.1.0b", "6.1.0", kUpdateFound},
        {"latestversion=6.1.0B", "6.1.0b", kUpdateFound},
        {"latestversion=6.0.9", "6.1.0", kUpdateFound},
        // Keys are case-sensitive: a reply whose keys all differ is no answer.
        {"LatestVersion=7.0.0\nINFO=x\n", "6.1.0", kUpdateNoAnswer},
        {"\r\n\r\n\r\n", "6.1.0", kUpdateNoAnswer},
        {"<html><body><a href=\"http://portal.example/?a=b\">Sign in</a></body></html>", "6.1.0",
         kUpdateNoAnswer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(c.answer, c.version).status, c.status) << '"' << c.answer << '"';
}

TEST(UpdateAnswer, LinesKeysAndValues)
{
    // The text mixes CR LF, a lone CR after the page line and plain LF, and all three end a line.
    // Empty lines and unknown keys such as "nokey" and "other" are passed over without disturbing
    // the rest.
    const UpdateInfo info = Parsed("\r\nlatestversion=6.0.0\r\n\r\npage=http://d.example/get?a=1&b=2\r"
                                   "file=setup.tar.gz\nsize=12 MB\nlatestversion=6.2.0\n"
                                   "upgrade=XkhlbGxv\nnokey\nother=1\ninfo\ninfo==\n");
    EXPECT_EQ(info.status, kUpdateFound);
    // A later line overwrites an earlier one.
    EXPECT_EQ(info.latestVersion, "6.2.0");
    // Everything after the first "=" is the value.
    EXPECT_EQ(info.page, "http://d.example/get?a=1&b=2");
    EXPECT_EQ(info.file, "setup.tar.gz");
    EXPECT_EQ(info.size, "12 MB");
    EXPECT_EQ(info.upgrade, "XkhlbGxv");
    // An "info" line without "=" adds an empty line; "info==" adds "=".
    EXPECT_EQ(info.info, "\n=\n");
}

TEST(UpdateAnswer, ValuesInUtf8OrOneCharacterPerByte)
{
    // C3 BC is valid UTF-8 for "ü". In the next answer E9 is followed by a line feed, which is not
    // valid UTF-8, so each byte is taken as one character and E9 becomes "é".
    EXPECT_EQ(Parsed("info=Verbesserungen f\xC3\xBCr alle\n").info, wxString::FromUTF8("Verbesserungen für alle\n"));
    EXPECT_EQ(Parsed("info=caf\xE9\n").info, wxString(L"caf\u00e9\n"));
}

TEST(UpdateQuery, ParametersInOrderWithoutBlanks)
{
    UpdateInfo info;
    info.product = "Ampliora 6";
    info.version = "6.1.0";
    info.build = "20240305";
    // Blanks are removed from the values, so "Ampliora 6" is sent as "Ampliora6". With an empty
    // oem and kNoDistributionCode, the oem and vc parameters are left out altogether.
    EXPECT_EQ(BuildUpdateQuery(info, "gtk3.24-64", "de_DE", kNoDistributionCode),
              "product=Ampliora6&version=6.1.0&build=20240305&platform=gtk3.24-64&lang=de_DE");

    info.oem = "Some Brand";
    EXPECT_EQ(BuildUpdateQuery(info, "gtk3.24-64", "en_GB", 0xA5),
              "product=Ampliora6&version=6.1.0&build=20240305&platform=gtk3.24-64&lang=en_GB"
              "&oem=SomeBrand&vc=a5");
    info.oem.clear();
    // The code is written as two lower-case hexadecimal digits: 0xA5 gives "a5", and 'D', which is
    // 68, gives "44". Clearing oem removes its parameter again but leaves vc.
    EXPECT_TRUE(BuildUpdateQuery(info, "p", "l", 'D').EndsWith("&lang=l&vc=44"));
}

TEST(UpdateAnswer, OnlyRealAnswersCountAsACheck)
{
    // An empty or short answer must not count as a check; being up to date counts as much as
    // finding an update.
    EXPECT_FALSE(StoresCheckTime(kUpdateNoAnswer));
    EXPECT_FALSE(StoresCheckTime(kUpdateShortAnswer));
    EXPECT_TRUE(StoresCheckTime(kUpdateNone));
    EXPECT_TRUE(StoresCheckTime(kUpdateFound));
}

TEST(UpdateAnswer, DownloadPageMustBeAWebAddress)
{
    // Stands in whenever the page named by the answer is refused, so the caller has a web address
    // to open in either case.
    const wxString general = "https://www.kanovel.example/visit.php?page=download";
    struct Case {
        const char* page;
        bool opened;
    };
    const Case cases[] = {
        {"http://downloads.example/get", true},
        {"https://downloads.example/get?a=1", true},
        {"HTTPS://downloads.example/", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"ftp://downloads.example/get", false},
        {"--help", false},
        {" http://downloads.example/", false},
        {"httpx://downloads.example/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDownloadPage(c.page, general), c.opened ? wxString(c.page) : general) << c.page;
}

} // namespace
