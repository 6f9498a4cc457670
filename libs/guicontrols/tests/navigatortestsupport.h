// A navigator control in a frame of its own for the window tests: a test
// picture as its source, a render method per pane that the test can tell
// apart on the screen, the GUI tick on a timer, and hooks that record what
// the control asked of its owner.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "foundation/qelimage.h"
#include "libs/guicontrols/imagenavigator.h"
#include "libs/guicontrols/imgnavsource.h"

// The colour each pane's "method" mixes into what it renders.
uint32_t PaneTint(int64_t pane);
// The test picture in format 19: a gradient with a dark grid every 20
// pixels and a white disc, so that position and scale can be seen.
std::unique_ptr<QelImage> MakeTestPicture(int width, int height);

class TestNavigatorControl : public wxImageNavigator {
public:
    TestNavigatorControl(wxWindow* parent, int flags, wxWindow* navigationParent = nullptr);
    ~TestNavigatorControl() override;

    // The hooks the tool strip and the panes call.
    std::vector<std::string> hooks;
    void CropToSelection(bool crop) override { hooks.push_back(crop ? "crop" : "crop-extend"); }
    void FlipHorizontal() override { hooks.push_back("fliph"); }
    void FlipVertical() override { hooks.push_back("flipv"); }
    void RotateLeft() override { hooks.push_back("rotleft"); }
    void RotateRight() override { hooks.push_back("rotright"); }
    void OnActivePaneChanged() override { hooks.push_back("activepane"); }
    int threadsCreated = 0;
    int threadsDeleted = 0;
    void OnRenderThreadCreated() override { ++threadsCreated; }
    void OnRenderThreadDeleted() override { ++threadsDeleted; }
    int selectionChanges = 0;
    void OnSelectionChanged() override
    {
        ++selectionChanges;
        wxImageNavigator::OnSelectionChanged();
    }

    // Each pane's method: the region read from the source, mixed half and
    // half with the pane's tint. While hold is set the pass waits (polling
    // the abort counter) after its first half of rows.
    std::atomic<bool> hold{false};
    std::atomic<bool> halfDone{false};
    std::atomic<int> passes{0};
    // With a fast clock every reading is a second later than the one
    // before, so that the tick never waits for the idle delay.
    bool fastClock = false;
    uint32_t GetTimeMs() override;
    void RenderRegion(knNavSourceImage& source, QelImage& target, const IntPoint& origin, int64_t pane) override;
};

// A frame with the navigator (navigation window on the left, the preview
// on the right), shown at the top left of the screen with a test picture
// of 400 x 300 shown at output size 800 x 600.
class NavigatorFrame {
public:
    explicit NavigatorFrame(int flags = kNavigatorNavigationWindow | kNavigatorZoomChoice, bool toolStrip = true,
                            bool editTools = true);
    ~NavigatorFrame();

    wxFrame* frame = nullptr;
    TestNavigatorControl* nav = nullptr;
    std::unique_ptr<QelImage> picture;

    void SetPicture(int width, int height, int64_t outputWidth, int64_t outputHeight);
    // The GUI tick, as the main frame runs it.
    void StartTicks();
    void StopTicks();
    // Pumps until no pass runs and no render is pending.
    bool RenderAll(int ms = 10000);
    PreviewWindow* Preview(size_t index = 0) const;
    // The preview window's client point on the screen.
    wxPoint ScreenPoint(wxWindow* window, int x, int y) const;

private:
    std::unique_ptr<knNavSourceImage> m_source;
    wxTimer m_ticks;
};
