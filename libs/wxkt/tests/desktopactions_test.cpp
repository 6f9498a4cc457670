#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/utils.h>

#include "libs/wxkt/src/app/desktopactions.h"
#include "libs/wxkt/src/app/launcher.h"

namespace {

using Arguments = std::vector<std::string>;

class Recorder : public Launcher {
public:
    bool Launch(const LaunchArguments& arguments, LaunchFinished finished) override
    {
        Arguments call;
        for (const wxString& argument : arguments)
            call.push_back(argument.utf8_str().data());
        calls.push_back(call);
        callbacks.push_back(std::move(finished));
        return startResult;
    }
    std::vector<Arguments> calls;
    std::vector<LaunchFinished> callbacks;
    bool startResult = true;
};

class DesktopActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto recorder = std::make_unique<Recorder>();
        m_recorder = recorder.get();
        m_previous = SetLauncher(std::move(recorder));
    }
    void TearDown() override { SetLauncher(std::move(m_previous)); }

    Recorder* m_recorder = nullptr;
    std::unique_ptr<Launcher> m_previous;
};

Arguments ShowItems(const std::string& uri)
{
    return {"dbus-send",
            "--session",
            "--print-reply=literal",
            "--dest=org.freedesktop.FileManager1",
            "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1.ShowItems",
            "array:string:" + uri,
            "string:"};
}

TEST(FileUri, EscapesEverythingButPlainPathCharacters)
{
    struct Case {
        wxString path;
        const char* uri;
    };
    const Case cases[] = {
        {"/tmp/photo.jpg", "file:///tmp/photo.jpg"},
        {"/tmp/my photo,1.jpg", "file:///tmp/my%20photo%2C1.jpg"},
        {"/tmp/a'b\"c\\d;e&f", "file:///tmp/a%27b%22c%5Cd%3Be%26f"},
        {"/tmp/--option", "file:///tmp/--option"},
        {"/tmp/100%", "file:///tmp/100%25"},
        {wxString(L"/tmp/\u00e9t\u00e9.png"), "file:///tmp/%C3%A9t%C3%A9.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(MakeFileUri(c.path).utf8_str().data()), c.uri);
}

TEST(RevealPath, NormalisedAndAbsolute)
{
    EXPECT_EQ(NormalizeRevealPath("/a/b/../c/./d.jpg"), "/a/c/d.jpg");
    EXPECT_EQ(NormalizeRevealPath("~/x.jpg"), wxGetHomeDir() + "/x.jpg");
    EXPECT_EQ(NormalizeRevealPath("rel/y.jpg"), wxGetCwd() + "/rel/y.jpg");
}

TEST_F(DesktopActions, FileIsShownInItsFolderByTheFileManager)
{
    ASSERT_TRUE(RevealInFinder("/photos/../photos/beach day.jpg"));
    ASSERT_EQ(m_recorder->calls.size(), 1u);
    EXPECT_EQ(m_recorder->calls[0], ShowItems("file:///photos/beach%20day.jpg"));

    // The file manager answered: nothing more.
    ASSERT_TRUE(m_recorder->callbacks[0]);
    m_recorder->callbacks[0](0);
    EXPECT_EQ(m_recorder->calls.size(), 1u);
}

TEST_F(DesktopActions, NoFileManagerOnTheBusOpensTheFolder)
{
    ASSERT_TRUE(RevealInFinder("/photos/-R.jpg"));
    ASSERT_EQ(m_recorder->calls.size(), 1u);
    m_recorder->callbacks[0](1);
    ASSERT_EQ(m_recorder->calls.size(), 2u);
    EXPECT_EQ(m_recorder->calls[1], (Arguments{"xdg-open", "/photos"}));
}

TEST_F(DesktopActions, FolderIsOpenedDirectly)
{
    ASSERT_TRUE(RevealInFinder("/photos/summer/"));
    ASSERT_EQ(m_recorder->calls.size(), 1u);
    EXPECT_EQ(m_recorder->calls[0], (Arguments{"xdg-open", "/photos/summer"}));
}

TEST_F(DesktopActions, BusToolThatCannotStartFallsBackAtOnce)
{
    m_recorder->startResult = false;
    EXPECT_FALSE(RevealInFinder("/photos/a.jpg"));
    ASSERT_EQ(m_recorder->calls.size(), 2u);
    EXPECT_EQ(m_recorder->calls[1], (Arguments{"xdg-open", "/photos"}));
}

} // namespace
