// Starting other programs for the desktop integration (the browser, the file
// manager): always without waiting and always with an argument array, so
// that no character of a path or address can reach a shell or become an
// option of its own. The shell starts everything through the installed
// launcher; tests install one that records the calls.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

using LaunchArguments = std::vector<wxString>;
// Called on the GUI thread with the program's exit code once it has ended.
using LaunchFinished = std::function<void(int exitCode)>;

class Launcher {
public:
    virtual ~Launcher();
    // Starts arguments[0], looked up on the PATH, with the other elements as
    // its arguments and returns at once. False when nothing could be started
    // (then `finished` is never called).
    virtual bool Launch(const LaunchArguments& arguments, LaunchFinished finished = LaunchFinished()) = 0;
};

// The toolkit's asynchronous process start; the exit code reaches
// `finished` through the event loop.
class ProcessLauncher : public Launcher {
public:
    bool Launch(const LaunchArguments& arguments, LaunchFinished finished = LaunchFinished()) override;
};

// The installed launcher (a ProcessLauncher until another is installed).
Launcher& GetLauncher();
// Installs a launcher and gives back the one it replaces; null puts the
// ProcessLauncher back.
std::unique_ptr<Launcher> SetLauncher(std::unique_ptr<Launcher> launcher);
