/*
 * Starts programs asynchronously through one replaceable launcher held in a function-local static.
 * GetLauncher fills an empty holder on demand, while SetLauncher swaps its content and passes
 * ownership of the old launcher to the caller.
 */
#include "libs/wxkt/src/app/launcher.h"

#include <wx/process.h>
#include <wx/utils.h>

namespace {

// Reports the exit code and goes: the toolkit keeps a started process's
// object until it ends, and the object deletes itself then.
class FinishedProcess : public wxProcess {
public:
    explicit FinishedProcess(LaunchFinished finished) : m_finished(std::move(finished)) {}
    void OnTerminate(int, int status) override
    {
        // The callback is moved to the stack first, because the member is gone once the object has
        // deleted itself.
        LaunchFinished finished = std::move(m_finished);
        delete this;
        if (finished)
            finished(status);
    }

private:
    LaunchFinished m_finished;
};

std::unique_ptr<Launcher>& InstalledLauncher()
{
    static std::unique_ptr<Launcher> launcher;
    return launcher;
}

} // namespace

Launcher::~Launcher() = default;

bool ProcessLauncher::Launch(const LaunchArguments& arguments, LaunchFinished finished)
{
    if (arguments.empty() || arguments[0].empty())
        return false;
    std::vector<const wchar_t*> argv;
    // One slot more than the arguments, for the null pointer that ends the array.
    argv.reserve(arguments.size() + 1);
    for (const wxString& argument : arguments)
        argv.push_back(argument.wc_str());
    argv.push_back(nullptr);
    FinishedProcess* process = finished ? new FinishedProcess(std::move(finished)) : nullptr;
    const long pid = wxExecute(argv.data(), wxEXEC_ASYNC, process);
    if (pid <= 0) {
        // Not started: the toolkit never calls the object.
        delete process;
        return false;
    }
    return true;
}

Launcher& GetLauncher()
{
    std::unique_ptr<Launcher>& launcher = InstalledLauncher();
    if (!launcher)
        launcher = std::make_unique<ProcessLauncher>();
    return *launcher;
}

std::unique_ptr<Launcher> SetLauncher(std::unique_ptr<Launcher> launcher)
{
    // This is null when no launcher has been installed or asked for yet. A reference obtained
    // earlier from GetLauncher dangles once the caller drops the returned object.
    std::unique_ptr<Launcher> previous = std::move(InstalledLauncher());
    InstalledLauncher() = std::move(launcher);
    return previous;
}
