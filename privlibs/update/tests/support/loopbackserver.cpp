/*
 * Runs the HTTP server script as a child process and talks to it through two files in a temporary
 * folder: one in which the child reports its port, and one in which it logs the requests. Start
 * waits for the port, Address and Requests then depend on it and on the folder, and Stop ends the
 * child before removing both files.
 */
#include "privlibs/update/tests/support/loopbackserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <wx/utils.h>

extern char** environ;

namespace {

constexpr int kStartWaitMs = 15000;
constexpr int kPollMs = 20;

// False while the file is missing or still empty, which simply means that the caller should poll
// again.
bool ReadPort(const std::string& path, int& port)
{
    std::ifstream file(path);
    return static_cast<bool>(file >> port) && port > 0;
}

} // namespace

LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer()
{
    Stop();
}

bool LoopbackServer::Start()
{
    char folder[] = "/tmp/updateserver.XXXXXX";
    // mkdtemp replaces the X characters in place, so `folder` has to be a writable array.
    if (!mkdtemp(folder)) {
        m_error = "cannot make a temporary folder";
        return false;
    }
    m_folder = folder;
    const std::string portFile = m_folder + "/port";
    const std::string logFile = m_folder + "/requests";
    std::string python = UPDATE_TEST_PYTHON;
    std::string script = UPDATE_TEST_SERVER;
    char* argv[] = {python.data(), script.data(), const_cast<char*>(portFile.c_str()),
                    const_cast<char*>(logFile.c_str()), nullptr};
    if (posix_spawn(&m_pid, python.c_str(), nullptr, nullptr, argv, environ) != 0) {
        // posix_spawn leaves the pid undefined on failure; -1 keeps Stop from signalling some
        // other process. The folder is still removed by Stop.
        m_pid = -1;
        m_error = "cannot start " + python;
        return false;
    }
    // At most 15000 / 20 = 750 polls. On a timeout m_pid is kept, so that Stop can still end the
    // child.
    for (int waited = 0; waited < kStartWaitMs; waited += kPollMs) {
        if (ReadPort(portFile, m_port))
            return true;
        int status = 0;
        // A child that has ended is reaped here, so its pid must be dropped: the system may give
        // it to another process.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "the server ended before it listened";
            return false;
        }
        wxMilliSleep(kPollMs);
    }
    m_error = "the server did not listen in time";
    return false;
}

void LoopbackServer::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Waiting reaps the child and ensures that it no longer writes to the folder, which rmdir
        // can remove only when empty.
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (!m_folder.empty()) {
        std::remove((m_folder + "/port").c_str());
        std::remove((m_folder + "/requests").c_str());
        rmdir(m_folder.c_str());
        m_folder.clear();
    }
}

wxString LoopbackServer::Address(const wxString& mode) const
{
    return wxString::Format("http://127.0.0.1:%d/", m_port) + mode;
}

std::vector<std::string> LoopbackServer::Requests() const
{
    std::vector<std::string> lines;
    std::ifstream file(m_folder + "/requests");
    std::string line;
    while (std::getline(file, line))
        lines.push_back(line);
    return lines;
}

int LoopbackServer::ClosedPort()
{
    // Binding to port 0 lets the system choose a free port, and getsockname tells which. The
    // socket never listens and is closed again, so connections to that port are refused unless
    // another program takes it. Returns 0 on failure.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return 0;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

void ClearProxyEnvironment()
{
    unsetenv("HTTP_PROXY");
    unsetenv("http_proxy");
}
