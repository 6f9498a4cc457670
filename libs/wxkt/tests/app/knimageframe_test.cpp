/*
 * Checks the image frame and the file dialogs: stored window geometry, the recent images menu, the
 * toolbar item and the folders and names that the dialogs propose. Most checks go through the
 * settings, so the fixture empties the test configuration and the folders remembered in memory
 * around each case. Destroying a frame writes settings too, which is why frames are closed and the
 * event loop is pumped before results are read. The dialog cases replace the dialog with a queue
 * of prepared answers, except the last, which drives the toolkit's own dialog.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "formats/codecregistry.h"
#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/tests/tempfolder.h"
#include "libs/wxkt/src/imageapp/gui/filedialogs.h"
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"
#include "libs/wxkt/src/imageapp/rememberedfolders.h"
#include "libs/wxkt/src/imageapp/toolbarmode.h"
#include "libs/wxkt/src/imageapp/windowgeometry.h"
#include "libs/wxkt/tests/app/testimageapp.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// Without a window manager the display never maximizes a frame; the frame
// notes the requests instead.
class TestFrame : public knImageFrame {
public:
    TestFrame() : knImageFrame(nullptr, wxID_ANY, "frame test", wxPoint(0, 0), wxSize(400, 300)) {}
    // The request is noted before it is passed on, so the cases can check how often and with what
    // value the frame asked.
    void Maximize(bool maximize) override
    {
        maximizeCalls.push_back(maximize);
        knImageFrame::Maximize(maximize);
    }
    std::vector<bool> maximizeCalls;
};

// Settings and remembered folders are two separate stores, on disk and in memory, and both must be
// emptied or one case would see the folders of another.
class ImageFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearTestConfigDir();
        ForgetRememberedFolders();
        // Codecs are registered when the registry is empty and then stay for the following cases,
        // since the dialog filters are built from them.
        if (GetCodecCount() == 0)
            TheTestApp().RegisterCodecs();
        TheTestApp().opened.clear();
        TheTestApp().toolbarStyles.clear();
    }
    void TearDown() override
    {
        SetFileDialogRunner(nullptr);
        ForgetRememberedFolders();
        // Frames still waiting for deletion may store their geometry when they go, so this comes
        // before the configuration is cleared.
        PumpPending();
        ClearTestConfigDir();
    }
    // Destroy defers the deletion. After the pumping the destructor has run, and what it stores
    // can be read.
    static void Close(wxFrame* frame)
    {
        frame->Destroy();
        PumpPending();
    }
};

// Returns "(none)" for a missing setting, which keeps it apart from one stored as an empty text.
// An empty name stands for the default window entry.
wxString StoredGeometry(const wxString& name = wxString())
{
    wxString text;
    if (!ReadSettingString(WindowSettingsKey(name), text))
        return "(none)";
    return text;
}

TEST_F(ImageFrame, GeometryIsStoredAsScreenFractions)
{
    auto* frame = new TestFrame;
    frame->SetSize(100, 80, 640, 480);
    frame->SaveWindowSettings("Crop");
    EXPECT_TRUE(frame->AreWindowSettingsSaved());
    const WindowFractions stored = ParseWindowGeometry(StoredGeometry("Crop"));
    EXPECT_FALSE(stored.maximize);
    // Turns the fractions back into pixels on the same display area. Rounding on the way may shift
    // each value, hence the tolerance of one pixel.
    const wxRect back = FractionsToRect(stored, wxGetClientDisplayRect());
    EXPECT_NEAR(back.x, 100, 1);
    EXPECT_NEAR(back.y, 80, 1);
    EXPECT_NEAR(back.width, 640, 1);
    EXPECT_NEAR(back.height, 480, 1);
    // Saving under "Crop" must not touch the default entry.
    EXPECT_EQ(StoredGeometry(), "(none)");
    Close(frame);
    // Saved once already: the destructor leaves the default name alone.
    EXPECT_EQ(StoredGeometry(), "(none)");

    auto* unsaved = new TestFrame;
    unsaved->SetSize(10, 20, 300, 200);
    // Never saved by hand, so the frame stores its geometry under the default name when it is
    // destroyed.
    Close(unsaved);
    const wxRect atExit = FractionsToRect(ParseWindowGeometry(StoredGeometry()), wxGetClientDisplayRect());
    EXPECT_NEAR(atExit.x, 10, 1);
    EXPECT_NEAR(atExit.width, 300, 1);
}

TEST_F(ImageFrame, GeometryIsRestored)
{
    const wxRect area = wxGetClientDisplayRect();
    struct Case {
        const char* what;
        const char* stored;
        // False means that the frame must stay where it was; rect is then not compared.
        bool placed;
        wxRect rect;
        std::vector<bool> maximize;
    };
    // A rectangle off every display is not applied and the frame is just maximized, while
    // unreadable or absurd numbers bring back the default geometry.
    const Case cases[] = {
        {"nothing stored: 90 % of the screen, maximized", nullptr, true,
         FractionsToRect(ParseWindowGeometry(kDefaultWindowGeometry), area), {true}},
        {"four fractions", "0.1;0.2;0.5;0.25", true, FractionsToRect(ParseWindowGeometry("0.1;0.2;0.5;0.25"), area), {}},
        {"any fifth word maximizes", "0.1;0.2;0.5;0.25;x", true,
         FractionsToRect(ParseWindowGeometry("0.1;0.2;0.5;0.25"), area), {true}},
        {"on no display: only maximized", "3.5;3.5;0.5;0.5", false, wxRect(), {true}},
        {"damaged numbers: the default", "nan;1e38;0.5;0.5", true,
         FractionsToRect(ParseWindowGeometry(kDefaultWindowGeometry), area), {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame of the previous pass stored its geometry under the default name when it was
        // closed, and this pass would read it.
        ClearTestConfigDir();
        // A null pointer leaves the setting absent, which is not the same as storing an empty
        // text.
        if (c.stored)
            WriteSettingString(WindowSettingsKey(wxString()), c.stored);
        auto* frame = new TestFrame;
        const wxRect before = frame->GetRect();
        frame->RestoreWindowSettings(wxString(), true);
        EXPECT_TRUE(frame->IsShown());
        // Comparing the whole list checks the number of requests as well as their value: one
        // request to maximize, or none.
        EXPECT_EQ(frame->maximizeCalls, c.maximize);
        EXPECT_EQ(frame->GetRect(), c.placed ? c.rect : before);
        Close(frame);
    }
}

TEST_F(ImageFrame, RecentImagesBetweenTheLastTwoSeparators)
{
    auto* frame = new TestFrame;
    auto* file = new wxMenu;
    file->Append(5000, "Open...");
    file->Append(5004, "Save As...");
    file->AppendSeparator();
    file->Append(6256, "Open Example Image");
    file->AppendSeparator();
    file->AppendSeparator();
    file->Append(5006, "Quit");
    auto* bar = new wxMenuBar;
    bar->Append(file, "File");
    frame->SetMenuBar(bar);
    knImageFrame::CreateRecentImagesMenu(frame, file);

    // Seven items were added above. The submenu goes in at position 5, between the separators at 4
    // and 5, and moves the last separator to 6.
    ASSERT_EQ(file->GetMenuItemCount(), 8u);
    wxMenuItem* recent = file->FindItemByPosition(5);
    ASSERT_TRUE(recent->IsSubMenu());
    EXPECT_EQ(recent->GetItemLabelText(), "Recent Images");
    EXPECT_TRUE(file->FindItemByPosition(4)->IsSeparator());
    EXPECT_TRUE(file->FindItemByPosition(6)->IsSeparator());
    wxFileHistory* history = knImageFrame::GetRecentImages();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetMaxFiles(), 9u);
    EXPECT_EQ(history->GetBaseId(), kRecentImageFirstId);

    // "Clear Menu" is enabled only with files in the history.
    const int clearId = knImageFrame::GetClearRecentImagesId();
    // The state of "Clear Menu" is refreshed when the menu is about to open, so the case sends
    // that event and does not open a menu.
    wxMenuEvent opening(wxEVT_MENU_OPEN, 0, file);
    frame->GetEventHandler()->ProcessEvent(opening);
    EXPECT_FALSE(recent->GetSubMenu()->IsEnabled(clearId));

    for (int i = 1; i <= 11; ++i)
        knImageFrame::AddToRecentImages(wxString::Format("/photos/%02d.jpg", i));
    // Eleven files leave 11 down to 03 in the nine places. Naming 05 again moves it to the front
    // without a duplicate, so the order is 05, 11, 10, 09, 08, 07, 06, 04, 03.
    knImageFrame::AddToRecentImages("/photos/05.jpg");
    ASSERT_EQ(history->GetCount(), 9u);
    EXPECT_EQ(history->GetHistoryFile(0), "/photos/05.jpg");
    EXPECT_EQ(history->GetHistoryFile(1), "/photos/11.jpg");
    EXPECT_EQ(history->GetHistoryFile(8), "/photos/03.jpg");
    frame->GetEventHandler()->ProcessEvent(opening);
    EXPECT_TRUE(recent->GetSubMenu()->IsEnabled(clearId));

    // Stored in the application's settings at once.
    {
        // The caller owns the returned config object. A fresh one reads what is really stored and
        // not a state held by the frame.
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        EXPECT_EQ(config->Read("/Recent Images/file1", ""), "/photos/05.jpg");
        EXPECT_EQ(config->Read("/Recent Images/file9", ""), "/photos/03.jpg");
    }

    // The second entry's command opens its file, not as the example.
    wxCommandEvent second(wxEVT_MENU, kRecentImageFirstId + 1);
    frame->GetEventHandler()->ProcessEvent(second);
    // The ID one above the first means index 1, which holds 11 after the reordering.
    ASSERT_EQ(TheTestApp().opened.size(), 1u);
    EXPECT_EQ(TheTestApp().opened[0].fileName, "/photos/11.jpg");
    EXPECT_FALSE(TheTestApp().opened[0].example);

    wxCommandEvent clear(wxEVT_MENU, clearId);
    frame->GetEventHandler()->ProcessEvent(clear);
    EXPECT_EQ(history->GetCount(), 0u);
    {
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        // Clearing removes the whole group from the settings, not just its entries from the menu.
        EXPECT_FALSE(config->HasGroup("/Recent Images"));
    }
    Close(frame);
    // The history goes away with its frame, so callers must expect a null pointer here.
    EXPECT_EQ(knImageFrame::GetRecentImages(), nullptr);
    // Without a history nothing is recorded.
    knImageFrame::AddToRecentImages("/photos/x.jpg");
}

TEST_F(ImageFrame, RecentImagesComeBackFromTheSettings)
{
    {
        // The braces make the config object write its entries to disk before the menu is created
        // from them.
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        config->Write("/Recent Images/file1", "/kept/a.png");
        config->Write("/Recent Images/file2", "/kept/b.png");
    }
    auto* frame = new TestFrame;
    auto* menu = new wxMenu;
    menu->AppendSeparator();
    menu->AppendSeparator();
    knImageFrame::CreateRecentImagesMenu(frame, menu);
    wxFileHistory* history = knImageFrame::GetRecentImages();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->GetCount(), 2u);
    // File2 comes back at index 1, so the stored numbers start at 1 and keep their order.
    EXPECT_EQ(history->GetHistoryFile(1), "/kept/b.png");
    // "Clear Menu", a separator and the two files.
    wxMenu* recent = menu->FindItemByPosition(1)->GetSubMenu();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->GetMenuItemCount(), 4u);
    Close(frame);
    // This menu was never attached to a menu bar, so the case has to delete it. The frame is
    // closed first and takes the history with it.
    delete menu;

    // A menu with fewer than two separators gets neither submenu nor
    // history.
    auto* other = new TestFrame;
    wxMenu single;
    single.Append(1, "a");
    single.AppendSeparator();
    knImageFrame::CreateRecentImagesMenu(other, &single);
    // Nothing was inserted: the item and the separator are all there is.
    EXPECT_EQ(single.GetMenuItemCount(), 2u);
    EXPECT_EQ(knImageFrame::GetRecentImages(), nullptr);
    Close(other);
}

TEST_F(ImageFrame, ToolbarItemShowsAndStoresTheMode)
{
    struct Case {
        const char* what;
        // False leaves the setting absent, so the stored column means nothing in that row.
        bool store;
        long stored;
        bool checked;
        long style;
    };
    // A visible toolbar is stored as a negative mode, so -3 is mode 3, and 0 means hidden. The
    // other values tried here, 1, 7 and -7, fall back to mode 2 and a ticked item.
    const Case cases[] = {
        {"nothing stored", false, 0, true, kToolbarStyleMode2},
        {"hidden", true, 0, false, kToolbarStyleHidden},
        {"mode 3", true, -3, true, kToolbarStyleMode3},
        {"an earlier release's 1", true, 1, true, kToolbarStyleMode2},
        {"out of range", true, 7, true, kToolbarStyleMode2},
        {"below the range", true, -7, true, kToolbarStyleMode2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTestConfigDir();
        if (c.store) {
            std::unique_ptr<wxFileConfig> config(GetAppConfig());
            config->Write("ViewToolbar", c.stored);
        }
        wxMenu view;
        // Appends the item to the menu and returns the style to start with, both derived from the
        // stored value.
        EXPECT_EQ(knImageFrame::AppendToolbarMenuItem(&view), c.style);
        wxMenuItem* item = view.FindItem(knImageFrame::GetToolbarMenuItemId());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemLabelText(), "Toolbar");
        EXPECT_TRUE(item->IsCheckable());
        EXPECT_EQ(item->IsChecked(), c.checked);
    }

    // Using the item: ticked shows mode 3, unticked hides; both are stored
    // and handed to the application.
    for (bool ticked : {true, false}) {
        wxCommandEvent use(wxEVT_MENU, knImageFrame::GetToolbarMenuItemId());
        // A menu command carries the new check state of its item in this integer.
        use.SetInt(ticked ? 1 : 0);
        // The event goes to the application and not to a frame; no frame exists in this case.
        TheTestApp().ProcessEvent(use);
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        // The default 99 is neither expected value, so a setting that was not written is noticed.
        EXPECT_EQ(config->ReadLong("ViewToolbar", 99), ticked ? -3 : 0);
    }
    EXPECT_EQ(TheTestApp().toolbarStyles, (std::vector<long>{kToolbarStyleMode3, kToolbarStyleHidden}));

    knImageFrame::ShowToolBar(2);
    knImageFrame::ShowToolBar(4);
    knImageFrame::ShowToolBar(-1);
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    // ShowToolBar(2) stores -2, and the calls with 4 and -1 are ignored, so that value is still
    // there.
    EXPECT_EQ(config->ReadLong("ViewToolbar", 99), -2);
}

TEST_F(ImageFrame, RepresentedFileIsKept)
{
    auto* frame = new TestFrame;
    frame->SetRepresentedFile("/photos/a.jpg");
    EXPECT_EQ(frame->GetRepresentedFile(), "/photos/a.jpg");
    // An empty name is kept like any other and so clears the file set before.
    frame->SetRepresentedFile("");
    EXPECT_EQ(frame->GetRepresentedFile(), "");
    Close(frame);
}

// The file dialogs answer through a runner of the test's own.
std::vector<FileDialogRequest> g_requests;
// Answers are used up from the front, one for each dialog that is shown.
std::vector<FileDialogAnswer> g_answers;

// Notes the request and hands out the next prepared answer. With none left it returns a default
// answer, which the callers treat as cancelled, so a case cancels a dialog simply by preparing
// nothing.
FileDialogAnswer Answer(const FileDialogRequest& request)
{
    g_requests.push_back(request);
    if (g_answers.empty())
        return FileDialogAnswer();
    FileDialogAnswer answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
}

class FileDialogs : public ImageFrame {
protected:
    void SetUp() override
    {
        // The base class empties settings and folders first; its TearDown also removes the runner
        // set below.
        ImageFrame::SetUp();
        g_requests.clear();
        g_answers.clear();
        SetFileDialogRunner(&Answer);
    }
};

TEST_F(FileDialogs, OpenDialogRemembersItsFolder)
{
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    wxString chosen;
    EXPECT_FALSE(knImageFrame::AskOpenFileNames(chosen));
    ASSERT_EQ(g_requests.size(), 1u);
    // A reference into the vector, valid until the next dialog adds a request; it is not used
    // after that.
    const FileDialogRequest& first = g_requests[0];
    EXPECT_EQ(first.kind, kOpenFileDialog);
    EXPECT_EQ(first.title, "Open Image");
    EXPECT_EQ(first.folder, documents);
    EXPECT_EQ(first.defaultFile, "");
    EXPECT_TRUE(first.wildcard.StartsWith("All Formats ("));
    EXPECT_NE(first.wildcard.Find("*.jpeg"), wxNOT_FOUND);
    EXPECT_TRUE(first.wildcard.EndsWith("All Files (*.*)|*.*"));
    // The dialog was cancelled, so the caller's variable is left as it was.
    EXPECT_EQ(chosen, "");

    // The fields are whether the dialog was accepted, the chosen path and the index of the chosen
    // filter.
    g_answers.push_back({true, "/photos/in/beach.jpg", 0});
    ASSERT_TRUE(knImageFrame::AskOpenFileNames(chosen));
    EXPECT_EQ(chosen, "/photos/in/beach.jpg");
    wxString stored;
    EXPECT_TRUE(ReadSettingString("FileDir", stored));
    // The folder of the chosen file is stored, without the file name.
    EXPECT_EQ(stored, "/photos/in");
    // Cancelled, but the request already shows the remembered folder.
    knImageFrame::AskOpenFileNames(chosen);
    EXPECT_EQ(g_requests.back().folder, "/photos/in");

    // In a later run, the save dialog starts where images were opened
    // until one is saved.
    ForgetRememberedFolders();
    wxString name = "/photos/in/beach.jpg";
    wxString format = "png";
    // No folder for saving is stored yet, so the request falls back to the folder for opening,
    // read from the settings because the memory was just emptied.
    knImageFrame::AskSaveFileName(name, format);
    EXPECT_EQ(g_requests.back().folder, "/photos/in");
}

TEST_F(FileDialogs, SaveDialogProposesAndResolvesTheName)
{
    wxString name = "/photos/in/beach.tif";
    wxString format = "jpg";
    // The name has no extension, so the chosen filter decides and beach becomes beach.jpg.
    g_answers.push_back({true, "/photos/out/beach", FindWritableFormatIndex("jpg")});
    ASSERT_TRUE(knImageFrame::AskSaveFileName(name, format));
    ASSERT_EQ(g_requests.size(), 1u);
    const FileDialogRequest& request = g_requests[0];
    EXPECT_EQ(request.kind, kSaveFileDialog);
    EXPECT_EQ(request.title, "Save As");
    // The proposed name takes the current format's extension: beach.tif with format jpg gives
    // beach.jpg.
    EXPECT_EQ(request.defaultFile, "beach.jpg");
    EXPECT_EQ(request.filterIndex, FindWritableFormatIndex("jpg"));
    EXPECT_EQ(request.wildcard, wxString::FromUTF8(BuildSaveFileFilter().c_str()));
    EXPECT_EQ(name, "/photos/out/beach.jpg");
    EXPECT_EQ(format, "jpg");
    wxString stored;
    EXPECT_TRUE(ReadSettingString("FileDirSave", stored));
    EXPECT_EQ(stored, "/photos/out");

    // No format yet: the first writable one. A typed extension of another
    // format chooses that format.
    format.clear();
    name = "/photos/in/beach.jpg";
    // The typed .png and the tif filter disagree, and the typed extension wins for both name and
    // format.
    g_answers.push_back({true, "/photos/out/beach.png", FindWritableFormatIndex("tif")});
    ASSERT_TRUE(knImageFrame::AskSaveFileName(name, format));
    // The extension of the source, jpg, has no influence; the empty format leads to tif.
    EXPECT_EQ(g_requests.back().defaultFile, "beach.tif");
    // After one save, the dialog starts in the folder saved to and no longer in the one opened
    // from.
    EXPECT_EQ(g_requests.back().folder, "/photos/out");
    EXPECT_EQ(name, "/photos/out/beach.png");
    EXPECT_EQ(format, "png");

    // Cancelled: nothing changes.
    EXPECT_FALSE(knImageFrame::AskSaveFileName(name, format));
    EXPECT_EQ(name, "/photos/out/beach.png");
}

// The name typed is "photo", which does not exist, but adding the extension gives the existing
// photo.jpg. A check of the typed name would miss that, so the question comes after the extension
// is added.
TEST_F(FileDialogs, AddedExtensionThatNamesAnExistingFileIsAskedAbout)
{
    TempFolder folder;
    const std::string existing = folder.File("photo.jpg");
    std::ofstream(existing) << "old";
    const wxString typed = wxString::FromUTF8(folder.File("photo").c_str());
    const int jpeg = FindWritableFormatIndex("jpg");

    std::vector<std::string> questions;
    // Captured by reference, so the reply can change between the two parts of the case.
    int reply = wxID_NO;
    DialogAnswer answerer([&](wxDialog* dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            questions.push_back(Utf8(box->GetMessage()));
        return reply;
    });

    // No: the dialog comes back with the full name; the second choice wins.
    wxString name = "/photos/in/beach.tif";
    wxString format = "jpg";
    g_answers.push_back({true, typed, jpeg});
    // Used when the refused name brings the dialog back. No file other.jpg exists, so no second
    // question follows.
    g_answers.push_back({true, wxString::FromUTF8(folder.File("other").c_str()), jpeg});
    ASSERT_TRUE(knImageFrame::AskSaveFileName(name, format));
    EXPECT_EQ(questions, (std::vector<std::string>{existing + "\nDo you want to overwrite it?"}));
    ASSERT_EQ(g_requests.size(), 2u);
    // The repeated dialog starts from the resolved name and its folder, so the user sees which
    // file was meant.
    EXPECT_EQ(Utf8(g_requests[1].defaultFile), "photo.jpg");
    EXPECT_EQ(Utf8(g_requests[1].folder), folder.Path());
    EXPECT_EQ(Utf8(name), folder.File("other.jpg"));

    // Yes: that file.
    reply = wxID_YES;
    g_answers.push_back({true, typed, jpeg});
    ASSERT_TRUE(knImageFrame::AskSaveFileName(name, format));
    EXPECT_EQ(Utf8(name), existing);
    // One question from each part; the accepted name other.jpg caused none.
    EXPECT_EQ(questions.size(), 2u);
}

// The toolkit's own dialog, answered through the display.
TEST_F(FileDialogs, ToolkitOpenDialog)
{
    TempFolder folder;
    const std::string file = folder.File("picked.png");
    std::ofstream(file) << "x";
    DialogAnswer answerer([&](wxDialog* dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        EXPECT_NE(files, nullptr);
        // Ends the dialog as cancelled and avoids reading through a null pointer, since the
        // expectation above does not stop the lambda.
        if (!files)
            return static_cast<int>(wxID_CANCEL);
        EXPECT_EQ(files->GetMessage(), "Open Image");
        files->SetPath(wxString::FromUTF8(file.c_str()));
        // The dialog may take over the path only while events are handled, so the answer waits
        // until the path can be read back.
        PumpUntil([&] { return !files->GetPath().empty(); });
        // Both returns are cast to int because a lambda without a declared return type needs the
        // same type in each.
        return static_cast<int>(wxID_OK);
    });
    // The fixture has installed the prepared answers; a null runner brings back the toolkit's
    // dialog.
    SetFileDialogRunner(nullptr);
    wxString chosen;
    ASSERT_TRUE(knImageFrame::AskOpenFileNames(chosen));
    EXPECT_EQ(Utf8(chosen), file);
}

} // namespace
