// Points HOME and XDG_CONFIG_HOME at a new temporary folder for the life of
// the object, so that tests never read or write the user's own settings.
// Made in the test program's main, before the toolkit starts.
#pragma once

#include <string>

class TestHome {
public:
    TestHome();
    ~TestHome();

    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    bool IsOk() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The configuration folder of the test run ($XDG_CONFIG_HOME).
std::string TestConfigDir();
// Deletes everything in the configuration folder.
void ClearTestConfigDir();
// The file of a configuration store named `name` in that folder.
std::string TestConfigFile(const std::string& name);
// Whether a regular file (or a link to one) stands at the path.
bool TestFileExists(const std::string& path);
