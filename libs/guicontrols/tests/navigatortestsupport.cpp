/*
 * Builds a live frame around a navigator whose rendering a test can hold, stop and hurry. The
 * render step tints the picture already in the target, so a finished pane differs from its source,
 * and it can wait at the middle row until told to go on. The control's clock can be made to run
 * fast, and RenderAll uses that to drive ticks until no work is left. A picture has to be set
 * before there is anything to render.
 */
#include "navigatortestsupport.h"

#include <chrono>
#include <thread>

#include <wx/sizer.h>

#include "controlstestsupport.h"
#include "libs/guicontrols/navigatorwindows.h"

uint32_t PaneTint(int64_t pane)
{
    static const uint32_t kTints[] = {0xE04040, 0x4060E0, 0x40C040, 0xC0C040};
    // Panes after the fourth start over at the first colour.
    return kTints[static_cast<size_t>(pane) % 4];
}

std::unique_ptr<QelImage> MakeTestPicture(int width, int height)
{
    auto image = std::make_unique<QelImage>(width, height, PixelFormat(19));
    const int cx = width / 2, cy = height / 2, r = std::min(width, height) / 5;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t red = static_cast<uint32_t>(64 + x * 160 / std::max(width, 1));
            uint32_t green = static_cast<uint32_t>(64 + y * 160 / std::max(height, 1));
            uint32_t blue = 140;
            if (x % 20 == 0 || y % 20 == 0)
                red = green = blue = 40;
            // Tested after the grid, so the disc covers the lines; comparing squares spares a
            // root.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
                red = green = blue = 250;
            image->SetPixelArgb(x, y, 0xFF000000u | red << 16 | green << 8 | blue);
        }
    return image;
}

TestNavigatorControl::TestNavigatorControl(wxWindow* parent, int flags, wxWindow* navigationParent)
    : wxImageNavigator(parent, 160, 120, navigationParent, flags, "Zoom:")
{
}

TestNavigatorControl::~TestNavigatorControl()
{
    // Not left to the base class: a running pass calls the RenderRegion overridden here, which is
    // gone once this destructor has ended.
    StopRendering();
}

uint32_t TestNavigatorControl::GetTimeMs()
{
    // Kept between calls and not reset, so turning the fast clock off does not make time run
    // backwards.
    static uint32_t skew = 0;
    if (fastClock)
        skew += 1000;
    return wxImageNavigator::GetTimeMs() + skew;
}

void TestNavigatorControl::RenderRegion(knNavSourceImage&, QelImage& target, const IntPoint&, int64_t pane)
{
    ++passes;
    const uint32_t tint = PaneTint(pane);
    const int half = target.GetHeight() / 2;
    for (int y = 0; y < target.GetHeight(); ++y) {
        if (y == half) {
            // Set before the wait, so a test can tell that the pass is parked here. Clearing hold
            // or asking for an abort ends the wait.
            halfDone = true;
            while (hold && !IsAbortRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (IsAbortRequested())
            return;
        for (int x = 0; x < target.GetWidth(); ++x) {
            const uint32_t c = target.GetPixelArgb(x, y);
            uint32_t mixed = 0xFF000000u;
            // Each channel is averaged on its own: 250 with a tint of 224 gives 237.
            for (int shift = 0; shift <= 16; shift += 8)
                mixed |= ((((c >> shift) & 0xFF) + ((tint >> shift) & 0xFF)) / 2) << shift;
            target.SetPixelArgb(x, y, mixed);
        }
    }
}

NavigatorFrame::NavigatorFrame(int flags, bool toolStrip, bool editTools)
{
    frame = new wxFrame(nullptr, wxID_ANY, "navigator", wxPoint(0, 0), wxSize(900, 640));
    nav = new TestNavigatorControl(frame, flags);
    auto* root = new wxBoxSizer(wxHORIZONTAL);
    if (nav->GetNavigationWindow())
        root->Add(nav->GetNavigationWindow(), 0, wxALL, 4);
    root->Add(nav->GetOuterSizer(), 1, wxEXPAND);
    frame->SetSizer(root);
    if (toolStrip)
        nav->CreateToolWindow(editTools);
    frame->Layout();
    frame->Show();
    PumpUntil([this] { return Preview() && Preview()->GetClientSize().x > 0; });
    m_ticks.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { nav->OnTick(); });
}

NavigatorFrame::~NavigatorFrame()
{
    // The timer's handler calls the control, so it is stopped before the control goes.
    m_ticks.Stop();
    delete nav;
    frame->Destroy();
    PumpFor(10);
}

void NavigatorFrame::SetPicture(int width, int height, int64_t outputWidth, int64_t outputHeight)
{
    // The source is built on a bare pointer to the picture, so no pass may be reading while both
    // are replaced.
    nav->StopRendering();
    picture = MakeTestPicture(width, height);
    m_source = std::make_unique<knNavSourceImage>(picture.get());
    nav->SetSource(m_source.get(), outputWidth, outputHeight, true, true);
    nav->OnUpdate(nullptr, nullptr);
}

void NavigatorFrame::StartTicks()
{
    m_ticks.Start(300);
}

void NavigatorFrame::StopTicks()
{
    m_ticks.Stop();
}

bool NavigatorFrame::RenderAll(int ms)
{
    nav->fastClock = true;
    const bool done = PumpUntil(
        [this] {
            nav->OnTick();
            return !nav->IsRendering() && !nav->IsRenderRequested() && nav->GetRenderStatus() == kRenderIdle &&
                   nav->GetCurrentPane() == 0;
        },
        ms);
    nav->fastClock = false;
    PumpFor(20);
    return done;
}

PreviewWindow* NavigatorFrame::Preview(size_t index) const
{
    const std::vector<PreviewWindow*>& windows = nav->GetPreviewWindows();
    return index < windows.size() ? windows[index] : nullptr;
}

wxPoint NavigatorFrame::ScreenPoint(wxWindow* window, int x, int y) const
{
    return window->ClientToScreen(wxPoint(x, y));
}
