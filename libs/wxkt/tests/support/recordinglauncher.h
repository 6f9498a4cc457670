// A launcher for tests: it records the argument arrays and starts nothing,
// and a scope that installs one.
#pragma once

#include <memory>
#include <vector>

#include "libs/wxkt/src/app/launcher.h"

// Records each call; the finished callbacks are kept for the test to call.
class RecordingLauncher : public Launcher {
public:
    bool Launch(const LaunchArguments& arguments, LaunchFinished finished) override;

    std::vector<LaunchArguments> calls;
    std::vector<LaunchFinished> callbacks;
    bool startResult = true;
};

// Installs a RecordingLauncher for the life of the object.
class LauncherScope {
public:
    LauncherScope();
    ~LauncherScope();
    LauncherScope(const LauncherScope&) = delete;
    LauncherScope& operator=(const LauncherScope&) = delete;

    RecordingLauncher& Get() { return *m_launcher; }

private:
    RecordingLauncher* m_launcher;
    std::unique_ptr<Launcher> m_previous;
};
