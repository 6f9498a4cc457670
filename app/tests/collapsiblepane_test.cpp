/*
 * Tests a collapsible pane in a bare frame, then the program's own section across two runs. The
 * fixture tests click the header with simulated mouse input and compare the pane's state, the
 * events the frame received and the entry in the stored configuration. The restart test launches
 * this same executable twice, with a filter that picks one disabled test per run. Those child runs
 * hand the configuration and a one-word result on through a shared folder. The collapsing run has
 * to come first, because the second starts from the configuration it left.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <wx/button.h>
#include <wx/collheaderctrl.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>

#include "app/collapsiblepane.h"
#include "app/mainframe.h"
#include "app/newsizepanel.h"
#include "app/tests/appdriver.h"
#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/tests/tempfolder.h"

namespace {

constexpr const char* kStateName = "TestSection";

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// The stored state: 1 collapsed, 0 an entry that says expanded, -1 none.
int StoredState(const wxString& stateName)
{
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    const wxString key = GetCollapseSettingKey(stateName);
    // Asked first because Read leaves the value at false for a missing key, which could not be
    // told from a stored 0.
    if (!config->HasEntry(key))
        return -1;
    bool collapsed = false;
    config->Read(key, &collapsed);
    return collapsed ? 1 : 0;
}

// Clicks 8 pixels in from the header's left edge at half its height; in a header 24 pixels high
// that is the point (8, 12). It does not wait for the pane to react, so callers poll with
// PumpUntil.
void ClickHeader(amCollapsiblePane* pane)
{
    wxCollapsibleHeaderCtrl* header = pane->GetHeader();
    wxUIActionSimulator mouse;
    mouse.MouseMove(header->GetScreenRect().GetLeftTop() + wxPoint(8, header->GetSize().y / 2));
    PumpFor(30);
    mouse.MouseClick();
}

// SetUp makes only the frame and the event recorder. Each test calls MakePane itself, so it can
// look at the stored state before a pane exists.
class PaneWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "pane", wxPoint(30, 30), wxSize(400, 300));
        // The event propagates from the pane to its parent frame, so binding here is enough. An
        // entry of true means collapsed.
        m_frame->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this](wxCollapsiblePaneEvent& event) {
            m_changes.push_back(event.GetCollapsed());
        });
    }
    void TearDown() override { m_frame->Destroy(); }

    amCollapsiblePane* MakePane()
    {
        auto* pane = new amCollapsiblePane(m_frame, wxID_ANY, "Section", kStateName);
        // The 150 pixels of content give the pane a height to lose: the click test expects a drop
        // of more than 100.
        auto* content = new wxPanel(pane->GetPane(), wxID_ANY, wxDefaultPosition, wxSize(200, 150));
        auto* inner = new wxBoxSizer(wxVERTICAL);
        inner->Add(content, 1, wxEXPAND);
        pane->GetPane()->SetSizer(inner);
        // The parent is the pane itself and not its inner window, so hiding the content does not
        // hide the button.
        m_button = new wxButton(pane, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        pane->AddHeaderControl(m_button);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // Proportion 0 keeps the pane at its own height instead of filling the frame, while
        // wxEXPAND makes it follow the frame's width.
        sizer->Add(pane, 0, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        PumpFor(100);
        return pane;
    }

    wxFrame* m_frame = nullptr;
    wxButton* m_button = nullptr;
    std::vector<bool> m_changes;
};

TEST_F(PaneWindow, NeverCollapsedSectionHasNoEntryAndOpensExpanded)
{
    // Read before the pane is made, so the -1 cannot be the pane's doing.
    EXPECT_EQ(StoredState(kStateName), -1);
    amCollapsiblePane* pane = MakePane();
    EXPECT_FALSE(pane->IsCollapsed());
    EXPECT_TRUE(pane->GetPane()->IsShown());
    EXPECT_EQ(Utf8(pane->GetName()), "collapsiblePane");
    EXPECT_EQ(Utf8(pane->GetPane()->GetName()), "amCollapsiblePanePane");
    EXPECT_EQ(Utf8(pane->GetHeader()->GetName()), "button");
    EXPECT_TRUE(wxDynamicCast(pane, amCollapsiblePane));
}

TEST_F(PaneWindow, HeaderClicksCollapseAndExpandAndTheEntryFollows)
{
    amCollapsiblePane* pane = MakePane();
    const int expandedHeight = pane->GetBestSize().y;
    ClickHeader(pane);
    ASSERT_TRUE(PumpUntil([&] { return pane->IsCollapsed(); }));
    EXPECT_FALSE(pane->GetPane()->IsShown());
    EXPECT_TRUE(pane->GetHeader()->IsCollapsed());
    EXPECT_EQ(StoredState(kStateName), 1);
    // One click must give exactly one event. The ASSERT also guards the index in the next check.
    ASSERT_EQ(m_changes.size(), 1u);
    EXPECT_TRUE(m_changes[0]);
    // The pane's height no longer counts.
    EXPECT_LT(pane->GetBestSize().y, expandedHeight - 100);

    ClickHeader(pane);
    ASSERT_TRUE(PumpUntil([&] { return !pane->IsCollapsed(); }));
    // Expanding removes the entry instead of storing 0, so the state is again that of a section
    // never collapsed.
    EXPECT_EQ(StoredState(kStateName), -1);
    ASSERT_EQ(m_changes.size(), 2u);
    EXPECT_FALSE(m_changes[1]);
    EXPECT_EQ(pane->GetBestSize().y, expandedHeight);
}

TEST_F(PaneWindow, HeaderControlStaysAtTheRightEndInTheMiniSize)
{
    amCollapsiblePane* pane = MakePane();
    EXPECT_EQ(m_button->GetWindowVariant(), wxWINDOW_VARIANT_MINI);
    // Wider first and then narrower than at the start, so the button has to move both ways.
    for (int width : {400, 520, 330}) {
        m_frame->SetSize(width, 300);
        m_frame->Layout();
        PumpFor(50);
        // GetRight is the last pixel inside the rectangle: in a client area 400 wide, a button
        // flush with the edge ends at 399.
        EXPECT_EQ(m_button->GetRect().GetRight(), pane->GetClientSize().x - 1) << width;
        EXPECT_GT(m_button->GetPosition().x, pane->GetHeader()->GetRect().GetRight()) << width;
    }
}

TEST_F(PaneWindow, LabelChangesReachTheHeader)
{
    amCollapsiblePane* pane = MakePane();
    pane->SetLabel("Section (12 MB)");
    EXPECT_EQ(Utf8(pane->GetLabel()), "Section (12 MB)");
    EXPECT_EQ(Utf8(pane->GetHeader()->GetLabel()), "Section (12 MB)");
}

// ---- The "New size" section across a restart ----

// Each phase is this program once more, with a folder to hand the
// configuration on: its own home folder is new, so the first phase leaves
// its configuration there and the second takes it up before it starts.
std::string RunPanePhase(const std::string& phase, const std::string& share)
{
    const std::string self = wxStandardPaths::Get().GetExecutablePath().utf8_str().data();
    // The variable is set for the child alone. Without the flag for disabled tests the filter
    // would match the phase but not run it.
    const std::string command = "AMP_PANE_SHARE='" + share + "' '" + self +
                                "' --gtest_also_run_disabled_tests --gtest_filter='PaneRestart.DISABLED_" + phase +
                                "' > '" + share + "/" + phase + ".log' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(share + "/" + phase + ".log");
    std::stringstream text;
    text << log.rdbuf();
    // The child's output went to its log, so the log's text serves as the failure message.
    EXPECT_EQ(status, 0) << text.str();
    // If the child ended before it reported, the state stays empty and the caller's comparison
    // fails.
    std::ifstream report(share + "/" + phase + ".txt");
    std::string state;
    report >> state;
    return state;
}

// Null in an ordinary run. Both phases check this first, because the code after it builds strings
// from the pointer.
const char* PaneShare()
{
    return std::getenv("AMP_PANE_SHARE");
}

// Files of the same name are replaced and others already in the target stay. A failed copy throws,
// which fails the test.
void CopyFolder(const std::string& from, const std::string& to)
{
    std::filesystem::create_directories(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive |
                                        std::filesystem::copy_options::overwrite_existing);
}

// The image lies in the shared folder, so the first phase makes it and the second opens the same
// file.
std::string StartWithImage()
{
    const std::string image = std::string(PaneShare()) + "/field.png";
    if (!std::filesystem::exists(image)) {
        EXPECT_TRUE(MakeTestImage(image, 120, 80));
    }
    SkipUpdateReminder();
    EXPECT_TRUE(StartApplication({wxString::FromUTF8(image)}));
    EXPECT_TRUE(RunStartupTasks());
    return image;
}

// A single word, because RunPanePhase reads the file up to the first white space.
void Report(const std::string& phase, bool collapsed)
{
    std::ofstream out(std::string(PaneShare()) + "/" + phase + ".txt");
    out << (collapsed ? "collapsed" : "expanded");
}

TEST(PaneRestart, DISABLED_CollapseAndQuit)
{
    ASSERT_NE(PaneShare(), nullptr);
    StartWithImage();
    MainFrame* frame = TheApp().GetFrame();
    frame->SetSize(40, 40, 1000, 700);
    // Parks the pointer in the screen's corner, outside the frame at (40, 40).
    wxUIActionSimulator().MouseMove(1, 1);
    PumpFor(100);
    amCollapsiblePane* pane = frame->GetSizeView()->GetPanel()->GetPane();
    ClickHeader(pane);
    ASSERT_TRUE(PumpUntil([&] { return pane->IsCollapsed(); }));
    Report("CollapseAndQuit", pane->IsCollapsed());
    // Closed before the copy, so that anything stored while closing is in the folder handed on.
    frame->Close(false);
    PumpFor(50);
    CopyFolder(TestConfigDir(), std::string(PaneShare()) + "/config");
}

TEST(PaneRestart, DISABLED_StartAgain)
{
    ASSERT_NE(PaneShare(), nullptr);
    CopyFolder(std::string(PaneShare()) + "/config", TestConfigDir());
    StartWithImage();
    amCollapsiblePane* pane = TheApp().GetFrame()->GetSizeView()->GetPanel()->GetPane();
    Report("StartAgain", pane->IsCollapsed());
}

TEST(PaneRestart, CollapsedNewSizeSectionStaysCollapsedAfterARestart)
{
    TempFolder share;
    ASSERT_TRUE(share.IsValid());
    EXPECT_EQ(RunPanePhase("CollapseAndQuit", share.Path()), "collapsed");
    // The entry is in the configuration the first run left.
    const std::string config = share.Path() + "/config";
    bool found = false;
    // Looks through the whole tree, so the test does not depend on the configuration file's name.
    // Folders come up too and add no text.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        found = found || text.str().find("CollapseNewSize=1") != std::string::npos;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(RunPanePhase("StartAgain", share.Path()), "collapsed");
}

} // namespace
