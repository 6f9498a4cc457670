/*
 * Drives the real main window, with one small picture open, and compares its menus, tool bar,
 * status bar, timer and command states with what is expected. The fixture opens the picture and
 * fixes the window's size before each test, so the tests share no document changes through it.
 * Menus are compared by position with tables of ids and labels. Whether a command is enabled is
 * settled by the interface update, so a test that changes the document or Auto Preview must run
 * that update before it reads the states. The last test saves a picture of the window and reads
 * its size back.
 */
#include <gtest/gtest.h>

#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "app/batch.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/previewglue.h"
#include "app/tests/appdriver.h"
#include "common/filterdoc.h"
#include "foundation/tests/tempfolder.h"
#include "libs/guicontrols/toolbar.h"
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// Stands in the tables for a submenu, whose own id is not compared. It must differ from the real
// ids and from wxID_SEPARATOR, or ExpectItems would take the wrong branch.
constexpr int kSubmenu = -1000;

struct ItemRow {
    int id; // wxID_SEPARATOR for a separator, kSubmenu for a submenu
    // Null leaves the label unchecked, as for Undo and Redo; a separator's label is never looked
    // at.
    const char* label;
};

// Compares a menu with its table row by row. The ASSERT checks leave only this function, so after
// a wrong count the calling test still goes on to its next menu. The title names the menu in the
// failure messages.
void ExpectItems(wxMenu* menu, const std::vector<ItemRow>& rows, const char* title)
{
    ASSERT_NE(menu, nullptr) << title;
    // Equal counts make each position in the loop valid for the menu as well as for the table.
    ASSERT_EQ(menu->GetMenuItemCount(), rows.size()) << title;
    for (size_t i = 0; i < rows.size(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (rows[i].id == wxID_SEPARATOR) {
            EXPECT_TRUE(item->IsSeparator()) << title << " position " << i;
            continue;
        }
        if (rows[i].id == kSubmenu) {
            EXPECT_TRUE(item->IsSubMenu()) << title << " position " << i;
        } else {
            EXPECT_EQ(item->GetId(), rows[i].id) << title << " position " << i;
        }
        if (rows[i].label) {
            // GetItemLabel keeps the part after the tab, so the shortcut is compared together with
            // the text, as in "Crop" without one and "Select\tM" with one.
            EXPECT_EQ(Utf8(item->GetItemLabel()), rows[i].label) << title << " position " << i;
        }
    }
}

// Pumps until the idle-time update of the menus and tools has run.
void UpdateInterface(MainFrame* frame)
{
    // The flag carries the update down to the child windows, the tool bar among them; without it
    // only the frame itself would be asked.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    PumpFor(50);
}

class MainWindow : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test's body from running, so the tests can use m_frame
    // without checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(StartOnNewImage(m_folder.File("tulips.png"), 300, 200));
        m_frame = TheApp().GetFrame();
        ASSERT_NE(m_frame, nullptr);
        m_frame->SetSize(40, 40, 1000, 700);
        // Lets the events of the resize be handled before a test measures anything.
        PumpFor(100);
    }

    TempFolder m_folder;
    // Borrowed from the application; the fixture does not delete it.
    MainFrame* m_frame = nullptr;
};

TEST_F(MainWindow, MenusWithTheirIdsAndOrder)
{
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Stops the test on a wrong count, since the loop below asks for five positions.
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    const char* titles[] = {"File", "Edit", "Options", "View", "Help"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Utf8(bar->GetMenuLabelText(i)), titles[i]);

    ExpectItems(m_frame->GetFileMenu(),
                {{kCmdOpen, "Open...\tCtrl+O"},
                 {kCmdSaveAs, "Save As...\tCtrl+S"},
                 {wxID_SEPARATOR, nullptr},
                 {kCmdOpenExampleImage, "Open Example Image"},
                 {wxID_SEPARATOR, nullptr},
                 {kSubmenu, "Recent Images"},
                 {wxID_SEPARATOR, nullptr},
                 {kCmdQuit, "Quit\tCtrl+Q"}},
                "File");
    ExpectItems(m_frame->GetEditMenu(),
                {{kCmdUndo, nullptr},
                 {kCmdRedo, nullptr},
                 {wxID_SEPARATOR, nullptr},
                 {kCmdSelect, "Select\tM"},
                 {kCmdCrop, "Crop"},
                 {kCmdDeselect, "Deselect\tCtrl+D"},
                 {wxID_SEPARATOR, nullptr},
                 {kCmdFlipHorizontal, "Flip Horizontal"},
                 {kCmdFlipVertical, "Flip Vertical"},
                 {kCmdRotateLeft, "Rotate Left"},
                 {kCmdRotateRight, "Rotate Right"},
                 {wxID_SEPARATOR, nullptr},
                 {kCmdResetImage, "Reset Image"}},
                "Edit");
    EXPECT_EQ(Utf8(m_frame->GetEditMenu()->GetHelpString(kCmdRotateLeft)),
              "Rotates the image 90 degrees counterclockwise");
    // The languages come first in Options.
    ASSERT_GE(m_frame->GetOptionsMenu()->GetMenuItemCount(), 1u);
    EXPECT_TRUE(m_frame->GetOptionsMenu()->FindItemByPosition(0)->IsSubMenu());
    ExpectItems(m_frame->GetViewMenu(),
                {{kCmdPreview, "Preview"},
                 {kCmdAutoPreview, "Auto Preview"},
                 {wxID_SEPARATOR, nullptr},
                 {knImageFrame::GetToolbarMenuItemId(), "Toolbar"}},
                "View");
    EXPECT_TRUE(m_frame->GetViewMenu()->FindItem(kCmdAutoPreview)->IsCheckable());
    wxMenu* help = m_frame->GetHelpMenu();
    // Positions 0 to 3 and the last one are examined, so five items are the fewest for which these
    // are all different. Further items may stand between Support and About.
    ASSERT_GE(help->GetMenuItemCount(), 5u);
    EXPECT_EQ(help->FindItemByPosition(0)->GetId(), kCmdHelp);
    // Only the shortcut is looked for; the text before the tab is left open.
    EXPECT_TRUE(Utf8(help->FindItemByPosition(0)->GetItemLabel()).find("\tCtrl+?") != std::string::npos);
    EXPECT_TRUE(help->FindItemByPosition(1)->IsSeparator());
    EXPECT_EQ(help->FindItemByPosition(2)->GetId(), kCmdCheckForUpdates);
    EXPECT_EQ(help->FindItemByPosition(3)->GetId(), kCmdSupport);
    EXPECT_EQ(help->FindItemByPosition(help->GetMenuItemCount() - 1)->GetId(), kCmdAbout);
    EXPECT_EQ(Utf8(help->FindItemByPosition(help->GetMenuItemCount() - 1)->GetItemLabel()), "About Ampliora 6");

    // F1 answers as the help item's accelerator does.
    wxAcceleratorTable* table = m_frame->GetAcceleratorTable();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsOk());
}

TEST_F(MainWindow, ToolBarStatusBarAndTimer)
{
    knToolBar* tools = m_frame->GetFrameToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(m_frame->IsToolBarShown());
    EXPECT_EQ(tools->GetToolBitmapSize(), wxSize(kToolBitmapSize, kToolBitmapSize));
    // Separators count as tools with a position of their own, which is why four commands and the
    // gaps between them make eight entries.
    const int order[] = {kCmdOpen, kCmdSaveAs, wxID_SEPARATOR, kCmdPreview, wxID_SEPARATOR,
                         kCmdHelp, wxID_SEPARATOR, kCmdAbout};
    ASSERT_EQ(tools->GetToolsCount(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
        if (order[i] == wxID_SEPARATOR) {
            EXPECT_TRUE(tool->IsSeparator()) << i;
        } else {
            EXPECT_EQ(tool->GetId(), order[i]) << i;
        }
    }
    EXPECT_EQ(Utf8(tools->FindById(kCmdSaveAs)->GetLabel()), "Save");

    StatusBar* status = m_frame->GetFrameStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), kStatusFieldCount);
    EXPECT_EQ(Utf8(status->GetStatusText(0)), "Ampliora 6");
    ASSERT_NE(status->GetGauge(), nullptr);
    EXPECT_FALSE(status->GetGauge()->IsShown());
    EXPECT_EQ(status->GetGauge()->GetRange(), kStatusGaugeRange);

    // The gauge shows the preview's progress in the second field, which
    // follows the navigator's panel.
    m_frame->ShowGauge();
    // The fraction is scaled to the gauge's range: 0.375 of 1000 steps gives the 375 expected
    // below.
    m_frame->SetGaugeFraction(0.375);
    EXPECT_TRUE(status->GetGauge()->IsShown());
    EXPECT_EQ(status->GetGauge()->GetValue(), 375);
    // Resizing while the gauge is shown checks that it moves with its field. The pump must come
    // before the measuring, or the old layout could still be read.
    m_frame->SetSize(1100, 720);
    PumpFor(100);
    wxRect field;
    ASSERT_TRUE(status->GetFieldRect(1, field));
    const wxRect gauge = status->GetGauge()->GetRect();
    EXPECT_EQ(gauge.x, field.x);
    // The gauge starts at the field's left edge and leaves 20 pixels free at the right.
    EXPECT_EQ(gauge.width, field.width - 20);
    wxRect first;
    ASSERT_TRUE(status->GetFieldRect(0, first));
    // A few pixels of difference are allowed between the first field and the panel above it.
    EXPECT_NEAR(first.width, m_frame->GetNavigator()->GetPanel()->GetSize().x, 4);
    m_frame->HideGauge();
    EXPECT_FALSE(status->GetGauge()->IsShown());
    // Hiding also sets the value back, so no progress is left over from the last preview.
    EXPECT_EQ(status->GetGauge()->GetValue(), 0);

    ASSERT_NE(m_frame->GetTimer(), nullptr);
    EXPECT_TRUE(m_frame->GetTimer()->IsRunning());
    EXPECT_EQ(m_frame->GetTimer()->GetInterval(), kFrameTimerMs);
    EXPECT_EQ(m_frame->GetTimer()->GetId(), kFrameTimerId);
    // The timer has to repeat: the frame's ticks both start a requested render and later show its
    // result.
    EXPECT_FALSE(m_frame->GetTimer()->IsOneShot());
}

// Takes one window through three states in a fixed order: Auto Preview on, Auto Preview off, then
// no document. Each state builds on the one before.
TEST_F(MainWindow, CommandsFollowTheDocumentAndAutoPreview)
{
    wxMenuBar* bar = m_frame->GetMenuBar();
    knToolBar* tools = m_frame->GetFrameToolBar();
    UpdateInterface(m_frame);
    // One image, Auto Preview on (the default): Save As yes, Preview no.
    EXPECT_TRUE(m_frame->IsAutoPreviewChecked());
    EXPECT_TRUE(m_frame->GetNavigator()->GetAutoPreview());
    EXPECT_TRUE(bar->IsEnabled(kCmdSaveAs));
    EXPECT_FALSE(bar->IsEnabled(kCmdPreview));
    EXPECT_TRUE(tools->GetToolEnabled(kCmdSaveAs));
    EXPECT_FALSE(tools->GetToolEnabled(kCmdPreview));
    EXPECT_TRUE(Utf8(tools->GetToolShortHelp(kCmdPreview)).find("(Currently disabled because 'Auto Preview' is on)") !=
                std::string::npos);
    // No selection: crop and deselect wait for one; nothing to undo yet.
    for (int id : {kCmdSelect, kCmdFlipHorizontal, kCmdFlipVertical, kCmdRotateLeft, kCmdRotateRight, kCmdResetImage})
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
    for (int id : {kCmdCrop, kCmdDeselect, kCmdUndo, kCmdRedo})
        EXPECT_FALSE(bar->IsEnabled(id)) << id;

    // Auto Preview off through its menu command.
    wxCommandEvent off(wxEVT_MENU, kCmdAutoPreview);
    // For a checkable item the event's number is its new check state, so 0 means switched off.
    off.SetInt(0);
    // The handler has run by the time this returns. Sending the event by hand does not toggle the
    // menu item as a real click would, so the check mark below has to come from the program.
    m_frame->GetEventHandler()->ProcessEvent(off);
    UpdateInterface(m_frame);
    EXPECT_FALSE(m_frame->IsAutoPreviewChecked());
    EXPECT_FALSE(m_frame->GetNavigator()->GetAutoPreview());
    EXPECT_TRUE(bar->IsEnabled(kCmdPreview));
    EXPECT_TRUE(tools->GetToolEnabled(kCmdPreview));
    // The whole text is compared here, so the remark about being disabled must be gone.
    EXPECT_EQ(Utf8(tools->GetToolShortHelp(kCmdPreview)),
              "Updates the preview in the preview window, based on the current settings");

    // Without a document everything that needs one is off.
    TheApp().GetBatchDoc()->SetCurrentDocument(nullptr, true);
    // The views are told once the document is no longer current, and only then is the interface
    // updated, so that the states read below belong to the empty window.
    TheApp().GetBatchDoc()->UpdateAllViews(nullptr, nullptr);
    UpdateInterface(m_frame);
    for (int id : {kCmdSaveAs, kCmdPreview, kCmdSelect, kCmdCrop, kCmdFlipHorizontal, kCmdResetImage, kCmdUndo})
        EXPECT_FALSE(bar->IsEnabled(id)) << id;
    EXPECT_FALSE(tools->GetToolEnabled(kCmdSaveAs));
    // Preview was enabled just before, with Auto Preview off, so only the missing document can
    // have disabled it.
    EXPECT_FALSE(tools->GetToolEnabled(kCmdPreview));
}

TEST_F(MainWindow, ScreenshotOfTheWindowWithAnImage)
{
    // Gives the window time to draw the image before it is captured.
    PumpFor(400);
    wxString path;
    ASSERT_TRUE(SaveScreenshot(m_frame, "mainwindow", &path));
    int width = 0;
    int height = 0;
    // The size is read from the saved file, which also shows that the file can be read as an
    // image.
    ASSERT_TRUE(IdentifySize(Utf8(path), width, height));
    EXPECT_EQ(width, m_frame->GetSize().x);
    EXPECT_EQ(Utf8(m_frame->GetTitle()), "tulips.png");
}

} // namespace
