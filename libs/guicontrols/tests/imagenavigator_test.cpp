// The navigator control in a real frame: its windows, the zoom choice, the
// render passes with a test source, scroll bars and the picture the preview
// windows compose.
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controlstestsupport.h"
#include "foundation/settings.h"
#include "libs/guicontrols/imgnavchecker.h"
#include "libs/guicontrols/messagedialog.h"
#include "libs/guicontrols/navigatorlayout.h"
#include "libs/guicontrols/navigatortoolwindow.h"
#include "libs/guicontrols/togglebutton.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "libs/guicontrols/qelimagedraw.h"
#include "libs/guicontrols/selectionrectview.h"
#include "navigatortestsupport.h"

namespace {

uint32_t Rgb(const QelImage& image, int x, int y)
{
    return image.GetPixelArgb(x, y) & 0xFFFFFF;
}

// Writes a composed preview beside the screenshots, for a person to look at.
bool SaveCanvas(const QelImage& canvas, const wxString& name)
{
    wxFileName path(wxFileName::GetCwd(), name + ".png");
    path.AppendDir("screenshots");
    if (!path.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;
    return QelImageToWxImage(canvas).SaveFile(path.GetFullPath(), wxBITMAP_TYPE_PNG);
}

}  // namespace

TEST(ImageNavigatorControl, BuildsItsWindowsAndSizes)
{
    NavigatorFrame f;
    TestNavigatorControl& nav = *f.nav;
    ASSERT_NE(nav.GetNavigationWindow(), nullptr);
    EXPECT_EQ(nav.GetNavigationWindow()->GetName(), "control");
    EXPECT_EQ(nav.GetPanel()->GetName(), "panel");
    EXPECT_EQ(nav.GetHorizontalScrollBar()->GetName(), "scrollBar");
    EXPECT_TRUE(nav.GetVerticalScrollBar()->IsVertical());
    ASSERT_NE(nav.GetZoomChoice(), nullptr);
    EXPECT_EQ(nav.GetZoomChoice()->GetName(), "choice");
    EXPECT_EQ(nav.GetLabel()->GetLabel(), "Zoom:");
    ASSERT_EQ(nav.GetPreviewWindows().size(), 1u);
    EXPECT_EQ(f.Preview()->GetName(), "control");

    // The engine knows both windows' client sizes.
    uint32_t w = 0, h = 0;
    nav.GetNavigationWindowSize(w, h);
    const wxSize navigationClient = nav.GetNavigationWindow()->GetClientSize();
    EXPECT_EQ(w, static_cast<uint32_t>(navigationClient.x));
    EXPECT_EQ(h, static_cast<uint32_t>(navigationClient.y));
    nav.GetPreviewWindowSize(w, h);
    const wxSize previewClient = f.Preview()->GetClientSize();
    EXPECT_EQ(w, static_cast<uint32_t>(previewClient.x));
    EXPECT_EQ(h, static_cast<uint32_t>(previewClient.y));

    // The zoom choice offers 25% to 400% and starts at 100%.
    wxChoice* choice = nav.GetZoomChoice();
    ASSERT_EQ(choice->GetCount(), 9u);
    EXPECT_EQ(choice->GetString(0), "25%");
    EXPECT_EQ(choice->GetString(3), "125%");
    EXPECT_EQ(choice->GetString(8), "400%");
    EXPECT_EQ(choice->GetStringSelection(), "100%");

    // Without the flags: no navigation window, no label, no choice.
    NavigatorFrame bare(0, false);
    EXPECT_EQ(bare.nav->GetNavigationWindow(), nullptr);
    EXPECT_EQ(bare.nav->GetZoomChoice(), nullptr);
    EXPECT_EQ(bare.nav->GetLabel(), nullptr);
}

TEST(ImageNavigatorControl, ZoomNoteComesOnceARunUnlessRemembered)
{
    NavigatorFrame f;
    f.SetPicture(400, 300, 800, 600);
    wxImageNavigator::ResetZoomNoteForTesting();
    wxString checkBoxText, messageText;
    DialogAnswer answer([&](wxDialog* dialog) {
        if (auto* box = dynamic_cast<wxPMessageDialog*>(dialog)) {
            checkBoxText = box->GetCheckBox() ? box->GetCheckBox()->GetLabel() : wxString();
            if (auto* text = dynamic_cast<wxStaticText*>(box->FindWindow("staticText")))
                messageText = text->GetLabel();
        }
        return wxID_OK;
    });
    f.nav->ChooseZoomEntry(1);  // 50%
    EXPECT_EQ(answer.GetShownCount(), 1);
    EXPECT_EQ(checkBoxText, "Don't display this message again");
    EXPECT_TRUE(messageText.StartsWith("Note that this option doesn't actually resize the image."));
    EXPECT_DOUBLE_EQ(f.nav->GetZoom(), 0.5);
    f.nav->ChooseZoomEntry(6);  // 200%, later in the same run
    EXPECT_EQ(answer.GetShownCount(), 1);
    EXPECT_DOUBLE_EQ(f.nav->GetZoom(), 2);

    // Once the user ticked the box, later runs show nothing.
    wxImageNavigator::ResetZoomNoteForTesting();
    GetCommonConfig()->Write("/HiddenDialogs/PreviewZoomWarning", 4);
    FlushCommonConfig();
    f.nav->ChooseZoomEntry(0);
    EXPECT_EQ(answer.GetShownCount(), 1);
    EXPECT_DOUBLE_EQ(f.nav->GetZoom(), 0.25);
    GetCommonConfig()->DeleteEntry("/HiddenDialogs/PreviewZoomWarning");
    FlushCommonConfig();
    // 100% never shows the note.
    wxImageNavigator::ResetZoomNoteForTesting();
    f.nav->ChooseZoomEntry(2);
    EXPECT_EQ(answer.GetShownCount(), 1);
    EXPECT_FALSE(wxImageNavigator::WasZoomNoteShown());
}

TEST(ImageNavigatorControl, RendersEachPaneWithItsOwnMethod)
{
    NavigatorFrame f;
    f.SetPicture(400, 300, 800, 600);
    f.nav->SetPaneGrid(2, 1, 1);
    f.nav->UpdateView(true);
    ASSERT_TRUE(f.RenderAll());
    EXPECT_EQ(f.nav->passes, 2);
    EXPECT_EQ(f.nav->threadsCreated, 2);
    EXPECT_EQ(f.nav->threadsDeleted, 2);
    // The centre of each window shows the picture's centre (the white disc)
    // mixed with its pane's tint.
    for (size_t i = 0; i < 2; ++i) {
        QelImage canvas;
        f.Preview(i)->Compose(canvas);
        const uint32_t c = Rgb(canvas, canvas.GetWidth() / 2, canvas.GetHeight() / 2);
        const uint32_t tint = PaneTint(static_cast<int64_t>(i));
        EXPECT_EQ(c, (((0xFA + (tint >> 16)) / 2) << 16) | ((((tint >> 8) & 0xFF) + 0xFA) / 2) << 8 |
                         (((tint & 0xFF) + 0xFA) / 2))
            << "window " << i;
    }
}

TEST(ImageNavigatorControl, ScrollBarsFollowTheViewAndMoveIt)
{
    NavigatorFrame f;
    f.SetPicture(400, 300, 800, 600);
    f.nav->SetZoom(2);
    uint32_t pw = 0, ph = 0;
    f.nav->GetPreviewWindowSize(pw, ph);
    wxScrollBar* bar = f.nav->GetHorizontalScrollBar();
    EXPECT_EQ(bar->GetRange(), 1600);
    EXPECT_EQ(bar->GetThumbSize(), static_cast<int>(pw));
    EXPECT_EQ(bar->GetThumbPosition(), (1600 - static_cast<int>(pw)) / 2);
    // Position p with thumb t and range R centres the view at (p + t/2) / R.
    f.nav->GetHorizontalScrollBar()->ApplyPosition(100);
    EXPECT_NEAR(f.nav->GetCentreIn(kSpaceOutputFraction).x, (100.0 + pw / 2) / 1600, 1e-6);
    const float y = f.nav->GetCentreIn(kSpaceOutputFraction).y;
    f.nav->GetVerticalScrollBar()->ApplyPosition(0);
    EXPECT_NEAR(f.nav->GetCentreIn(kSpaceOutputFraction).y, (ph / 2) / 1200.0, 1e-6);
    EXPECT_NE(f.nav->GetCentreIn(kSpaceOutputFraction).y, y);

    // A zoomed width below one pixel gives no range; the bar then moves
    // nothing instead of dividing by it.
    f.nav->SetZoom(0.00001);
    EXPECT_EQ(ScrollBarFor(0, pw, 800, 0.00001).range, 0);
    const FloatPoint before = f.nav->GetCentreIn(kSpaceOutputFraction);
    f.nav->GetHorizontalScrollBar()->ApplyPosition(0);
    EXPECT_EQ(f.nav->GetCentreIn(kSpaceOutputFraction), before);
}

TEST(ImageNavigatorControl, PreviewSizeOfZeroKeepsThePreviousSize)
{
    NavigatorFrame f;
    uint32_t w = 0, h = 0;
    f.nav->GetPreviewWindowSize(w, h);
    wxSizeEvent event(wxSize(0, 0));
    event.SetEventObject(f.Preview());
    f.Preview()->SetClientSize(0, 0);
    f.Preview()->GetEventHandler()->ProcessEvent(event);
    uint32_t w2 = 0, h2 = 0;
    f.nav->GetPreviewWindowSize(w2, h2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
}

TEST(ImageNavigatorControl, ImageDrawingConvertsOnlyWhatIsNeeded)
{
    wxBitmap target(200, 200, 32);
    wxMemoryDC dc(target);
    QelImage large(2000, 1000, PixelFormat(19));
    DrawQelImageRect(large, dc, IntRect(0, 0, 100, 100), 0, 0);
    EXPECT_EQ(LastDrawnConversion(), IntRect(0, 0, 100, 100));
    QelImage small(150, 100, PixelFormat(19));
    DrawQelImageRect(small, dc, IntRect(0, 0, 100, 100), 5, 6);
    EXPECT_EQ(LastDrawnConversion(), IntRect(5, 6, 150, 100));

    // Colours: format 19 is red first in memory, format 22 blue first.
    QelImage rgb(1, 1, PixelFormat(19));
    rgb.SetPixelArgb(0, 0, 0xFF123456);
    EXPECT_EQ(rgb.GetPixels()[0], 0x12);
    wxImage converted = QelImageToBitmap(rgb).ConvertToImage();
    EXPECT_EQ(converted.GetRed(0, 0), 0x12);
    EXPECT_EQ(converted.GetBlue(0, 0), 0x56);
    QelImage argb(1, 1, PixelFormat(22));
    argb.SetPixelArgb(0, 0, 0x80123456);
    converted = QelImageToBitmap(argb).ConvertToImage();
    EXPECT_EQ(converted.GetRed(0, 0), 0x12);
    EXPECT_EQ(converted.GetGreen(0, 0), 0x34);
    EXPECT_EQ(converted.GetBlue(0, 0), 0x56);
}

TEST(ImageNavigatorControl, ScreenshotOfTwoPanesWithASelection)
{
    NavigatorFrame f;
    f.SetPicture(400, 300, 800, 600);
    knToolWindow* tools = f.nav->GetToolWindow();
    // The split toggle, as a user would choose it; each pane renders with
    // its own method (tint).
    ClickAt(tools->GetSplitToggle(kSplitImage), wxPoint(8, 8));
    ASSERT_TRUE(PumpUntil([&f] { return f.nav->GetSplitsPerWindow() == 2; }));
    ASSERT_TRUE(f.RenderAll());
    ClickAt(tools->GetSelectionTool(), wxPoint(8, 8));
    ASSERT_TRUE(PumpUntil([&f] { return f.nav->GetSelectionMode() == kSelectionTool; }));
    f.nav->SetSelection(ImageRect(FloatRect(150, 100, 80, 50)));
    f.nav->OnSelectionChanged();
    PumpFor(150);
    ParkPointer();
    PumpFor(50);

    QelImage canvas;
    f.Preview()->Compose(canvas);
    // Left of the split the first pane's tint, right of it the second's.
    const int y = canvas.GetHeight() - 20;
    const uint32_t left = Rgb(canvas, 30, y), right = Rgb(canvas, canvas.GetWidth() - 30, y);
    EXPECT_GT(left >> 16, left & 0xFF);    // reddish
    EXPECT_GT(right & 0xFF, right >> 16);  // bluish
    EXPECT_TRUE(tools->GetCropButton()->IsEnabled());
    EXPECT_TRUE(SaveCanvas(canvas, "navigator-two-panes-composed"));
    EXPECT_TRUE(SaveScreenshot(f.frame, "navigator-two-panes"));
}
