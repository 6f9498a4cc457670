// A navigator engine for tests: a fake clock, real render threads, and hooks
// that record what the engine asked for. The test gives the render work as
// a function; it runs on the render thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "foundation/qelimage.h"
#include "foundation/qelthread.h"
#include "libs/guicontrols/imgnav.h"

class TestRenderThread : public QelThread {
public:
    explicit TestRenderThread(QelImageNavigator& navigator) : QelThread("imagenavigator"), m_navigator(navigator) {}
    ~TestRenderThread() override { RequestStop(true); }

protected:
    void Run() override { m_navigator.RenderPass(true); }

private:
    QelImageNavigator& m_navigator;
};

class TestNavigator : public QelImageNavigator {
public:
    using RenderWork = std::function<void(knNavSourceImage&, QelImage&, const IntPoint&, int64_t)>;

    ~TestNavigator() override { StopRendering(); }

    // The clock the tick reads.
    uint32_t now = 0;
    uint32_t GetTimeMs() override { return now; }

    std::atomic<int> sleeps{0};
    std::atomic<int> zeroSleeps{0};
    void ThreadSleep(int milliseconds) override
    {
        ++sleeps;
        if (milliseconds == 0)
            ++zeroSleeps;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    // Threads made and deleted, and the display image size seen when each
    // thread was made.
    int threadsCreated = 0;
    int threadsDeleted = 0;
    bool failThreadCreation = false;
    std::vector<IntRect> displaySizeAtCreation;
    std::unique_ptr<QelThread> CreateRenderThread() override
    {
        QelImage* display = GetDisplayImage(0);
        displaySizeAtCreation.push_back(
            IntRect(0, 0, display ? display->GetWidth() : -1, display ? display->GetHeight() : -1));
        if (failThreadCreation)
            return nullptr;
        auto thread = std::make_unique<TestRenderThread>(*this);
        if (thread->Start(1) != QelThreadNoError)
            return nullptr;
        ++threadsCreated;
        return thread;
    }
    bool IsRenderThreadRunning(QelThread* thread) override { return thread && thread->IsRunning(); }
    void DeleteRenderThread(std::unique_ptr<QelThread> thread) override
    {
        if (!thread)
            return;
        thread->RequestStop(true);
        thread.reset();
        ++threadsDeleted;
    }

    // The work of a pass, on the render thread. Records the panes rendered.
    RenderWork work;
    std::mutex passMutex;
    std::vector<int64_t> renderedPanes;
    void RenderRegion(knNavSourceImage& source, QelImage& target, const IntPoint& origin, int64_t pane) override
    {
        {
            std::lock_guard<std::mutex> lock(passMutex);
            renderedPanes.push_back(pane);
        }
        if (work)
            work(source, target, origin, pane);
    }

    // Source accesses must pair up on every path.
    int accessDepth = 0;
    int accessBegun = 0;
    void BeginSourceAccess() override
    {
        ++accessDepth;
        ++accessBegun;
    }
    void EndSourceAccess() override { --accessDepth; }

    std::vector<int64_t> paneUpdates;
    std::vector<bool> paneUpdateBackground;
    void OnPaneUpdated(int64_t pane, bool background) override
    {
        paneUpdates.push_back(pane);
        paneUpdateBackground.push_back(background);
    }
    QelImage* navigationImage = nullptr;
    void SetNavigationImage(QelImage* image) override { navigationImage = image; }

    // Calls OnRowsDone(-99) reports made, through the tick or directly.
    int wholeRegionReports = 0;
    void OnRowsDone(int rows) override
    {
        if (rows == kRowsWholeRegion)
            ++wholeRegionReports;
        QelImageNavigator::OnRowsDone(rows);
    }

    // Waits (on the calling thread, standing for the GUI thread) until the
    // render status is the given one; false after about five seconds.
    bool WaitForStatus(int status)
    {
        const int64_t start = GetMilliseconds();
        while (GetRenderStatus() != status) {
            if (GetMilliseconds() - start > 5000)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    using QelImageNavigator::EndPass;
};

// A test picture in format 19: red rises along x, green along y, blue is
// x ^ y; every pixel differs from its neighbours.
inline std::unique_ptr<QelImage> MakeGradient(int width, int height)
{
    auto image = std::make_unique<QelImage>(width, height, PixelFormat(19));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixelArgb(x, y,
                                0xFF000000u | (static_cast<uint32_t>(x * 255 / std::max(width - 1, 1)) << 16) |
                                    (static_cast<uint32_t>(y * 255 / std::max(height - 1, 1)) << 8) |
                                    static_cast<uint32_t>((x ^ y) & 0xFF));
    return image;
}
