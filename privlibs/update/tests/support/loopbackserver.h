// The update tests' HTTP server: updateserver.py started by the test on
// 127.0.0.1 at a port the system chooses, stopped with the object. Its
// base addresses pick what it answers ("http://127.0.0.1:PORT/sample").
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <wx/string.h>

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Starts the server and waits until it listens; false (with the reason
    // in Error) when it does not come up.
    bool Start();
    const std::string& Error() const { return m_error; }
    int Port() const { return m_port; }

    // The base address of one of the server's modes.
    wxString Address(const wxString& mode) const;
    // The path and query of every request so far, in order.
    std::vector<std::string> Requests() const;

    // A loopback port on which nothing listens.
    static int ClosedPort();

private:
    void Stop();

    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_folder;
    std::string m_error;
};

// Requests go to the loopback server, never to a proxy named in the
// environment (the toolkit's URL class reads HTTP_PROXY).
void ClearProxyEnvironment();
