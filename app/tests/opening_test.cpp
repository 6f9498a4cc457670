/*
 * Opens images in the running application, by drops on its windows or by a direct call, and checks
 * which document is current afterwards. The fixture begins with first.png open, so finding that
 * file still current means that nothing was opened. Log messages are captured where silence or an
 * error matters. Two tests replace the global progress-dialog provider, one to abort a folder scan
 * and one to look at the navigator in the middle of an open, and put the former provider back
 * before they check results.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <wx/filehistory.h>

#include "app/batch.h"
#include "app/mainframe.h"
#include "app/methodpanel.h"
#include "app/previewglue.h"
#include "app/tests/appdriver.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/openprogress.h"
#include "foundation/tests/tempfolder.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"

namespace {

// The string copies the bytes before the temporary buffer of utf8_str() goes away at the end of
// the statement.
std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

class Opening : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartOnNewImage(m_folder.File("first.png"), 160, 100));
        m_frame = TheApp().GetFrame();
        ASSERT_EQ(CurrentFile(), m_folder.File("first.png"));
    }

    // An empty string stands for no current document, so the comparisons need no null check.
    std::string CurrentFile() const
    {
        FilterDoc* document = TheApp().GetCurrentDocument();
        return document ? Utf8(document->GetFilename()) : std::string();
    }

    // What a drop on the window does.
    void Drop(wxWindow* window, const std::vector<std::string>& paths)
    {
        ASSERT_NE(window, nullptr);
        auto* target = dynamic_cast<FrameDropTarget*>(window->GetDropTarget());
        ASSERT_NE(target, nullptr);
        wxArrayString files;
        for (const std::string& path : paths)
            files.Add(wxString::FromUTF8(path.c_str()));
        // The drop counts as accepted even when it opens nothing, as with the missing file and the
        // empty folder below.
        EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    }

    TempFolder m_folder;
    MainFrame* m_frame = nullptr;
};

TEST_F(Opening, EveryWindowTakesDropsAndAFolderOpensItsFirstFile)
{
    // The four drop targets: the frame, the side panel, the preview and
    // the thumbnail.
    ASSERT_NE(m_frame->GetNavigator(), nullptr);
    wxWindow* targets[] = {m_frame, static_cast<wxWindow*>(m_frame->GetSidePanel()),
                           m_frame->GetNavigator()->GetActivePreviewWindow(),
                           m_frame->GetNavigator()->GetNavigationWindow()};
    for (wxWindow* window : targets) {
        ASSERT_NE(window, nullptr);
        EXPECT_NE(dynamic_cast<FrameDropTarget*>(window->GetDropTarget()), nullptr);
    }

    // A folder whose only picture lies in a sub-folder, beside a link back
    // to the folder itself: the walk ends and opens the picture.
    std::filesystem::create_directories(m_folder.File("drop/inner"));
    ASSERT_TRUE(MakeTestImage(m_folder.File("drop/inner/deep.png"), 50, 40));
    // A walk that followed the link without end would go through drop/inner/loop/inner/loop and so
    // on.
    ASSERT_EQ(symlink(m_folder.File("drop").c_str(), m_folder.File("drop/inner/loop").c_str()), 0);
    Drop(m_frame->GetNavigator()->GetActivePreviewWindow(), {m_folder.File("drop")});
    EXPECT_EQ(CurrentFile(), m_folder.File("drop/inner/deep.png"));
    EXPECT_EQ(Utf8(m_frame->GetTitle()), "deep.png");

    // A path that is neither a file nor a folder ends the drop at once.
    ASSERT_TRUE(MakeTestImage(m_folder.File("second.png"), 70, 50));
    ASSERT_TRUE(MakeTestImage(m_folder.File("third.png"), 70, 50));
    // The second path is a good picture, so the unchanged file shows that the drop stopped at the
    // first path and did not skip it.
    Drop(m_frame, {m_folder.File("missing.png"), m_folder.File("second.png")});
    EXPECT_EQ(CurrentFile(), m_folder.File("drop/inner/deep.png"));

    // Several files: the first one.
    Drop(m_frame, {m_folder.File("second.png"), m_folder.File("third.png")});
    EXPECT_EQ(CurrentFile(), m_folder.File("second.png"));
    ASSERT_NE(knImageFrame::GetRecentImages(), nullptr);
    // Entry 0 of the file history is the latest one.
    EXPECT_EQ(Utf8(knImageFrame::GetRecentImages()->GetHistoryFile(0)), m_folder.File("second.png"));

    // An empty folder opens nothing and says nothing.
    std::filesystem::create_directories(m_folder.File("empty"));
    // Captures from here on, so messages from the earlier drops do not count.
    LogCapture log;
    Drop(static_cast<wxWindow*>(m_frame->GetSidePanel()), {m_folder.File("empty")});
    EXPECT_EQ(CurrentFile(), m_folder.File("second.png"));
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(Opening, FailedOpenShowsWhyAndKeepsTheImage)
{
    std::filesystem::create_directories(m_folder.File("notes"));
    // The folder's only file is plain text: the scan finds something to open and the failure comes
    // from reading it, unlike the empty folder, which is passed over in silence.
    WriteBytes(m_folder.File("notes/readme.txt"), "not a picture");
    // The pointer is compared later, which shows that the document was kept and not replaced by
    // another one of the same name.
    FilterDoc* before = TheApp().GetCurrentDocument();
    const wxString title = m_frame->GetTitle();
    LogCapture log;
    Drop(m_frame, {m_folder.File("notes")});
    EXPECT_EQ(TheApp().GetCurrentDocument(), before);
    EXPECT_EQ(CurrentFile(), m_folder.File("first.png"));
    EXPECT_EQ(m_frame->GetTitle(), title);
    bool reported = false;
    // One error that names the file is enough; other messages may stand beside it.
    for (const LogCapture::Entry& entry : log.entries)
        reported = reported || (entry.level == wxLOG_Error && entry.text.Contains("readme.txt"));
    EXPECT_TRUE(reported) << "the error names the file";
}

TEST_F(Opening, NewImageStartsAtItsFullSizeInTheChosenUnit)
{
    struct Case {
        UnitCode unit;
        double value;
        int slot;
    };
    // The test image has no resolution of its own: 72 pixels per inch.
    const Case cases[] = {
        {kUnitPixels, 160, kSlotPixelWidth},
        {kUnitPrintPercent, 100, kSlotPrintWidth},
    };
    for (const Case& c : cases) {
        // Set before opening, since the new document takes its unit from the application. 160
        // pixels and 100 percent must both come out as 160 x 100.
        TheApp().SetSizeUnit(c.unit);
        TheApp().OpenImageDocument(m_folder.File("first.png"), false);
        FilterDoc* document = TheApp().GetCurrentDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetUnit(c.slot), c.unit) << c.unit;
        EXPECT_DOUBLE_EQ(document->GetValue(c.slot), c.value) << c.unit;
        uint32_t width = 0;
        uint32_t height = 0;
        document->GetOutputPixelSize(width, height);
        EXPECT_EQ(width, 160u) << c.unit;
        EXPECT_EQ(height, 100u) << c.unit;
        // The method comes from the method panel, as a copy of its own.
        ASSERT_NE(document->GetFilter(), nullptr);
    }
}

// A progress dialog whose abort button was pressed at once.
class AbortingProgress : public ProgressDialogProvider {
    // Returning false from an update is how a progress dialog reports that the user wants to stop.
    class View : public ProgressDialogView {
    public:
        bool Update(int, const wxString&) override { return false; }
        bool Pulse(const wxString&) override { return false; }
    };

public:
    std::unique_ptr<ProgressDialogView> CreateDialog(const wxString&, const wxString& message, int, int) override
    {
        messages.push_back(message);
        return std::make_unique<View>();
    }
    // The clock gains 1500 ms at each reading (1500, 3000, 4500), so a scan of five tiny files
    // seems long enough for a dialog.
    int64_t GetMilliseconds() override { return m_now += 1500; }
    std::vector<wxString> messages;

private:
    int64_t m_now = 0;
};

TEST_F(Opening, AbortedFolderScanOpensNothing)
{
    std::filesystem::create_directories(m_folder.File("many"));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(MakeTestImage(m_folder.File("many/p" + std::to_string(i) + ".png"), 20, 20));
    AbortingProgress aborting;
    ProgressDialogProvider* previous = GetProgressDialogProvider();
    // The provider is a local object, so the former one has to be back before the test returns.
    SetProgressDialogProvider(&aborting);
    Drop(m_frame, {m_folder.File("many")});
    SetProgressDialogProvider(previous);
    // Without a dialog there was nothing to abort and the last check would prove little; it also
    // guards the access to the first message.
    ASSERT_FALSE(aborting.messages.empty());
    EXPECT_EQ(Utf8(aborting.messages[0]), "Scanning selected folder for images...");
    EXPECT_EQ(CurrentFile(), m_folder.File("first.png"));
}

// Records how the navigator stood while the image was being decoded.
class WatchingProgress : public ProgressDialogProvider {
public:
    // Serves as a probe: it is called while the file is being opened, notes the navigator's state
    // at that moment and supplies no dialog. If called more than once, the last state counts.
    std::unique_ptr<ProgressDialogView> CreateDialog(const wxString&, const wxString&, int, int) override
    {
        amImageNavigator* navigator = GetLattixApp()->GetFrame()->GetNavigator();
        ++dialogs;
        autoRenderDuringOpen = navigator->GetAutoRender();
        renderingDuringOpen = navigator->IsRendering();
        return nullptr;
    }
    // Every reading is a second later, so the dialog is due at once.
    int64_t GetMilliseconds() override { return m_now += 1500; }

    int dialogs = 0;
    // Both flags start at true, the value the test rejects, so they pass only if the probe really
    // stored false.
    bool autoRenderDuringOpen = true;
    bool renderingDuringOpen = true;

private:
    int64_t m_now = 0;
};

TEST_F(Opening, NothingRendersWhileTheDocumentChanges)
{
    ASSERT_TRUE(MakeTestImage(m_folder.File("big.png"), 900, 700));
    WatchingProgress watcher;
    ProgressDialogProvider* previous = GetProgressDialogProvider();
    SetProgressDialogProvider(&watcher);
    amImageNavigator* navigator = m_frame->GetNavigator();
    // Automatic rendering must be on beforehand, or finding it off during the open would say
    // nothing.
    ASSERT_TRUE(navigator->GetAutoRender());
    TheApp().OpenImageDocument(m_folder.File("big.png"), false);
    // Put back before the first ASSERT, which could leave the test early with the local watcher
    // still installed.
    SetProgressDialogProvider(previous);
    ASSERT_GT(watcher.dialogs, 0);
    EXPECT_FALSE(watcher.autoRenderDuringOpen);
    EXPECT_FALSE(watcher.renderingDuringOpen);
    // Switched on again once the new document is in place.
    EXPECT_TRUE(navigator->GetAutoRender());
    EXPECT_EQ(CurrentFile(), m_folder.File("big.png"));
}

} // namespace
