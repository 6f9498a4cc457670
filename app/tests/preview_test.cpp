#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/thread.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/batch.h"
#include "app/mainframe.h"
#include "app/previewglue.h"
#include "app/tests/appdriver.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/updateviewhint.h"
#include "foundation/qelimage.h"
#include "foundation/tests/tempfolder.h"
#include "libs/guicontrols/navigatorwindows.h"

namespace {

// A navigator whose render pass waits on the render thread until the test
// lets it go, and that notes how the pass's document was made.
class HeldNavigator : public amImageNavigator {
public:
    using amImageNavigator::amImageNavigator;
    ~HeldNavigator() override
    {
        m_release = true;
        StopRendering();
    }

    void OnRenderThreadCreated() override
    {
        amImageNavigator::OnRenderThreadCreated();
        PreviewResizer* job = GetResizer();
        m_copyOnGuiThread = wxIsMainThread() && job && job->GetJobDocument();
    }

    void RenderRegion(knNavSourceImage& source, QelImage& target, const IntPoint& origin, int64_t pane) override
    {
        m_entered = true;
        wxStopWatch watch;
        while (!m_release && watch.Time() < kHoldLimitMs)
            wxMilliSleep(2);
        amImageNavigator::RenderRegion(source, target, origin, pane);
    }

    void SetCurrentPaneForTest(int64_t pane) { m_currentPane = pane; }

    static constexpr long kHoldLimitMs = 10000;
    std::atomic<bool> m_entered{false};
    std::atomic<bool> m_release{false};
    bool m_copyOnGuiThread = false;
};

// Records the hints that reach a document's views.
class HintView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView*, wxObject* hint) override
    {
        const auto* code = wxDynamicCast(hint, amUpdateViewHint);
        codes.push_back(code ? code->GetCode() : -1);
    }
    std::vector<int32_t> codes;
};

uint32_t IdOfFilter(const char* key)
{
    const int index = FilterDoc::FindFilterIndex(key);
    return index >= 0 ? GetFilter(index)->GetId() : 0;
}

// The running application's registry and codecs, with the application's
// own navigator held still, and a navigator of the test's own over a
// document of the test's own.
class PreviewPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartOnNewImage(m_folder.File("river.png"), 300, 200));
        TheApp().SetPreviewAutoRender(false);
        TheApp().StopPreviewRendering();
        TheApp().GetFrame()->SetSize(20, 20, 400, 300);

        m_window = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(450, 40), wxSize(700, 500));
        m_navigator = new HeldNavigator(m_window, 149, 100, m_window);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(m_navigator->GetNavigationWindow(), 0, wxALL, 4);
        row->Add(m_navigator->GetOuterSizer(), 1, wxEXPAND);
        m_window->SetSizer(row);
        m_window->Show();
        m_window->Layout();

        m_document = std::make_unique<ResampleJobMain>();
        ASSERT_TRUE(m_document->OpenFile(wxString::FromUTF8(m_folder.File("river.png").c_str())));
        m_document->SetWidth(kUnitPixels, 600);
        m_document->SetLastEditedSlot(kSlotPixelWidth);
        m_document->MakeProportional();
        m_document->SetFilter(CreateFilter(FilterDoc::FindFilterIndex("lanczos")).get());
        m_selection.SetCurrentDocument(m_document.get(), false);
        m_document->SetOwner(&m_selection);
        m_navigator->SetDocument(&m_selection);
        m_hints.SetDocument(&m_selection);
        amUpdateViewHint everything(kHintEverything);
        m_navigator->OnUpdate(nullptr, &everything);
        PumpFor(150);
        ASSERT_TRUE(m_navigator->HasAllSizes());
    }

    void TearDown() override
    {
        m_navigator->m_release = true;
        m_navigator->StopRendering();
        m_selection.RemoveView(&m_hints);
        m_hints.SetDocument(nullptr);
        delete m_navigator;
        m_window->Destroy();
        m_selection.SetCurrentDocument(nullptr, false);
        m_document.reset();
    }

    // Renders the navigator's current pane, holding the pass on the render
    // thread while hold runs on the GUI thread.
    void RenderHeld(const std::function<void()>& hold)
    {
        m_navigator->m_entered = false;
        m_navigator->m_release = false;
        m_navigator->RefreshPreview();
        ASSERT_TRUE(PumpUntil([&] { return m_navigator->m_entered.load(); }));
        hold();
        m_navigator->m_release = true;
        ASSERT_TRUE(PumpUntil([&] { return m_navigator->GetRenderStatus() != kRenderRunning; }));
    }

    TempFolder m_folder;
    wxFrame* m_window = nullptr;
    HeldNavigator* m_navigator = nullptr;
    std::unique_ptr<ResampleJobMain> m_document;
    BatchDoc m_selection;
    HintView m_hints;
};

TEST_F(PreviewPass, WorksOnACopyMadeOnTheGuiThreadThatLaterChangesDoNotReach)
{
    wxGauge* gauge = TheApp().GetFrame()->GetFrameStatusBar()->GetGauge();
    bool gaugeShown = false;
    RenderHeld([&] {
        // While the pass runs, the user changes the size and the method.
        m_document->SetWidth(kUnitPixels, 100);
        m_document->SetFilter(CreateFilter(FilterDoc::FindFilterIndex("nn")).get());
        gaugeShown = gauge->IsShown();
    });
    EXPECT_TRUE(gaugeShown);
    EXPECT_TRUE(m_navigator->m_copyOnGuiThread);
    PreviewResizer* job = m_navigator->GetResizer();
    ASSERT_NE(job, nullptr);
    FilterDoc* copy = job->GetJobDocument();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, m_document.get());
    EXPECT_EQ(job->GetDocument(), copy);
    EXPECT_EQ(copy->GetOwner(), nullptr);
    EXPECT_DOUBLE_EQ(copy->GetValue(kSlotPixelWidth), 600);
    EXPECT_EQ(copy->GetFilter()->GetId(), IdOfFilter("lanczos"));
    EXPECT_TRUE(job->IsSucceeded());
    EXPECT_EQ(m_navigator->GetRenderStatus(), kRenderFinished);
    // The user's document has what the user set.
    EXPECT_DOUBLE_EQ(m_document->GetValue(kSlotPixelWidth), 100);
    EXPECT_EQ(m_document->GetFilter()->GetId(), IdOfFilter("nn"));
    // The job ends with its render thread; the only pane is done.
    m_navigator->StopRendering();
    EXPECT_EQ(m_navigator->GetResizer(), nullptr);
    EXPECT_FALSE(gauge->IsShown());
}

TEST_F(PreviewPass, EachPaneRendersWithItsOwnMethod)
{
    const uint32_t lanczos = IdOfFilter("lanczos");
    const uint32_t last = GetFilter(GetFilterCount() - 1)->GetId();
    // From one pane to two: the new pane takes the last method of the menu.
    m_navigator->SetPaneGrid(2, 1, 1);
    ASSERT_EQ(m_navigator->GetPaneCount(), 2);
    ASSERT_NE(m_navigator->GetPaneMethod(1), nullptr);
    EXPECT_EQ(m_navigator->GetPaneMethod(1)->GetId(), last);
    EXPECT_EQ(m_navigator->GetPaneMethod(0)->GetId(), lanczos);

    // Between the panes of one round the gauge stays.
    wxGauge* gauge = TheApp().GetFrame()->GetFrameStatusBar()->GetGauge();
    RenderHeld([] {});
    m_navigator->StopRender();
    EXPECT_TRUE(gauge->IsShown());

    m_navigator->SetCurrentPaneForTest(1);
    RenderHeld([] {});
    ASSERT_NE(m_navigator->GetResizer(), nullptr);
    EXPECT_EQ(m_navigator->GetResizer()->GetJobDocument()->GetFilter()->GetId(), last);
    EXPECT_EQ(m_document->GetFilter()->GetId(), lanczos);
    // As the tick collects the last pane's pass: the round is over.
    m_navigator->StopRender();
    EXPECT_FALSE(gauge->IsShown());

    // Choosing the other pane gives the document that pane's method and
    // tells the views (code 8).
    m_hints.codes.clear();
    m_navigator->SetActivePane(1);
    EXPECT_EQ(m_document->GetFilter()->GetId(), last);
    ASSERT_FALSE(m_hints.codes.empty());
    EXPECT_EQ(m_hints.codes.back(), kHintMethodChanged);
    m_navigator->SetActivePane(0);
    EXPECT_EQ(m_document->GetFilter()->GetId(), lanczos);

    // From two panes to four: the new panes copy the active pane's method.
    m_navigator->SetPaneGrid(2, 2, 1);
    ASSERT_EQ(m_navigator->GetPaneCount(), 4);
    for (int64_t pane = 1; pane < 4; ++pane) {
        ASSERT_NE(m_navigator->GetPaneMethod(pane), nullptr) << pane;
        EXPECT_EQ(m_navigator->GetPaneMethod(pane)->GetId(), lanczos) << pane;
    }
}

TEST_F(PreviewPass, MethodChangeOfTheDocumentReachesTheActivePane)
{
    m_document->SetFilter(CreateFilter(FilterDoc::FindFilterIndex("bicubic")).get());
    amUpdateViewHint method(kHintMethodChanged);
    m_navigator->OnUpdate(nullptr, &method);
    ASSERT_NE(m_navigator->GetPaneMethod(m_navigator->GetActivePane()), nullptr);
    EXPECT_EQ(m_navigator->GetPaneMethod(m_navigator->GetActivePane())->GetId(), IdOfFilter("bicubic"));
}

TEST_F(PreviewPass, NoDocumentDisablesThePanelAndClearsThePicture)
{
    m_selection.SetCurrentDocument(nullptr, false);
    m_navigator->OnUpdate(nullptr, nullptr);
    EXPECT_FALSE(m_navigator->GetPanel()->IsEnabled());
    uint32_t width = 1, height = 1;
    m_navigator->GetOriginalSize(width, height);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    m_selection.SetCurrentDocument(m_document.get(), false);
    amUpdateViewHint everything(kHintEverything);
    m_navigator->OnUpdate(nullptr, &everything);
    EXPECT_TRUE(m_navigator->GetPanel()->IsEnabled());
    m_navigator->GetOriginalSize(width, height);
    EXPECT_EQ(width, 300u);
}

TEST_F(PreviewPass, SelectionCropsTheDocumentAndCommandsTurnIt)
{
    // The user's selection in source pixels reaches the document.
    m_navigator->StartSelection(false);
    m_navigator->SetSelection(ImageRect(FloatRect(30, 20, 150, 100)));
    m_navigator->OnSelectionChanged();
    const ImageRect& stored = m_document->GetSelectionRect();
    ASSERT_TRUE(stored.IsDefined());
    EXPECT_FLOAT_EQ(stored.width, 150);
    m_navigator->CropToSelection(true);
    EXPECT_EQ(m_document->GetSourceImage()->GetCroppedSize(), CropSize(150, 100));
    // "Crop" keeps the scale: 600 pixels for 300 are 300 for 150.
    uint32_t width = 0, height = 0;
    m_document->GetOutputPixelSize(width, height);
    EXPECT_EQ(width, 300u);
    m_navigator->RotateRight();
    EXPECT_EQ(m_document->GetSourceImage()->GetCroppedSize(), CropSize(100, 150));
    m_navigator->FlipHorizontal();
    EXPECT_TRUE(m_document->GetSourceImage()->GetTransform().IsFlipped());
    m_navigator->ResetImage();
    EXPECT_EQ(m_document->GetSourceImage()->GetCroppedSize(), CropSize(300, 200));
}

// ---- The main window with a split preview ----

bool SameImage(const QelImage& a, const QelImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixelArgb(x, y) != b.GetPixelArgb(x, y))
                return false;
    return true;
}

TEST(PreviewWindow, ScreenshotOfTheMainWindowWithASplitPreview)
{
    TempFolder folder;
    ASSERT_TRUE(StartOnNewImage(folder.File("harbour.png"), 300, 200));
    MainFrame* frame = TheApp().GetFrame();
    frame->SetSize(40, 40, 1100, 720);
    wxUIActionSimulator().MouseMove(1, 1);
    FilterDoc* document = TheApp().GetCurrentDocument();
    ASSERT_NE(document, nullptr);
    // Four times enlarged, so that the two methods differ to the eye.
    document->SetWidth(kUnitPixels, 1200);
    document->SetLastEditedSlot(kSlotPixelWidth);
    document->MakeProportional();
    // A smooth method for the active pane; the second pane gets the last
    // of the menu, the nearest pixel.
    document->SetFilter(CreateFilter(FilterDoc::FindFilterIndex("lanczos")).get());
    amUpdateViewHint size(kHintImageChanged | kHintSizeChanged | kHintMethodChanged);
    TheApp().GetBatchDoc()->UpdateAllViews(nullptr, &size);

    amImageNavigator* navigator = frame->GetNavigator();
    navigator->SetPaneGrid(1, 1, 2);
    ASSERT_EQ(navigator->GetPaneCount(), 2);
    EXPECT_NE(navigator->GetPaneMethod(1)->GetId(), navigator->GetPaneMethod(0)->GetId());
    navigator->RequestRender();
    bool secondPane = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The tick moves on to pane 1 once pane 0 is done, and back
            // to 0 when pane 1 is.
            secondPane = secondPane || navigator->GetCurrentPane() == 1;
            return secondPane && navigator->GetCurrentPane() == 0 && !navigator->IsRendering() &&
                   !navigator->IsRenderRequested();
        },
        30000));
    PumpFor(400);
    // Both panes show a rendering, each with its own method.
    ASSERT_NE(navigator->GetDisplayImage(0), nullptr);
    ASSERT_NE(navigator->GetDisplayImage(1), nullptr);
    EXPECT_FALSE(SameImage(*navigator->GetDisplayImage(0), *navigator->GetDisplayImage(1)));
    // The round is over: the gauge is gone.
    EXPECT_FALSE(frame->GetFrameStatusBar()->GetGauge()->IsShown());
    wxString path;
    ASSERT_TRUE(SaveScreenshot(frame, "mainwindow-split-preview", &path));
}

} // namespace
