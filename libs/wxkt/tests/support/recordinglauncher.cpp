/*
 * Keeps every launch request and its callback for the test to inspect, and swaps the recording
 * launcher in while a scope object lives.
 */
#include "libs/wxkt/tests/support/recordinglauncher.h"

bool RecordingLauncher::Launch(const LaunchArguments& arguments, LaunchFinished finished)
{
    calls.push_back(arguments);
    callbacks.push_back(std::move(finished));
    return startResult;
}

LauncherScope::LauncherScope()
{
    auto launcher = std::make_unique<RecordingLauncher>();
    // Taken before the move, which leaves the local pointer null.
    m_launcher = launcher.get();
    m_previous = SetLauncher(std::move(launcher));
}

LauncherScope::~LauncherScope()
{
    SetLauncher(std::move(m_previous));
}
